/*
 * Checks DigitalOperatingController against a fixture that stands in for the rest of the window
 * through DigitalOperatingLinks. The fixture supplies the receive source and logbook contacts from
 * its own fields, and records every log draft, logbook lookup and receive audio frequency the
 * controller sends out. Its defaults file lives in a temporary directory, so own-call changes
 * written through UserDefaults reach the controller as the Settings window's would. Tests drive
 * selection, focus, send marks and hunt options, then read the locked target, the QSO tracker's
 * target and phase, and the reply suggestion.
 */
#include "operating/digital_operating_controller.h"
#include "support/user_defaults.h"
#include "support/window_settings.h"

#include "common/qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using Phase = DigitalQSOTracker::Phase;

// Band history reasons ("No local QSO on 20m", "Worked on 20m") need a dial frequency.
bool bandReason(const QString& reason)
{
    // Matched by prefix only, so the band named in the reason does not matter.
    return reason.startsWith("No local QSO on") || reason.startsWith("Worked on");
}

// One recorded prepareLogbookDraft call, with its four arguments kept in call order.
struct Draft {
    QString call;
    std::optional<qint64> frequency;
    QString mode;
    QString source;
};

// A window's operating state over its own defaults file, with the window's other parts recorded.
class OperatingControllerTest : public ::testing::Test
{
  protected:
    // Members are built in declaration order, so dir, defaults and shell already exist here. The
    // controller is declared last, after every field its link lambdas capture.
    OperatingControllerTest() : defaults(dir.filePath("defaults.ini")), controller(shell, defaults, links())
    {
    }

    DigitalOperatingLinks links()
    {
        DigitalOperatingLinks l;
        // The lambda reads the field at call time, so a test can change source after construction
        // and the controller sees it on its next read.
        l.receiveSource = [this] { return source; };
        l.logbookContacts = [this] { return contacts; };
        l.prepareLogbookDraft = [this](const QString& call, std::optional<qint64> hz, const QString& mode,
                                       const QString& from) {
            drafts.push_back({call, hz, mode, from});
        };
        l.findInLogbook = [this](const QString& call) { lookups.push_back(call); };
        l.setReceiveAudioHz = [this](double hz) { receiveHz = hz; };
        return l;
    }

    // Appends one decoded cycle and points the source's live history at the fixture's vector. Each
    // message's id is its index in the cycle.
    void hearLive(const QStringList& texts, DigitalSlotMode mode = DigitalSlotMode::ft8)
    {
        LiveDigitalDecodedCycle cycle;
        cycle.mode = mode;
        double hz = 300;
        for (const QString& text : texts) {
            LiveDigitalDecodedMessage message;
            message.id = static_cast<std::int64_t>(cycle.messages.size());
            // The increment happens before the store, so the first message sits at 400 Hz, the
            // second at 500 Hz, and so on.
            message.audioFrequencyHz = hz += 100;
            message.text = text;
            cycle.messages.push_back(message);
        }
        history.push_back(cycle);
        source.liveCycleHistory = &history;
    }

    QTemporaryDir dir;
    UserDefaults defaults;
    ShellState shell; // another page than FT8 / FT4's, unless a test shows it
    OperatingReceiveSource source;
    std::vector<LiveDigitalDecodedCycle> history;
    QList<LocalQSO> contacts;
    std::vector<Draft> drafts;
    QStringList lookups;
    // Stays empty until the controller asks for a receive audio frequency.
    std::optional<double> receiveHz;
    DigitalOperatingController controller;
};

