/*
 * Checks the widget built by cycleActivityColumn for one cycle's messages. It covers the
 * empty-state sentence chosen by the scanned and receive-only flags, the title, each row's time,
 * frequency and recovery labels, and the row's accessible name. It also checks that buttons and
 * menus wired through CycleMessageActions, wrapped by withOperatingReading, appear only when their
 * action is given and pass on the row's frequency or callsign.
 */
#include "digital/ui/cycle_activity_column.h"
#include "operating/ui/operating_message_actions.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// Collects the text of every QLabel descendant with that object name, in findChildren order.
QStringList columnLabelTexts(QWidget* root, const char* name)
{
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>(name))
        texts << label->text();
    return texts;
}

TEST(CycleActivityColumnTest, EmptyColumnsExplainWhy)
{
    struct Case {
        bool scanned;
        bool rxOnly;
        const char* text;
    };
    // An unscanned cycle always says it is not decoded. Once scanned, receive-only refers to the
    // selected audio frequency, and the full view refers to the whole cycle.
    for (const Case& c : {Case{false, false, "This cycle has not been decoded yet."},
                          Case{false, true, "This cycle has not been decoded yet."},
                          Case{true, true, "No validated message near the selected audio frequency."},
                          Case{true, false, "No validated messages in this cycle."}}) {
        std::unique_ptr<CycleActivityColumn> column(
            cycleActivityColumn("Band activity (0)", {}, c.scanned, c.rxOnly, {}));
        EXPECT_EQ(columnLabelTexts(column.get(), "columnEmptyText"), QStringList{c.text});
        EXPECT_EQ(columnLabelTexts(column.get(), "columnTitle"), QStringList{"Band activity (0)"});
    }
}

TEST(CycleActivityColumnTest, RowsShowTheirLinesAndActOnTheRow)
{
    double chosen = 0;
    QStringList planned, found, drafted;
    CycleMessageActions actions;
    actions.chooseReceiveFrequency = [&](double hz) { chosen = hz; };
    actions.planReply = [&](const QString& text) { planned << text; };
    actions.findInLogbook = [&](const QString& call) { found << call; };
    actions.draftLog = [&](const QString& call) { drafted << call; };
    // The first row is a CQ with no recovery note. The second is an unreadable text with a
    // recovery note, so only the first can be answered.
    const std::vector<DigitalCycleMessage> rows{
        {3, "14:03:45.120 UTC", 1234.56, "CQ K1ABC FN42", std::nullopt},
        {0, "14:03:45.500 UTC", 1500.0, "0123456789ABCDEF01", QString("Adjacent-slot audio")}};
    std::unique_ptr<CycleActivityColumn> column(
        cycleActivityColumn("Band activity (2)", rows, true, false, withOperatingReading(actions)));

    // The time label shows the frequency with one decimal (1234.56 becomes 1234.6 Hz). The
    // accessible name below shows it as 1234.
    EXPECT_EQ(columnLabelTexts(column.get(), "messageTime"),
              (QStringList{"14:03:45.120 UTC · 1234.6 Hz", "14:03:45.500 UTC · 1500.0 Hz"}));
    EXPECT_EQ(columnLabelTexts(column.get(), "messageRecovery"), QStringList{"Adjacent-slot audio"});
    const QList<QPushButton*> messages = column->findChildren<QPushButton*>("messageButton");
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0]->accessibleName(), "Select receive audio 1234 hertz, message CQ K1ABC FN42");
    EXPECT_EQ(messages[1]->accessibleName(),
              "Select receive audio 1500 hertz, message 0123456789ABCDEF01, Adjacent-slot audio");
    // Clicking a message row chooses that row's receive frequency.
    messages[1]->click();
    EXPECT_EQ(chosen, 1500.0);

    // Only the CQ row can be answered and names a callsign.
    const QList<QPushButton*> plans = column->findChildren<QPushButton*>("planReplyButton");
    ASSERT_EQ(plans.size(), 1);
    plans[0]->click();
    EXPECT_EQ(planned, QStringList{"CQ K1ABC FN42"});
    EXPECT_EQ(chosen, 1234.56);
    const QList<QToolButton*> draft = column->findChildren<QToolButton*>("draftLogMenu");
    const QList<QToolButton*> find = column->findChildren<QToolButton*>("findInLogbookMenu");
    ASSERT_EQ(draft.size(), 1);
    ASSERT_EQ(find.size(), 1);
    // The first menu entry of each menu is triggered. Both pass on the callsign K1ABC taken from
    // the CQ text.
    draft[0]->menu()->actions().at(0)->trigger();
    find[0]->menu()->actions().at(0)->trigger();
    EXPECT_EQ(drafted, QStringList{"K1ABC"});
    EXPECT_EQ(found, QStringList{"K1ABC"});
}

// With no actions given, the row keeps its message button but shows no reply button and no log
// menu. Clicking the button must do nothing.
TEST(CycleActivityColumnTest, ActionsLeftOutShowNoControls)
{
    const std::vector<DigitalCycleMessage> rows{{0, "0.50 s", 900, "CQ K1ABC FN42", std::nullopt}};
    std::unique_ptr<CycleActivityColumn> column(
        cycleActivityColumn("Rx frequency (1)", rows, true, true, {}));
    EXPECT_TRUE(column->findChildren<QPushButton*>("planReplyButton").isEmpty());
    EXPECT_TRUE(column->findChildren<QToolButton*>("draftLogMenu").isEmpty());
    column->findChildren<QPushButton*>("messageButton").at(0)->click(); // no action: nothing happens
}

} // namespace
} // namespace velmo
