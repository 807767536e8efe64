/*
 * Table-driven check of DigitalReplyPlanner::suggest. It maps a received message, own call, own
 * grid, manual report and optional locked target either to a reply (target, text, stage, reason)
 * or to none. Rows cover each stage of an exchange, unusable own entries, messages not meant for
 * this station, and a lock limiting replies to one station.
 */
#include "operating/digital_reply_planner.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// Joins the four suggestion fields with " | " so a mismatch prints the whole suggestion. An empty
// result reads "none".
std::string describe(const std::optional<DigitalReplyPlanner::Suggestion>& s)
{
    if (!s)
        return "none";
    return (s->target + " | " + s->text + " | " + s->stage + " | " + s->reason).toStdString();
}

TEST(ReplySuggestions, FollowTheStagesOfAnExchange)
{
    const struct {
        const char* message;
        const char* ownCall;
        const char* grid;
        const char* report;
        std::optional<QString> locked;
        const char* expected;
    } cases[] = {
        {"CQ Q1ABC",
         " q9xyz ",
         "FN42",
         "-10",
         {},
         "Q1ABC | Q1ABC Q9XYZ FN42 | Answer CQ | CQ from Q1ABC; reply with your locator."},
        {"CQ DX Q1ABC FN42",
         "Q9XYZ",
         "fn42",
         "",
         {},
         "Q1ABC | Q1ABC Q9XYZ FN42 | Answer CQ | CQ from Q1ABC; reply with your locator."},
        {"Q9XYZ Q1ABC -10",
         "Q9XYZ",
         "FN42",
         "-10",
         {},
         "Q1ABC | Q1ABC Q9XYZ R-10 | Acknowledge report | Q1ABC sent a signal report to your call."},
        {"Q9XYZ Q1ABC FN42",
         "Q9XYZ",
         "FN42",
         " -10\t",
         {},
         "Q1ABC | Q1ABC Q9XYZ -10 | Send report | Q1ABC addressed your call with a locator; use your "
         "manually entered report."},
        {"Q9XYZ Q1ABC R+05",
         "Q9XYZ",
         "FN42",
         "-10",
         {},
         "Q1ABC | Q1ABC Q9XYZ RR73 | Confirm exchange | Q1ABC acknowledged a report to your call."},
        {"Q9XYZ Q1ABC RRR",
         "Q9XYZ",
         "FN42",
         "-10",
         {},
         "Q1ABC | Q1ABC Q9XYZ 73 | Close exchange | Q1ABC confirmed receipt."},
        {"Q9XYZ Q1ABC RR73", "Q9XYZ", "FN42", "-10", {}, "none"},
        {"Q9XYZ Q1ABC 73", "Q9XYZ", "FN42", "-10", {}, "none"},
        // Unusable own entries.
        {"CQ Q1ABC", "Q9XYZ", "FN42AB", "-10", {}, "none"},
        {"CQ Q1ABC", "Q9XYZ", "", "-10", {}, "none"},
        {"CQ Q1ABC", "Q9XYZ/P", "FN42", "-10", {}, "none"},
        {"Q9XYZ Q1ABC FN42", "Q9XYZ", "FN42", "", {}, "none"},
        {"Q9XYZ Q1ABC FN42", "Q9XYZ", "FN42", "-5", {}, "none"},
        {"Q9XYZ Q1ABC FN42", "Q9XYZ", "FN42", "10", {}, "none"},
        {"Q9XYZ Q1ABC FN42", "Q9XYZ", "FN42", "+31", {}, "none"},
        // Not for this station.
        {"CQ Q9XYZ FN42", "Q9XYZ", "FN42", "-10", {}, "none"},
        {"Q2DEF Q1ABC -10", "Q9XYZ", "FN42", "-10", {}, "none"},
        {"Q1ABC Q9XYZ -10", "Q9XYZ", "FN42", "-10", {}, "none"},
        {"Telemetry hex: 0123", "Q9XYZ", "FN42", "-10", {}, "none"},
        // A locked target limits replies to that station.
        {"CQ Q2DEF", "Q9XYZ", "FN42", "-10", QString("Q1ABC"), "none"},
        {"Q9XYZ Q2DEF -10", "Q9XYZ", "FN42", "-10", QString("Q1ABC"), "none"},
        {"Q9XYZ Q1ABC -10", "Q9XYZ", "FN42", "-10", QString("Q1ABC"),
         "Q1ABC | Q1ABC Q9XYZ R-10 | Acknowledge report | Q1ABC sent a signal report to your call."},
    };
    // On failure, the message and own entries are printed so the failing row can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(describe(DigitalReplyPlanner::suggest(c.message, c.ownCall, c.grid, c.report, c.locked)),
                  c.expected)
            << c.message << " / own " << c.ownCall << " / grid " << c.grid << " / report " << c.report;
}

} // namespace
} // namespace velmo
