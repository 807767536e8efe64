/*
 * Checks local clip capture at three levels: the bounded PCM16 buffer on its own, the monitor's
 * clip recorder fed through a fake backend, and saving a clip as a WAV file. The buffer keeps only
 * whole two-byte frames and stops at 1,440,000 bytes, which is 15 s at 48 kHz. The recorder tests
 * go through start, audio, finish, stop and discard in order and read the status text after each
 * step. They also show that the frequency map and the inspection never run together. The WAV test
 * reads the saved file back both as raw bytes and through the WAV reader.
 */
#include "ft8/audio/wav_audio_file.h"
#include "live/capture/clip_wav_file.h"
#include "live_test_support.h"
#include "monitor_fakes.h"

#include "common/killed_write.h"
#include "common/wait_until.h"
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velmo::test
{
namespace
{

TEST(BoundedPCM16ClipBuffer, StoresWholeFramesUpToItsCapacity)
{
    BoundedPCM16ClipBuffer buffer;
    // Rates under 8,000 Hz are refused; 8,000 itself is accepted further down.
    EXPECT_FALSE(buffer.start(7'999));
    ASSERT_TRUE(buffer.start(48'000));
    EXPECT_FALSE(buffer.start(48'000)); // already recording
    const PCM16Bytes block = ramp(2'048, 0);
    // Only whole frames are kept: 4,095 bytes store 2,047 frames, and neither the lone byte nor
    // the null pointer adds a frame, which gives the 2,047 / 48,000 s duration checked below.
    buffer.append(block.data(), 4'095);
    buffer.append(block.data(), 1);
    buffer.append(nullptr, 400);
    EXPECT_DOUBLE_EQ(buffer.durationSeconds(), 2'047.0 / 48'000);

    // Fill to 10 bytes short of 1,440,000, then a 4,096-byte buffer stores only those 10.
    const PCM16Bytes big(1'440'000 - 4'094 - 10, 1);
    buffer.append(big.data(), static_cast<std::int64_t>(big.size()));
    EXPECT_FALSE(buffer.isFull());
    buffer.append(block.data(), 4'096);
    EXPECT_TRUE(buffer.isFull());
    // 1,440,000 bytes are 720,000 frames, so exactly 15 s at 48,000 Hz.
    EXPECT_DOUBLE_EQ(buffer.durationSeconds(), 15.0);
    const std::optional<PCM16AudioClip> clip = buffer.finish();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples.size(), 1'440'000u);
    EXPECT_EQ(clip->samples[4'094], block[0]); // the 4,095th byte of the first append was left out
    // Finishing hands the clip over once and ends the recording, so a second finish yields
    // nothing.
    EXPECT_FALSE(buffer.finish());

    ASSERT_TRUE(buffer.start(8'000));
    EXPECT_FALSE(buffer.finish()); // nothing recorded
}

struct ClipRig : MonitorRig {
    // The monitor is started on the rig's input, so delivered buffers reach the clip recorder as
    // soon as a clip is started.
    ClipRig() : MonitorRig(48'000) { monitor->start(input()); }
    void audio(double seconds)
    {
        // Seconds are rounded to whole 2,048-frame buffers, e.g. 16 s gives 16 × 48,000 / 2,048 =
        // 375 buffers; each ramp continues where the previous one ended.
        const auto buffers = static_cast<int>(std::lround(seconds * 48'000 / 2'048));
        for (int k = 0; k < buffers; ++k)
            backend->deliver(ramp(2'048, k * 2'048));
    }
};

TEST(ClipRecording, FifteenSecondCapFinishesOnRefresh)
{
    ClipRig rig;
    rig.monitor->startClip();
    EXPECT_TRUE(rig.monitor->clipRecorder().isRecording());
    EXPECT_EQ(rig.monitor->clipRecorder().recordingStatus(),
              "Recording locally for up to 15 seconds. Finish or stop audio input to end it.");
    rig.audio(16.0);
    // The 16 s of audio pass the 15 s cap, and it is the refresh that ends the recording and turns
    // the full buffer into the captured clip.
    rig.monitor->refreshLevel();
    EXPECT_FALSE(rig.monitor->clipRecorder().isRecording());
    ASSERT_TRUE(rig.monitor->clipRecorder().capturedClip());
    EXPECT_EQ(rig.monitor->clipRecorder().capturedClip()->samples.size(), 2u * 720'000);
    EXPECT_EQ(rig.monitor->clipRecorder().recordedSeconds(), 15.0);
    EXPECT_EQ(rig.monitor->clipRecorder().recordingStatus(),
              "15.00 seconds captured in memory. Save or discard this clip.");

    rig.monitor->startClip(); // a clip is held: nothing changes
    EXPECT_FALSE(rig.monitor->clipRecorder().isRecording());
    EXPECT_TRUE(rig.monitor->clipRecorder().capturedClip());
}

TEST(ClipRecording, FinishWithoutAudioAndStopDuringRecording)
{
    ClipRig rig;
    rig.monitor->startClip();
    rig.monitor->clipRecorder().finish();
    EXPECT_FALSE(rig.monitor->clipRecorder().capturedClip());
    EXPECT_EQ(rig.monitor->clipRecorder().recordingStatus(), "No audio frames were captured.");

    rig.monitor->startClip();
    rig.audio(1.0);
    // Stopping audio input during a recording keeps the second of audio already stored as the
    // clip.
    rig.monitor->stop();
    ASSERT_TRUE(rig.monitor->clipRecorder().capturedClip());
    EXPECT_EQ(rig.monitor->clipRecorder().recordingStatus(),
              QString::asprintf("%.2f seconds captured in memory. Save or discard "
                                "this clip.",
                                rig.monitor->clipRecorder().recordedSeconds()));
    rig.monitor->clipRecorder().discard();
    EXPECT_FALSE(rig.monitor->clipRecorder().capturedClip());
    EXPECT_EQ(rig.monitor->clipRecorder().recordingStatus(), "No clip has been recorded.");
}

TEST(ClipRecording, AnalysesRunOneAtATimeAndDiscardDropsTheirResults)
{
    ClipRig rig;
    rig.monitor->startClip();
    rig.audio(3.0);
    rig.monitor->clipRecorder().finish();

    rig.monitor->clipRecorder().inspectFrequencyMap();
    EXPECT_EQ(rig.monitor->clipRecorder().clipMapStatus(), "Mapping captured audio in memory…");
    // Requested while the map runs, the inspection is ignored rather than queued.
    rig.monitor->clipRecorder().inspect(); // the map runs: nothing
    EXPECT_FALSE(rig.monitor->clipRecorder().clipAnalysisInProgress());
    ASSERT_TRUE(test::waitUntil([&] { return !rig.monitor->clipRecorder().clipMapInProgress(); }));
    ASSERT_TRUE(rig.monitor->clipRecorder().clipFrequencyMap());
    EXPECT_EQ(rig.monitor->clipRecorder().clipFrequencyMap()->snapshots.size(), 32u);
    EXPECT_EQ(rig.monitor->clipRecorder().clipMapStatus(),
              "32 sampled audio sections; gaps between them were not analyzed.");

    rig.monitor->clipRecorder().inspect();
    EXPECT_EQ(rig.monitor->clipRecorder().clipAnalysisStatus(), "Inspecting captured audio in memory…");
    rig.monitor->clipRecorder().discard();
    EXPECT_FALSE(rig.monitor->clipRecorder().clipAnalysisInProgress());
    // The wait gives the cancelled inspection time to end in the background; its result must still
    // not appear after the discard.
    QTest::qWait(300);
    EXPECT_FALSE(rig.monitor->clipRecorder().clipAnalysis());
    EXPECT_EQ(rig.monitor->clipRecorder().clipAnalysisStatus(), "");

    rig.monitor->startClip();
    rig.audio(2.0);
    rig.monitor->clipRecorder().finish();
    rig.monitor->clipRecorder().inspect();
    ASSERT_TRUE(test::waitUntil([&] { return !rig.monitor->clipRecorder().clipAnalysisInProgress(); }));
    ASSERT_TRUE(rig.monitor->clipRecorder().clipAnalysis());
    EXPECT_EQ(rig.monitor->clipRecorder().clipAnalysisStatus(),
              "Measured locally from the captured clip; no file was created.");
}

TEST(ClipWAVFile, SavedClipHasTheCanonicalHeaderAndReadsBackTheSameSamples)
{
    // The name is built from the UTC date and time as year, month, day, then hours, minutes,
    // seconds.
    EXPECT_EQ(proposedClipFileName(QDateTime(QDate(2026, 3, 1), QTime(14, 3, 45), QTimeZone::utc())),
              "Velmo-Audio-20260301-140345.wav");
    QTemporaryDir dir;
    const PCM16AudioClip clip{12'000, ramp(12'000, 5)};
    const QString path = dir.filePath("Velmo-Audio-20260301-140345.wav");
    // saveClipWAV returns a false value on success and a true one when the folder is missing, as
    // the last check shows; saving also removes the leftover killed write from the target folder.
    const QString killed = leaveKilledWrite(dir.path());
    ASSERT_FALSE(saveClipWAV(clip, path));
    EXPECT_FALSE(QFile::exists(killed)); // the chosen folder swept
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A 44-byte header precedes 12,000 frames of two bytes each; RIFF sits at offset 0, WAVEfmt at
    // 8 and the data tag at 36.
    ASSERT_EQ(bytes.size(), 44 + 24'000);
    EXPECT_EQ(bytes.left(4), "RIFF");
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(bytes.mid(36, 4), "data");

    WAVAudioFile wav = WAVAudioFile::openValidated(path.toStdString());
    EXPECT_EQ(wav.sampleRate(), 12'000);
    EXPECT_EQ(wav.channels(), 1);
    ASSERT_EQ(wav.frames(), 12'000);
    const WAVChannelSamples samples = wav.readFrames(0, 12'000);
    for (int k = 0; k < 12'000; k += 997)
        EXPECT_EQ(std::lround(samples[0][k] * 32'768.0), sampleAt(clip.samples, k)) << k;

    EXPECT_TRUE(saveClipWAV(clip, dir.filePath("missing/folder/x.wav")));
}

} // namespace
} // namespace velmo::test