// With own call Q9XYZ and grid FN31, a CQ from Q1ABC yields the reply "Q1ABC Q9XYZ FN31": the
// caller, then the own call, then the own grid.
TEST_F(OperatingControllerTest, PlanReplyOnACQLocksTheCallerAndReadiesADraft)
{
    controller.setDigitalOwnCall("Q9XYZ");
    controller.setDigitalOwnGrid("FN31");
    controller.selectDigitalReply("CQ Q1ABC FN42");
    EXPECT_EQ(controller.selectedReplyMessage, "CQ Q1ABC FN42");
    EXPECT_EQ(controller.lockedReplyTarget, QString("Q1ABC"));
    EXPECT_EQ(controller.qsoTracker.target, QString("Q1ABC"));
    EXPECT_EQ(controller.qsoTracker.phase, Phase::draftReady);
    const auto suggestion = controller.suggestion();
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(suggestion->target, "Q1ABC");
    EXPECT_EQ(suggestion->text, "Q1ABC Q9XYZ FN31");
}

TEST_F(OperatingControllerTest, DirectedMessagesLockOnlyWhenAddressedToTheOwnCall)
{
    // Stored as typed: lower case with blanks around it still names the operator.
    controller.setDigitalOwnCall(" q9xyz ");
    // The first call in a directed message is the addressee. Q2DEF is not the own call, so nothing
    // is locked.
    controller.selectDigitalReply("Q2DEF Q8AAA -12");
    EXPECT_FALSE(controller.lockedReplyTarget);
    EXPECT_FALSE(controller.qsoTracker.target);
    // Addressed to Q9XYZ, which matches the trimmed, upper-cased own call, so the sender Q2DEF is
    // locked and tracked.
    controller.selectDigitalReply("Q9XYZ Q2DEF -12");
    EXPECT_EQ(controller.lockedReplyTarget, QString("Q2DEF"));
    EXPECT_EQ(controller.qsoTracker.target, QString("Q2DEF"));
    // An unreadable text is only recorded.
    controller.selectDigitalReply("TNX FOR QSO");
    EXPECT_EQ(controller.selectedReplyMessage, "TNX FOR QSO");
    EXPECT_EQ(controller.lockedReplyTarget, QString("Q2DEF"));
}

// The log draft's mode depends on which source is active. Capture off with no WAV uses the live
// mode (FT8). With a WAV chosen it uses the waterfall mode (FT4). With capture on it is FT8 again,
// even though a WAV is chosen.
TEST_F(OperatingControllerTest, LogDraftsNameTheModeOfTheCurrentSource)
{
    source.waterfallMode = DigitalSlotMode::ft4;
    source.liveReceiveMode = DigitalSlotMode::ft8;
    hearLive({"CQ Q1ABC FN42"});
    // Capture stopped, no WAV file, live cycles kept: the live mode.
    controller.draftLog("q1abc");
    source.wavChosen = true;
    controller.draftLog("Q1ABC");
    source.liveCycleCapture = true;
    controller.draftLog("Q1ABC");
    ASSERT_EQ(drafts.size(), 3u);
    // The call reaches the draft as typed, in lower case; no dial was entered, so the frequency
    // stays unset.
    EXPECT_EQ(drafts[0].call, "q1abc");
    EXPECT_FALSE(drafts[0].frequency);
    EXPECT_EQ(drafts[0].mode, "FT8");
    EXPECT_EQ(drafts[0].source, "Validated FT8 receive message");
    EXPECT_EQ(drafts[1].mode, "FT4");
    EXPECT_EQ(drafts[1].source, "Validated FT4 receive message");
    EXPECT_EQ(drafts[2].mode, "FT8");
    // The logbook lookup also passes the call through unchanged.
    controller.findDecodedCallInLogbook("q1abc");
    EXPECT_EQ(lookups, QStringList{"q1abc"});
}

