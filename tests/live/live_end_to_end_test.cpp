// FT8 and FT4 transmissions of the test vectors played into a PulseAudio source from a UTC slot boundary,
// captured, cut, decoded by the real decoder and published with their diagnostics records.
#include "ft8/support/signal_generator.h"
#include "ft8/support/vectors.h"
#include "live/capture/audio_input_catalog.h"
#include "live/cycles/digital_slot_clock.h"
#include "live/live_receive_controller.h"
#include "pulse_peer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>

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
    DigitalSlotMode mode;
    double speed; // of the writer, against real time
};

class LiveEndToEnd : public ::testing::TestWithParam<EndToEndCase>
{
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
    for (int attempt = 0; attempt < 30 && !device; ++attempt) {
        for (const AudioInputDevice& d : AudioInputCatalog::discover())
            if (d.name == "EndToEndSource")
                device = d;
        if (!device)
            QTest::qWait(100);
    }
    ASSERT_TRUE(device);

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
    ReceiveAudioMonitor monitor;
    live.attachMonitor(&monitor);
    live.pageAppeared();
    live.refreshInputs();
    live.state().receiveAudioInputUID = device->uid;
    live.state().liveReceiveMode = c.mode;
    live.startLiveReceive();
    ASSERT_TRUE(monitor.isLiveCycleCapture()) << monitor.status().toStdString();

    // The writer begins on the next slot boundary at least 2.5 s away, so that on a loaded machine the
    // capture is surely running before the first transmitted sample.
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() + 2.5;
    const double boundary = std::ceil(now / period) * period;
    ToneWriter writer(source.fifoPath(), rate, std::move(samples), c.speed, boundary);

    // Generous for the decodes: a sanitizer build takes many times longer.
    const int waitMs =
        static_cast<int>((boundary - now + 0.5 + spec.durationSeconds / c.speed) * 1000) + 90000;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return records.size() >= 2 && !live.state().liveDecodeInProgress; }, waitMs))
        << live.state().liveDecodeStatus.toStdString() << " / " << monitor.liveCycleStatus().toStdString();

    // Delivered twice (the second time with the following audio): one history entry, two records.
    ASSERT_EQ(live.state().liveCycleHistory.size(), 1u);
    const LiveDigitalDecodedCycle& decoded = live.state().liveCycleHistory[0];
    EXPECT_EQ(decoded.startedAt, boundary);
    EXPECT_EQ(decoded.mode, c.mode);
    QStringList texts;
    for (const auto& m : decoded.messages)
        texts << m.text;
    ASSERT_EQ(texts, (QStringList{"CQ K1ABC FN42", "K1ABC W9XYZ EN37"}));
    EXPECT_NEAR(decoded.messages[0].estimatedAt - boundary, 0.5, 0.2);
    EXPECT_EQ(live.state().liveDecodeStatus, QStringLiteral("2 validated message(s) in the %1 UTC cycle.")
                                                 .arg(DigitalSlotClock::utcText(boundary)));
    const QJsonObject record = QJsonDocument::fromJson(records.back()).object();
    EXPECT_EQ(record["mode"].toString().toStdString(), mode);
    EXPECT_EQ(record["messages"].toArray().size(), 2);
    live.stopLiveReceive();
    writer.stop();
}

INSTANTIATE_TEST_SUITE_P(Modes, LiveEndToEnd,
                         ::testing::Values(EndToEndCase{DigitalSlotMode::ft4, 1.0},
                                           EndToEndCase{DigitalSlotMode::ft8, 4.0}),
                         [](const auto& info) {
                             return info.param.mode == DigitalSlotMode::ft8 ? "FT8" : "FT4";
                         });

} // namespace
} // namespace velmo::test
