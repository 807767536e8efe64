#pragma once

#include "logbook/contact/local_qso.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo
{

// Ranks the stations calling CQ in recent receive cycles against the local logbook: never logged first,
// then logged only in other modes, with points for a band not yet worked, hunted prefixes and repeated
// calls. Reads decoded texts only through the reply planner and names bands only through the band table.
namespace DigitalHuntPlanner
{

struct Observation {
    QString text;
    // The cycle's digital mode, such as FT8.
    QString mode;
    // A larger number is a later cycle.
    qint64 cycle = 0;
    double audioHz = 0;
};

struct Candidate {
    QString call;
    QString latestMessage;
    QString mode;
    double audioHz = 0;
    qint64 lastCycle = 0;
    // Distinct (mode, cycle) pairs in which the station called CQ.
    qint64 heardCycles = 0;
    bool workedEver = false;
    bool workedMode = false;
    bool workedBand = false;
    qint64 score = 0;
    QStringList reasons;

    bool operator==(const Candidate&) const = default;
};

constexpr double lowestAudioHz = 200;
constexpr double highestAudioHz = 4000;
constexpr qsizetype maximumPrefixLength = 6;

// Best first; every station that passes the filters.
QList<Candidate> rank(const QList<Observation>& observations, const QList<LocalQSO>& contacts,
                      const QStringList& preferredPrefixes = {}, bool onlyUnworked = false,
                      qint64 minimumCycles = 1, const QString& ownCall = {},
                      std::optional<qint64> dialFrequencyHz = std::nullopt);

} // namespace DigitalHuntPlanner

} // namespace velmo
