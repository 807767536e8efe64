// The window keeps the Logbook page while another page is shown and redraws it when it is shown again. What
// it then shows must be what a page built afresh over the same state shows, whatever changed meanwhile; and
// the accessibility bus hears nothing of it while it is away (saves and removals landing included).
#include "app/ui/main_window.h"
#include "app/ui/own_files.h"
#include "app/ui/shown_state.h"
#include "app/ui/told_texts.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/logbook_window_controller.h"
#include "logbook/ui/logbook_page_view.h"
#include "support/app_paths.h"
#include "support/queued_action.h"

#include "common/qt_printers.h"
#include "common/wait_until.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace velmo::logbook_kept_page_test
{
namespace
{

QList<LocalQSO> contacts(int count, const QString& prefix)
{
    QList<LocalQSO> list;
    for (int i = count - 1; i >= 0; --i) {
        LocalQSO qso;
        qso.id = QUuid::createUuid();
        qso.startedAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC).addSecs(60LL * i);
        qso.callsign = prefix + QStringLiteral("%1").arg(i, 3, 10, QChar(u'0'));
        qso.frequencyHz = 7'074'000 + 1000 * (i % 5);
        qso.mode = i % 3 ? QSOMode::ft8 : QSOMode::cw;
        qso.radioModel = i % 4 ? QStringLiteral("G90") : QString();
        qso.notes = i % 6 ? QString() : QStringLiteral("Worked on the vertical");
        list.append(qso);
    }
    return list;
}

// The window writes the logbook off its thread: the change is in the list once the write has ended.
void writesEnded(LogbookWindowController& logbook)
{
    ASSERT_TRUE(test::waitUntil([&] { return !QueuedAction::inFlight(&logbook); }));
}

struct AwayCase {
    const char* name;
    std::function<void(LogbookWindowController&)> whileAway; // what changes while Help is shown
};

void PrintTo(const AwayCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeptLogbookPage : public ::testing::TestWithParam<AwayCase>
{
  protected:
    void SetUp() override
    {
        LogbookWindowController& logbook = window->model().logbook;
        ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(
            logbook.store().merge(contacts(150, QStringLiteral("Q3K")))));
        logbook.reloadLogbook();
        ASSERT_TRUE(test::waitUntil([&] { return !logbook.reading(); }));
    }
    test::OwnFiles files;
    std::unique_ptr<MainWindow> window = test::shownWindow(files.defaults);
};

const AwayCase awayCases[] = {
    {"NothingChanged", [](LogbookWindowController&) {}},
    {"ContactsAddedByAnotherWindow",
     [](LogbookWindowController& logbook) {
         ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(
             logbook.store().merge(contacts(30, QStringLiteral("Q4K")))));
         logbook.reloadLogbook();
         ASSERT_TRUE(test::waitUntil([&] { return !logbook.reading(); }));
     }},
    {"SecondPageAndAFilter",
     [](LogbookWindowController& logbook) {
         logbook.setModeFilter(QSOMode::ft8);
         logbook.showPage(1);
     }},
    {"LookUpFromADecodedMessage",
     [](LogbookWindowController& logbook) { logbook.findDecodedCallInLogbook(QStringLiteral("Q3K042")); }},
    {"DraftFromAClusterSpot",
     [](LogbookWindowController& logbook) {
         logbook.prepareLogbookDraft(QStringLiteral("q5xyz"), 14'074'000, QStringLiteral("FT8"),
                                     QStringLiteral("Cluster spot from Q9ABC"));
     }},
    {"EditOpenedAndAContactRemoved",
     [](LogbookWindowController& logbook) {
         logbook.requestRemoval(logbook.state.logbookContacts.at(3).id);
         logbook.confirmRemoval();
         writesEnded(logbook);
         logbook.beginEditingLogbookContact(logbook.state.logbookContacts.at(5));
     }},
    {"EverythingRemoved",
     [](LogbookWindowController& logbook) {
         while (!logbook.state.logbookContacts.isEmpty()) {
             logbook.requestRemoval(logbook.state.logbookContacts.first().id);
             logbook.confirmRemoval();
             writesEnded(logbook);
         }
     }},
};

TEST_P(KeptLogbookPage, ShowsWhatAFreshPageShows)
{
    window->showPage(AppPage::logbook);
    QCoreApplication::processEvents();
    Page* kept = window->currentPage();
    ASSERT_NE(qobject_cast<LogbookPageView*>(kept), nullptr);
    // An edit opened and closed before leaving leaves a closed form behind in its row.
    LogbookWindowController& logbook = window->model().logbook;
    logbook.beginEditingLogbookContact(logbook.state.logbookContacts.at(1));
    logbook.cancelEdit();
    window->showPage(AppPage::help);
    QCoreApplication::processEvents();
    ASSERT_TRUE(kept->isHidden());

    {
        const test::HeardOnBus bus;
        GetParam().whileAway(logbook);
        // The rows are built meanwhile, four a turn of the event loop.
        for (int turn = 0; turn < 100; ++turn)
            QCoreApplication::processEvents();
        // A look-up or a draft opens the page: heard as it shows.
        if (kept->isHidden()) {
            EXPECT_EQ(test::HeardOnBus::inside(bus.heard(), kept), QStringList());
        }
    }
    window->showPage(AppPage::logbook);
    QCoreApplication::processEvents();
    ASSERT_EQ(window->currentPage(), kept); // not built again

    LogbookPageView fresh(logbook);
    test::expectSameShownState(kept, &fresh);
}

// The page is ready before its first visit: its rows are built while it is away, as the logbook lands, so
// the first switch builds none and shows only the rows near the view.
TEST(KeptLogbookPageFirstVisit, RowsAreBuiltBeforeTheFirstSwitch)
{
    QTemporaryDir dir;
    AppPaths::setApplicationSupportRoot(dir.filePath(QStringLiteral("support")));
    ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(
        LocalLogbookStore(LocalLogbookStore::defaultFilePath()).merge(contacts(250, QStringLiteral("Q3K")))));
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    {
        MainWindow window(defaults);
        window.resize(1400, 1000);
        window.showPage(AppPage::help);
        window.show();
        const auto rows = [&] { return window.findChildren<QWidget*>(QStringLiteral("logbookContactRow")); };
        ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 100; }));
        const QList<QWidget*> built = rows();
        window.showPage(AppPage::logbook);
        QCoreApplication::processEvents();
        EXPECT_EQ(rows(), built);
        const auto shown =
            std::count_if(built.begin(), built.end(), [](QWidget* row) { return row->isVisible(); });
        EXPECT_GT(shown, 0);
        EXPECT_LT(shown, 40);
    }
    AppPaths::setApplicationSupportRoot({});
}

INSTANTIATE_TEST_SUITE_P(Changes, KeptLogbookPage, ::testing::ValuesIn(awayCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmo::logbook_kept_page_test
