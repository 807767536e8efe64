// FT8 and FT4 transmissions of the test vectors played into a PulseAudio source from a UTC slot boundary,
// captured, cut, decoded by the real decoder and published with their diagnostics records.
#include "ft8/support/signal_generator.h"
#include "ft8/support/vectors.h"
#include "live/capture/audio_input_catalog.h"
#include "live/capture/qt_audio_capture_backend.h"
#include "live/cycles/digital_slot_clock.h"
#include "live/live_receive_controller.h"
#include "pulse_peer.h"
#include "support/time_formats.h"

#include "common/wait_until.h"
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <atomic>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <thread>

namespace velmo::test
{
namespace
{

std::string tonesOf(const std::string& mode, const std::string& message)
{
    for (const FT8TestVector& v : ft8TestVectors())
        if (v.mode == mode && v.message == message)
            return v.tones;
    ADD_FAILURE() << "no vector " << mode << " " << message;
    return {};
}

struct EndToEndCase {
    const char* name;
    DigitalSlotMode mode;
    double speed; // of the writer, against real time
    // How long the first buffer is held before the monitor sees it, as on a loaded machine.
    double firstBufferDelaySeconds = 0;
};

// The real Qt capture, whose first buffer reaches the monitor late.
class LateFirstBufferBackend : public AudioCaptureBackend
{
  public:
    explicit LateFirstBufferBackend(double delaySeconds) : delay_(delaySeconds) {}
    AudioCaptureOpening open(const AudioInputDevice& input, const AudioCaptureFormat& requested,
                             AudioBufferHandler handler) override
    {
        auto first = std::make_shared<bool>(true);
        return real_.open(input, requested,
                          [this, first, handler = std::move(handler)](const std::uint8_t* bytes,
                                                                      std::size_t count,
                                                                      const AudioBufferTimeStamp& stamp) {
                              if (*first && delay_ > 0)
                                  std::this_thread::sleep_for(std::chrono::duration<double>(delay_));
                              *first = false;
                              handler(bytes, count, stamp);
                          });
    }

