/*
 * Converts between whole hertz and MHz text with integer arithmetic. The formatter splits hertz
 * into megahertz and millionths. The reader splits trimmed text at full stops, checks each piece
 * for ASCII digits and caps it digit by digit, then rebuilds hertz and rejects anything outside
 * the shared bounds.
 */
#include "radio/frequency_text.h"

#include <QStringList>

namespace velmo
{

namespace
{

bool isAsciiDigits(const QString& text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The value of a run of ASCII digits, absent above `maximum` (leading zeros are allowed).
std::optional<std::int64_t> digitsValue(const QString& digits, std::int64_t maximum)
{
    std::int64_t value = 0;
    for (const QChar c : digits) {
        // The cap is checked after every digit, so the value never grows past maximum × 10 + 9
        // before being refused, far inside the 64-bit range.
        value = value * 10 + (c.unicode() - u'0');
        if (value > maximum)
            return std::nullopt;
    }
    return value;
}

} // namespace

QString FrequencyText::mhz(std::int64_t hertz)
{
    // The remainder keeps its leading zeros through %06lld: 7,074,000 Hz gives "7.074000".
    return QString::asprintf("%lld.%06lld", static_cast<long long>(hertz / 1'000'000),
                             static_cast<long long>(hertz % 1'000'000));
}

QString FrequencyText::measuredMHz(std::int64_t hertz)
{
    return QString::asprintf("%.6f", double(hertz) / 1'000'000.0);
}

std::optional<std::int64_t> FrequencyText::hertz(const QString& mhzText)
{
    // KeepEmptyParts makes "14." and ".5" yield an empty piece, which the checks below refuse;
    // "1.2.3" gives three pieces and fails here.
    const QStringList pieces = mhzText.trimmed().split(u'.', Qt::KeepEmptyParts);
    if (pieces.size() < 1 || pieces.size() > 2)
        return std::nullopt;
    const QString& whole = pieces[0];
    if (whole.isEmpty() || !isAsciiDigits(whole))
        return std::nullopt;
    const auto megahertz = digitsValue(whole, 9999);
    if (!megahertz)
        return std::nullopt;
    std::int64_t millionths = 0;
    if (pieces.size() == 2) {
        const QString& fraction = pieces[1];
        if (fraction.isEmpty() || fraction.size() > 6 || !isAsciiDigits(fraction))
            return std::nullopt;
        // At most six digits can never exceed 999,999, so the dereference always holds a value;
        // padding then scales it: "14.074" reads 74, becomes 74,000, and the result is 14,074,000
        // Hz.
        millionths = *digitsValue(fraction, 999'999);
        for (auto i = fraction.size(); i < 6; ++i)
            millionths *= 10;
    }
    const std::int64_t hertz = *megahertz * 1'000'000 + millionths;
    // The caps above allow at most 9,999,999,999 Hz, which equals maximumHertz, so this check only
    // turns away zero, such as "0" or "0.000000".
    if (!withinBounds(hertz))
        return std::nullopt;
    return hertz;
}

} // namespace velmo
