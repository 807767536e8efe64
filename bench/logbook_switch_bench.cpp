// The switch to a Logbook of 250 contacts from the sidebar by keys, in a whole window (offscreen, so with no
// screen reader listening): Down from "Firmware Library" to the point the page is built and the focus event
// for the sidebar's new row is sent, then the layout and paint of the next turn of the event loop. Prints the
// median and the worst of each part.
//   QT_QPA_PLATFORM=offscreen build/bench/logbook_switch_bench
#include "app/ui/main_window.h"
#include "logbook/logbook_window_controller.h"
#include "support/app_page.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace velmo;

namespace
{
QList<LocalQSO> sampleContacts(int count)
{
    QList<LocalQSO> list;
    const QDateTime start(QDate(2024, 5, 2), QTime(0, 0), Qt::UTC);
    for (int i = count - 1; i >= 0; --i) {
        LocalQSO qso;
        qso.id = QUuid::createUuid();
        qso.startedAt = start.addSecs(60LL * i);
        qso.callsign = QStringLiteral("Q%1T%2").arg(i % 10).arg(i, 3, 10, QChar(u'0'));
        qso.frequencyHz = 7'074'000;
        qso.mode = QSOMode::ft8;
        list.append(qso);
    }
    return list;
}

struct Timing {
    std::vector<double> ms;
    void report(const char* name)
    {
        std::sort(ms.begin(), ms.end());
        std::printf("%-44s median %7.1f ms  worst %7.1f ms\n", name, ms[ms.size() / 2], ms.back());
    }
};

double since(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    MainWindow window(defaults);
    window.resize(1600, 1000);
    window.show();
    LogbookWindowController& logbook = window.model().logbook;
    if (!std::holds_alternative<LocalLogbookMergeResult>(logbook.store().merge(sampleContacts(250))))
        return 1;
    logbook.reloadLogbook();
    auto* sidebar = window.findChild<QTreeWidget*>();
    QCoreApplication::processEvents();

    Timing built, painted, total;
    for (int round = 0; round < 15; ++round) {
        window.showPage(AppPage::firmware);
        QCoreApplication::processEvents();
        sidebar->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const auto begin = std::chrono::steady_clock::now();
        QTest::keyClick(sidebar, Qt::Key_Down); // the page is built and the row's focus event sent within
        built.ms.push_back(since(begin));
        const auto after = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        painted.ms.push_back(since(after));
        total.ms.push_back(since(begin));
        if (window.model().shell.shownPage() != AppPage::logbook)
            return 2;
    }
    built.report("key to the page built (focus event sent)");
    painted.report("then layout and paint");
    total.report("whole switch");
    return 0;
}
