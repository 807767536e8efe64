#pragma once

#include "radio/callsign_rules.h"

#include <QString>
#include <optional>
#include <variant>

namespace velmo
{

// Reads decoded FT8/FT4 texts as contact messages and drafts the operator's next reply. Stateless: the
// own call is compared by the callers when reading, and passed in when drafting.
namespace DigitalReplyPlanner
{

inline const QString callPattern = CallsignRules::messageCallPattern;
inline const QString gridPattern = QStringLiteral("^[A-R]{2}[0-9]{2}$");
inline const QString reportPattern = QStringLiteral("^[+-][0-9]{2}$");
constexpr int minimumReport = -30;
constexpr int maximumReport = 30;

// A station calling CQ; no grid when the CQ carries no locator.
struct CQ {
    QString call;
    std::optional<QString> grid;
    bool operator==(const CQ&) const = default;
};

// A message from one station to another carrying one exchange word.
struct Directed {
    QString from;
    QString to;
    QString exchange;
    bool operator==(const Directed&) const = default;
};

using Incoming = std::variant<CQ, Directed>;

// The next transmission the operator could make, with the stage of the exchange and why.
struct Suggestion {
    QString target;
    QString text;
    QString stage;
    QString reason;
    bool operator==(const Suggestion&) const = default;
};

// Whole-text matches of the upper-cased text; the call check is the shared contact-message call rule.
bool validCall(const QString& text);
bool validGrid(const QString& text);
// A sign, two digits, and a value from -30 to +30.
bool validReport(const QString& text);
// "R" directly followed by a valid report.
bool validRogerReport(const QString& word);
// "RR73" or "73": the other station closed the exchange. Tested before a locator, as RR73 is one too.
bool isSignoff(const QString& word);

// A CQ or a directed message; absent for anything else, telemetry included.
std::optional<Incoming> parse(const QString& text);

// The reply to `message` from the own station; absent when there is nothing to answer or an input is
// unusable. A locked target limits replies to that one station.
std::optional<Suggestion> suggest(const QString& message, const QString& ownCall, const QString& ownGrid,
                                  const QString& report, const std::optional<QString>& lockedTarget);

} // namespace DigitalReplyPlanner

} // namespace velmo
