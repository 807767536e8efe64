#pragma once

#include "dxcluster/dx_call_history.h"
#include "dxcluster/dx_cluster_page_state.h"

#include <QDateTime>
#include <QStringList>

namespace velmo
{

class DXClusterConnection;

// The DX Cluster page's lists and actions, apart from its widgets.
namespace DXClusterReview
{

struct AgeChoice {
    QString title;
    // 0: no age limit.
    qint64 minutes;
};

// "All" and the band table's names, 160m to 2m.
const QStringList& bandChoices();
inline const QStringList modeChoices{"All", "FT8", "FT4", "CW", "SSB", "RTTY", "Unknown"};
const QList<AgeChoice>& ageChoices();
inline const QString allChoice = QStringLiteral("All");
// Rows drawn at most; the rest are counted below them.
constexpr qsizetype maximumRows = 100;

// The port field as an unsigned 16-bit decimal: an optional sign, digits only, "-" only before zero.
std::optional<quint16> portValue(const QString& text);

// Session spots first, then pasted ones; each identity once, the first copy kept.
QList<DXSpot> merged(const QList<DXSpot>& session, const QList<DXSpot>& pasted);
// The merged spots that pass the page's filters, in merged order; `history` is the logbook's.
QList<DXSpot> visible(const DXClusterPageState& state, const QList<DXSpot>& merged,
                      const DXCallHistory& history, const QDateTime& now);
// "Worked on this band", "Worked on another band" or "New call in local logbook".
QString historyBadge(const DXSpot& spot, const DXCallHistory& history);
// What a row shows of a spot's comment at most, so no spot costs more to lay out than a short comment (the
// parser lets through a line's length): user-perceived characters, code units, and combining marks left
// after composition, each of which takes several letters' time to place.
constexpr qsizetype maximumShownCommentCharacters = 40;
constexpr qsizetype maximumShownCommentCodeUnits = 56;
constexpr qsizetype maximumShownCommentMarks = 4;
// The comment composed (NFC, the same text): as a row shows it whole, while the focus is in the row.
QString composedComment(const QString& comment);
// The comment as its row shows it otherwise: composed, whole characters from the start within the three
// bounds, and "…" after them when some were left out. The whole comment stays the row's to tell (its first
// button's description, the comment's tool tip, the comment shown whole while the row has the focus).
QString shownComment(const QString& comment);
// "Spot review · 3 of 7".
QString headline(qsizetype visibleCount, qsizetype mergedCount);

// The "Parse spots" action.
void parseTranscript(DXClusterPageState& state, const QDateTime& now);
// The "Connect" action: a refused port text stops here; everything else is the connection's to judge.
void connect(DXClusterPageState& state, DXClusterConnection& connection);
// The "Clear" action: the editor, both spot lists; the session goes on.
void clear(DXClusterPageState& state, DXClusterConnection& connection);
// The source note of a log draft made from the spot.
QString draftSource(const DXSpot& spot);

} // namespace DXClusterReview

} // namespace velmo
