// A control that acts on one item of a list says which: an operator who Tabs into the Logbook's contacts
// or the Station's presets hears what Space would edit, remove or open, and finds each row's controls
// under the row that names the item.
#include "app/ui/main_window.h"
#include "logbook/logbook_window_controller.h"
#include "station/station_presets.h"
#include "support/app_page.h"
#include "support/isolated_text.h"

#include "app/ui/own_files.h"
#include "common/fake_file_panels.h"
#include "common/focus_probe.h"
#include "common/wait_until.h"
#include "logbook/logbook_test_support.h"

#include <QAccessible>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

// Q1K000 … Q1K004 a minute apart, saved in the window's logbook.
void fiveContacts(WindowModel& model)
{
    QList<LocalQSO> contacts;
    for (int i = 0; i < 5; ++i)
        contacts << logbook_test::contact(QStringLiteral("Q1K%1").arg(i, 3, 10, QChar(u'0')),
                                          logbook_test::utc(2024, 5, 1, 10, i));
    ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(model.logbook.store().merge(contacts)));
    model.logbook.reloadLogbook();
    ASSERT_TRUE(test::waitUntil([&] { return !model.logbook.reading(); }));
}

void threePresets(WindowModel& model)
{
    for (const auto& [name, mhz] :
         {std::pair{"Alpha", "14.074"}, {"Bravo", "7.074"}, {"Charlie", "21.074"}}) {
        ASSERT_TRUE(std::holds_alternative<QList<FrequencyPreset>>(model.presetStore.add(
            QStringLiteral("G90"), QString::fromLatin1(name), QString::fromLatin1(mhz))));
    }
    model.station.frequencyPresets = model.presetStore.load(QStringLiteral("G90"));
}

QString accessibleText(QAccessibleInterface* face, QAccessible::Text text)
{
    return face != nullptr ? face->text(text) : QStringLiteral("<no interface>");
}

// What a screen reader hears for each shown control named `objectName` (or kept in its place away from the
// view), top to bottom: its name, and the name of the nearest item row above it in the accessibility tree
// ("row / control").
QStringList spokenControls(QWidget* scope, const char* objectName)
{
    QList<QWidget*> controls;
    for (QWidget* widget : scope->findChildren<QWidget*>(QString::fromLatin1(objectName)))
        if (test::placedOnScreen(widget))
            controls << widget;
    std::sort(controls.begin(), controls.end(), [scope](QWidget* a, QWidget* b) {
        return a->mapTo(scope, QPoint()).y() < b->mapTo(scope, QPoint()).y();
    });
    QStringList spoken;
    for (QWidget* control : std::as_const(controls)) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        QAccessibleInterface* row = face != nullptr ? face->parent() : nullptr;
        spoken << accessibleText(row, QAccessible::Name) + QStringLiteral(" / ") +
                      accessibleText(face, QAccessible::Name);
    }
    return spoken;
}

struct ItemCase {
    const char* name;
    AppPage page;
    std::function<void(WindowModel&)> prepare;
    const char* control;    // object name of the controls
    const char* shownTitle; // what they show on screen, unchanged
    QStringList spoken;     // row / control, top to bottom
};

void PrintTo(const ItemCase& c, std::ostream* os)
{
    *os << c.name;
}

QStringList contactRows(const QString& action)
{
    QStringList rows;
    for (int i = 4; i >= 0; --i) {
        const QString contact = QStringLiteral("Q1K00%1 at 2024-05-01 10:0%1 UTC").arg(i);
        rows << QStringLiteral("Contact ") + contact + QStringLiteral(" / ") + action +
                    QStringLiteral(" contact ") + contact;
    }
    return rows;
}

QStringList presetRows(const QString& before, const QString& after)
{
    QStringList rows;
    for (const auto& [name, mhz] :
         {std::pair{"Alpha", "14.074000"}, {"Bravo", "7.074000"}, {"Charlie", "21.074000"}}) {
        const QString preset = isolatedText(QString::fromLatin1(name)) + " at " + mhz + " MHz";
        rows << QStringLiteral("Preset ") + preset + QStringLiteral(" / ") + before + preset + after;
    }
    return rows;
}

class ItemControls : public ::testing::TestWithParam<ItemCase>
{
};

const ItemCase itemCases[] = {
    {"LogbookEdit", AppPage::logbook, fiveContacts, "rowEdit", "Edit", contactRows(QStringLiteral("Edit"))},
    {"LogbookRemove", AppPage::logbook, fiveContacts, "rowRemove", "Remove",
     contactRows(QStringLiteral("Remove"))},
    {"StationOpen", AppPage::station, threePresets, "openInCATStudio", "Open in CAT Studio",
     presetRows(QStringLiteral("Open preset "), QStringLiteral(" in CAT Studio"))},
    {"StationRemove", AppPage::station, threePresets, "removePreset", "Remove",
     presetRows(QStringLiteral("Remove preset "), QString())},
};

TEST_P(ItemControls, NameTheirItemUnderTheItemsRow)
{
    const ItemCase& c = GetParam();
    test::OwnFiles files;
    MainWindow window(files.defaults);
    window.show();
    c.prepare(window.model());
    window.showPage(c.page);
    QCoreApplication::processEvents();
    QWidget* page = window.currentPage();
    EXPECT_EQ(spokenControls(page, c.control), c.spoken);
    // A row's Edit and Remove draw their title themselves (named once, by their contact).
    for (QPushButton* button : page->findChildren<QPushButton*>(QString::fromLatin1(c.control))) {
        const QVariant title = button->property("title");
        EXPECT_EQ(title.isValid() ? title.toString() : button->text(), QString::fromLatin1(c.shownTitle));
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ItemControls, ::testing::ValuesIn(itemCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The removal question shows no contact; a screen reader hears which one the answer removes, on the
// dialog and on both its answers.
TEST(ItemControls, TheRemovalQuestionNamesItsContact)
{
    test::OwnFiles files;
    MainWindow window(files.defaults);
    window.show();
    fiveContacts(window.model());
    window.showPage(AppPage::logbook);
    const LocalQSO& chosen = window.model().logbook.state.logbookContacts.at(2);
    window.model().logbook.requestRemoval(chosen.id);
    auto* dialog = window.findChild<QMessageBox*>(QStringLiteral("removalConfirmation"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(), QStringLiteral("Remove this contact?"));
    const QString named = QStringLiteral("Remove contact Q1K002 at 2024-05-01 10:02 UTC");
    EXPECT_EQ(accessibleText(QAccessible::queryAccessibleInterface(dialog), QAccessible::Description), named);
    for (QAbstractButton* answer : dialog->buttons())
        EXPECT_EQ(accessibleText(QAccessible::queryAccessibleInterface(answer), QAccessible::Description),
                  named)
            << answer->text().toStdString();
    dialog->reject();
}

} // namespace
