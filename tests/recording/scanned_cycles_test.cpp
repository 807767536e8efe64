// The decoded cycles a delivered whole-file scan becomes are what the cycle workspace draws instead of
// reading the scan result at each redraw: on real and synthetic recordings they give the rows, counts and
// markers the result itself gives.
#include "digital/digital_cycle_message.h"
#include "ft8/protocol/digital_mode_protocol.h"
#include "ft8/support/signal_generator.h"
#include "recording/recording_fixtures.h"

#include "common/qt_printers.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using ScannedCycles = test::WorkbenchTest;

// Real 12-kHz 16-bit mono recordings, each with a 44-byte header, one after the other in one file.
QString joinedRecordings(const QStringList& names, const QString& target)
{
    QByteArray header;
    QByteArray samples;
    for (const QString& name : names) {
        QFile file(test::realRecording(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes.mid(36, 4), "data") << name.toStdString();
        if (header.isEmpty())
            header = bytes.left(44);
        samples += bytes.mid(44);
    }
    qToLittleEndian<quint32>(static_cast<quint32>(36 + samples.size()), header.data() + 4);
    qToLittleEndian<quint32>(static_cast<quint32>(samples.size()), header.data() + 40);
    QFile out(target);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(header + samples);
    return target;
}

const FT8MessageUnpackResult* unpacked(const FT8ValidatedCandidate& c)
{
    return &c.message;
}
const FT8MessageUnpackResult* unpacked(const FT4ValidatedCandidate& c)
{
    return c.message() ? &*c.message() : nullptr;
}
std::optional<QString> recovery(const FT8ValidatedCandidate& c)
{
    const std::optional<std::string> label = c.recoveryLabel();
    return label ? std::optional<QString>(QString::fromStdString(*label)) : std::nullopt;
}
std::optional<QString> recovery(const FT4ValidatedCandidate&)
{
    return std::nullopt;
}

// The slow path: rows, counts and markers read from the scan result segment by segment, as the page did
// before the result was turned into cycles. Returns the messages compared.
template <typename Result>
std::size_t expectCyclesOfResult(DigitalRecordingWorkbench& workbench, DigitalSelection& selection,
                                 const Result& result, DigitalSlotMode mode)
{
    const std::vector<LiveDigitalDecodedCycle>& cycles = workbench.state.scannedCycles(mode);
    EXPECT_EQ(cycles.size(), result.segments.size());
    selection.setMode(mode);
    std::size_t compared = 0;
    for (std::size_t j = 0; j < result.segments.size() && j < cycles.size(); ++j) {
        const auto readable = result.segments[j].batch.readableMessages();
        // Rows in ascending base frequency, equal ones in batch order.
        std::vector<std::size_t> order(readable.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return readable[a].sync.baseFrequencyHz < readable[b].sync.baseFrequencyHz;
        });
        std::vector<DigitalCycleMessage> rows;
        for (const std::size_t i : order) {
            const auto& c = readable[i];
            const FT8MessageUnpackResult* message = unpacked(c);
            QString text;
            if (message) {
                text = message->text ? QString::fromStdString(*message->text) : QString();
                if (message->status == FT8MessageUnpackStatus::telemetry)
                    text = "Telemetry hex: " + text;
            }
            rows.push_back({static_cast<std::int64_t>(i), QString::asprintf("%.2f s", c.sync.startSeconds),
                            c.sync.baseFrequencyHz, text, recovery(c)});
        }
        std::vector<WaterfallDecodeMarker> markers;
        for (const auto& c : readable)
            markers.push_back({c.sync.startSeconds, transmissionSeconds(mode), c.sync.baseFrequencyHz});
        EXPECT_EQ(cycles[j].messages.size(), readable.size()) << "cycle " << j;
        EXPECT_EQ(DigitalCycleMessages::cycleRows(cycles[j], DigitalCycleMessages::fileTimeLabel), rows)
            << "cycle " << j;
        selection.setCycle(static_cast<int>(j));
        const std::vector<WaterfallDecodeMarker> shown = workbench.waterfallMarkers();
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), markers.begin(), markers.end(),
                               [](const WaterfallDecodeMarker& a, const WaterfallDecodeMarker& b) {
                                   return a.startSeconds == b.startSeconds &&
                                          a.durationSeconds == b.durationSeconds &&
                                          a.baseFrequencyHz == b.baseFrequencyHz;
                               }))
            << "cycle " << j;
        compared += readable.size();
    }
    return compared;
}

TEST_F(ScannedCycles, ARealRecordingScannedInBothModesShowsWhatItsResultsHold)
{
    choose(joinedRecordings({"20m_busy/test_01.wav", "20m_busy/test_02.wav", "20m_busy/test_03.wav"},
                            files.path("busy-45s.wav")));
    // 45 s: no automatic scan.
    workbench.scanWholeRecording(DigitalSlotMode::ft8);
    workbench.scanWholeRecording(DigitalSlotMode::ft4);
    settle(std::chrono::minutes(10));
    const DigitalPageState& s = workbench.state;
    ASSERT_TRUE(s.ft8.scan.result && s.ft4.scan.result);
    EXPECT_EQ(s.ft8.scan.result->segments.size(), 3u);
    EXPECT_GE(expectCyclesOfResult(workbench, selection, *s.ft8.scan.result, DigitalSlotMode::ft8), 30u);
    expectCyclesOfResult(workbench, selection, *s.ft4.scan.result, DigitalSlotMode::ft4);

    // A new scan drops the cycles with its result, and the cycles of the other mode stay.
    workbench.scanWholeRecording(DigitalSlotMode::ft8);
    EXPECT_TRUE(s.scannedCycles(DigitalSlotMode::ft8).empty());
    EXPECT_EQ(s.scannedCycles(DigitalSlotMode::ft4).size(), s.ft4.scan.result->segments.size());
    settle(std::chrono::minutes(10));
}

TEST_F(ScannedCycles, ASyntheticFT4RecordingShowsWhatItsResultHolds)
{
    test::SignalSpec spec;
    spec.durationSeconds = 22.5;
    spec.noiseRms = 0.01;
    const auto transmission = [](double start, double hz) {
        return test::ft4Transmission(test::ft4CQTones, start, hz);
    };
    const QString file = files.path("ft4-three-cycles.wav");
    test::writeWav(file.toStdString(),
                   test::renderSignal(spec, {transmission(0.48, 1000), transmission(0.48, 700),
                                             transmission(15.48, 1500), transmission(15.5, 2100)}),
                   12000);
    selection.setMode(DigitalSlotMode::ft4);
    choose(file); // 22.5 s: scanned at once in the workspace mode
    settle();
    const DigitalPageState& s = workbench.state;
    ASSERT_TRUE(s.ft4.scan.result);
    EXPECT_EQ(expectCyclesOfResult(workbench, selection, *s.ft4.scan.result, DigitalSlotMode::ft4), 4u);
}

} // namespace
} // namespace velmo