  private:
    double delay_;
    QtAudioCaptureBackend real_;
};

// Names the case in the test's name, which then stays the same from one build to the next.
void PrintTo(const EndToEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class LiveEndToEnd : public ::testing::TestWithParam<EndToEndCase>
{
};

// The capture places audio by its frame count from the wall-clock time of its first buffer, which reaches
// it some unknown time after it was written (a tenth of a second, more on a loaded machine). The writer
// therefore streams noise from the start, the test reads where the capture placed the first frame (the
// first preview waterfall starts there), and the writer puts the transmissions on the next slot boundary
// of that timeline.
class SlotStream
{
  public:
    SlotStream(std::vector<std::int16_t> payload, double period, int rate)
        : payload_(std::move(payload)), period_(period), rate_(rate)
    {
    }

    void setAnchor(double unix) { anchor_ = unix; }
    // The writer's frame at which the payload begins, once it has chosen it; -1 before.
    long long payloadStart() const { return payloadStart_; }
    double boundary() const { return anchor_ + static_cast<double>(payloadStart_) / rate_; }

    // Runs on the writer's thread.
    std::vector<std::int16_t> frames(long long first, long long count)
    {
        if (payloadStart_ < 0 && std::isfinite(anchor_.load())) {
            // The first boundary at least half a second of audio ahead of what the writer has written.
            const double earliest = anchor_ + static_cast<double>(first) / rate_ + 0.5;
            payloadStart_ = std::llround((std::ceil(earliest / period_) * period_ - anchor_) * rate_);
        }
        std::vector<std::int16_t> out;
        for (long long k = first; k < first + count; ++k) {
            if (payloadStart_ < 0 || k < payloadStart_)
                out.push_back(static_cast<std::int16_t>(std::lround(noise_(random_))));
            else if (k - payloadStart_ < static_cast<long long>(payload_.size()))
                out.push_back(payload_[static_cast<std::size_t>(k - payloadStart_)]);
            else
                break;
        }
        return out;
    }

  private:
    std::vector<std::int16_t> payload_;
    double period_;
    int rate_;
    std::atomic<double> anchor_{std::numeric_limits<double>::quiet_NaN()};
    std::atomic<long long> payloadStart_{-1};
    std::mt19937 random_{7};
    std::normal_distribution<double> noise_{0.0, 0.005 * 32'767.0};
};

TEST_P(LiveEndToEnd, SlotAudioIsCutDecodedAndPublished)
{
    if (!PulsePeer::reachable())
        GTEST_SKIP() << "No PulseAudio server is reachable: run the tests through scripts/test.sh.";
    const EndToEndCase c = GetParam();
    const bool ft8 = c.mode == DigitalSlotMode::ft8;
    const std::string mode = ft8 ? "FT8" : "FT4";
    const double period = periodSeconds(c.mode);
    const int rate = 12'000;

    // One slot with two transmissions, then 2.5 s of the next slot (noise only).
    SignalSpec spec;
    spec.sampleRate = rate;
    spec.durationSeconds = period + 2.5;
    spec.noiseRms = 0.005;
    auto transmission = ft8 ? &ft8Transmission : &ft4Transmission;
    const std::vector<ToneTransmission> sent{
        transmission(tonesOf(mode, "CQ K1ABC FN42"), 0.5, 1'000.0, 0.1),
        transmission(tonesOf(mode, "K1ABC W9XYZ EN37"), 0.5, 1'600.0, 0.1)};
    const std::vector<float> rendered = renderSignal(spec, sent)[0];
    std::vector<std::int16_t> samples(rendered.size());
    for (std::size_t k = 0; k < samples.size(); ++k)
        samples[k] = static_cast<std::int16_t>(std::lround(std::clamp(rendered[k], -1.0f, 1.0f) * 32'767.0f));

    PipeSource source("EndToEndSource", rate);
    ASSERT_TRUE(source.loaded());
    std::optional<AudioInputDevice> device;
    ASSERT_TRUE(test::waitUntil([&] {
        for (const AudioInputDevice& d : AudioInputCatalog::discover())
            if (d.name == "EndToEndSource")
                device = d;
        return device.has_value();
    })) << "the loaded pipe source was never listed";

    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    std::vector<QByteArray> records;
    LiveReceiveController live(
        LiveReceiveServices{
            AudioInputSelectionStore(defaults),
            [](const LiveDigitalCapturedCycle& cycle, const LiveDigitalDecodedCycle* previous) {
                return LiveDigitalCycleDecoder::decode(cycle, previous);
            },
            [&](const QByteArray& record, const QString&) { records.push_back(record); },
            &AudioInputCatalog::discover},
        "G90");
    ReceiveAudioMonitorServices services;
    services.backend = std::make_shared<LateFirstBufferBackend>(c.firstBufferDelaySeconds);
    ReceiveAudioMonitor monitor(services);
    live.attachMonitor(&monitor);
    live.pageAppeared();
    live.refreshInputs();
    live.state().receiveAudioInputUID = device->uid;
    live.state().liveReceiveMode = c.mode;
    live.startLiveReceive();
    ASSERT_TRUE(monitor.isLiveCycleCapture()) << monitor.status().toStdString();

    SlotStream stream(std::move(samples), period, rate);
    ToneWriter writer(
        source.fifoPath(), rate,
        [&](long long first, long long count) { return stream.frames(first, count); }, c.speed);
    const auto lastSeen = [&] {
        return "written " + std::to_string(writer.framesWritten()) + " frames, payload from frame " +
               std::to_string(stream.payloadStart()) + ", " + std::to_string(records.size()) +
               " records; driver: " + live.state().liveDecodeStatus.toStdString() +
               " / monitor: " + monitor.liveCycleStatus().toStdString() + " / " +
               monitor.status().toStdString();
    };

    // Generous waits throughout: a sanitizer build on a loaded machine is many times slower.
    ASSERT_TRUE(test::waitUntil([&] { return monitor.livePreviewWaterfall().has_value(); }))
        << "no preview waterfall; " << lastSeen();
    const WAVWaterfall first = *monitor.livePreviewWaterfall();
    // Until 15 s of audio are kept, the preview reaches back to the first frame.
    ASSERT_LT(first.durationSeconds, 14.9) << lastSeen();
    stream.setAnchor(first.startSeconds);
    ASSERT_TRUE(test::waitUntil([&] { return stream.payloadStart() >= 0; })) << lastSeen();
    const double boundary = std::round(stream.boundary() / period) * period;
    ASSERT_NEAR(stream.boundary(), boundary, 1e-6);
    const QString boundaryText =
        iso8601UTC(QDateTime::fromMSecsSinceEpoch(std::llround(boundary * 1000), QTimeZone::utc()), true);

    const auto recordsOfSlot = [&] {
        int n = 0;
        for (const QByteArray& r : records)
            n += QJsonDocument::fromJson(r).object()["cycleStartUTC"].toString() == boundaryText ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(test::waitUntil([&] { return recordsOfSlot() >= 2 && !live.state().liveDecodeInProgress; }))
        << "the " << boundaryText.toStdString() << " slot was not published twice; " << lastSeen();

    // Delivered twice (the second time with the following audio): one history entry, two records. Cycles
    // of the noise before it may have been decoded too, and hold nothing.
    const auto& history = live.state().liveCycleHistory;
    ASSERT_EQ(
        std::count_if(history.begin(), history.end(), [&](const auto& h) { return h.startedAt == boundary; }),
        1);
    const LiveDigitalDecodedCycle& decoded =
        *std::find_if(history.begin(), history.end(), [&](const auto& h) { return h.startedAt == boundary; });
    EXPECT_EQ(decoded.mode, c.mode);
    for (const LiveDigitalDecodedCycle& other : history)
        EXPECT_TRUE(other.startedAt == boundary || other.messages.empty()) << "noise decoded as messages";
    QStringList texts;
    for (const auto& m : decoded.messages)
        texts << m.text;
    ASSERT_EQ(texts, (QStringList{"CQ K1ABC FN42", "K1ABC W9XYZ EN37"}));
    // Cut on the boundary: the transmissions begin where they were played, 0.5 s into the slot.
    EXPECT_NEAR(decoded.messages[0].estimatedAt - boundary, 0.5, 0.1);
    EXPECT_EQ(recordsOfSlot(), 2);
    EXPECT_EQ(live.state().liveDecodeStatus, QStringLiteral("2 validated message(s) in the %1 UTC cycle.")
                                                 .arg(DigitalSlotClock::utcText(boundary)));
    const QJsonObject record = QJsonDocument::fromJson(records.back()).object();
    EXPECT_EQ(record["cycleStartUTC"].toString(), boundaryText);
    EXPECT_EQ(record["mode"].toString().toStdString(), mode);
    EXPECT_EQ(record["messages"].toArray().size(), 2);
    live.stopLiveReceive();
    writer.stop();
}

INSTANTIATE_TEST_SUITE_P(Modes, LiveEndToEnd,
                         ::testing::Values(EndToEndCase{"FT4", DigitalSlotMode::ft4, 1.0},
                                           EndToEndCase{"FT8", DigitalSlotMode::ft8, 4.0},
                                           EndToEndCase{"FT4FirstBufferLate", DigitalSlotMode::ft4, 1.0,
                                                        0.3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmo::test
