// Every control the keyboard reaches on any page has a name a screen reader can speak: a control announced
// as nothing leaves the operator guessing what Space would do.
#include "app/ui/main_window.h"
#include "logbook/logbook_window_controller.h"
#include "recording/digital_recording_workbench.h"
#include "support/app_page.h"

#include "common/fake_file_panels.h"
#include "common/focus_probe.h"
#include "common/wait_until.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

// Controls Tab can reach in `scope` as it is shown. A widget that hands its focus to another (the line
// edit inside a spin box) is spoken as that other one.
QList<QWidget*> keyboardControls(QWidget* scope)
{
    QList<QWidget*> controls;
    QList<QWidget*> widgets = scope->findChildren<QWidget*>();
    widgets << scope;
    for (QWidget* widget : std::as_const(widgets)) {
        if (!widget->isVisibleTo(scope->window()) || widget->focusProxy() != nullptr)
            continue;
        if ((widget->focusPolicy() & Qt::TabFocus) != 0)
            controls << widget;
    }
    return controls;
}

QString describe(QWidget* widget)
{
    return QStringLiteral("%1 (%2)").arg(widget->objectName(),
                                         QString::fromLatin1(widget->metaObject()->className()));
}

// A contact of an imported mode open in the edit form, and the custom days shown: the Logbook controls the
// first view of the page does not show.
void openLogbookEditForm(WindowModel& model)
{
    LocalQSO contact;
    contact.id = QUuid::createUuid();
    contact.startedAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    contact.callsign = QStringLiteral("Q1K001");
    contact.frequencyHz = 14'074'000;
    contact.mode = QSOMode::other;
    contact.originalADIFMode = QStringLiteral("MFSK");
    LocalLogbookStore store = model.logbook.store();
    ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(store.merge({contact})));
    model.logbook.reloadLogbook();
    ASSERT_TRUE(test::waitUntil([&] { return !model.logbook.reading(); }));
    model.logbook.setDateFilter(LogbookDateFilter::custom);
    model.logbook.beginEditingLogbookContact(model.logbook.state.logbookContacts.first());
}

// Received live cycles and a scanned recording: the FT8 / FT4 rows and cycle rows an empty page does not
// show.
void receiveAndScan(WindowModel& model, QWidget* page, fakes::FakeFilePanels& panels)
{
    for (int k = 0; k < 2; ++k) {
        LiveDigitalDecodedCycle cycle;
        cycle.startedAt = 1'800'000'000.0 + 15.0 * k;
        cycle.messages.push_back({0, cycle.startedAt + 0.5, 1000.0, QStringLiteral("CQ K1ABC FN42"), {}});
        model.live.state().liveCycleHistory.push_back(cycle);
    }
    model.live.state().liveSelectedCycle = 1;
    emit model.live.changed();
    panels.answers.push_back(QStringLiteral(VELMO_TEST_DATA_DIR) + "/ft8-real/191111_110130.wav");
    page->findChild<QPushButton*>(QStringLiteral("chooseWAVFile"))->click();
    const DigitalPageState& recording = model.recording.state;
    ASSERT_TRUE(test::waitUntil([&] {
        return recording.ft8.scan.result.has_value() && !recording.ft8.scan.running() &&
               !recording.waterfallInProgress;
    }));
}

TEST(AccessibleNames, NoPageHasAKeyboardControlWithoutASpokenName)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    const std::shared_ptr<fakes::FakeFilePanels> panels = fakes::FakeFilePanels::install();
    MainWindow window(defaults);
    window.show();
    struct View {
        AppPage page;
        std::function<void(WindowModel&)> prepare;
    };
    QList<View> views;
    for (const AppPage page : allAppPages())
        views.append({page, {}});
    views.append({AppPage::logbook, openLogbookEditForm});
    views.append({AppPage::digital,
                  [&](WindowModel& model) { receiveAndScan(model, window.currentPage(), *panels); }});
    QStringList unnamed;
    for (const View& view : std::as_const(views)) {
        window.showPage(view.page);
        if (view.prepare)
            view.prepare(window.model());
        QCoreApplication::processEvents();
        // The page with its scrolling frame; the sidebar lists the pages by their titles.
        for (QWidget* control : keyboardControls(window.findChild<QWidget*>(QStringLiteral("detailScroll"))))
            if (test::spokenName(control).trimmed().isEmpty())
                unnamed << title(view.page) + QStringLiteral(": ") + describe(control);
    }
    unnamed.removeDuplicates();
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
}

// Tab leaves every control of every page: a text box that takes Tab as a character would hold a keyboard
// operator in it for good.
TEST(AccessibleNames, TabLeavesEveryControlOfEveryPage)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    MainWindow window(defaults);
    ASSERT_TRUE(test::activate(&window));
    QStringList traps;
    for (const AppPage page : allAppPages()) {
        window.showPage(page);
        QCoreApplication::processEvents();
        QWidget* scroll = window.findChild<QWidget*>(QStringLiteral("detailScroll"));
        for (QWidget* control : keyboardControls(scroll)) {
            if (!control->isEnabled() || !control->isVisible())
                continue;
            control->setFocus(Qt::TabFocusReason);
            if (QApplication::focusWidget() != control)
                continue;
            // A date editor walks its own date and time parts before it lets go.
            for (int press = 0; press < 8 && QApplication::focusWidget() == control; ++press)
                test::pressOnFocus(Qt::Key_Tab);
            if (QApplication::focusWidget() == control)
                traps << title(page) + QStringLiteral(": ") + describe(control);
        }
    }
    EXPECT_TRUE(traps.isEmpty()) << traps.join(u'\n').toStdString();
}

} // namespace
