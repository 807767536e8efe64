/*
 * Holds the DX Cluster page's logic apart from its widgets: the filter choices, the port check,
 * merging and filtering session and pasted spots, the row texts, and the Parse, Connect and Clear
 * actions on the page state. Filtering defers to DXSpotReview, and the badges defer to the
 * logbook's DXCallHistory.
 */
#include "dxcluster/dx_cluster_review.h"

#include "dxcluster/dx_cluster_connection.h"
#include "dxcluster/dx_spot_parser.h"
#include "dxcluster/dx_spot_review.h"
#include "radio/amateur_bands.h"
#include "support/text_bounds.h"

#include <QSet>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace velmo
{

const QStringList& DXClusterReview::bandChoices()
{
    // Built once, on the first call: "All" first, then the band names in the band table's order.
    static const QStringList choices = [] {
        QStringList list{allChoice};
        for (const AmateurBand& band : amateurBands())
            list.append(band.name);
        return list;
    }();
    return choices;
}

const QList<DXClusterReview::AgeChoice>& DXClusterReview::ageChoices()
{
    static const QList<AgeChoice> choices{{QStringLiteral("15 min"), 15},
                                          {QStringLiteral("1 hour"), 60},
                                          {QStringLiteral("6 hours"), 360},
                                          {allChoice, 0}};
    return choices;
}

std::optional<quint16> DXClusterReview::portValue(const QString& text)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    // Only one leading sign is stripped. A second sign, a space, an empty text or another script's
    // digit refuses the text.
    const QString digits = negative || text.startsWith(QLatin1Char('+')) ? text.mid(1) : text;
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return std::nullopt;
    bool ok = false;
    const uint value = digits.toUInt(&ok);
    // Traced: "+7300" gives 7300 and "-0" gives 0. "-5" and "70000" are refused, as is a digit
    // string too long for toUInt. 0 itself passes here.
    if (!ok || value > 65'535 || (negative && value != 0))
        return std::nullopt;
    return static_cast<quint16>(value);
}

QList<DXSpot> DXClusterReview::merged(const QList<DXSpot>& session, const QList<DXSpot>& pasted)
{
    QList<DXSpot> list;
    QSet<QString> ids;
    // Session spots go through first, so a spot that was also pasted keeps its session copy and
    // position.
    for (const QList<DXSpot>* source : {&session, &pasted}) {
        for (const DXSpot& spot : *source) {
            const QString id = spot.id();
            if (!ids.contains(id)) {
                ids.insert(id);
                list.append(spot);
            }
        }
    }
    return list;
}

QList<DXSpot> DXClusterReview::visible(const DXClusterPageState& state, const QList<DXSpot>& merged,
                                       const DXCallHistory& history, const QDateTime& now)
{
    // "All" and an age of 0 become no filter.
    const auto chosen = [](const QString& choice) {
        return choice == allChoice ? std::nullopt : std::optional<QString>(choice);
    };
    const std::optional<qint64> age = state.dxAge == 0 ? std::nullopt : std::optional<qint64>(state.dxAge);
    return DXSpotReview::visible(merged, history, now, age, chosen(state.dxBand), chosen(state.dxMode),
                                 state.dxUnworkedOnly);
}

QString DXClusterReview::historyBadge(const DXSpot& spot, const DXCallHistory& history)
{
    // A call never worked is new whatever the band; the band question is asked only about worked
    // calls.
    if (!history.worked(spot.call))
        return QStringLiteral("New call in local logbook");
    return history.workedOnBand(spot) ? QStringLiteral("Worked on this band")
                                      : QStringLiteral("Worked on another band");
}

QString DXClusterReview::headline(qsizetype visibleCount, qsizetype mergedCount)
{
    return QStringLiteral("Spot review \u00b7 %1 of %2").arg(visibleCount).arg(mergedCount);
}

void DXClusterReview::parseTranscript(DXClusterPageState& state, const QDateTime& now)
{
    // The limit counts UTF-8 bytes, not characters; a refused transcript leaves the last parse's
    // spots in place.
    if (state.dxTranscript.toUtf8().size() > DXSpotParser::maximumTranscriptBytes) {
        state.dxStatus = QStringLiteral("Transcript exceeds 200 KB. Select a shorter excerpt.");
        return;
    }
    state.dxSpots = DXSpotParser::parseTranscript(state.dxTranscript, now);
    state.dxStatus =
        QStringLiteral("Parsed %1 unique spot(s) from this pasted transcript. No network or radio "
                       "action occurred.")
            .arg(state.dxSpots.size());
}

void DXClusterReview::connect(DXClusterPageState& state, DXClusterConnection& connection)
{
    const auto port = portValue(state.dxPort);
    if (!port) {
        state.dxStatus = QStringLiteral("Enter a TCP port from 1 to 65535.");
        return;
    }
    // Host and callsign go on as typed, unchecked here.
    connection.connect(state.dxHost, *port, state.dxCall);
}

void DXClusterReview::clear(DXClusterPageState& state, DXClusterConnection& connection)
{
    state.dxTranscript.clear();
    state.dxSpots.clear();
    connection.clearSpots();
    state.dxStatus = QStringLiteral("Cluster transcript and session spots cleared.");
}

QString DXClusterReview::composedComment(const QString& comment)
{
    return comment.normalized(QString::NormalizationForm_C);
}

QString DXClusterReview::shownComment(const QString& comment)
{
    // Composed, a decomposed accent of a real language is no mark any more; what stays is rare or hostile.
    const QString composed = composedComment(comment);
    // Grapheme boundaries, so no cut falls between a letter and its marks or inside a surrogate
    // pair.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, composed);
    qsizetype end = 0;
    qsizetype marks = 0;
    for (qsizetype count = 0; count < maximumShownCommentCharacters; ++count) {
        const qsizetype next = characters.toNextBoundary();
        // end moves only past whole clusters within both the 40-cluster and 56-unit bounds. 28
        // emoji of two code units each fit; a 29th would reach 58 and is left out.
        if (next == -1 || next > maximumShownCommentCodeUnits)
            break;
        marks += TextBounds::combiningMarks(QStringView(composed).mid(end, next - end));
        // The cluster that lifts the mark count above 4 is left out, with everything after it.
        if (marks > maximumShownCommentMarks)
            break;
        end = next;
    }
    // An empty comment, or one within all bounds, comes back whole without "…"; a 60-letter ASCII
    // comment becomes its first 40 letters plus "…".
    if (end == composed.size())
        return composed;
    return composed.left(end) + QStringLiteral("\u2026");
}

QString DXClusterReview::draftSource(const DXSpot& spot)
{
    return QStringLiteral("Cluster spot from ") + spot.spotter;
}

} // namespace velmo
