/*
 * Ranks CQ callers for the hunt panel. rank drops observations outside the audio range and those
 * that are not CQs, then groups them by call in first-heard order. It reads the logbook once, for
 * those calls only, into mode and band bitmasks. Each group becomes one candidate built from its
 * latest observation and its count of distinct (mode, cycle) pairs. score turns the logbook flags,
 * dial band, preferred prefixes and repeats into points and reasons, and the list is sorted by
 * score, then latest cycle, then call.
 */
#include "operating/digital_hunt_planner.h"

#include "operating/decoded_words.h"
#include "operating/digital_reply_planner.h"
#include "radio/amateur_bands.h"
#include "support/graphemes.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace velmo
{

namespace
{

using DigitalHuntPlanner::Candidate;
using DigitalHuntPlanner::Observation;

// Points into the caller's observation list, so it is valid only during rank. The mode is
// upper-cased once here.
struct Heard {
    const Observation* observation;
    QString mode;
};

// What the logbook knows of one upper-cased call: one bit per mode and per row of the band table.
struct LoggedCall {
    // Bit positions are the QSOMode's integer value and the band table's row index, so both must
    // stay below 32 for the shifts.
    quint32 modes = 0;
    quint32 bands = 0;
};

quint32 modeBit(QSOMode mode)
{
    return 1u << static_cast<int>(mode);
}

// Entries are trimmed and upper-cased. Empty ones, those longer than maximumPrefixLength
// graphemes, and any with a character that is not a letter or number are dropped. For example, "
// ve3 " becomes VE3, while "VE-3" is skipped.
QStringList usablePrefixes(const QStringList& entries)
{
    QStringList prefixes;
    for (const QString& entry : entries) {
        const QString prefix = trimSpacesAndTabs(entry).toUpper();
        const std::u32string points = prefix.toStdU32String();
        const bool lettersAndNumbers =
            std::all_of(points.begin(), points.end(), [](char32_t c) { return QChar::isLetterOrNumber(c); });
        if (!prefix.isEmpty() && graphemeCount(prefix) <= DigitalHuntPlanner::maximumPrefixLength &&
            lettersAndNumbers)
            prefixes.append(prefix);
    }
    return prefixes;
}

// One pass over the contacts, keeping only the calls heard, so ranking many callers against a large
// logbook stays cheap (the page ranks on every redraw).
QHash<QString, LoggedCall> loggedCalls(const QList<LocalQSO>& contacts,
                                       const QHash<QString, QList<Heard>>& heard)
{
    QHash<QString, LoggedCall> logged;
    for (const LocalQSO& contact : contacts) {
        const QString call = contact.callsign.toUpper();
        // Contacts of calls not heard are skipped before the map is touched, so the map holds only
        // heard calls.
        if (!heard.contains(call))
            continue;
        LoggedCall& entry = logged[call];
        entry.modes |= modeBit(contact.mode);
        // A frequency outside every band still marks the mode but sets no band bit.
        if (const auto band = amateurBandIndex(contact.frequencyHz))
            entry.bands |= 1u << *band;
    }
    return logged;
}

// The latest observation is the one with the highest cycle. Within the same cycle the lowest audio
// frequency wins, and exact ties keep the earlier one in the group.
const Heard& latestOf(const QList<Heard>& group)
{
    const Heard* latest = &group.first();
    for (const Heard& heard : group) {
        const Observation& o = *heard.observation;
        const Observation& l = *latest->observation;
        if (o.cycle > l.cycle || (o.cycle == l.cycle && o.audioHz < l.audioHz))
            latest = &heard;
    }
    return *latest;
}

// The key joins mode and cycle, so the same cycle number heard in two modes counts twice.
qint64 distinctCycles(const QList<Heard>& group)
{
    QSet<QString> cycles;
    for (const Heard& heard : group)
        cycles.insert(heard.mode + QLatin1Char(':') + QString::number(heard.observation->cycle));
    return cycles.size();
}

// The base score is 100 for a call never logged, 25 for one logged only in other modes, and 0
// otherwise. A logged call not yet worked on the dial band gets +20, a preferred prefix +35, and
// each extra heard cycle +5 up to +20. For example, a call logged only in another mode, not yet on
// this band, with a preferred prefix and heard in 3 cycles scores 25 + 20 + 35 + 10 = 90.
void score(Candidate& candidate, const std::optional<QString>& band, bool preferred)
{
    if (!candidate.workedEver) {
        candidate.score = 100;
        candidate.reasons.append(QStringLiteral("New callsign in local logbook"));
    } else if (!candidate.workedMode) {
        candidate.score = 25;
        candidate.reasons.append(QStringLiteral("Worked in another mode"));
    } else {
        candidate.score = 0;
        candidate.reasons.append(QStringLiteral("Worked in ") + candidate.mode);
    }
    if (band && !candidate.workedBand) {
        // A call never logged already has its full base score.
        if (candidate.workedEver)
            candidate.score += 20;
        candidate.reasons.append(QStringLiteral("No local QSO on ") + *band);
    } else if (band) {
        candidate.reasons.append(QStringLiteral("Worked on ") + *band);
    }
    if (preferred) {
        candidate.score += 35;
        candidate.reasons.append(QStringLiteral("Preferred prefix"));
    }
    if (candidate.heardCycles >= 2) {
        candidate.score += std::min<qint64>(20, 5 * (candidate.heardCycles - 1));
        candidate.reasons.append(QStringLiteral("Heard in %1 cycles").arg(candidate.heardCycles));
    }
}

} // namespace

QList<Candidate> DigitalHuntPlanner::rank(const QList<Observation>& observations,
                                          const QList<LocalQSO>& contacts,
                                          const QStringList& preferredPrefixes, bool onlyUnworked,
                                          qint64 minimumCycles, const QString& ownCall,
                                          std::optional<qint64> dialFrequencyHz)
{
    const QString own = trimSpacesAndTabs(ownCall).toUpper();
    const QStringList prefixes = usablePrefixes(preferredPrefixes);

    QStringList order;
    QHash<QString, QList<Heard>> groups;
    for (const Observation& observation : observations) {
        // Non-finite audio frequencies, and those outside the accepted range, are dropped before
        // parsing.
        if (!std::isfinite(observation.audioHz) || observation.audioHz < lowestAudioHz ||
            observation.audioHz > highestAudioHz)
            continue;
        const auto incoming = DigitalReplyPlanner::parse(observation.text);
        const auto* cq = incoming ? std::get_if<DigitalReplyPlanner::CQ>(&*incoming) : nullptr;
        // Only CQ messages count. The own call is trimmed and upper-cased first, so the operator's
        // own CQ is never a candidate.
        if (!cq || cq->call == own)
            continue;
        auto group = groups.find(cq->call);
        // order keeps the first-heard sequence, which QHash iteration does not.
        if (group == groups.end()) {
            order.append(cq->call);
            group = groups.insert(cq->call, {});
        }
        group->append({&observation, observation.mode.toUpper()});
    }
    if (order.isEmpty())
        return {};

    const QHash<QString, LoggedCall> logged = loggedCalls(contacts, groups);
    const std::optional<qsizetype> bandIndex =
        dialFrequencyHz ? amateurBandIndex(*dialFrequencyHz) : std::nullopt;
    const std::optional<QString> band =
        bandIndex ? std::optional<QString>(amateurBands().at(*bandIndex).name) : std::nullopt;
    // Without a dial band the mask is 0, so workedBand stays false; score then adds no band reason
    // because band is empty.
    const quint32 dialBandBit = bandIndex ? 1u << *bandIndex : 0;
    QList<Candidate> candidates;
    for (const QString& call : order) {
        const QList<Heard>& group = groups[call];
        const Heard& latest = latestOf(group);
        Candidate candidate;
        candidate.call = call;
        candidate.latestMessage = latest.observation->text;
        candidate.mode = latest.mode;
        candidate.audioHz = latest.observation->audioHz;
        candidate.lastCycle = latest.observation->cycle;
        candidate.heardCycles = distinctCycles(group);
        // A minimum below 1 turns the repeat filter off.
        if (minimumCycles >= 1 && candidate.heardCycles < minimumCycles)
            continue;
        const auto entry = logged.constFind(call);
        candidate.workedEver = entry != logged.cend();
        // The mode compares by raw value ("FT8"); a mode text that names no logbook mode never matches.
        const auto mode = QSOModes::fromRawValue(candidate.mode);
        // The workedEver check comes first, so entry is never dereferenced for a call that is not
        // logged.
        candidate.workedMode = candidate.workedEver && mode && (entry->modes & modeBit(*mode));
        // The unworked filter runs once workedEver is known, before the band and prefix work.
        if (onlyUnworked && candidate.workedEver)
            continue;
        candidate.workedBand = candidate.workedEver && (entry->bands & dialBandBit);
        const bool preferred = std::any_of(prefixes.begin(), prefixes.end(),
                                           [&call](const QString& p) { return call.startsWith(p); });
        score(candidate, band, preferred);
        candidates.append(candidate);
    }
    // Ties fall to the later last cycle, then to the call in ascending order, which keeps the
    // result order deterministic.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.lastCycle != b.lastCycle)
            return a.lastCycle > b.lastCycle;
        return a.call < b.call;
    });
    return candidates;
}

} // namespace velmo
