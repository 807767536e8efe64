// Where the keyboard focus goes on the Logbook page when keys change it: never to a contact nobody chose,
// never to nowhere; and Tab and the reading order follow the screen, also for rows refilled at run time.
#include "common/accessible_events.h"
#include "common/fake_file_panels.h"
#include "common/focus_moves.h"
#include "common/focus_probe.h"
#include "common/qt_printers.h"
#include "common/queue_blocker.h"
#include "logbook/adif/adif_export.h"
#include "logbook/logbook_display.h"
#include "logbook/logbook_queue.h"
#include "logbook/logbook_settle.h"
#include "logbook/logbook_window_controller.h"
#include "logbook/ui/logbook_contact_row.h"
#include "logbook/ui/logbook_page_view.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velmo::logbook_focus_test
{
namespace
{

using namespace std::chrono_literals;

// Q1K000 … Q1K<count-1>, the higher number the newer, newest first as the store keeps them.
QList<LocalQSO> numbered(int count)
{
    QList<LocalQSO> list;
    for (int i = count - 1; i >= 0; --i) {
        LocalQSO qso;
        qso.id = QUuid::createUuid();
        qso.startedAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC).addSecs(60LL * i);
        qso.callsign = QStringLiteral("Q1K%1").arg(i, 3, 10, QChar(u'0'));
        qso.frequencyHz = 14'074'000;
        qso.mode = QSOMode::ft8;
        qso.radioModel = QStringLiteral("G90");
        list.append(qso);
    }
    return list;
}

QWidget* ancestorNamed(QWidget* widget, const char* name)
{
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

// What the screen shows on a button (a row's buttons are spoken by their contact, and draw their title),
// else its spoken name.
QString shownTitle(QWidget* widget)
{
    if (const QVariant title = widget->property("title"); title.isValid())
        return title.toString();
    auto* button = qobject_cast<QAbstractButton*>(widget);
    return button != nullptr ? button->text() : test::spokenName(widget);
}

// Names a control by what it acts on: "Edit of Q1K049", "Next page (top)", "the list".
QString describe(QWidget* widget)
{
    if (widget == nullptr)
        return QStringLiteral("<nothing>");
    if (widget->objectName() == QLatin1String("contactList"))
        return QStringLiteral("the list");
    const QString name = test::spokenName(widget);
    if (ancestorNamed(widget, "pageControlsTop"))
        return name + QStringLiteral(" (top)");
    if (ancestorNamed(widget, "pageControlsBottom"))
        return name + QStringLiteral(" (bottom)");
    if (auto* row = qobject_cast<LogbookContactRow*>(ancestorNamed(widget, "logbookContactRow")))
        return shownTitle(widget) + QStringLiteral(" of ") + row->lines().first().section(u' ', 0, 0);
    return name;
}

class LogbookFocus : public ::testing::Test
{
  public:
    void SetUp() override
    {
        scroll.setWidgetResizable(true);
        scroll.resize(1100, 900);
        page = new LogbookPageView(controller);
        scroll.setWidget(page);
        ASSERT_TRUE(test::activate(&scroll));
    }
    void seed(int count)
    {
        ASSERT_TRUE(
            std::holds_alternative<LocalLogbookMergeResult>(LocalLogbookStore(path).merge(numbered(count))));
        controller.reloadLogbook();
        ASSERT_TRUE(logbook_test::settle(controller));
    }
    const LocalQSO& contact(const QString& callsign) const
    {
        const auto& list = controller.state.logbookContacts;
        return *std::find_if(list.begin(), list.end(),
                             [&](const LocalQSO& qso) { return qso.callsign == callsign; });
    }
    // The shown control that `describe` names so.
    QWidget* control(const QString& description) const
    {
        return test::describedControl(page, describe, description);
    }
    // A key as the operator presses it, then the turns of the event loop that open or close the dialog. A
    // closed dialog hands the activation back to the window, as the window manager does.
    void press(Qt::Key key)
    {
        test::pressOnFocus(key);
        ASSERT_TRUE(test::waitUntil([this] {
            QWidget* modal = QApplication::activeModalWidget();
            return (modal != nullptr) == controller.state.showQSODeleteConfirmation &&
                   (modal == nullptr || QApplication::activeWindow() == modal);
        }));
        if (QApplication::activeModalWidget() == nullptr) {
            ASSERT_TRUE(test::activate(&scroll));
        }
    }
    void previewADIFile()
    {
        QFile file(dir.filePath(QStringLiteral("two.adi")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QList<LocalQSO> two = numbered(2);
        for (LocalQSO& qso : two)
            qso.callsign.replace(QStringLiteral("Q1K"), QStringLiteral("OE1K"));
        file.write(std::get<QByteArray>(ADIFLogbookExporter::exportContacts(two, ADIFExportFormat::adi)));
        file.close();
        panels->answers.push_back(file.fileName());
        controller.files.previewADIFImport(ADIFExportFormat::adi);
        ASSERT_TRUE(test::waitUntil([&] { return !controller.state.adifPreview.contacts.isEmpty(); }));
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    std::shared_ptr<fakes::FakeFilePanels> panels = fakes::FakeFilePanels::install();
    LogbookWindowController controller{LocalLogbookStore(path), [] { return QStringLiteral("G90"); }};
    QScrollArea scroll;
    LogbookPageView* page = nullptr;
};

struct KeyCase {
    const char* name;
    int contacts;
    qint64 pageIndex;
    std::function<void(LogbookFocus&)> prepare; // may be empty
    const char* start;                          // the control focused first, as `describe` names it
    std::vector<Qt::Key> keys;
    std::function<bool(LogbookFocus&)> settled; // waited for after the keys; may be empty
    const char* expected;                       // where the focus must be afterwards
    const char* spoken = nullptr; // what that control is spoken as, name / description, where it tells
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class LogbookFocusAfterKeys : public LogbookFocus, public ::testing::WithParamInterface<KeyCase>
{
  public:
    // Opens the edit form of `callsign`, as its Edit button does.
    static std::function<void(LogbookFocus&)> editing(const char* callsign)
    {
        return [callsign](LogbookFocus& f) {
            f.controller.beginEditingLogbookContact(f.contact(QString::fromLatin1(callsign)));
        };
    }
};

const KeyCase keyCases[] = {
    {"NextPageTop", 150, 0, {}, "Next page (top)", {Qt::Key_Space}, {}, "Previous page (top)"},
    {"NextPageBottom", 150, 0, {}, "Next page (bottom)", {Qt::Key_Space}, {}, "Previous page (bottom)"},
    {"NextPageOf101", 101, 0, {}, "Next page (top)", {Qt::Key_Space}, {}, "Previous page (top)"},
    {"PreviousPageTop", 150, 1, {}, "Previous page (top)", {Qt::Key_Space}, {}, "Next page (top)"},
    {"PreviousPageBottom", 150, 1, {}, "Previous page (bottom)", {Qt::Key_Space}, {}, "Next page (bottom)"},
    {"NextPageStaysWhileThereIsAThird",
     250,
     0,
     {},
     "Next page (top)",
     {Qt::Key_Space},
     {},
     "Next page (top)"},
    // A confirmed removal hands the focus to the nearest contact that stays (below first, else above), by
    // its Remove, which says the removal; the page emptied goes back to the one before, whose last contact
    // is the nearest; with no contact left, the page's first control takes it.
    {"RemoveTheOnlyContactOfPage2",
     101,
     1,
     {},
     "Remove of Q1K000",
     {Qt::Key_Space, Qt::Key_Return},
     {},
     "Remove of Q1K001",
     "Remove contact Q1K001 at 2024-05-01 10:01 UTC / Removed contact from the local logbook."},
    {"RemoveWithinOnePage",
     150,
     1,
     {},
     "Remove of Q1K003",
     {Qt::Key_Space, Qt::Key_Return},
     {},
     "Remove of Q1K002",
     "Remove contact Q1K002 at 2024-05-01 10:02 UTC / Removed contact from the local logbook."},
    {"RemoveTheNewestContact",
     150,
     0,
     {},
     "Remove of Q1K149",
     {Qt::Key_Space, Qt::Key_Return},
     {},
     "Remove of Q1K148",
     "Remove contact Q1K148 at 2024-05-01 12:28 UTC / Removed contact from the local logbook."},
    // The next page's first contact moves up into the row, but the nearest one shown was above.
    {"RemoveTheLastContactOfAFullPage",
     150,
     0,
     {},
     "Remove of Q1K050",
     {Qt::Key_Space, Qt::Key_Return},
     {},
     "Remove of Q1K051",
     "Remove contact Q1K051 at 2024-05-01 10:51 UTC / Removed contact from the local logbook."},
    {"RemoveTheOnlyContact",
     1,
     0,
     {},
     "Remove of Q1K000",
     {Qt::Key_Space, Qt::Key_Return},
     {},
     "QSO time (shown locally, saved as UTC)",
     "QSO time (shown locally, saved as UTC) / Removed contact from the local logbook."},
    {"DismissedRemovalKeepsTheChosenContact",
     150,
     1,
     {},
     "Remove of Q1K003",
     {Qt::Key_Space, Qt::Key_Escape},
     {},
     "Remove of Q1K003",
     "Remove contact Q1K003 at 2024-05-01 10:03 UTC / "},
    {"EditOpensTheFormAtItsFirstField",
     150,
     1,
     {},
     "Edit of Q1K049",
     {Qt::Key_Space},
     {},
     "QSO time (shown locally, saved as UTC) of Q1K049",
     "QSO time (shown locally, saved as UTC) / Editing Q1K049. No change has been saved yet."},
    {"CancelEditReturnsToThatContactsEdit",
     150,
     1,
     LogbookFocusAfterKeys::editing("Q1K040"),
     "Cancel edit of Q1K040",
     {Qt::Key_Space},
     {},
     "Edit of Q1K040",
     "Edit contact Q1K040 at 2024-05-01 10:40 UTC / Edit cancelled. The saved contact was not changed."},
    {"SavedChangesReturnToThatContactsEdit",
     150,
     1,
     LogbookFocusAfterKeys::editing("Q1K040"),
     "Save changes of Q1K040",
     {Qt::Key_Space},
     {},
     "Edit of Q1K040",
     "Edit contact Q1K040 at 2024-05-01 10:40 UTC / Updated contact locally. Nothing was sent to the radio."},
    {"ImportReviewedContacts",
     150,
     1,
     [](LogbookFocus& f) { f.previewADIFile(); },
     "Import reviewed contacts",
     {Qt::Key_Space},
     [](LogbookFocus& f) {
         return !f.controller.logbookImportInProgress() && f.controller.state.adifPreview.contacts.isEmpty();
     },
     "the list",
     "Matching contacts · 152 / Imported 2 ADI contacts; skipped 0 identical contacts. Nothing was "
     "uploaded."},
    {"ClearUnsavedDraft",
     3,
     0,
     [](LogbookFocus& f) {
         f.controller.state.qso.callsign = QStringLiteral("DL1ABC");
         f.page->refresh();
     },
     "Clear unsaved draft",
     {Qt::Key_Space},
     {},
     "Worked callsign"},
    {"ClearFilters",
     150,
     0,
     [](LogbookFocus& f) { f.controller.setSearchText(QStringLiteral("Q1K00")); },
     "Clear filters",
     {Qt::Key_Space},
     {},
     "Search callsign, notes, radio, mode or frequency"},
};

TEST_P(LogbookFocusAfterKeys, LandsOnAControlThatActsOnNoContactNobodyChose)
{
    const KeyCase& c = GetParam();
    seed(c.contacts);
    controller.showPage(c.pageIndex);
    if (c.prepare)
        c.prepare(*this);
    QWidget* start = control(QString::fromLatin1(c.start));
    ASSERT_NE(start, nullptr);
    test::FocusMoves moves(&scroll, describe);
    const test::FocusOutcome outcome = test::focusAfter(page, start, [&] {
        moves.clear();
        for (Qt::Key key : c.keys)
            press(key);
        ASSERT_TRUE(logbook_test::settle(controller));
        if (c.settled) {
            ASSERT_TRUE(test::waitUntil([&] { return c.settled(*this); }));
        }
    });
    EXPECT_EQ(describe(outcome.focused), QString::fromLatin1(c.expected));
    // Once, straight to where it lands (or not at all when it stays), and what it lands on is spoken then
    // as it is now: a screen reader speaks every move, and the name it hears on arrival.
    QStringList landed = outcome.startKept && moves.arrivals.isEmpty()
                             ? QStringList()
                             : QStringList{QString::fromLatin1(c.expected)};
    // A confirmed removal's dialog gives the focus back to the Remove, which keeps it until the removal is
    // written.
    if (c.keys == std::vector<Qt::Key>{Qt::Key_Space, Qt::Key_Return})
        landed.prepend(QString::fromLatin1(c.start).replace(QStringLiteral("Remove of"),
                                                            QStringLiteral("Removing… of")));
    EXPECT_EQ(moves.arrivals, landed);
    if (outcome.focused != nullptr && !moves.arrivals.isEmpty()) {
        EXPECT_EQ(moves.spokenOnArrival.last(), test::FocusMoves::spoken(outcome.focused));
    }
    if (c.spoken != nullptr && outcome.focused != nullptr) {
        EXPECT_EQ(test::FocusMoves::spoken(outcome.focused), QString::fromUtf8(c.spoken));
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, LogbookFocusAfterKeys, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct OrderCase {
    const char* name;
    int contacts;
    qint64 pageIndex;
    std::function<void(LogbookFocus&)> prepare; // may be empty
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class LogbookOrder : public LogbookFocus, public ::testing::WithParamInterface<OrderCase>
{
};

const OrderCase orderCases[] = {
    {"FirstPageOf150", 150, 0, {}},
    {"SecondPageRefilledFromTheFirst", 150, 1, {}},
    {"EditFormInTheSecondRow", 3, 0,
     [](LogbookFocus& f) { f.controller.beginEditingLogbookContact(f.contact(QStringLiteral("Q1K001"))); }},
    {"AfterARemoval", 150, 1,
     [](LogbookFocus& f) {
         f.controller.requestRemoval(f.contact(QStringLiteral("Q1K003")).id);
         f.controller.confirmRemoval();
         ASSERT_TRUE(logbook_test::settle(f.controller));
     }},
};

// Tab from the list card's first control walks its controls as they stand on screen, and a screen reader
// reads them in that order too.
TEST_P(LogbookOrder, TabAndReadingFollowTheScreen)
{
    const OrderCase& c = GetParam();
    seed(c.contacts);
    controller.showPage(c.pageIndex);
    if (c.prepare)
        c.prepare(*this);
    ASSERT_TRUE(test::activate(&scroll)); // a removal's dialog took the activation
    for (int turn = 0; turn < 5; ++turn)  // lays the rows out
        QCoreApplication::processEvents();
    QWidget* card = page->findChild<QWidget*>(QStringLiteral("reloadContacts"));
    ASSERT_NE(card, nullptr);
    while (card->parentWidget() != page)
        card = card->parentWidget();
    // Tab inside a date editor walks its day, month and time first: the walk starts after any.
    QStringList onScreen = test::screenOrder(card);
    QWidget* first = nullptr;
    for (const QString& name : std::as_const(onScreen)) {
        for (QWidget* widget : card->findChildren<QWidget*>())
            if (test::reachableByTab(widget) && test::spokenName(widget) == name &&
                qobject_cast<QAbstractSpinBox*>(widget) == nullptr)
                first = widget;
        if (first != nullptr)
            break;
        onScreen.removeFirst();
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(test::tabOrder(card, first), onScreen.mid(1));
    const auto shownFocusable = [](QWidget* widget) {
        return (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->focusProxy() == nullptr;
    };
    EXPECT_EQ(test::accessibleOrder(card, shownFocusable), test::screenOrder(card, shownFocusable));
}

INSTANTIATE_TEST_SUITE_P(States, LogbookOrder, ::testing::ValuesIn(orderCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RedrawCase {
    const char* name;
    const char* start; // the focused control, as `describe` names it
    // What another window does to the logbook file before this one reads it again.
    std::function<void(LogbookFocus&, LocalLogbookStore&)> elsewhere;
    const char* expected; // where the focus is after the redraw
    bool editing = false; // with Q1K040's edit form open
};

void PrintTo(const RedrawCase& c, std::ostream* os)
{
    *os << c.name;
}

class LogbookFocusAcrossRedraws : public LogbookFocus, public ::testing::WithParamInterface<RedrawCase>
{
};

const RedrawCase redrawCases[] = {
    {"UnchangedList", "Edit of Q1K040", [](LogbookFocus&, LocalLogbookStore&) {}, "Edit of Q1K040"},
    // Three newer contacts push the focused contact three rows down: its own Edit, in another row, keeps it.
    {"ContactMovedToAnotherRow", "Edit of Q1K040",
     [](LogbookFocus&, LocalLogbookStore& store) {
         QList<LocalQSO> newer = numbered(3);
         for (LocalQSO& qso : newer) {
             qso.callsign.replace(QStringLiteral("Q1K"), QStringLiteral("Q7N"));
             qso.startedAt = qso.startedAt.addDays(1);
         }
         ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(store.merge(newer)));
     },
     "Edit of Q1K040"},
    {"RemoveOfAContactMovedToAnotherRow", "Remove of Q1K040",
     [](LogbookFocus& f, LocalLogbookStore& store) {
         ASSERT_TRUE(
             std::holds_alternative<QList<LocalQSO>>(store.remove(f.contact(QStringLiteral("Q1K045")).id)));
     },
     "Remove of Q1K040"},
    // The open form goes with its contact, built in the row that now shows it: the same field keeps the
    // focus.
    {"EditFormOfAContactMovedToAnotherRow", "Worked callsign of Q1K040",
     [](LogbookFocus& f, LocalLogbookStore& store) {
         ASSERT_TRUE(
             std::holds_alternative<QList<LocalQSO>>(store.remove(f.contact(QStringLiteral("Q1K045")).id)));
     },
     "Worked callsign of Q1K040", true},
    // The contact went elsewhere: the focus goes to the contact now in its place, by its Edit (never to a
    // label or the page's top), whichever of its buttons held it.
    {"ContactRemovedElsewhere", "Edit of Q1K040",
     [](LogbookFocus& f, LocalLogbookStore& store) {
         ASSERT_TRUE(
             std::holds_alternative<QList<LocalQSO>>(store.remove(f.contact(QStringLiteral("Q1K040")).id)));
     },
     "Edit of Q1K039"},
    {"FocusedRemoveOfAContactRemovedElsewhere", "Remove of Q1K040",
     [](LogbookFocus& f, LocalLogbookStore& store) {
         ASSERT_TRUE(
             std::holds_alternative<QList<LocalQSO>>(store.remove(f.contact(QStringLiteral("Q1K040")).id)));
     },
     "Edit of Q1K039"},
};

// A contact's control that holds the focus keeps it when the list is redrawn while that contact is listed,
// in whatever row it then stands; the focus moves at most once, to where it lands.
TEST_P(LogbookFocusAcrossRedraws, StaysWithItsContact)
{
    const RedrawCase& c = GetParam();
    seed(100);
    if (c.editing)
        controller.beginEditingLogbookContact(contact(QStringLiteral("Q1K040")));
    QWidget* start = control(QString::fromLatin1(c.start));
    ASSERT_NE(start, nullptr);
    LocalLogbookStore other(path);
    test::FocusMoves moves(&scroll, describe);
    const test::FocusOutcome outcome = test::focusAfter(page, start, [&] {
        moves.clear();
        c.elsewhere(*this, other);
        controller.reloadLogbook();
        ASSERT_TRUE(logbook_test::settle(controller));
    });
    EXPECT_EQ(describe(outcome.focused), QString::fromLatin1(c.expected));
    const QStringList landed =
        outcome.startKept ? QStringList() : QStringList{QString::fromLatin1(c.expected)};
    EXPECT_EQ(moves.arrivals, landed);
}

INSTANTIATE_TEST_SUITE_P(Changes, LogbookFocusAcrossRedraws, ::testing::ValuesIn(redrawCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The outcome an edit's end says where the focus lands is said there once: the Edit button speaks only its
// contact when the focus comes back to it later.
TEST_F(LogbookFocus, TheOutcomeOnArrivalGoesWithTheFocus)
{
    seed(5);
    controller.beginEditingLogbookContact(contact(QStringLiteral("Q1K002")));
    ASSERT_TRUE(test::focusByKeys(control(QStringLiteral("Save changes of Q1K002"))));
    press(Qt::Key_Space);
    ASSERT_TRUE(logbook_test::settle(controller));
    QWidget* edit = control(QStringLiteral("Edit of Q1K002"));
    ASSERT_EQ(QApplication::focusWidget(), edit);
    ASSERT_EQ(edit->accessibleDescription(), controller.state.logbookStatus);
    press(Qt::Key_Tab);
    QCoreApplication::processEvents(); // the turn of the event loop before the next key
    press(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(test::FocusMoves::spoken(edit),
              QStringLiteral("Edit contact Q1K002 at 2024-05-01 10:02 UTC / "));
}

// Where the focus rests after a contact went, the list shows it.
// The pressed import button keeps the focus while its merge runs, but a Tab pressed meanwhile moves on as
// asked, and the merge's end leaves it there.
TEST_F(LogbookFocus, ATabDuringAnImportMovesOnAndStays)
{
    seed(150);
    previewADIFile();
    QWidget* import = control(QStringLiteral("Import reviewed contacts"));
    ASSERT_NE(import, nullptr);
    ASSERT_TRUE(test::activate(&scroll));
    import->setFocus(Qt::TabFocusReason);
    test::pressOnFocus(Qt::Key_Space);
    ASSERT_TRUE(controller.logbookImportInProgress());
    ASSERT_EQ(QApplication::focusWidget(), import);
    test::pressOnFocus(Qt::Key_Tab);
    QWidget* moved = QApplication::focusWidget();
    EXPECT_NE(moved, import);
    EXPECT_NE(moved, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !controller.logbookImportInProgress(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), moved);
}

struct QueuedCase {
    const char* name;
    const char* removed;  // the contact whose Remove is pressed, on the first page of 150
    const char* expected; // where the focus lands once it is removed
};

void PrintTo(const QueuedCase& c, std::ostream* os)
{
    *os << c.name;
}

class LogbookQueuedRemoval : public LogbookFocus, public ::testing::WithParamInterface<QueuedCase>
{
  public:
    // Holds the logbook's queue from now on, as a slow disk: what is asked later waits behind it.
    std::unique_ptr<test::QueueBlocker> holdTheDisk()
    {
        return std::make_unique<test::QueueBlocker>(logbookQueue(controller.store()));
    }
    // The focused Remove pressed and its removal confirmed, by keys.
    void removeByKeys()
    {
        press(Qt::Key_Space);
        ASSERT_TRUE(controller.state.showQSODeleteConfirmation);
        press(Qt::Key_Return);
    }
    // Lets `held` go and waits until the removal of `id` is delivered.
    void deliver(std::unique_ptr<test::QueueBlocker>& held, const QUuid& id)
    {
        held->release();
        ASSERT_TRUE(test::waitUntil([&] { return !controller.state.queuedRemovals.contains(id); }));
        QCoreApplication::processEvents();
    }
    const QString removedSentence = QStringLiteral("Removed contact from the local logbook.");
};

const QueuedCase queuedCases[] = {
    {"First", "Q1K149", "Remove of Q1K148"},
    {"Middle", "Q1K100", "Remove of Q1K099"},
    {"Last", "Q1K050", "Remove of Q1K051"},
};

// A removal waiting to be written shows it on its Remove, which keeps the focus and takes no second press,
// and its Edit is off; once written, the focus goes to the nearest contact's Remove, which tells the outcome
// once.
TEST_P(LogbookQueuedRemoval, ShowsItThenHandsTheFocusToTheNearestContact)
{
    const QueuedCase& c = GetParam();
    seed(150);
    const QString removed = QString::fromLatin1(c.removed);
    QWidget* remove = control(QStringLiteral("Remove of ") + removed);
    QWidget* edit = control(QStringLiteral("Edit of ") + removed);
    ASSERT_TRUE(test::focusByKeys(remove));
    const QImage before = remove->grab().toImage();
    const QUuid id = contact(removed).id;
    auto disk = holdTheDisk();
    test::AccessibleEvents events;
    ASSERT_NO_FATAL_FAILURE(removeByKeys());
    ASSERT_TRUE(controller.state.queuedRemovals.contains(id));
    EXPECT_EQ(QApplication::focusWidget(), remove);
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_FALSE(edit->isEnabled()) << "the Edit of a contact on its way out";
    EXPECT_EQ(remove->accessibleDescription(), QStringLiteral("Removing…"));
    EXPECT_FALSE(remove->grab().toImage() == before) << "the button does not show the removal waiting";
    EXPECT_EQ(events.namesOf(remove), QStringList()) << "its name is told again";
    press(Qt::Key_Space);
    EXPECT_FALSE(controller.state.showQSODeleteConfirmation);
    EXPECT_EQ(QApplication::focusWidget(), remove);

    events.clear();
    test::FocusMoves moves(&scroll, describe);
    ASSERT_NO_FATAL_FAILURE(deliver(disk, id));
    const QString expected = QString::fromLatin1(c.expected);
    EXPECT_EQ(describe(QApplication::focusWidget()), expected);
    ASSERT_EQ(moves.arrivals, QStringList{expected});
    EXPECT_TRUE(moves.spokenOnArrival.first().endsWith(QStringLiteral(" / ") + removedSentence))
        << moves.spokenOnArrival.first().toStdString();
    EXPECT_TRUE(QApplication::focusWidget()->visibleRegion().boundingRect() ==
                QApplication::focusWidget()->rect())
        << "out of view";
    QStringList told = events.of(QApplication::focusWidget(), QAccessible::DescriptionChanged);
    told.removeAll(QString());
    EXPECT_EQ(told, QStringList{removedSentence});
    // Nothing of the page stays off once the removal is written.
    for (const char* name : {"reloadContacts", "saveContact", "exportADI", "saveBackup"})
        EXPECT_TRUE(page->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled()) << name;
}

INSTANTIATE_TEST_SUITE_P(Places, LogbookQueuedRemoval, ::testing::ValuesIn(queuedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Remove X, then Remove Y while X's waits: X's outcome is never said on Y's Remove, still waiting (the status
// line has it); Y's removal then hands the focus on and is told where it lands.
TEST_F(LogbookQueuedRemoval, AnotherRemovalsOutcomeIsNotSaidOnAWaitingRemove)
{
    seed(5);
    const QUuid first = contact(QStringLiteral("Q1K003")).id;
    const QUuid second = contact(QStringLiteral("Q1K001")).id;
    auto firstDisk = holdTheDisk();
    ASSERT_TRUE(test::focusByKeys(control(QStringLiteral("Remove of Q1K003"))));
    ASSERT_NO_FATAL_FAILURE(removeByKeys());
    auto secondDisk = holdTheDisk();
    QWidget* remove = control(QStringLiteral("Remove of Q1K001"));
    ASSERT_TRUE(test::focusByKeys(remove));
    ASSERT_NO_FATAL_FAILURE(removeByKeys());
    ASSERT_TRUE(controller.state.queuedRemovals.contains(second));

    test::AccessibleEvents events;
    ASSERT_NO_FATAL_FAILURE(deliver(firstDisk, first));
    EXPECT_EQ(QApplication::focusWidget(), remove);
    EXPECT_EQ(remove->accessibleDescription(), QStringLiteral("Removing…"));
    EXPECT_EQ(events.of(remove, QAccessible::DescriptionChanged), QStringList());
    EXPECT_EQ(controller.state.logbookStatus, removedSentence);

    events.clear();
    ASSERT_NO_FATAL_FAILURE(deliver(secondDisk, second));
    QWidget* landed = QApplication::focusWidget();
    EXPECT_EQ(describe(landed), QStringLiteral("Remove of Q1K000"));
    QStringList told = events.of(landed, QAccessible::DescriptionChanged);
    told.removeAll(QString());
    EXPECT_EQ(told, QStringList{removedSentence});
}

// Removals ending while the focus waits on another Remove are heard on the status line, each of them: the
// second in the words of the first is told anew, never on the waiting Remove.
TEST_F(LogbookQueuedRemoval, EachRemovalHeardOnNoControlIsToldOnTheStatusLine)
{
    seed(5);
    std::vector<std::unique_ptr<test::QueueBlocker>> disks;
    std::vector<QUuid> removed;
    QWidget* waiting = nullptr;
    for (const char* call : {"Q1K004", "Q1K003", "Q1K001"}) {
        removed.push_back(contact(QString::fromLatin1(call)).id);
        disks.push_back(holdTheDisk());
        waiting = control(QStringLiteral("Remove of ") + QString::fromLatin1(call));
        ASSERT_TRUE(test::focusByKeys(waiting));
        ASSERT_NO_FATAL_FAILURE(removeByKeys());
    }
    QWidget* status = page->findChild<QLabel*>(QStringLiteral("logbookStatus"));
    ASSERT_NE(status, nullptr);
    test::AccessibleEvents events;
    ASSERT_NO_FATAL_FAILURE(deliver(disks[0], removed[0]));
    ASSERT_NO_FATAL_FAILURE(deliver(disks[1], removed[1]));
    EXPECT_EQ(QApplication::focusWidget(), waiting);
    EXPECT_EQ(events.of(status, QAccessible::NameChanged), QStringList(2, removedSentence));
    EXPECT_EQ(events.of(waiting, QAccessible::DescriptionChanged), QStringList());
    ASSERT_NO_FATAL_FAILURE(deliver(disks[2], removed[2]));
}

// An export pressed behind a queued removal says on its button that it is under way, and each press
// meanwhile is told so; the removal ending first is not said on the waiting button.
TEST_F(LogbookQueuedRemoval, AnExportUnderWaySaysSoOnItsButton)
{
    seed(5);
    auto disk = holdTheDisk();
    controller.requestRemoval(contact(QStringLiteral("Q1K004")).id);
    controller.confirmRemoval();
    ASSERT_TRUE(test::activate(&scroll)); // the removal's dialog took the activation
    auto* exportADI = page->findChild<QPushButton*>(QStringLiteral("exportADI"));
    ASSERT_TRUE(test::focusByKeys(exportADI));
    test::AccessibleEvents events;
    press(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return exportADI->text() == QStringLiteral("Exporting…"); }));
    EXPECT_EQ(QApplication::focusWidget(), exportADI);
    const QString underWay = QStringLiteral("The ADI export is still under way.");
    press(Qt::Key_Space);
    press(Qt::Key_Space);
    QStringList told = events.of(exportADI, QAccessible::DescriptionChanged);
    told.removeAll(QString());
    EXPECT_EQ(told, QStringList({underWay, underWay}));
    EXPECT_TRUE(panels->requests.empty());

    events.clear();
    disk->release();
    ASSERT_TRUE(logbook_test::settle(controller));
    QCoreApplication::processEvents();
    EXPECT_EQ(panels->requests.size(), 1);
    EXPECT_EQ(exportADI->text(), QStringLiteral("Export ADI…"));
    EXPECT_FALSE(events.of(exportADI, QAccessible::DescriptionChanged).contains(removedSentence));
}

// An import pressed while the logbook's writes wait says on its button that it is under way, until merged.
TEST_F(LogbookQueuedRemoval, AnImportUnderWaySaysSoOnItsButton)
{
    seed(5);
    ASSERT_NO_FATAL_FAILURE(previewADIFile());
    auto* import = page->findChild<QPushButton*>(QStringLiteral("importADIF"));
    ASSERT_TRUE(test::focusByKeys(import));
    auto disk = holdTheDisk();
    press(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return import->text() == QStringLiteral("Importing…"); }));
    disk->release();
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(controller.state.logbookContacts.size(), 7);
    EXPECT_EQ(import->text(), QStringLiteral("Import reviewed contacts"));
}

// A save of the add form that ends while the operator has moved on to a contact's Remove is said there.
TEST_F(LogbookQueuedRemoval, ASaveEndingWhileTheFocusIsElsewhereIsSaidThere)
{
    seed(5);
    auto disk = holdTheDisk();
    controller.state.qso.callsign = QStringLiteral("N1NEW");
    controller.saveLogbookContact();
    QWidget* remove = control(QStringLiteral("Remove of Q1K001"));
    ASSERT_TRUE(test::focusByKeys(remove));
    test::AccessibleEvents events;
    disk->release();
    ASSERT_TRUE(logbook_test::settle(controller));
    QCoreApplication::processEvents();
    const QString saved = QStringLiteral("Saved contact locally. Nothing was sent to the radio.");
    ASSERT_EQ(controller.state.logbookStatus, saved);
    EXPECT_EQ(QApplication::focusWidget(), remove);
    EXPECT_EQ(events.of(remove, QAccessible::DescriptionChanged).value(0), saved);
}

// An outcome said where the focus rests, on a control that is not its own (a field of the add form, another
// contact's Remove), is told there once and not left as that control's description.
TEST_F(LogbookQueuedRemoval, AnOutcomeSaidOnAnotherControlIsNotLeftThere)
{
    seed(5);
    const struct {
        const char* resting;
        const char* removed;
    } cases[] = {{"qsoFrequencyMHz", "Q1K004"}, {"Remove of Q1K001", "Q1K003"}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.resting);
        auto disk = holdTheDisk();
        controller.requestRemoval(contact(QString::fromLatin1(each.removed)).id);
        controller.confirmRemoval();
        ASSERT_TRUE(test::activate(&scroll));
        QWidget* resting = page->findChild<QWidget*>(QString::fromLatin1(each.resting));
        if (resting == nullptr)
            resting = control(QString::fromLatin1(each.resting));
        ASSERT_TRUE(test::focusByKeys(resting));
        const QString own = resting->accessibleDescription();
        test::AccessibleEvents events;
        disk->release();
        ASSERT_TRUE(logbook_test::settle(controller));
        EXPECT_EQ(events.of(resting, QAccessible::DescriptionChanged).value(0), removedSentence);
        EXPECT_EQ(QApplication::focusWidget(), resting);
        // Its own description is back once the focus has left it.
        resting->clearFocus();
        ASSERT_TRUE(test::waitUntil([&] { return resting->accessibleDescription() == own; }));
    }
}

// A press is taken or told: Remove pressed again while its contact's removal waits asks nothing and is told
// the removal is under way; once written, Remove of the contact the focus went to asks, each answer naming
// that contact. Each question is a dialog of its own: a screen reader keeps what it learned of a control, and
// one kept hidden between questions was told nothing of its new contact.
TEST_F(LogbookQueuedRemoval, EveryRemovePressIsTakenOrTold)
{
    seed(5);
    QWidget* remove = control(QStringLiteral("Remove of Q1K002"));
    ASSERT_TRUE(test::focusByKeys(remove));
    const QUuid id = contact(QStringLiteral("Q1K002")).id;
    auto disk = holdTheDisk();
    ASSERT_NO_FATAL_FAILURE(removeByKeys());
    const QPointer<QWidget> firstQuestion =
        page->findChild<QMessageBox*>(QStringLiteral("removalConfirmation"));
    ASSERT_FALSE(firstQuestion.isNull());
    {
        test::AccessibleEvents events;
        press(Qt::Key_Space);
        EXPECT_FALSE(controller.state.showQSODeleteConfirmation);
        EXPECT_EQ(events.of(remove, QAccessible::DescriptionChanged),
                  QStringList{QStringLiteral("The removal of this contact is still under way.")});
    }
    ASSERT_NO_FATAL_FAILURE(deliver(disk, id));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    press(Qt::Key_Space);
    ASSERT_TRUE(controller.state.showQSODeleteConfirmation);
    const QList<LocalQSO>& contacts = controller.state.logbookContacts;
    const auto asked = std::find_if(contacts.begin(), contacts.end(), [&](const LocalQSO& qso) {
        return qso.id == controller.state.pendingQSODelete;
    });
    ASSERT_NE(asked, contacts.end());
    EXPECT_NE(asked->id, id);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstQuestion.isNull());
    auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(question, nullptr);
    for (QAbstractButton* answer : question->buttons())
        EXPECT_EQ(answer->accessibleDescription(), LogbookDisplay::spokenRemove(*asked));
    press(Qt::Key_Escape);
}

// Cancel edit pressed while Save changes is written says that the save lands and the edit closes then, on
// Cancel, which keeps the focus; once written the edit closes and the contact's Edit says the update.
TEST_F(LogbookQueuedRemoval, CancelEditDuringItsSaveSaysWhatHappens)
{
    seed(3);
    controller.beginEditingLogbookContact(contact(QStringLiteral("Q1K001")));
    QCoreApplication::processEvents();
    auto* save = page->findChild<QPushButton*>(QStringLiteral("saveEdit"));
    auto* cancel = page->findChild<QPushButton*>(QStringLiteral("cancelEdit"));
    ASSERT_TRUE(save != nullptr && cancel != nullptr);
    ASSERT_TRUE(test::focusByKeys(save));
    auto disk = holdTheDisk();
    press(Qt::Key_Space);
    ASSERT_TRUE(test::focusByKeys(cancel));
    test::AccessibleEvents events;
    press(Qt::Key_Space);
    QCoreApplication::processEvents();
    const QString underWay =
        QStringLiteral("The changes are still being saved. The edit closes once they are written.");
    QStringList told = events.of(cancel, QAccessible::DescriptionChanged);
    told.removeAll(QString());
    EXPECT_EQ(told, QStringList{underWay});
    EXPECT_EQ(QApplication::focusWidget(), cancel);
    EXPECT_TRUE(controller.state.editingQSOID.has_value());

    test::FocusMoves moves(&scroll, describe);
    disk->release();
    ASSERT_TRUE(logbook_test::settle(controller));
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller.state.editingQSOID.has_value());
    EXPECT_EQ(describe(QApplication::focusWidget()), QStringLiteral("Edit of Q1K001"));
    ASSERT_FALSE(moves.spokenOnArrival.isEmpty());
    EXPECT_TRUE(moves.spokenOnArrival.last().endsWith(
        QStringLiteral(" / Updated contact locally. Nothing was sent to the radio.")))
        << moves.spokenOnArrival.last().toStdString();
}

// Two writes ending while the page is put away are both on its status line at its next show, in the order
// they ended, not only the last.
TEST_F(LogbookQueuedRemoval, OutcomesLandingWhileThePageIsAwayAreAllToldAtItsNextShow)
{
    seed(5);
    auto disk = holdTheDisk();
    controller.state.qso.callsign = QStringLiteral("N1NEW");
    controller.saveLogbookContact();
    controller.requestRemoval(contact(QStringLiteral("Q1K003")).id);
    controller.confirmRemoval();
    page->hide();
    disk->release();
    ASSERT_TRUE(logbook_test::settle(controller));
    page->show();
    page->refresh();
    auto* status = page->findChild<QLabel*>(QStringLiteral("logbookStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("Saved contact locally. Nothing was sent to the radio. Removed "
                                             "contact from the local logbook."));
    // A newer outcome is the line's own again.
    controller.reloadLogbook();
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(status->text(), QStringLiteral("Loaded 5 local contacts."));
}

// A removal refused (the contact went meanwhile, by another program) leaves the row and the focus on its
// Remove, which says why, once.
TEST_F(LogbookQueuedRemoval, ARefusedRemovalIsSaidOnItsRemove)
{
    seed(5);
    QWidget* remove = control(QStringLiteral("Remove of Q1K002"));
    ASSERT_TRUE(test::focusByKeys(remove));
    const QUuid id = contact(QStringLiteral("Q1K002")).id;
    auto disk = holdTheDisk();
    ASSERT_NO_FATAL_FAILURE(removeByKeys());
    ASSERT_TRUE(std::holds_alternative<QList<LocalQSO>>(LocalLogbookStore(path).remove(id)));
    test::AccessibleEvents events;
    ASSERT_NO_FATAL_FAILURE(deliver(disk, id));
    const QString refused = message(LocalLogbookError::notFound);
    EXPECT_EQ(QApplication::focusWidget(), remove);
    EXPECT_EQ(remove->accessibleDescription(), refused);
    QStringList told = events.of(remove, QAccessible::DescriptionChanged);
    told.removeAll(QString());
    EXPECT_EQ(told, QStringList{refused});
}

TEST_F(LogbookFocus, TheListShowsTheFocusResting)
{
    seed(3);
    EXPECT_TRUE(test::showsFocus(page->findChild<QWidget*>("contactList")));
}

// The focus resting on the list (after an import) shows a ring around it that an operator sees, clear of the
// rows' letters.
TEST_F(LogbookFocus, TheFocusOnTheListShowsARingClearOfTheRows)
{
    seed(5);
    QWidget* list = page->findChild<QWidget*>("contactList");
    list->setFocus(Qt::TabFocusReason);
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), list);
    auto* firstRow = list->findChild<LogbookContactRow*>();
    const QRect call = firstRow->callsignArea();
    const QRect letters(firstRow->mapTo(list, call.topLeft()), call.size());
    const QImage ringed = test::lookAround(list);
    const QImage lettersRinged = list->grab(letters).toImage();
    list->clearFocus();
    QCoreApplication::processEvents();
    const QImage plain = test::lookAround(list);
    EXPECT_GE(test::clearlyChangedPixels(plain, ringed), plain.width() + plain.height());
    EXPECT_TRUE(lettersRinged == list->grab(letters).toImage()) << "the ring covers the first row's callsign";
}

} // namespace
} // namespace velmo::logbook_focus_test
