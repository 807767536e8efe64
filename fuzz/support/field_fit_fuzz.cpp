// A field's door, which every paste, drop and accessibility edit goes through: whatever is inserted around
// whatever a field holds, what it lets in fits the limit, leaves no run of marks past 30 across the seams,
// and a line holds one line. What it says it cut, it cut.
#include "fuzz_check.h"

#include "support/field_limit.h"
#include "support/text_bounds.h"
#include "support/text_characters.h"

#include <algorithm>

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    // First byte: the limit; next two: where the inserted text starts and ends in the rest.
    const FieldLimit limit =
        (data[0] & 1) ? FieldLimit::bytes(1 + data[0] * 4) : FieldLimit::characters(1 + data[0] / 4);
    const QString text = QString::fromUtf8(fuzz::bytes(data + 3, qsizetype(size) - 3));
    const qsizetype from = std::min<qsizetype>(data[1], text.size());
    const qsizetype to = std::clamp<qsizetype>(from + data[2] * 8, from, text.size());
    const QStringView before = QStringView(text).first(from);
    const QStringView inserted = QStringView(text).sliced(from, to - from);
    const QStringView after = QStringView(text).sliced(to);
    // The text around is what the field already took.
    const bool aroundTaken = !limit.exceeds(before.toString() + after.toString()) &&
                             TextBounds::isStreamSafe(before.toString() + after.toString());

    for (const bool line : {false, true}) {
        const bool lineTaken =
            !line || (TextCharacters::isOneLine(before) && TextCharacters::isOneLine(after));
        const FieldLimit::Fit fit =
            line ? limit.fitLine(before, inserted, after) : limit.fitInsert(before, inserted, after);
        const QString whole = before.toString() + fit.text + after.toString();
        if (aroundTaken && lineTaken) {
            VELMO_FUZZ_CHECK(!limit.exceeds(whole));
            VELMO_FUZZ_CHECK(TextBounds::isStreamSafe(whole));
        }
        if (line)
            VELMO_FUZZ_CHECK(TextCharacters::isOneLine(fit.text));
        // Nothing is cut in silence.
        if (!fit.cut.any() && !line)
            VELMO_FUZZ_CHECK(fit.text == inserted);
        // Taken again, what was let in stays as it is.
        const FieldLimit::Fit again =
            line ? limit.fitLine(before, fit.text, after) : limit.fitInsert(before, fit.text, after);
        if (aroundTaken && lineTaken)
            VELMO_FUZZ_CHECK(again.text == fit.text);
    }
    return 0;
}
