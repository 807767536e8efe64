#include "radio/callsign_rules.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

TEST(CallsignRules, MessageAndLoggedCallsFollowTheirOwnRules)
{
    const struct {
        const char* text;
        bool messageCall;
        bool loggedCall;
    } cases[] = {
        {"Q1ABC", true, true},
        {"q9xyz", true, false},   // contact messages are read upper-cased; the logbook stores upper case
        {"Q9XYZ/P", false, true}, // no suffix in a contact message
        {"QABCD", false, true},   // a message call needs its digit
        {"3DA0RS", true, true},
        {"Q1ABCDE", false, true}, // at most four letters after the digit
        {"Q1", false, false},
        {"Q1ABC\n", false, false},
        {"Q1 ABC", false, false},
        {"Q1ÄBC", false, false},
        {"Q/1ABC/23456789012345", false, false}, // 21 characters
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CallsignRules::isMessageCall(QString::fromUtf8(c.text)), c.messageCall) << c.text;
        EXPECT_EQ(CallsignRules::isLoggedCall(QString::fromUtf8(c.text)), c.loggedCall) << c.text;
    }
}

} // namespace
} // namespace velmo
