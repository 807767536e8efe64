// The simulated G90 on a socat pty pair as a program of its own, for checks of the running application:
// prints the controller side's path, then one line per query the radio received, until SIGTERM. With
// VELMO_SIMULATOR_SILENT_ID=1 it stays silent to the identity query, so a probe runs its whole response wait.
#include "civ_radio_simulator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace velmo;

namespace
{
volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int)
{
    stopRequested = 1;
}
} // namespace

int main()
{
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    CIVRadioSimulator radio(CIVRadioSimulator::g90());
    if (const char* silent = std::getenv("VELMO_SIMULATOR_SILENT_ID"); silent != nullptr && *silent == '1')
        radio.setReply({0x1D, 0x19}, CIVRadioSimulator::Reply::silent);
    if (!radio.start()) {
        std::fprintf(stderr, "%s\n", radio.errorString().toLocal8Bit().constData());
        return 1;
    }
    std::printf("port %s\n", radio.portPath().toLocal8Bit().constData());
    std::fflush(stdout);
    std::size_t reported = 0;
    while (!stopRequested) {
        const std::vector<CIVFrame> queries = radio.receivedQueries();
        for (; reported < queries.size(); ++reported)
            std::printf("query %zu: %s\n", reported + 1,
                        queries[reported].description().toLocal8Bit().constData());
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    radio.stop();
    return 0;
}
