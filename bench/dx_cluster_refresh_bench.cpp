// Time of one redraw of the DX Cluster page (offscreen) with 100 spot rows against a logbook of 10,000
// contacts, half the spotted calls logged. The page redraws on every change of the live session and at
// every tick of the window clock, so the goal is 1 ms. Also times the first redraw after the logbook
// changed, a redraw with its layout and paint when a new spot arrives in front of the others, as while a
// busy node delivers (goal: one frame, 16 ms), and the same when all 100 rows are new after an empty list.
//   build/bench/dx_cluster_refresh_bench
#include "dxcluster/dx_cluster_connection.h"
#include "dxcluster/ui/dx_cluster_page.h"
#include "support/shell_state.h"

#include <QApplication>
#include <QScrollArea>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace velmo;

namespace
{

constexpr int spotCount = 100;
constexpr int contactCount = 10'000;
constexpr int runs = 200;
constexpr int arrivals = 100;

QString callsign(int index)
{
    const char a = static_cast<char>('A' + index % 26);
    const char b = static_cast<char>('A' + (index / 26) % 26);
    const char c = static_cast<char>('A' + (index / 676) % 26);
    return QStringLiteral("Q%1%2%3%4").arg((index / 17'576) % 10).arg(a).arg(b).arg(c);
}

QList<DXSpot> spots(const QDateTime& now)
{
    QList<DXSpot> list;
    for (int i = 0; i < spotCount; ++i)
        list.append({callsign(i * 7), "Q2XYZ", 14'000'000 + i * 1'000, "FT8 -12 dB",
                     now.addSecs(-60 * (i % 50)), "FT8"});
    return list;
}

QList<LocalQSO> contacts()
{
    const qint64 bands[] = {14'074'000, 7'074'000, 21'074'000, 3'573'000};
    QList<LocalQSO> list;
    for (int i = 0; i < contactCount; ++i) {
        LocalQSO contact;
        // Every other spotted call appears, some in lower case; the rest are other stations.
        const int station = i % 5 == 0 ? (i / 5) % spotCount / 2 * 2 * 7 : spotCount * 7 + i;
        contact.callsign = i % 3 == 0 ? callsign(station).toLower() : callsign(station);
        contact.frequencyHz = bands[i % 4];
        list.append(contact);
    }
    return list;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ShellState shell;
    DXClusterPageState state;
    state.dxAge = 0;
    state.dxSpots = spots(shell.now);
    QList<LocalQSO> logbook = contacts();
    DXClusterConnection connection;
    DXClusterLogbookLinks links;
    links.contacts = [&logbook] { return logbook; };
    // In a scrolled view of the window's size, as the window shows its pages: a redraw paints what is in
    // view.
    QScrollArea window;
    window.setWidgetResizable(true);
    window.resize(1100, 900);
    auto* page = new DXClusterPage(state, connection, shell, links);
    window.setWidget(page);
    window.show();
    QCoreApplication::processEvents();

    std::vector<double> steady;
    std::vector<double> changed;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        page->refresh();
        steady.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (run % 10 == 0) {
            // The logbook changes: a new list, the same contacts.
            logbook = contacts();
            const auto again = std::chrono::steady_clock::now();
            page->refresh();
            changed.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - again).count());
        }
    }
    // A new spot at the front for each redraw, as while a node delivers: every row moves down one, the
    // last one leaves.
    std::vector<double> arriving;
    for (int run = 0; run < arrivals; ++run) {
        state.dxSpots.prepend({callsign(90'000 + run), "Q2XYZ", 7'074'000, "FT8", shell.now, "FT8"});
        state.dxSpots.removeLast();
        const auto start = std::chrono::steady_clock::now();
        page->refresh();
        // Layout, paint and the rows that left.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        arriving.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // The whole list at once after an empty one, as after Clear and a paste.
    std::vector<double> filled;
    for (int run = 0; run < 10; ++run) {
        const QList<DXSpot> all = state.dxSpots;
        state.dxSpots.clear();
        page->refresh();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.dxSpots = all;
        const auto start = std::chrono::steady_clock::now();
        page->refresh();
        QCoreApplication::sendPostedEvents();
        filled.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("DX Cluster page: %d rows, %d contacts\n", spotCount, contactCount);
    std::printf("refresh: median %.3f ms, max %.3f ms over %d runs (goal <= 1 ms)\n", median(steady),
                *std::max_element(steady.begin(), steady.end()), runs);
    std::printf("refresh after a logbook change: median %.3f ms over %zu runs\n", median(changed),
                changed.size());
    std::printf("refresh, layout and paint with a new spot in front: median %.2f ms, max %.2f ms over %zu "
                "runs (goal <= 16 ms)\n",
                median(arriving), *std::max_element(arriving.begin(), arriving.end()), arriving.size());
    std::printf(
        "refresh, layout and paint of 100 new rows after an empty list: median %.1f ms over %zu runs\n",
        median(filled), filled.size());
    return 0;
}