// The loop builds 21 distinct calls, from Q0AA (i = 0) to Q0AU (i = 20). All of them are ranked,
// so the list is not cut short.
TEST_F(OperatingControllerTest, HuntRanksEveryCallerAndReadsTheDialAsTyped)
{
    QStringList calls;
    for (int i = 0; i < 21; ++i)
        calls << QString("CQ Q%1A%2 FN42").arg(i % 10).arg(QChar('A' + i));
    hearLive(calls);
    EXPECT_EQ(controller.huntRanking().candidates.size(), 21);

    // A comma separator, zero and blanks are all refused as a dial. None of them may produce a
    // band-history reason.
    for (const QString& dial : {QString("14,074"), QString("0"), QString("  ")}) {
        HuntOptions options;
        options.huntDialMHz = dial;
        controller.setHuntOptions(options);
        const HuntRanking ranking = controller.huntRanking();
        EXPECT_FALSE(ranking.dialParsed) << dial.toStdString();
        for (const auto& candidate : ranking.candidates)
            for (const QString& reason : candidate.reasons)
                EXPECT_FALSE(bandReason(reason)) << reason.toStdString();
    }
    HuntOptions options;
    options.huntDialMHz = "14.074";
    controller.setHuntOptions(options);
    EXPECT_TRUE(controller.huntRanking().dialParsed);
    bool band = false;
    const HuntRanking withDial = controller.huntRanking();
    for (const QString& reason : withDial.candidates.front().reasons)
        band = band || bandReason(reason);
    EXPECT_TRUE(band);
    // Default-constructed options also count as a parsed dial.
    controller.setHuntOptions({});
    EXPECT_TRUE(controller.huntRanking().dialParsed);
}

// Q1ABC is heard in cycles 0 and 1, Q2DEF only in cycle 0. The repeated-only filter keeps Q1ABC,
// and lastCycle is the zero-based index 1 of the second cycle.
TEST_F(OperatingControllerTest, HuntOptionsFilterRepeatsAndSplitPrefixes)
{
    hearLive({"CQ Q1ABC FN42", "CQ Q2DEF FN42"});
    hearLive({"CQ Q1ABC FN42"});
    HuntOptions options;
    options.huntRepeatedOnly = true;
    controller.setHuntOptions(options);
    const auto repeated = controller.huntRanking().candidates;
    ASSERT_EQ(repeated.size(), 1);
    EXPECT_EQ(repeated.front().call, "Q1ABC");
    EXPECT_EQ(repeated.front().lastCycle, 1);

    options = {};
    // Lower case and empty entries in the prefix list are tolerated, and the q2 prefix still lifts
    // Q2DEF to the top.
    options.huntPreferredPrefixes = "q2,,";
    controller.setHuntOptions(options);
    EXPECT_EQ(controller.huntRanking().candidates.front().call, "Q2DEF");
}

TEST_F(OperatingControllerTest, SelectingAHuntTargetMovesTheLockAndTheCursor)
{
    controller.setDigitalOwnCall("Q9XYZ");
    // The lock on Q5OLD is there so the test can show the hunt choice replacing it.
    controller.selectDigitalReply("CQ Q5OLD FN42");
    hearLive({"CQ Q1ABC FN42", "CQ Q2DEF FN20"});
    const auto candidates = controller.huntRanking().candidates;
    const auto chosen =
        std::find_if(candidates.begin(), candidates.end(), [](const auto& c) { return c.call == "Q2DEF"; });
    ASSERT_NE(chosen, candidates.end());
    controller.selectHuntTarget(*chosen);
    EXPECT_EQ(controller.selectedReplyMessage, "CQ Q2DEF FN20");
    EXPECT_EQ(controller.lockedReplyTarget, QString("Q2DEF"));
    EXPECT_EQ(controller.qsoTracker.target, QString("Q2DEF"));
    EXPECT_EQ(controller.qsoTracker.phase, Phase::draftReady);
    // 500 Hz is the audio frequency hearLive gave the second message of the cycle, Q2DEF's CQ.
    EXPECT_EQ(receiveHz, 500.0);
}

