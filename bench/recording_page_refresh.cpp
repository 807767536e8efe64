// Refresh cost of the FT8 / FT4 page with a long, busy recording decoded: builds a 600-s WAV from the real
// 15-s recordings of a busy band, scans it as the page does, opens the whole-file results and then types
// into the FT8 start field, timing each keystroke from the key press to the end of the repaint.
//
//   recording_page_refresh [--keys N] [--sections N] [--keep FILE.wav]
//
// Runs offscreen (QT_QPA_PLATFORM=offscreen is set when absent).

#include "recording/digital_recording_workbench.h"
#include "recording/ui/digital_page.h"
#include "support/shell_state.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sndfile.h>
#include <string>
#include <vector>

using namespace velmo;

namespace
{

// Concatenates whole 15-s recordings (mono, one rate) until `sections` of them are written.
bool concatenate(const std::vector<std::filesystem::path>& sources, int sections,
                 const std::filesystem::path& out)
{
    SF_INFO outInfo{};
    SNDFILE* writer = nullptr;
    std::vector<short> samples;
    for (int i = 0; i < sections; ++i) {
        SF_INFO info{};
        // Sources are reused in sorted order by index modulo their count: 40 sections from 12
        // files take files 0 to 11 three times, then files 0 to 3.
        SNDFILE* reader = sf_open(sources[static_cast<size_t>(i) % sources.size()].c_str(), SFM_READ, &info);
        if (!reader)
            return false;
        // The writer is opened from the first readable source's header, so the output keeps that
        // file's rate and channel count and only its format is forced to 16-bit PCM WAV.
        if (!writer) {
            outInfo = info;
            outInfo.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            writer = sf_open(out.c_str(), SFM_WRITE, &outInfo);
            if (!writer)
                return false;
        }
        // Every section is exactly 15 s, so the sections stay on the scan's grid.
        samples.assign(static_cast<size_t>(15 * info.samplerate * info.channels), 0);
        // The buffer was zero-filled just above, so a source shorter than 15 s still yields a
        // full-length section whose tail is silence.
        sf_read_short(reader, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_write_short(writer, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(reader);
    }
    sf_close(writer);
    return true;
}

// Polls `done` between event slices of up to 20 ms and returns false once more than `seconds` have
// passed, so `done` can only turn true through events handled on this thread.
template <typename Done> bool waitFor(Done done, int seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform plugin is picked when QApplication is built, so the variable has to be set
    // before it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int keys = 40;
    int sections = 40;
    std::string keep;
    // Options are read as flag and value pairs: a flag with no value after it and any unknown flag
    // are ignored, and a non-numeric count makes std::stoi throw.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--keys")
            keys = std::stoi(argv[i + 1]);
        else if (arg == "--sections")
            sections = std::stoi(argv[i + 1]);
        else if (arg == "--keep")
            keep = argv[i + 1];
    }

    std::vector<std::filesystem::path> sources;
    for (const auto& entry :
         std::filesystem::directory_iterator(VELMO_SOURCE_DIR "/tests/data/ft8-real/20m_busy"))
        if (entry.path().extension() == ".wav")
            sources.push_back(entry.path());
    // Directory order is unspecified, so sorting keeps the section sequence the same from run to
    // run.
    std::sort(sources.begin(), sources.end());
    QTemporaryDir dir;
    // Without --keep the WAV lives in the temporary directory and is removed with it when main
    // returns.
    const std::filesystem::path file =
        keep.empty() ? std::filesystem::path(dir.filePath("busy-600s.wav").toStdString())
                     : std::filesystem::path(keep);
    if (sources.empty() || !concatenate(sources, sections, file)) {
        std::fprintf(stderr, "could not build the recording\n");
        return 1;
    }

    ShellState shell;
    shell.page = AppPage::digital;
    DigitalSelection selection;
    DigitalRecordingWorkbench workbench(shell, selection);
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    auto* page = new DigitalPage(workbench);
    scroll.setWidget(page);
    scroll.resize(900, 600);
    scroll.show();

    QElapsedTimer timer;
    timer.start();
    workbench.wavFileChosen(QString::fromStdString(file.string()));
    // The scan is started only after the file's summary exists and its waterfall has finished.
    if (!waitFor([&] { return workbench.state.wavSummary && !workbench.state.waterfallInProgress; }, 120))
        return 1;
    workbench.scanWholeRecording(DigitalSlotMode::ft8);
    if (!waitFor([&] { return !workbench.state.ft8.scan.running(); }, 1200))
        return 1;
    // The timer started before the file was chosen, so this figure covers loading, the waterfall
    // and the scan together.
    const double scanSeconds = timer.elapsed() / 1000.0;
    if (!workbench.state.ft8.scan.result) {
        std::fprintf(stderr, "scan failed: %s\n", workbench.state.ft8.scan.status.toUtf8().constData());
        return 1;
    }
    const size_t readable = workbench.state.ft8.scan.result->readableMessages().size();

    // Both widgets are looked up by object name and used without a null check, so the page must
    // still carry these names.
    QWidget* group = page->findChild<QWidget*>("ft8WholeFileResults");
    timer.restart();
    // The group's first tool button opens the whole-file results, and a single event pass gives
    // the figure for opening them.
    group->findChild<QToolButton*>()->click();
    QCoreApplication::processEvents();
    const double openMs = timer.nsecsElapsed() / 1e6;

    QLineEdit* field = page->findChild<QLineEdit*>("ft8CandidateStart");
    field->setFocus();
    QCoreApplication::processEvents();
    std::vector<double> perKey;
    // With the default 40 keys this types 20 digits and 20 backspaces, which leaves the field as
    // it started.
    for (int i = 0; i < keys; ++i) {
        timer.restart();
        // Alternately type a digit and erase it, so the text stays short and every key changes it.
        if (i % 2 == 0)
            QTest::keyClick(field, Qt::Key_1);
        else
            QTest::keyClick(field, Qt::Key_Backspace);
        QCoreApplication::processEvents();
        perKey.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::vector<double> perRefresh;
    // The same number of plain refreshes with no edit gives the baseline that a keystroke's own
    // cost sits above.
    for (int i = 0; i < keys; ++i) {
        timer.restart();
        page->refresh();
        QCoreApplication::processEvents();
        perRefresh.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(perRefresh.begin(), perRefresh.end());
    std::sort(perKey.begin(), perKey.end());
    double sum = 0;
    for (double ms : perKey)
        sum += ms;
    std::printf("recording: %d s, %zu readable rows; scan %.1f s\n", sections * 15, readable, scanSeconds);
    std::printf("open whole-file results: %.1f ms\n", openMs);
    // Index size/2 of the sorted times is the upper median, element 20 of 40; the next line reads
    // three entries, so it needs at least three keys.
    std::printf("keystroke (key to repaint), %d keys: median %.2f ms, mean %.2f ms, max %.2f ms\n", keys,
                perKey[perKey.size() / 2], sum / static_cast<double>(perKey.size()), perKey.back());
    std::printf("slowest keystrokes: %.2f, %.2f, %.2f ms\n", perKey[perKey.size() - 1],
                perKey[perKey.size() - 2], perKey[perKey.size() - 3]);
    std::printf("page refresh without a change (as on a progress delivery): median %.2f ms, max %.2f ms\n",
                perRefresh[perRefresh.size() / 2], perRefresh.back());
    // Waits for work still queued on the global thread pool before main returns and the workbench
    // is destroyed.
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}
