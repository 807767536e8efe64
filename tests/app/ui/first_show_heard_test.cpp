// A screen reader hears a page's first show as the row it moved to, then the page: the sidebar's focus event
// comes before anything of the page, and the page's show is told as the page, not as each control it makes
// visible with it (each one a question a screen reader asks the program before it reads on).
#include "app/ui/main_window.h"
#include "app/ui/told_texts.h"
#include "logbook/file/local_logbook_store.h"
#include "support/app_paths.h"

#include "common/focus_probe.h"
#include "common/wait_until.h"

#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <optional>

namespace velmo::first_show_heard_test
{
namespace
{

QList<LocalQSO> notedContacts(int count)
{
    QList<LocalQSO> list;
    for (int i = 0; i < count; ++i) {
        LocalQSO qso;
        qso.id = QUuid::createUuid();
        qso.startedAt = QDateTime(QDate(2024, 5, 2), QTime(12, 0), Qt::UTC).addSecs(-60LL * i);
        qso.callsign = QStringLiteral("Q%1N%2").arg(i % 10).arg(i, 5, 10, QChar(u'0'));
        qso.frequencyHz = 7'074'000;
        qso.mode = QSOMode::ft8;
        qso.notes =
            QStringLiteral("Worked him on the club's end-fed from the hill, signals steady at first then "
                           "fading into the noise as the band closed. ")
                .repeated(2);
        list.append(qso);
    }
    return list;
}

// Every page's first visit, by Down from the Station page in sidebar order, over a logbook of 250 noted
// contacts whose rows were built ahead.
TEST(FirstShowHeard, EachPageAfterItsRowAndAsOne)
{
    // No audio server: the FT8 / FT4 page's first show lists its audio inputs at its appear, rows a
    // listener is still told shown with the page.
    qputenv("PULSE_SERVER", "unix:/nonexistent/velmo-no-audio");
    QTemporaryDir dir;
    AppPaths::setApplicationSupportRoot(dir.filePath(QStringLiteral("support")));
    ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(
        LocalLogbookStore(LocalLogbookStore::defaultFilePath()).merge(notedContacts(250))));
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    {
        MainWindow window(defaults);
        window.resize(1400, 1000);
        ASSERT_TRUE(test::activate(&window));
        auto* sidebar = window.findChild<QTreeWidget*>(QStringLiteral("sidebar"));
        ASSERT_NE(sidebar, nullptr);
        const auto rows = [&] { return window.findChildren<QWidget*>(QStringLiteral("logbookContactRow")); };
        ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 100; }));
        // Every page built ahead before the walk, however slowly the machine builds them (one per turn).
        for (qsizetype built = -1, still = 0; still < 3;) {
            test::runFor(200);
            const qsizetype now = window.findChildren<Page*>().size();
            still = now == built ? still + 1 : 0;
            built = now;
        }
        sidebar->setFocus(Qt::TabFocusReason);
        for (qsizetype i = 1; i < allAppPages().size(); ++i) {
            Page* before = window.currentPage();
            const test::HeardOnBus bus;
            // The tree tells its new row's focus as its current row changes (only while a screen reader
            // listens, which no test platform does): what was heard by then came before the row.
            std::optional<std::size_t> rowTold;
            const QMetaObject::Connection row =
                QObject::connect(sidebar->selectionModel(), &QItemSelectionModel::currentChanged,
                                 [&] { rowTold = bus.heard().size(); });
            QTest::keyClick(sidebar, Qt::Key_Down);
            QObject::disconnect(row);
            QCoreApplication::processEvents();
            Page* page = window.currentPage();
            ASSERT_NE(page, before);
            SCOPED_TRACE(title(window.model().shell.shownPage()).toStdString());
            const std::vector<test::EventAbout>& heard = bus.heard();
            ASSERT_TRUE(rowTold);
            for (std::size_t at = 0; at < *rowTold; ++at)
                EXPECT_FALSE(heard[at].inside(page)) << "before the row: " << heard[at].what.toStdString();
            QStringList shownWithIt;
            for (const test::EventAbout& event : heard)
                if (event.type == QAccessible::ObjectShow && event.object != page && event.inside(page))
                    shownWithIt << event.what;
            EXPECT_EQ(shownWithIt, QStringList());
        }
    }
    AppPaths::setApplicationSupportRoot({});
}

} // namespace
} // namespace velmo::first_show_heard_test