TEST_F(OperatingControllerTest, ChangingTheOwnCallEndsTheFollowedContact)
{
    // The own-call change is acted on only while the digital page is shown, so the page is set
    // first.
    shell.page = AppPage::digital;
    controller.setDigitalOwnCall("Q9XY");
    controller.selectDigitalReply("CQ Q1ABC FN42");
    ASSERT_TRUE(controller.qsoTracker.target);
    controller.setDigitalOwnCall("Q9XYZ");
    EXPECT_FALSE(controller.qsoTracker.target);
    EXPECT_FALSE(controller.lockedReplyTarget);

    // The Settings window writes the same key.
    controller.selectDigitalReply("CQ Q1ABC FN42");
    // A write to the same defaults key ends the contact as well, but the selected message text is
    // kept.
    defaults.setString(WindowSettings::digitalOwnCallKey, "Q9XYW");
    EXPECT_FALSE(controller.qsoTracker.target);
    EXPECT_FALSE(controller.lockedReplyTarget);
    EXPECT_EQ(controller.selectedReplyMessage, "CQ Q1ABC FN42");
}

// While another page is shown, a change to the own call leaves the lock and the tracked contact
// alone. Coming back to the page does not end the contact by itself. Only the next change does.
TEST_F(OperatingControllerTest, AnOwnCallFromSettingsWhileThePanelIsAwayKeepsTheContact)
{
    shell.page = AppPage::digital;
    controller.setDigitalOwnCall("Q9XY");
    controller.selectDigitalReply("CQ Q1ABC FN42");
    ASSERT_EQ(controller.lockedReplyTarget, QString("Q1ABC"));

    // Another page is shown (the DX Cluster page, say) when the Settings window applies a call.
    shell.page = AppPage::dx;
    defaults.setString(WindowSettings::digitalOwnCallKey, "Q9XYW");
    EXPECT_EQ(controller.lockedReplyTarget, QString("Q1ABC"));
    EXPECT_EQ(controller.qsoTracker.target, QString("Q1ABC"));

    // Back on the page the panel shows the call it finds; only a change seen from then on ends the contact.
    shell.page = AppPage::digital;
    EXPECT_EQ(controller.lockedReplyTarget, QString("Q1ABC"));
    defaults.setString(WindowSettings::digitalOwnCallKey, "Q9XYV");
    EXPECT_FALSE(controller.lockedReplyTarget);
    EXPECT_FALSE(controller.qsoTracker.target);
}

TEST_F(OperatingControllerTest, ThreeSendMarksAreTheMostAndReleaseClearsThem)
{
    controller.setDigitalOwnCall("Q9XYZ");
    controller.setDigitalOwnGrid("FN31");
    controller.selectDigitalReply("CQ Q1ABC FN42");
    // Four send marks are made, but the count stops at 3.
    for (int i = 0; i < 4; ++i)
        controller.markDraftSent();
    EXPECT_EQ(controller.qsoTracker.manualSendCount, 3);
    controller.releaseFocus();
    EXPECT_FALSE(controller.lockedReplyTarget);
    EXPECT_FALSE(controller.qsoTracker.target);
    EXPECT_EQ(controller.qsoTracker.manualSendCount, 0);
    // The message stays selected and drafts again without a lock.
    ASSERT_TRUE(controller.suggestion());
    // focusOn sets the lock but starts no tracked contact: the tracker's target stays empty.
    controller.focusOn("Q1ABC");
    EXPECT_EQ(controller.lockedReplyTarget, QString("Q1ABC"));
    EXPECT_FALSE(controller.qsoTracker.target);
}

TEST_F(OperatingControllerTest, ALockOnAnotherStationDraftsNothing)
{
    controller.setDigitalOwnCall("Q9XYZ");
    controller.setDigitalOwnGrid("FN31");
    controller.focusOn("Q2DEF");
    // Assigning the message directly skips selectDigitalReply, so the lock stays on Q2DEF. A CQ
    // from a different station then yields no suggestion.
    controller.selectedReplyMessage = "CQ Q1ABC FN42";
    EXPECT_FALSE(controller.suggestion());
}

} // namespace
} // namespace velmo
