// The spot parser on pasted text: never more than 200 spots, each identity once, newest first, and every
// spot within the bounds its fields promise, no field with more than 30 combining marks in a row nor a
// control character or one no file can carry, and its row's comment within the row's bounds. The first line
// alone is also read as one received line.
#include "fuzz_check.h"

#include "dxcluster/dx_cluster_review.h"
#include "dxcluster/dx_spot_parser.h"
#include "support/text_bounds.h"
#include "support/text_characters.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

using namespace velmo;

namespace
{

const QDateTime receivedAt(QDate(2026, 3, 14), QTime(0, 2, 30), Qt::UTC);

void checkSpot(const DXSpot& spot)
{
    static const QRegularExpression call(QRegularExpression::anchoredPattern(DXSpotParser::callPattern));
    VELMO_FUZZ_CHECK(call.match(spot.call).hasMatch());
    VELMO_FUZZ_CHECK(spot.call.size() >= 3 && spot.call.size() <= 32);
    VELMO_FUZZ_CHECK(spot.spotter == spot.spotter.toUpper());
    VELMO_FUZZ_CHECK(spot.frequencyHz >= 100'000 && spot.frequencyHz <= 1'300'000'999);
    VELMO_FUZZ_CHECK(spot.modeHint == "Unknown" || DXSpotParser::modes.contains(spot.modeHint));
    VELMO_FUZZ_CHECK(spot.comment == spot.comment.trimmed());
    const qint64 ahead = receivedAt.secsTo(spot.reportedAt);
    VELMO_FUZZ_CHECK(ahead <= DXSpotParser::toleratedAheadSeconds && ahead > -2 * 86'400);
    VELMO_FUZZ_CHECK(spot.reportedAt.time().second() == 0);
    for (const QString& field : {spot.call, spot.spotter, spot.comment}) {
        VELMO_FUZZ_CHECK(TextBounds::isStreamSafe(field));
        // A tab is white space the comment may hold, as between the fields.
        VELMO_FUZZ_CHECK(TextCharacters::singleLineFault(QString(field).replace(u'\t', u' ')) ==
                         TextCharacters::Fault::none);
    }

    // The row shows whole characters from the start of the composed comment, within its bounds.
    const QString shown = DXClusterReview::shownComment(spot.comment);
    const QString composed = spot.comment.normalized(QString::NormalizationForm_C);
    const bool cut = shown != composed;
    const QString kept = cut ? shown.chopped(1) : shown;
    if (cut)
        VELMO_FUZZ_CHECK(shown.endsWith(QChar(0x2026)));
    VELMO_FUZZ_CHECK(composed.startsWith(kept));
    VELMO_FUZZ_CHECK(kept.size() <= DXClusterReview::maximumShownCommentCodeUnits);
    // Whole characters as the composed comment has them: the toolkit may split a cut-off piece on its own
    // otherwise (leading marks before a virama), so they are counted in place.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, composed);
    characters.setPosition(kept.size());
    VELMO_FUZZ_CHECK(kept.isEmpty() || kept.size() == composed.size() || characters.isAtBoundary());
    characters.toStart();
    qsizetype keptCharacters = 0;
    for (qsizetype next = characters.toNextBoundary(); next != -1 && next <= kept.size();
         next = characters.toNextBoundary())
        ++keptCharacters;
    VELMO_FUZZ_CHECK(keptCharacters <= DXClusterReview::maximumShownCommentCharacters);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const QList<DXSpot> spots = DXSpotParser::parseTranscript(text, receivedAt);
    VELMO_FUZZ_CHECK(spots.size() <= DXSpotParser::maximumSpots);
    if (text.toUtf8().size() > DXSpotParser::maximumTranscriptBytes)
        VELMO_FUZZ_CHECK(spots.isEmpty());
    QSet<QString> ids;
    for (qsizetype i = 0; i < spots.size(); ++i) {
        checkSpot(spots[i]);
        ids.insert(spots[i].id());
        if (i > 0)
            VELMO_FUZZ_CHECK(spots[i - 1].reportedAt >= spots[i].reportedAt);
    }
    VELMO_FUZZ_CHECK(ids.size() == spots.size());

    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
    if (const auto spot = DXSpotParser::parse(firstLine, receivedAt)) {
        checkSpot(*spot);
        VELMO_FUZZ_CHECK(firstLine.toUtf8().size() <= DXSpotParser::maximumLineBytes);
    }
    return 0;
}
