/*
 * Checks how decoded digital-mode lines are read. DigitalReplyPlanner::parse turns a line into a
 * CQ (a call and an optional grid), a directed message (to, from and an exchange), or nothing. The
 * report, grid and call validators are checked on their own. DecodedCallsignFinder::candidates is
 * checked for picking callsign-like words out of free text. describe flattens each parse result to
 * one string, so each table row compares a single expected reading.
 */
#include "operating/decoded_callsign_finder.h"
#include "operating/digital_reply_planner.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using DigitalReplyPlanner::CQ;
using DigitalReplyPlanner::Directed;
using DigitalReplyPlanner::Incoming;
using DigitalReplyPlanner::parse;

// An empty result reads "absent" and a CQ without a grid shows "-". Any other value is taken with
// std::get as Directed, so Incoming is expected to hold only these two kinds.
std::string describe(const std::optional<Incoming>& incoming)
{
    if (!incoming)
        return "absent";
    if (const auto* cq = std::get_if<CQ>(&*incoming))
        return "CQ " + cq->call.toStdString() + " " + cq->grid.value_or("-").toStdString();
    const auto& d = std::get<Directed>(*incoming);
    return "from " + d.from.toStdString() + " to " + d.to.toStdString() + " " + d.exchange.toStdString();
}

TEST(DecodedMessageReading, ParsesCQsAndDirectedMessages)
{
    // The word order is addressee first, then sender: "Q9XYZ Q1ABC -10" reads as from Q1ABC to
    // Q9XYZ. Input is upper-cased, any run of whitespace counts as one gap, and a "DX" after CQ is
    // dropped. A line is absent if it has an extra word, a portable call, a grid longer than four,
    // a bracketed call, or a report outside -30 to +30 or not signed with two digits.
    const struct {
        const char* text;
        const char* reading;
    } cases[] = {
        {"cq q1abc fn42", "CQ Q1ABC FN42"},
        {"CQ DX Q1ABC FN42", "CQ Q1ABC FN42"},
        {"CQ Q1ABC", "CQ Q1ABC -"},
        {"  CQ\tQ1ABC \n FN42  ", "CQ Q1ABC FN42"},
        {"CQ DX Q1ABC", "absent"},
        {"CQ Q1ABC/P FN42", "absent"},
        {"CQ Q1ABC FN42 X", "absent"},
        {"CQ", "absent"},
        {"CQ A B Q1ABC FN42", "absent"},
        {"Q9XYZ Q1ABC -10", "from Q1ABC to Q9XYZ -10"},
        {"Q9XYZ Q1ABC R+05", "from Q1ABC to Q9XYZ R+05"},
        {"Q9XYZ Q1ABC RRR", "from Q1ABC to Q9XYZ RRR"},
        {"Q9XYZ Q1ABC RR73", "from Q1ABC to Q9XYZ RR73"},
        {"Q9XYZ Q1ABC 73", "from Q1ABC to Q9XYZ 73"},
        {"Q9XYZ Q1ABC FN42", "from Q1ABC to Q9XYZ FN42"},
        {"Q9XYZ Q1ABC +30", "from Q1ABC to Q9XYZ +30"},
        {"Q9XYZ Q1ABC -00", "from Q1ABC to Q9XYZ -00"},
        {"Q9XYZ Q1ABC +31", "absent"},
        {"Q9XYZ Q1ABC -5", "absent"},
        {"Q9XYZ Q1ABC 05", "absent"},
        {"Q9XYZ Q1ABC R", "absent"},
        {"Q9XYZ Q1ABC R-31", "absent"},
        {"Q9XYZ Q1ABC TU", "absent"},
        {"Q9XYZ Q1ABC FN42AB", "absent"},
        {"Q9XYZ Q1ABC -10 X", "absent"},
        {"Q9XYZ Q1ABC", "absent"},
        {"<Q1ABC> Q9XYZ -10", "absent"},
        {"Telemetry hex: CQ Q1ABC FN42", "absent"},
        {"", "absent"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(parse(QString::fromUtf8(c.text))), c.reading) << c.text;
}

TEST(DecodedMessageReading, ChecksReportsGridsAndCalls)
{
    // A report is a sign and exactly two digits within 30. "+005", "10", "-5" and a trailing
    // newline all fail.
    for (const char* report : {"+00", "-00", "+30", "-30", "-10"})
        EXPECT_TRUE(DigitalReplyPlanner::validReport(report)) << report;
    for (const char* report : {"+31", "-31", "10", "-5", "+005", "-10\n", ""})
        EXPECT_FALSE(DigitalReplyPlanner::validReport(report)) << report;
    EXPECT_TRUE(DigitalReplyPlanner::validGrid("fn42"));
    // RR73 passes as a grid by its shape, while SN42, though shaped like fn42, is refused.
    EXPECT_TRUE(DigitalReplyPlanner::validGrid("RR73"));
    EXPECT_FALSE(DigitalReplyPlanner::validGrid("FN42AB"));
    EXPECT_FALSE(DigitalReplyPlanner::validGrid("SN42"));
    EXPECT_TRUE(DigitalReplyPlanner::validCall("q9xyz"));
    EXPECT_FALSE(DigitalReplyPlanner::validCall("Q9XYZ/P"));
    // A call without a digit, or with a portable suffix, is refused.
    EXPECT_FALSE(DigitalReplyPlanner::validCall("QABCD"));
}

TEST(DecodedMessageReading, FindsCallsignLikeWords)
{
    // Calls come back upper-cased, once each, in first-seen order. Surrounding punctuation and
    // quote marks are stripped, but a word in angle brackets is skipped. Only the exact "Telemetry
    // hex:" opening suppresses the whole line; the lower-case form does not.
    const struct {
        const char* text;
        QStringList calls;
    } cases[] = {
        {"Q1ABC, Q9XYZ.", {"Q1ABC", "Q9XYZ"}},
        {"<Q1ABC> Q9XYZ -10", {"Q9XYZ"}},
        {"CQ Q1ABC/P FN42", {"Q1ABC/P"}},
        {"q1abc Q1ABC (Q1ABC)", {"Q1ABC"}},
        {"\"Q1ABC\" \u00abQ9XYZ\u00bb", {"Q1ABC", "Q9XYZ"}},
        {"Q1ABC/ABCDE Q1ABCDE Q1ABC//P", {}},
        {"Q12ABCD/P123", {"Q12ABCD/P123"}},
        {"Telemetry hex: Q1ABC Q9XYZ", {}},
        {"telemetry hex: Q1ABC", {"Q1ABC"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodedCallsignFinder::candidates(QString::fromUtf8(c.text)), c.calls) << c.text;
}

} // namespace
} // namespace velmo
