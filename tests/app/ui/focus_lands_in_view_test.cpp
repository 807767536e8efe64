// Where a key or the program moves the focus, a screen reader finds the control it lands on in view (its
// rectangle, as the accessibility interface reports it, inside every scroll area's view around it), and a
// move to another place says why: the outcome the page shows, or the item the action took.
#include "app/ui/main_window.h"
#include "live/live_receive_controller.h"
#include "logbook/logbook_window_controller.h"
#include "station/frequency_preset_store.h"
#include "station/station_presets.h"
#include "support/app_page.h"
#include "support/isolated_text.h"

#include "app/ui/own_files.h"
#include "app/ui/told_texts.h"
#include "common/focus_moves.h"
#include "common/focus_probe.h"
#include "common/wait_until.h"
#include "logbook/logbook_test_support.h"
#include "support/isolated_text.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <variant>

using namespace velmo;

namespace
{

QRect accessibleRect(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face != nullptr ? face->rect() : QRect();
}

// The focused control's rectangle lies inside its window and the view of each scroll area around it.
::testing::AssertionResult focusInView()
{
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr)
        return ::testing::AssertionFailure() << "no focus";
    const QRect rect = accessibleRect(focused);
    QRect view = accessibleRect(focused->window());
    for (QWidget* parent = focused->parentWidget(); parent != nullptr; parent = parent->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent))
            view &= accessibleRect(area->viewport());
    if (view.contains(rect))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << test::spokenName(focused).toStdString() << " at " << rect.y() << "+" << rect.height()
           << ", view " << view.y() << "+" << view.height();
}

// The name and description a screen reader reads of the focused control.
QString spokenFocus()
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    if (face == nullptr)
        return QStringLiteral("<nothing>");
    return face->text(QAccessible::Name) + QStringLiteral(" | ") + face->text(QAccessible::Description);
}

void settle()
{
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
}

// The shown control named `objectName` whose spoken name starts with `name`.
QWidget* control(QWidget* scope, const char* objectName, const QString& name)
{
    for (QWidget* widget : scope->findChildren<QWidget*>(QString::fromLatin1(objectName)))
        if (widget->isVisible() && test::spokenName(widget).startsWith(name))
            return widget;
    return nullptr;
}

// Gives the focus by keys to the shown control named `objectName` whose spoken name starts with `name`.
void focusNamed(QWidget* scope, const char* objectName, const QString& name)
{
    QWidget* found = control(scope, objectName, name);
    EXPECT_NE(found, nullptr) << "no control " << name.toStdString();
    if (found != nullptr) {
        EXPECT_TRUE(test::focusByKeys(found));
    }
}

class FocusLandsInView : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        window.resize(1280, 800);
        ASSERT_TRUE(test::activate(&window));
    }

    WindowModel& model() { return window.model(); }
    QWidget* page() { return window.currentPage(); }

    void contacts(int count)
    {
        ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(
            model().logbook.store().merge(logbook_test::contacts(count))));
        model().logbook.reloadLogbook();
        ASSERT_TRUE(test::waitUntil([&] { return !model().logbook.reading(); }));
    }

    // A spot of `call` on the DX Cluster page, its "Prepare log draft" focused by keys.
    void spotDraftFocused(const QString& call)
    {
        window.showPage(AppPage::dx);
        const QString now = QDateTime::currentDateTimeUtc().toString("HHmm");
        page()
            ->findChild<QPlainTextEdit*>("dxTranscript")
            ->setPlainText("DX de Q2XYZ:  14074.0  " + call + "  FT8 -12 dB  " + now + "Z\n");
        page()->findChild<QPushButton*>("parseButton")->click();
        QCoreApplication::processEvents();
        focusNamed(page(), "prepareDraft", "Prepare log draft for DX spot " + call);
    }

    // One live receive cycle holding `text`, shown on the FT8 page.
    void receive(int k, const QString& text)
    {
        LiveReceiveController& live = model().live;
        LiveDigitalDecodedCycle cycle;
        cycle.startedAt = 1'800'000'000.0 + 15.0 * k;
        cycle.messages.push_back({0, cycle.startedAt + 0.5, 1000.0, text, {}});
        live.state().liveCycleHistory.push_back(cycle);
        live.state().liveSelectedCycle = static_cast<std::int64_t>(live.state().liveCycleHistory.size()) - 1;
        emit live.changed();
    }

    test::OwnFiles files;
    MainWindow window{files.defaults};
};

