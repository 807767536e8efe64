// Redraw times of the Logbook page over 10,000 contacts: paging, search-as-you-type and a removal. Each
// figure is the controller's change plus the page's redraw and the event processing that lays it out and
// paints it (offscreen). Prints the median and the worst of each.
//   QT_QPA_PLATFORM=offscreen build/bench/logbook_page_bench
#include "logbook/logbook_window_controller.h"
#include "logbook/ui/logbook_page_view.h"

#include <QApplication>
#include <QScrollArea>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmo;

namespace
{
QList<LocalQSO> sampleContacts(int count)
{
    QList<LocalQSO> list;
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = count - 1; i >= 0; --i) {
        LocalQSO qso;
        qso.id = QUuid::createUuid();
        qso.startedAt = start.addSecs(600LL * i);
        qso.callsign = QStringLiteral("K%1AB%2").arg(i % 10).arg(QChar(u'A' + i % 26));
        qso.frequencyHz = 14'074'000 + (i % 3) * 500;
        qso.mode = i % 2 ? QSOMode::ft8 : QSOMode::ft4;
        qso.sentReport = QStringLiteral("-10");
        qso.radioModel = i % 2 ? QStringLiteral("G90") : QStringLiteral("IC-705");
        qso.notes = i % 4 ? QString() : QStringLiteral("Portable station, dipole at 8 m");
        list.append(qso);
    }
    return list;
}

struct Timing {
    std::vector<double> ms;
    void report(const char* name)
    {
        std::sort(ms.begin(), ms.end());
        std::printf("%-36s median %7.2f ms  worst %7.2f ms  (goal < 50 ms)\n", name, ms[ms.size() / 2],
                    ms.back());
    }
};

double timed(const std::function<void()>& change)
{
    const auto begin = std::chrono::steady_clock::now();
    change();
    QCoreApplication::processEvents();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    if (!std::holds_alternative<LocalLogbookMergeResult>(
            LocalLogbookStore(path).merge(sampleContacts(10'000))))
        return 1;
    LogbookWindowController controller(LocalLogbookStore(path), [] { return QStringLiteral("G90"); });
    controller.reloadLogbook();
    QScrollArea window;
    window.setWidgetResizable(true);
    window.resize(1200, 900);
    auto* page = new LogbookPageView(controller);
    window.setWidget(page);
    window.show();
    QCoreApplication::processEvents();

    Timing paging;
    for (int i = 1; i <= 40; ++i)
        paging.ms.push_back(timed([&] { controller.showPage(i % 100); }));
    paging.report("paging (next page)");

    Timing typing;
    const QString query = QStringLiteral("K3AB portable");
    for (int round = 0; round < 3; ++round)
        for (int length = 1; length <= query.size(); ++length) {
            typing.ms.push_back(timed([&] { controller.setSearchText(query.left(length)); }));
            if (qEnvironmentVariableIsSet("LOGBOOK_BENCH_STEPS"))
                std::printf("  \"%s\" %.2f ms, %lld matching\n", qPrintable(query.left(length)),
                            typing.ms.back(), static_cast<long long>(controller.view().matchingCount));
        }
    typing.report("search as you type");
    controller.clearFilters();

    Timing removal;
    for (int i = 0; i < 20; ++i) {
        // The page's part of a removal: the list the store returns replaces the shown one and the page
        // redraws.
        QList<LocalQSO> after = controller.state.logbookContacts;
        after.removeAt(i * 7);
        removal.ms.push_back(timed([&] {
            controller.state.logbookContacts = after;
            emit controller.changed();
        }));
    }
    removal.report("redraw after a removal");

    Timing stored;
    for (int i = 0; i < 5; ++i) {
        const QUuid id = controller.state.logbookContacts[i].id;
        stored.ms.push_back(timed([&] {
            controller.requestRemoval(id);
            controller.confirmRemoval();
        }));
    }
    stored.report("removal with the file rewrite");
    return 0;
}
