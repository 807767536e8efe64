/*
 * Checks DigitalQSOTracker, which follows one focused station through an exchange. focus sets the
 * target and the draftReady phase. observe counts new directed messages from the target to the own
 * call. markExternallySent counts up to three sends for the target. A sign-off seen after a send
 * closes the contact. The fixture focuses Q1ABC and observes everything as own call Q9XYZ.
 */
#include "operating/digital_qso_tracker.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using Phase = DigitalQSOTracker::Phase;

// Builds a suggestion from its target, text, stage and reason. The default text is an
// acknowledgement from Q9XYZ to Q1ABC.
DigitalReplyPlanner::Suggestion draftFor(const QString& target, const QString& text = "Q1ABC Q9XYZ R-10")
{
    return {target, text, "Acknowledge report", "reason"};
}

class QSOTracker : public ::testing::Test
{
  protected:
    QSOTracker() { tracker.focus("Q1ABC"); }
    void observe(const QString& message) { tracker.observe(message, "Q9XYZ"); }

    DigitalQSOTracker tracker;
};

// Before any focus, observing and marking change nothing. A portable call and a non-call are
// refused as focus, so the tracker stays idle.
TEST(QSOTrackerStart, IdleUntilAValidCallIsFocused)
{
    DigitalQSOTracker tracker;
    EXPECT_EQ(tracker.status(), "No station focused.");
    tracker.observe("Q9XYZ Q1ABC -10", "Q9XYZ");
    tracker.markExternallySent(draftFor("Q1ABC"));
    tracker.focus("Q1ABC/P");
    tracker.focus("hello");
    EXPECT_EQ(tracker.phase, Phase::idle);
    EXPECT_EQ(tracker.uniqueIncomingCount, 0);
    EXPECT_EQ(tracker.manualSendCount, 0);

    // A lower-case call is accepted and stored in upper case.
    tracker.focus("q1abc");
    EXPECT_EQ(tracker.target, QString("Q1ABC"));
    EXPECT_EQ(tracker.phase, Phase::draftReady);
    EXPECT_EQ(tracker.status(), "Target selected; review a draft before operating externally.");
}

TEST_F(QSOTracker, AcceptsEachNewMessageOnceAndNeverGoesBack)
{
    observe("Q9XYZ Q1ABC -10");
    EXPECT_EQ(tracker.phase, Phase::incomingReply);
    EXPECT_EQ(tracker.uniqueIncomingCount, 1);
    EXPECT_EQ(tracker.lastIncoming, "Q9XYZ Q1ABC -10");
    EXPECT_EQ(tracker.status(),
              "New directed message observed from the focused station; review the next draft.");

    observe("Q9XYZ Q1ABC -10");
    // A repeat that differs only in case and spacing counts as the same message, so the count
    // stays 1.
    observe("  q9xyz\tq1abc   -10 ");
    EXPECT_EQ(tracker.uniqueIncomingCount, 1);

    // A message counts only if it is new and does not go back in the exchange. The count column is
    // the running total expected after each step. For example, -12 after -10 is taken, but a
    // locator after a report or a plain report after R-12 is not.
    const struct {
        const char* message;
        qint64 count;
    } steps[] = {
        {"Q9XYZ Q1ABC -12", 2},                          // same rank, new value: taken
        {"Q9XYZ Q1ABC FN42", 2},                         // a locator after a report: back
        {"Q9XYZ Q1ABC R-12", 3}, {"Q9XYZ Q1ABC -15", 3}, // a report after R: back
        {"Q2DEF Q1ABC RRR", 3},                          // to a third station
        {"Q9XYZ Q2DEF RRR", 3},                          // from another station
        {"CQ Q2DEF FN42", 3},
    };
    for (const auto& step : steps) {
        observe(step.message);
        EXPECT_EQ(tracker.uniqueIncomingCount, step.count) << step.message;
    }
    // lastIncoming holds the last accepted message, not the last one observed.
    EXPECT_EQ(tracker.lastIncoming, "Q9XYZ Q1ABC R-12");
}

TEST_F(QSOTracker, SignoffCountsOnlyAfterASendMark)
{
    // A sign-off before any send mark is neither counted nor allowed to close the contact.
    observe("Q9XYZ Q1ABC RR73");
    EXPECT_EQ(tracker.phase, Phase::draftReady);
    EXPECT_EQ(tracker.uniqueIncomingCount, 0);

    tracker.markExternallySent(draftFor("Q1ABC"));
    EXPECT_EQ(tracker.phase, Phase::awaitingReply);
    observe("Q9XYZ Q1ABC RR73");
    EXPECT_EQ(tracker.phase, Phase::signoffObserved);
    EXPECT_EQ(tracker.uniqueIncomingCount, 1);
    EXPECT_EQ(tracker.status(), "Final sign-off observed after a manually marked external send. Confirm the "
                                "QSO yourself before logging.");

    // Closed: nothing moves it but another focus or a reset.
    tracker.markExternallySent(draftFor("Q1ABC"));
    observe("Q9XYZ Q1ABC 73");
    tracker.focus("q1abc");
    EXPECT_EQ(tracker.phase, Phase::signoffObserved);
    EXPECT_EQ(tracker.manualSendCount, 1);
    tracker.focus("Q2DEF");
    EXPECT_EQ(tracker.phase, Phase::draftReady);
    EXPECT_EQ(tracker.uniqueIncomingCount, 0);
    EXPECT_EQ(tracker.manualSendCount, 0);
}

TEST_F(QSOTracker, CountsAtMostThreeSendMarksForTheTarget)
{
    // A draft for another station is not counted as a send.
    tracker.markExternallySent(draftFor("Q2DEF"));
    EXPECT_EQ(tracker.manualSendCount, 0);
    for (const char* text : {"one", "two", "three", "four"})
        tracker.markExternallySent(draftFor("Q1ABC", text));
    EXPECT_EQ(tracker.manualSendCount, 3);
    // The fourth mark is ignored entirely, so the last draft stays "three".
    EXPECT_EQ(tracker.lastDraft, "three");
    EXPECT_EQ(tracker.status(),
              "Operator marked 3 draft(s) sent externally; awaiting a new directed message. "
              "RF transmission is not verified.");
}

// The target's CQ counts as incoming before any send but leaves the phase at draftReady. After a
// send mark, a CQ is ignored.
TEST_F(QSOTracker, CQFromTheTargetCountsOnlyBeforeAnySend)
{
    observe("CQ Q1ABC FN42");
    EXPECT_EQ(tracker.phase, Phase::draftReady);
    EXPECT_EQ(tracker.uniqueIncomingCount, 1);
    tracker.markExternallySent(draftFor("Q1ABC"));
    observe("CQ DX Q1ABC FN42");
    EXPECT_EQ(tracker.phase, Phase::awaitingReply);
    EXPECT_EQ(tracker.uniqueIncomingCount, 1);

    // reset returns to idle with no target and an empty last draft.
    tracker.reset();
    EXPECT_EQ(tracker.phase, Phase::idle);
    EXPECT_FALSE(tracker.target);
    EXPECT_EQ(tracker.lastDraft, "");
}

} // namespace
} // namespace velmo
