// The writing half of the reply planner: one reply for each stage of a standard exchange.
#include "operating/decoded_words.h"
#include "operating/digital_reply_planner.h"

namespace velmo
{

namespace
{

using DigitalReplyPlanner::Suggestion;

// True only when a lock exists and names a different station; with no lock every station may be
// answered.
bool lockedElsewhere(const std::optional<QString>& lockedTarget, const QString& station)
{
    return lockedTarget && *lockedTarget != station;
}

std::optional<Suggestion> answerCQ(const DigitalReplyPlanner::CQ& cq, const QString& own, const QString& grid,
                                   const std::optional<QString>& lockedTarget)
{
    // The own locator is checked here rather than in suggest, so an unusable grid blocks only CQ
    // answers. Example: own W9XYZ, grid FN42, CQ from K1ABC gives "K1ABC W9XYZ FN42".
    if (cq.call == own || !DigitalReplyPlanner::validGrid(grid) || lockedElsewhere(lockedTarget, cq.call))
        return std::nullopt;
    return Suggestion{cq.call, cq.call + ' ' + own + ' ' + grid, QStringLiteral("Answer CQ"),
                      QStringLiteral("CQ from ") + cq.call + QStringLiteral("; reply with your locator.")};
}

std::optional<Suggestion> answerDirected(const DigitalReplyPlanner::Directed& message, const QString& own,
                                         const QString& report, const std::optional<QString>& lockedTarget)
{
    const QString& from = message.from;
    const QString& exchange = message.exchange;
    // Only messages addressed to the own call and sent by someone else get a reply.
    if (message.to != own || from == own || lockedElsewhere(lockedTarget, from))
        return std::nullopt;
    const QString prefix = from + ' ' + own + ' ';
    // Must come before the locator test: RR73 also matches the locator pattern and would otherwise
    // draw a report.
    if (DigitalReplyPlanner::isSignoff(exchange))
        return std::nullopt;
    if (exchange == QLatin1String("RRR"))
        return Suggestion{from, prefix + QStringLiteral("73"), QStringLiteral("Close exchange"),
                          from + QStringLiteral(" confirmed receipt.")};
    if (DigitalReplyPlanner::validGrid(exchange)) {
        // The manual report matters only at this stage; an unusable entry yields no draft, and the
        // other stages ignore the report.
        if (!DigitalReplyPlanner::validReport(report))
            return std::nullopt;
        return Suggestion{from, prefix + report, QStringLiteral("Send report"),
                          from + QStringLiteral(" addressed your call with a locator; use your manually "
                                                "entered report.")};
    }
    // From K1ABC to own W9XYZ, a received "-12" is acknowledged as "K1ABC W9XYZ R-12".
    if (DigitalReplyPlanner::validReport(exchange))
        return Suggestion{from, prefix + 'R' + exchange, QStringLiteral("Acknowledge report"),
                          from + QStringLiteral(" sent a signal report to your call.")};
    // Tested after validReport, since "R-12" is not a bare report; the answer closes with RR73.
    if (DigitalReplyPlanner::validRogerReport(exchange))
        return Suggestion{from, prefix + QStringLiteral("RR73"), QStringLiteral("Confirm exchange"),
                          from + QStringLiteral(" acknowledged a report to your call.")};
    return std::nullopt;
}

} // namespace

std::optional<Suggestion> DigitalReplyPlanner::suggest(const QString& message, const QString& ownCall,
                                                       const QString& ownGrid, const QString& report,
                                                       const std::optional<QString>& lockedTarget)
{
    // Own call, grid and report are trimmed and upper-cased before any check; the message itself
    // goes to parse unchanged.
    const QString own = trimSpacesAndTabs(ownCall).toUpper();
    const QString grid = trimSpacesAndTabs(ownGrid).toUpper();
    const QString cleanReport = trimSpacesAndTabs(report).toUpper();
    // An unusable own call ends every case before the message is even read.
    if (!validCall(own))
        return std::nullopt;
    const std::optional<Incoming> incoming = parse(message);
    if (!incoming)
        return std::nullopt;
    if (const auto* cq = std::get_if<CQ>(&*incoming))
        return answerCQ(*cq, own, grid, lockedTarget);
    return answerDirected(std::get<Directed>(*incoming), own, cleanReport, lockedTarget);
}

} // namespace velmo
