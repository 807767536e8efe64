/*
 * Implements the recording fixtures. RecordingFiles writes synthetic 12 kHz WAV files into its
 * temporary directory using the signal generator. WorkbenchTest's choose and settle turn the
 * workbench's asynchronous actions into blocking steps. Tests call choose before reading any file
 * state, and settle is what lets results and late deliveries reach the assertions.
 */
#include "recording/recording_fixtures.h"

#include "ft8/support/signal_generator.h"
#include "support/background.h"

#include <QCoreApplication>
#include <limits>

namespace velmo::test
{

const char* const ft8CQTones =
    "3140652000000001005476704606021533433140652736011047517007334745455133543140652";
const char* const ft4CQTones =
    "00132103311233031311022211311130221023122331233121020312120023303212310121232302300012010";

QString RecordingFiles::ft8Signal(double durationSeconds, const QString& name)
{
    SignalSpec spec;
    spec.durationSeconds = durationSeconds;
    spec.noiseRms = 0.01;
    const QString file = path(name);
    // Noise at 0.01 RMS under one CQ transmission at 0.5 s and 1000 Hz, written at 12000 Hz.
    writeWav(file.toStdString(), renderSignal(spec, {ft8Transmission(ft8CQTones, 0.5, 1000.0)}), 12000);
    return file;
}

QString RecordingFiles::ft8FloatSignal(double durationSeconds, double badSecond, const QString& name)
{
    SignalSpec spec;
    spec.durationSeconds = durationSeconds;
    spec.noiseRms = 0.01;
    auto channels = renderSignal(spec, {ft8Transmission(ft8CQTones, 0.5, 1000.0)});
    // A negative badSecond keeps every sample finite; otherwise the sample on channel 0 at index
    // badSecond × spec.sampleRate becomes NaN.
    if (badSecond >= 0)
        channels[0][static_cast<size_t>(badSecond * spec.sampleRate)] =
            std::numeric_limits<float>::quiet_NaN();
    const QString file = path(name);
    writeWav(file.toStdString(), channels, 12000, WavSampleFormat::float32);
    return file;
}

QString RecordingFiles::ft4Signal(double durationSeconds, const QString& name)
{
    SignalSpec spec;
    spec.durationSeconds = durationSeconds;
    spec.noiseRms = 0.01;
    const QString file = path(name);
    writeWav(file.toStdString(), renderSignal(spec, {ft4Transmission(ft4CQTones, 0.48, 1000.0)}), 12000);
    return file;
}

QString RecordingFiles::silence(double durationSeconds, const QString& name, int channels)
{
    SignalSpec spec;
    spec.durationSeconds = durationSeconds;
    spec.channels = channels;
    const QString file = path(name);
    // No transmissions and no noise level are set, so the file is silence of the given length and
    // channel count.
    writeWav(file.toStdString(), renderSignal(spec, {}), 12000);
    return file;
}

void WorkbenchTest::choose(const QString& path)
{
    // The generation is read before the answer is queued, so the wait ends only on this choice's
    // analysis, not an earlier one.
    const std::int64_t before = workbench.state.wavAnalysisGeneration;
    panels->answers.push_back(path);
    workbench.chooseWAVFile();
    ASSERT_TRUE(waitUntil([&] { return workbench.state.wavAnalysisGeneration > before; }));
    settle();
}

void WorkbenchTest::settle(std::chrono::seconds limit)
{
    // The wait ends only when every in-progress flag and both scan cancellations are clear.
    ASSERT_TRUE(waitUntil(
        [&] {
            const DigitalPageState& s = workbench.state;
            return !s.wavAnalysisInProgress && !s.waterfallInProgress && !s.spectrumInProgress &&
                   !s.frequencyMapInProgress && !s.ft8.check.inProgress && !s.ft4.check.inProgress &&
                   !s.ft8.search.inProgress && !s.ft4.search.inProgress && !s.ft8.symbols.inProgress &&
                   !s.ft4.symbols.inProgress && !s.ft8.scan.cancellation && !s.ft4.scan.cancellation;
        },
        limit));
    // Late deliveries of superseded work must not land afterwards either.
    backgroundPool().waitForDone();
    // Runs the deliveries the drained workers posted, so they apply before the test asserts.
    QCoreApplication::processEvents();
}

QString realRecording(const QString& name)
{
    // The path sits under the test data directory given at build time.
    return QString(VELMO_TEST_DATA_DIR) + "/ft8-real/" + name;
}

} // namespace velmo::test