const QString draftFromSpot = QStringLiteral("Unsaved draft prepared from Cluster spot from Q2XYZ. Reception "
                                             "or a cluster spot does not establish a QSO.");

// Each key or program move: the control it lands on is in view and says what the move was for.
TEST_F(FocusLandsInView, EveryMoveLandsInViewAndSaysWhy)
{
    struct Case {
        const char* what;
        std::function<void()> prepare; // ends with the focus where the operator starts
        std::function<void()> act;
        QString spoken; // what the landing control's name and description hold
    };
    const auto pressSpace = [] { test::pressOnFocus(Qt::Key_Space); };
    const Case cases[] = {
        {"Edit by keys near the bottom of the view",
         [this] {
             contacts(30);
             window.showPage(AppPage::logbook);
             settle();
             // The page scrolled to its end, and the lowest Edit wholly in view.
             auto* frame = window.findChild<QAbstractScrollArea*>("detailScroll");
             frame->verticalScrollBar()->setValue(frame->verticalScrollBar()->maximum());
             QWidget* lowest = nullptr;
             for (QWidget* edit : page()->findChildren<QWidget*>("rowEdit")) {
                 const QRect at(edit->mapTo(frame->viewport(), QPoint()), edit->size());
                 if (edit->isVisible() && frame->viewport()->rect().contains(at) &&
                     (lowest == nullptr || at.y() > lowest->mapTo(frame->viewport(), QPoint()).y()))
                     lowest = edit;
             }
             ASSERT_NE(lowest, nullptr);
             EXPECT_TRUE(test::focusByKeys(lowest));
         },
         pressSpace, QStringLiteral("QSO time (shown locally, saved as UTC)")},
        {"Shift+Tab from the sidebar into 250 contacts",
         [this] {
             contacts(250);
             window.showPage(AppPage::logbook);
             settle();
             window.findChild<QTreeWidget*>()->setFocus(Qt::TabFocusReason);
         },
         [] { test::pressOnFocus(Qt::Key_Backtab); }, QString()},
        {"Prepare log draft, a new draft", [this] { spotDraftFocused(QStringLiteral("Q3TST")); }, pressSpace,
         QStringLiteral("Logbook | ") + draftFromSpot},
        {"Prepare log draft, refused",
         [this] {
             model().logbook.prepareLogbookDraft(QStringLiteral("Q3TST"), std::nullopt, QStringLiteral("FT8"),
                                                 QStringLiteral("a test"));
             spotDraftFocused(QStringLiteral("Q5ZZZ"));
         },
         pressSpace,
         QStringLiteral("Logbook | An unsaved draft for %1 is open. Save or clear it before preparing %2.")
             .arg(isolatedText(u"Q3TST"), isolatedText(u"Q5ZZZ"))},
        {"Draft log of an FT8 row",
         [this] {
             window.showPage(AppPage::digital);
             receive(0, QStringLiteral("CQ Q1ABC FN42"));
             settle();
             focusNamed(page(), "draftLogMenu",
                        QStringLiteral("Draft log for callsign from message CQ Q1ABC"));
         },
         [] {
             auto* menuButton = qobject_cast<QToolButton*>(QApplication::focusWidget());
             ASSERT_TRUE(menuButton != nullptr && menuButton->menu() != nullptr);
             menuButton->menu()->actions().first()->trigger();
         },
         QStringLiteral("Logbook | Unsaved draft prepared from Validated FT8 receive message. Reception or a "
                        "cluster spot does not establish a QSO.")},
        {"Open preset in CAT Studio",
         [this] {
             ASSERT_TRUE(std::holds_alternative<QList<FrequencyPreset>>(model().presetStore.add(
                 QStringLiteral("G90"), QStringLiteral("Alpha"), QStringLiteral("14.074"))));
             model().station.frequencyPresets = model().presetStore.load(QStringLiteral("G90"));
             window.showPage(AppPage::station);
             settle();
             focusNamed(page(), "openInCATStudio", "Open preset " + isolatedText(u"Alpha"));
         },
         pressSpace,
         QStringLiteral(
             "CAT Studio | Preset loaded. Select Preview to format a frame; nothing will be sent.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        const test::FocusMoves moves(&window);
        c.act();
        settle();
        EXPECT_EQ(moves.arrivals.size(), 1);
        EXPECT_TRUE(focusInView());
        EXPECT_TRUE(spokenFocus().startsWith(c.spoken)) << spokenFocus().toStdString();
        // Leaves the window as it found it.
        model().logbook.cancelEdit();
        model().logbook.clearDraft();
        window.showPage(AppPage::help);
        settle();
    }
}

// A removal's write runs on the settings queue and its sentence arrives when it ends: the focus leaves the
// removed preset's button once, for the heading, which says the sentence when the focus arrives.
TEST_F(FocusLandsInView, RemovingAPresetLandsOnceSayingItsSentence)
{
    for (const char* name : {"Alpha", "Bravo"})
        ASSERT_TRUE(std::holds_alternative<QList<FrequencyPreset>>(model().presetStore.add(
            QStringLiteral("G90"), QString::fromLatin1(name), QStringLiteral("14.074"))));
    window.showPage(AppPage::station);
    settle();
    focusNamed(page(), "removePreset", "Remove preset " + isolatedText(u"Alpha"));
    const test::FocusMoves moves(&window, test::FocusMoves::spoken);
    test::pressOnFocus(Qt::Key_Space);
    ASSERT_TRUE(
        test::waitUntil([&] { return !moves.arrivals.isEmpty() && !model().presetActions.saving(); }));
    settle();
    EXPECT_EQ(moves.arrivals,
              QStringList{QStringLiteral("Saved frequencies · G90 / Preset removed from this Mac.")});
}

} // namespace

namespace
{

// Live receive redraws the FT8 page with every cycle; the focused "Band activity" list and the rest tell a
// name only when it changed, or a screen reader says it again each time.
TEST_F(FocusLandsInView, LiveReceiveTellsNoUnchangedName)
{
    window.showPage(AppPage::digital);
    receive(0, QStringLiteral("CQ Q1ABC FN42"));
    settle();
    QWidget* band = nullptr;
    for (QWidget* widget : page()->findChildren<QWidget*>())
        if (widget->isVisible() && widget->accessibleName().startsWith(QStringLiteral("Band activity (")))
            band = widget;
    ASSERT_NE(band, nullptr);
    band->setFocus(Qt::TabFocusReason);
    const test::NamesTold names;
    for (int k = 1; k <= 6; ++k)
        receive(k, k % 2 == 0 ? QStringLiteral("CQ Q1ABC FN42") : QStringLiteral("Q1ABC Q9XYZ -05"));
    settle();
    EXPECT_FALSE(names.told().empty());
    EXPECT_EQ(names.repeated(), QStringList());
}

// A choice in a combo box is told once, with the chosen value: a screen reader on Linux names the box by its
// value, and the focus comes back from the list before the choice is made.
TEST_F(FocusLandsInView, AChoiceInAComboBoxTellsTheChosenValue)
{
    const struct {
        AppPage page;
        const char* picker;
    } cases[] = {{AppPage::station, "modelPicker"},
                 {AppPage::logbook, "qsoMode"},
                 {AppPage::digital, "liveInputPicker"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picker);
        window.showPage(c.page);
        settle();
        // An input to choose, where the test machine lists none.
        model().live.state().audioInputs = {{1, QStringLiteral("VirtualMic"), QStringLiteral("virtual-mic")}};
        emit model().live.changed();
        auto* picker = page()->findChild<QComboBox*>(QString::fromLatin1(c.picker));
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(test::focusByKeys(picker));
        const int wanted = (picker->currentIndex() + 1) % picker->count();
        const test::NamesTold names;
        picker->showPopup();
        settle();
        picker->view()->setCurrentIndex(picker->model()->index(wanted, 0));
        QTest::keyClick(picker->view(), Qt::Key_Return);
        settle();
        ASSERT_EQ(picker->currentIndex(), wanted);
        QStringList pickerNames;
        for (const auto& [object, name] : names.told())
            if (object == picker)
                pickerNames << name;
        EXPECT_EQ(pickerNames, QStringList{picker->currentText()});
    }
}

} // namespace
