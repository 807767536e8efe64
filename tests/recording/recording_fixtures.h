#pragma once
// WAV files for the page tests, written into a temporary folder: synthetic FT8/FT4 transmissions and
// silence. The tests wait for the workbench's background deliveries with test::waitUntil.

#include "recording/digital_recording_workbench.h"

#include "common/fake_file_panels.h"
#include "common/wait_until.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmo::test
{

// Tones of "CQ K1ABC FN42" from the published test vectors.
extern const char* const ft8CQTones;
extern const char* const ft4CQTones;

class RecordingFiles
{
  public:
    // FT8 "CQ K1ABC FN42" at 0.5 s and 1000 Hz in a file of the given length.
    QString ft8Signal(double durationSeconds = 15.0, const QString& name = "ft8-cq.wav");
    // FT4 "CQ K1ABC FN42" at 0.48 s and 1000 Hz.
    QString ft4Signal(double durationSeconds = 7.5, const QString& name = "ft4-cq.wav");
    // The FT8 signal as 32-bit float samples, one of them not a number at `badSecond` (none when negative).
    QString ft8FloatSignal(double durationSeconds, double badSecond, const QString& name);
    QString silence(double durationSeconds, const QString& name = "silence.wav", int channels = 1);
    QString path(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
};

// Real recordings copied into the repository.
QString realRecording(const QString& name);

// A workbench on the shown FT8 / FT4 page with fake file panels.
class WorkbenchTest : public ::testing::Test
{
  protected:
    WorkbenchTest() { shell.page = AppPage::digital; }

    // Chooses the file through the open panel and waits for its analysis and waterfall.
    void choose(const QString& path);
    // Waits until no action of the workbench runs and every background delivery has arrived.
    // `limit`: longer only for work that is long by itself (whole-file scans under a sanitizer on a loaded
    // machine take minutes).
    void settle(std::chrono::seconds limit = waitLimit);

    std::shared_ptr<fakes::FakeFilePanels> panels = fakes::FakeFilePanels::install();
    ShellState shell;
    DigitalSelection selection;
    DigitalRecordingWorkbench workbench{shell, selection};
    RecordingFiles files;
};

} // namespace velmo::test
