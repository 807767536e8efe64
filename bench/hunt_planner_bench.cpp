// Time of DigitalHuntPlanner::rank for 1,000 CQ callers, each heard in two cycles among directed
// messages, against a logbook of 10,000 contacts (a third of the callers logged, in several modes and
// bands). The FT8 / FT4 page ranks on every redraw, so the goal is well under 20 ms.
#include "operating/digital_hunt_planner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace velmo;

namespace
{

constexpr int callers = 1'000;
constexpr int contactCount = 10'000;
constexpr int runs = 50;

QString callsign(int index)
{
    // Q, a digit, three letters: 10 x 17,576 distinct calls.
    const char a = static_cast<char>('A' + index % 26);
    const char b = static_cast<char>('A' + (index / 26) % 26);
    const char c = static_cast<char>('A' + (index / 676) % 26);
    return QStringLiteral("Q%1%2%3%4").arg((index / 17'576) % 10).arg(a).arg(b).arg(c);
}

QList<DigitalHuntPlanner::Observation> observations()
{
    QList<DigitalHuntPlanner::Observation> list;
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (int i = 0; i < callers; ++i) {
            list.append({QStringLiteral("CQ %1 FN%2").arg(callsign(i)).arg(10 + i % 80, 2, 10, QChar('0')),
                         cycle == 0 ? "FT8" : "ft8", 100 + cycle, 200.0 + (i * 37) % 3800});
            if (i % 4 == 0)
                list.append({QStringLiteral("Q9XYZ %1 -10").arg(callsign(i)), "FT8", 100 + cycle, 1500});
        }
    }
    return list;
}

QList<LocalQSO> contacts()
{
    const QSOMode modes[] = {QSOMode::ft8, QSOMode::cw, QSOMode::ssb, QSOMode::ft4};
    const qint64 bands[] = {14'074'000, 7'074'000, 21'074'000, 3'573'000};
    QList<LocalQSO> list;
    for (int i = 0; i < contactCount; ++i) {
        LocalQSO contact;
        // Every third caller appears; the rest of the logbook is other stations, some in lower case.
        const int station = i % 3 == 0 ? (i / 3) % callers * 3 : callers + i;
        contact.callsign = i % 7 == 0 ? callsign(station).toLower() : callsign(station);
        contact.frequencyHz = bands[i % 4];
        contact.mode = modes[(i / 4) % 4];
        list.append(contact);
    }
    return list;
}

} // namespace

int main()
{
    const auto heard = observations();
    const auto logbook = contacts();
    std::vector<double> milliseconds;
    qsizetype ranked = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const auto candidates =
            DigitalHuntPlanner::rank(heard, logbook, {"Q1", "Q2"}, false, 1, "Q9XYZ", 14'074'000);
        const auto end = std::chrono::steady_clock::now();
        ranked = candidates.size();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("hunt planner: %lld observations, %lld contacts, %lld candidates\n",
                static_cast<long long>(heard.size()), static_cast<long long>(logbook.size()),
                static_cast<long long>(ranked));
    std::printf("rank: median %.2f ms, p95 %.2f ms, max %.2f ms over %d runs (goal < 20 ms)\n",
                milliseconds[milliseconds.size() / 2], milliseconds[milliseconds.size() * 95 / 100],
                milliseconds.back(), runs);
    return 0;
}
