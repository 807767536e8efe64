// Redraw time of the FT8 / FT4 page's operating panels over a busy 600-s recording: 40 decoded FT8 cycles
// of 20 messages each (800 rows, half of them CQ calls). Measures the decoded-cycle workspace (cycle
// buttons, markers, both message lists) on a plain redraw and on a change of cycle, and the hunt panel,
// which ranks every CQ of the file on each redraw. The page redraws on every state change, so each should
// stay well under a frame.
#include "operating/digital_operating_controller.h"
#include "operating/ui/hunt_panel.h"
#include "operating/ui/operating_message_actions.h"
#include "recording/digital_recording_workbench.h"
#include "recording/ui/cycle_workspace_card.h"
#include "support/user_defaults.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmo;

namespace
{

// Together these describe 40 × 20 = 800 decoded rows, and each measurement below is repeated
// `runs` times.
constexpr int cycles = 40;
constexpr int messagesPerCycle = 20;
constexpr int runs = 40;

// Builds a finished scan with one segment per cycle, each holding 20 standard messages. Cycle
// starts are 15 s apart plus 0.5 s, so the last one (cycle 39) starts at 585.5 s, inside the 600-s
// summary. Frequencies step 180 Hz, and the `+ cycle` shift keeps cycles from repeating each other
// exactly: i = 19 in cycle 39 lands at 3709 Hz.
FT8RecordingScanResult busyScan()
{
    FT8RecordingScanResult scan;
    scan.totalSegments = cycles;
    scan.completed = true;
    scan.segments.resize(cycles);
    for (int cycle = 0; cycle < cycles; ++cycle)
        for (int i = 0; i < messagesPerCycle; ++i) {
            FT8ValidatedCandidate c{};
            c.sync.startSeconds = cycle * 15.0 + 0.5;
            c.sync.baseFrequencyHz = 250.0 + i * 180.0 + cycle;
            c.message.status = FT8MessageUnpackStatus::standard;
            c.message.i3 = 1;
            // For example, i = 3 in cycle 27 gives "Q3ADB". Odd i become CQ calls, which is 10 per
            // cycle and 400 in all, the count that main prints for the hunt panel.
            const QString call =
                QStringLiteral("Q%1A%2%3").arg(i % 10).arg(QChar('A' + i)).arg(QChar('A' + cycle % 26));
            const QString text = i % 2 ? QStringLiteral("CQ ") + call + QStringLiteral(" FN42")
                                       : call + QStringLiteral(" Q9XYZ -12");
            c.message.text = text.toStdString();
            scan.segments[static_cast<size_t>(cycle)].batch.validated.push_back(c);
        }
    return scan;
}

// Runs `work` `runs` times, passing the run index, and returns the sorted time at index runs / 2.
// With 40 runs that is the 21st fastest.
double medianMs(const std::function<void(int)>& work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work(run);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    ShellState shell;
    DigitalSelection selection;
    DigitalRecordingWorkbench workbench(shell, selection);
    DigitalPageState& s = workbench.state;
    // The page state gets a file name, a 600-s duration and the scan result before the panels are
    // built over it.
    s.wavURL = std::filesystem::path("/busy.wav");
    s.wavFileName = "busy.wav";
    WAVSignalSummary summary;
    summary.durationSeconds = 600;
    s.wavSummary = summary;
    s.ft8.scan.showResult(busyScan());

    DigitalOperatingLinks links;
    // Both captures are by reference, so each call reports the cycles of the mode selected at that
    // moment. The returned pointer points into `s`, which lives until main returns.
    links.receiveSource = [&selection, &s] {
        OperatingReceiveSource source;
        source.wavChosen = true;
        source.waterfallMode = selection.mode();
        source.scannedCycles = &s.scannedCycles(selection.mode());
        return source;
    };
    DigitalOperatingController operating(shell, defaults, links);
    CycleWorkspaceCard card(workbench, operatingMessageActions(operating, {}));
    HuntPanel hunt(operating);
    card.resize(1200, 1400);
    card.show();
    hunt.show();
    // The first layout and paint happen here, so they are kept out of the timings.
    QApplication::processEvents();

    // Times only the refresh call, with no event processing, unlike the cycle change below.
    const double redraw = medianMs([&](int) { card.refresh(); });
    // Run indices 0 to 39 modulo 40 select each cycle exactly once.
    const double cycleChange = medianMs([&](int run) {
        selection.setCycle(run % cycles);
        card.refresh();
        QApplication::processEvents();
    });
    const double huntRedraw = medianMs([&](int) { hunt.refresh(); });
    std::printf("operating panels, %d cycles x %d messages (%d rows)\n", cycles, messagesPerCycle,
                cycles * messagesPerCycle);
    std::printf("workspace redraw, same cycle: %.2f ms (median of %d)\n", redraw, runs);
    std::printf("workspace redraw, new cycle (rows rebuilt): %.2f ms\n", cycleChange);
    std::printf("hunt panel redraw (ranking %d CQ observations): %.2f ms\n", cycles * messagesPerCycle / 2,
                huntRedraw);
    return 0;
}
