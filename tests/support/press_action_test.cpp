// One press from the press to its outcome: its steps on queues and its panel keep it under way, its control
// waits for it meanwhile and no other, and a press while it is under way starts nothing.
#include "support/press_action.h"

#include "common/fake_file_panels.h"
#include "common/queue_blocker.h"
#include "common/wait_until.h"

#include <QObject>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace velmo;

namespace
{

struct Step {
    const char* name;
    bool waiting; // a queue's step, not the panel's question
};

// A press reads on one queue, asks where to save, then writes on the chosen files' queue: a second press at
// each of the three steps is refused and starts nothing; the pressed control waits throughout, the button
// reads its work only while a queue's step waits; the press ends with the write's answer.
TEST(PressActionTest, APressIsUnderWayFromThePressToItsLastStepsAnswer)
{
    SerialQueue& reads = fileWriteQueue(QStringLiteral("press action test: reads"));
    QObject controller;
    QObject button;
    QObject other;
    PressAction action(&controller, QStringLiteral("The export is still under way."));
    auto panels = fakes::FakeFilePanels::install();
    panels->holding = true;
    std::vector<QString> told;
    const auto refusedAt = [&](const Step& step) {
        EXPECT_TRUE(action.underWay()) << step.name;
        EXPECT_EQ(action.waiting(), step.waiting) << step.name;
        EXPECT_TRUE(QueuedAction::controlWaits(&controller, &button)) << step.name;
        EXPECT_FALSE(QueuedAction::controlWaits(&controller, &other)) << step.name;
        const quint64 refusals = action.refusals();
        bool begun = false;
        EXPECT_FALSE(action.press(&other, [&] { begun = true; })) << step.name;
        EXPECT_FALSE(begun);
        EXPECT_EQ(action.refusals(), refusals + 1);
        EXPECT_EQ(action.control(), &button) << "the refused press is not the one under way";
    };

    // Live until the test ends: a job may still be waking when it is released.
    test::QueueBlocker readHeld(reads);
    test::QueueBlocker writeHeld(chosenFileQueue());
    ASSERT_TRUE(action.press(&button, [&] {
        action.queue(
            reads, [] { return QByteArray("archive"); },
            [&](const QByteArray& bytes) {
                told.push_back(QStringLiteral("read"));
                action.saveToChosenFile(
                    FilePanelRequest{}, [&](const QString&) { told.push_back(QStringLiteral("queued")); },
                    [bytes](const QString&) { return bytes.size(); },
                    [&](const QString&, qsizetype size) {
                        told.push_back(QStringLiteral("written %1").arg(size));
                    },
                    [&] { told.push_back(QStringLiteral("cancelled")); });
            });
    }));
    refusedAt({"read", true});
    readHeld.release();
    ASSERT_TRUE(test::waitUntil([&] { return panels->held() == 1; }));
    refusedAt({"panel", false});
    panels->answerHeld(QStringLiteral("/nowhere/archive.json"));
    ASSERT_TRUE(test::waitUntil([&] { return action.waiting(); }));
    refusedAt({"write", true});
    writeHeld.release();
    ASSERT_TRUE(test::waitUntil([&] { return !action.underWay(); }));
    EXPECT_FALSE(QueuedAction::controlWaits(&controller, &button));
    EXPECT_EQ(told, (std::vector<QString>{"read", "queued", "written 7"}));
    EXPECT_EQ(panels->requests.size(), 1u);
    EXPECT_EQ(action.refusals(), 3u);

    // A cancelled panel ends the press; a press that begins no step ends at once.
    ASSERT_TRUE(action.press(&button, [&] {
        action.saveToChosenFile(
            FilePanelRequest{}, [](const QString&) {}, [](const QString&) { return 0; },
            [](const QString&, int) {}, [&] { told.push_back(QStringLiteral("cancelled")); });
    }));
    ASSERT_TRUE(test::waitUntil([&] { return panels->held() == 1; }));
    panels->answerHeld(std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return !action.underWay(); }));
    EXPECT_EQ(told.back(), "cancelled");
    EXPECT_TRUE(action.press(&other, [] {}));
    EXPECT_FALSE(action.underWay());
    EXPECT_FALSE(QueuedAction::inFlight(&controller));
    FilePanels::install(nullptr);
}

} // namespace
