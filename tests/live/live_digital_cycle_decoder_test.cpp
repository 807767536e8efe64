// The live cycle decoder with scripted scans: validation, temporary files, edge windows, duplicates and the
// follow-up decode. The real engine is used in live_digital_cycle_decoder_engine_test.cpp.
#include "live/cycles/live_digital_cycle_decoder.h"

#include "live/live_digital_cycle_decoder_fixtures.h"

#include <gtest/gtest.h>

#include "ft8/audio/wav_analysis_error.h"

#include <QRegularExpression>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sys/stat.h>

namespace velmo::live_digital_cycle_decoder_test
{
namespace
{

namespace fs = std::filesystem;
using namespace LiveDigitalCycleDecoder;
using test::PrivateTemporaryFolder;

// 1,797,000,000 divides exactly by both 15 and 7.5, so expected times in the tests are simply
// slotStart plus an offset in seconds.
constexpr double slotStart = 1'797'000'000.0; // an FT8 and FT4 boundary
// The default text for scripted messages, so the duplicate tests compare finds that share one text
// unless a case overrides it.
const QString cq = QStringLiteral("CQ K1ABC FN42");

// Every sample's value is its position in the whole run of audio, so each file shows which audio it holds.
PCM16Bytes ramp(std::size_t firstSample, std::size_t count)
{
    // Samples are little-endian 16-bit, two bytes each, so the byte count is always twice the
    // sample count.
    PCM16Bytes bytes;
    bytes.reserve(2 * count);
    for (std::size_t k = firstSample; k < firstSample + count; ++k) {
        // The modulo keeps every value below 30011, inside the positive int16 range. Sample 30012
        // therefore encodes as 1, giving the bytes 0x01 0x00.
        const auto value = static_cast<std::uint16_t>(k % 30011);
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    return bytes;
}

// A cycle at `rate` whose preceding audio, slot and following audio are one continuous ramp.
LiveDigitalCapturedCycle cycleOf(DigitalSlotMode mode, bool preceding, bool following,
                                 std::uint32_t rate = 12000)
{
    // Two seconds of edge audio on each side. At 12,000 Hz that is 24,000 samples, so the slot's
    // ramp starts at sample 24,000 and the following audio continues from 24,000 plus the slot
    // length.
    const std::size_t edge = 2 * rate;
    // llround rounds halves away from zero. At 8,001 Hz an FT4 slot of 7.5 s is 60,007.5 samples,
    // which becomes 60,008.
    const auto slot = static_cast<std::size_t>(std::llround(rate * periodSeconds(mode)));
    // Both edge buffers start empty and are only filled when asked for, so a cycle can model a
    // first delivery (no following audio) or a missing lead.
    LiveDigitalCapturedCycle cycle{mode, slotStart, rate, ramp(edge, slot), std::nullopt, std::nullopt};
    if (preceding)
        cycle.precedingPCM16Samples = ramp(0, edge);
    if (following)
        cycle.followingPCM16Samples = ramp(edge + slot, edge);
    return cycle;
}

// The declaration order slot < lead < tail is what the engine uses to keep its call record sorted.
enum class Window { slot, lead, tail };

// One scan as the decoder asked for it, with what its file held at the time.
struct ScanCall {
    DigitalSlotMode mode;
    // The scanned file's path, kept after the decoder has removed the file, so tests can check its
    // folder, name and distinctness.
    fs::path file;
    std::optional<StartRange> range;
    Window window;
    // The file's bytes are copied while the scan runs, because the decoder deletes its temporary
    // files before decode returns.
    std::vector<char> contents;
    fs::perms permissions;
    // Taken from symlink_status, so a symbolic link in place of the file would read as false here.
    bool regularFile;
};

// The decoder may call the engine from two threads at once.
std::mutex engineCalls;

// An engine that returns scripted messages per window and keeps a record of every call.
struct ScriptedEngine {
    // Each scan of a window returns the whole scripted list for that window, unchanged, every time
    // it is called.
    std::vector<LiveDigitalDecodedMessage> slot, lead, tail;
    std::vector<ScanCall> calls; // slot, lead, tail, whichever order they ran in
    // Records which file each waterfall request read, so tests can tell that it was built from the
    // slot file.
    std::vector<fs::path> waterfallFiles;
    std::function<void(const ScanCall&)> onScan; // may throw
    std::function<void()> onWaterfall;           // may throw

    // The callables capture this. Resetting with `scripted = {}` keeps the same object, so engines
    // made afterwards still record into it.
    LiveCycleDecodingEngine engine()
    {
        return {
            [this](const fs::path& file, double start, double duration) -> std::optional<WAVWaterfall> {
                {
                    const std::lock_guard lock(engineCalls);
                    waterfallFiles.push_back(file);
                }
                if (onWaterfall)
                    onWaterfall();
                // The waterfall echoes the start and duration it was asked for. That is how the
                // tests learn which duration the decoder passed.
                return WAVWaterfall{start, duration, 200, 4000, 0.1, {}};
            },
            [this](DigitalSlotMode mode, const fs::path& file, std::optional<StartRange> range) {
                // A window is told apart only by its range: none means the slot, a lower bound of
                // 0 means lead audio, and any other range means tail audio.
                const Window window = !range ? Window::slot : range->lower == 0 ? Window::lead : Window::tail;
                std::ifstream in(file, std::ios::binary);
                ScanCall call{mode,
                              file,
                              range,
                              window,
                              {std::istreambuf_iterator<char>(in), {}},
                              fs::status(file).permissions(),
                              fs::is_regular_file(fs::symlink_status(file))};
                {
                    const std::lock_guard lock(engineCalls);
                    // Inserting before the first later window keeps calls ordered slot, lead,
                    // tail, and keeps repeated windows in arrival order.
                    calls.insert(std::find_if(calls.begin(), calls.end(),
                                              [&](const ScanCall& c) { return c.window > window; }),
                                 call);
                }
                // The call is recorded before onScan runs, so a scan made to throw still appears
                // in calls.
                if (onScan)
                    onScan(call);
                return window == Window::slot ? slot : window == Window::lead ? lead : tail;
            },
        };
    }
};

// A scan's message: its time is seconds into the scanned file.
LiveDigitalDecodedMessage found(double start, double frequency, QString text = cq,
                                std::optional<QString> label = std::nullopt)
{
    // The id is left at 0 and the time is relative to the scanned file; the tests expect the
    // decoder to renumber ids and turn times into absolute seconds.
    return {0, start, frequency, std::move(text), std::move(label)};
}

class LiveCycleDecoder : public ::testing::Test
{
  protected:
    // The tests expect the decoder's files inside temporary.path(), and use isEmpty to show they
    // were all removed.
    PrivateTemporaryFolder temporary;
    ScriptedEngine scripted;

    LiveDigitalDecodedCycle decodeCycle(const LiveDigitalCapturedCycle& cycle,
                                        const LiveDigitalDecodedCycle* previous = nullptr)
    {
        // A fresh engine per decode, bound to the fixture's scripted record.
        return decode(cycle, previous, scripted.engine());
    }
};

TEST_F(LiveCycleDecoder, RefusesCyclesOfTheWrongSizeOrRateBeforeWritingAnything)
{
    // The valid base case: 720,000 slot samples (1,440,000 bytes) and 96,000 samples (192,000
    // bytes) on each edge.
    const auto ft8At48k = [] { return cycleOf(DigitalSlotMode::ft8, true, true, 48000); };
    // Each size fault is one sample (two bytes) short or long. The rate faults sit just outside
    // the accepted rates, since 8,001 Hz passes below.
    const struct {
        const char* fault;
        std::function<void(LiveDigitalCapturedCycle&)> spoil;
    } cases[] = {
        {"1,439,998 bytes of slot audio", [](auto& c) { c.pcm16Samples.resize(1'439'998); }},
        {"1,440,002 bytes of slot audio", [](auto& c) { c.pcm16Samples.resize(1'440'002); }},
        {"191,998 bytes of preceding audio", [](auto& c) { c.precedingPCM16Samples->resize(191'998); }},
        {"192,002 bytes of following audio", [](auto& c) { c.followingPCM16Samples->resize(192'002); }},
        {"7,999 Hz", [](auto& c) { c = cycleOf(DigitalSlotMode::ft8, false, false, 7999); }},
        {"192,001 Hz", [](auto& c) { c = cycleOf(DigitalSlotMode::ft4, false, false, 192001); }},
        {"FT8 audio under the FT4 mode", [](auto& c) { c.mode = DigitalSlotMode::ft4; }},
    };
    for (const auto& c : cases) {
        // Every case starts from a fresh valid cycle, so only one fault is present at a time.
        LiveDigitalCapturedCycle cycle = ft8At48k();
        c.spoil(cycle);
        EXPECT_FALSE(isValidCycle(cycle)) << c.fault;
        try {
            // Any other exception type escapes the try and fails the test; silence is caught by
            // ADD_FAILURE.
            decodeCycle(cycle);
            ADD_FAILURE() << c.fault << " was decoded";
        } catch (const DecodeFailure& failure) {
            EXPECT_EQ(failure.error(), DecodeError::invalidCycle);
            EXPECT_STREQ(failure.what(),
                         "The captured receive cycle has an unsupported audio length or format.");
        }
        // Rejection must come before any temporary file is written.
        EXPECT_TRUE(temporary.isEmpty()) << c.fault;
    }
    // Checked once after the loop, so no case of any kind reached the engine.
    EXPECT_TRUE(scripted.calls.empty());
    EXPECT_TRUE(isValidCycle(ft8At48k()));
    // 8,001 Hz x 7.5 s = 60,007.5 samples, rounded away from zero.
    EXPECT_EQ(cycleOf(DigitalSlotMode::ft4, true, true, 8001).pcm16Samples.size(), 2u * 60'008);
    EXPECT_TRUE(isValidCycle(cycleOf(DigitalSlotMode::ft4, true, true, 8001)));
}

TEST_F(LiveCycleDecoder, WritesPrivateTemporaryFilesOfTheRightAudioAndRemovesThem)
{
    for (const DigitalSlotMode mode : {DigitalSlotMode::ft8, DigitalSlotMode::ft4}) {
        scripted.calls.clear();
        // An odd rate, so the FT4 slot length has to be rounded and the header's rate field cannot
        // match by chance.
        const std::uint32_t rate = 8001;
        const LiveDigitalCapturedCycle cycle = cycleOf(mode, true, true, rate);
        const LiveDigitalDecodedCycle result = decodeCycle(cycle);

        ASSERT_EQ(scripted.calls.size(), 3u);
        // The slot's sample count: bytes over two.
        const std::size_t slot = cycle.pcm16Samples.size() / 2;
        const std::size_t edge = 2 * rate;
        const bool ft8 = mode == DigitalSlotMode::ft8;
        const struct {
            Window window;
            const char* prefix;
            PCM16Bytes audio;
        } expected[] = {
            {Window::slot, "velmo-receive-", ramp(edge, slot)},
            {Window::lead, ft8 ? "velmo-receive-lead-" : "velmo-ft4-edge-", ramp(0, slot)},
            {Window::tail, ft8 ? "velmo-receive-tail-" : "velmo-ft4-edge-", ramp(2 * edge, slot)},
        };
        // A prefix followed by an uppercase version-4 UUID: the version digit is 4, the variant
        // digit is one of 8, 9, A or B, and the name ends in .wav.
        const QRegularExpression name(
            QStringLiteral("^([a-z0-9-]+-)[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB]"
                           "[0-9A-F]{3}-[0-9A-F]{12}\\.wav$"));
        for (std::size_t i = 0; i < 3; ++i) {
            const ScanCall& call = scripted.calls[i];
            EXPECT_EQ(call.window, expected[i].window);
            EXPECT_EQ(call.file.parent_path(), temporary.path());
            const auto match = name.match(QString::fromStdString(call.file.filename().string()));
            ASSERT_TRUE(match.hasMatch()) << call.file;
            EXPECT_EQ(match.captured(1).toStdString(), expected[i].prefix);
            EXPECT_TRUE(call.regularFile);
            // The files are expected to be readable and writable by the owner and by nobody else.
            EXPECT_EQ(call.permissions, fs::perms::owner_read | fs::perms::owner_write);
            // The canonical 44-byte header at the cycle's rate, then the audio unchanged.
            ASSERT_EQ(call.contents.size(), 44 + expected[i].audio.size());
            EXPECT_EQ(std::string(call.contents.data(), 4), "RIFF");
            std::uint32_t headerRate = 0;
            // Bytes 24 to 27 of the canonical header are the sample-rate field.
            std::memcpy(&headerRate, call.contents.data() + 24, 4);
            EXPECT_EQ(headerRate, rate);
            EXPECT_TRUE(std::equal(expected[i].audio.begin(), expected[i].audio.end(),
                                   reinterpret_cast<const std::uint8_t*>(call.contents.data()) + 44))
                << call.file;
        }
        // For FT4 both edge files share a prefix, yet they must still be separate files.
        EXPECT_NE(scripted.calls[1].file, scripted.calls[2].file);
        // FT8 is expected to request one waterfall and FT4 two, with the last one always built
        // from the slot file.
        ASSERT_EQ(scripted.waterfallFiles.size(), ft8 ? 1u : 2u);
        EXPECT_EQ(scripted.waterfallFiles.back(), scripted.calls[0].file);
        ASSERT_TRUE(result.waterfall.has_value());
        EXPECT_EQ(result.waterfall->durationSeconds, periodSeconds(mode));
        // Checked after each mode, so both modes remove all of their files.
        EXPECT_TRUE(temporary.isEmpty());
    }
}

TEST_F(LiveCycleDecoder, EdgeScansLookOnlyWhereTheirTransmissionsCanStart)
{
    // Starts in seconds of the edge audio, and whether the decoder takes them.
    const struct {
        DigitalSlotMode mode;
        Window window;
        double start;
        bool taken;
    } cases[] = {
        {DigitalSlotMode::ft8, Window::lead, 0.0, true},
        {DigitalSlotMode::ft8, Window::lead, 1.999, true},
        {DigitalSlotMode::ft8, Window::lead, 2.0, false},
        {DigitalSlotMode::ft8, Window::lead, -0.01, false},
        {DigitalSlotMode::ft8, Window::tail, 0.36, false},
        {DigitalSlotMode::ft8, Window::tail, 0.361, true},
        {DigitalSlotMode::ft8, Window::tail, 1.0, true},
        {DigitalSlotMode::ft8, Window::tail, 2.359, true},
        {DigitalSlotMode::ft8, Window::tail, 2.36, false},
        {DigitalSlotMode::ft4, Window::lead, 0.0, true},
        {DigitalSlotMode::ft4, Window::lead, 2.0, false},
        {DigitalSlotMode::ft4, Window::tail, 0.46, true},
        {DigitalSlotMode::ft4, Window::tail, 0.459, false},
        {DigitalSlotMode::ft4, Window::tail, 2.46, false},
        {DigitalSlotMode::ft4, Window::tail, 2.459, true},
    };
    for (const auto& c : cases) {
        // Clears the scripts and the call record between cases. The fixture's engine captures this
        // object, so it keeps recording into it.
        scripted = {};
        std::vector<LiveDigitalDecodedMessage>& window =
            c.window == Window::lead ? scripted.lead : scripted.tail;
        window = {found(c.start, 1200)};
        const LiveDigitalDecodedCycle result = decodeCycle(cycleOf(c.mode, true, true));
        const std::string what = std::string(c.mode == DigitalSlotMode::ft8 ? "FT8 " : "FT4 ") +
                                 (c.window == Window::lead ? "lead " : "tail ") + std::to_string(c.start);
        ASSERT_EQ(result.messages.size(), c.taken ? 1u : 0u) << what;
        if (c.taken) {
            // Edge-file seconds convert to slot time by the file's offset. An FT8 tail find at 1.0
            // s lands at slotStart + 3.0; a lead find at 0.0 s lands at slotStart − 2.0.
            const double shift = c.window == Window::lead ? -2.0 : 2.0;
            EXPECT_NEAR(result.messages[0].estimatedAt, slotStart + c.start + shift, 1e-6) << what;
            EXPECT_EQ(result.messages[0].recoveryLabel, QStringLiteral("Adjacent-slot audio")) << what;
        }
    }

    // The ranges the engine is given.
    scripted = {};
    decodeCycle(cycleOf(DigitalSlotMode::ft8, true, true));
    ASSERT_EQ(scripted.calls.size(), 3u);
    EXPECT_FALSE(scripted.calls[0].range.has_value());
    EXPECT_EQ(scripted.calls[1].range->lower, 0.0);
    EXPECT_EQ(scripted.calls[1].range->upper, 2.0);
    EXPECT_EQ(scripted.calls[2].range->lower, 0.36);
    EXPECT_EQ(scripted.calls[2].range->upper, 2.36);
    scripted = {};
    // Without preceding audio there is no lead scan, so the tail's range is the second call.
    decodeCycle(cycleOf(DigitalSlotMode::ft4, false, true));
    ASSERT_EQ(scripted.calls.size(), 2u);
    EXPECT_EQ(scripted.calls[1].range->lower, 0.46);
    EXPECT_EQ(scripted.calls[1].range->upper, 2.46);
}

TEST_F(LiveCycleDecoder, MessagesHeardAgainAcrossABoundaryAreListedOnce)
{
    // The slot hears a message 0.05 s after the boundary; the lead audio hears one with the same text
    // `apart` seconds earlier (lead start 1.95 s is slot time -0.05 s).
    const struct {
        DigitalSlotMode mode;
        double apart;
        double hertzApart;
        QString text;
        std::size_t rows;
    } cases[] = {
        {DigitalSlotMode::ft8, 0.1, 5, cq, 1},
        {DigitalSlotMode::ft8, 0.16, 12.5, cq, 1},
        {DigitalSlotMode::ft8, 0.2, 5, cq, 2},
        {DigitalSlotMode::ft8, 0.1, 13, cq, 2},
        {DigitalSlotMode::ft8, 0.1, 5, QStringLiteral("CQ K1ABC"), 2},
        {DigitalSlotMode::ft4, 0.08, 5, cq, 1},
        {DigitalSlotMode::ft4, 0.1, 5, cq, 2},
    };
    for (const auto& c : cases) {
        scripted = {};
        scripted.slot = {found(0.05, 1000)};
        // With apart 0.16 the lead find sits at 1.89 s, which is slot time −0.11. That is 0.16 s
        // before the slot's find at 0.05 s, at 12.5 Hz apart.
        scripted.lead = {found(2.05 - c.apart, 1000 + c.hertzApart, c.text)};
        const LiveDigitalDecodedCycle result = decodeCycle(cycleOf(c.mode, true, false));
        // Differing text, a larger time gap or a larger frequency gap each keep both rows. FT4
        // merges only over a shorter gap than FT8.
        ASSERT_EQ(result.messages.size(), c.rows) << c.apart << " s, " << c.hertzApart << " Hz";
        EXPECT_EQ(result.messages[0].recoveryLabel, std::nullopt) << "the slot's own message is kept";
    }

    // Two copies of one message in the slot itself are both kept; a tail find matching either is dropped.
    scripted = {};
    // Identical copies in one scan are never merged with each other.
    scripted.slot = {found(2.5, 1500), found(2.5, 1500)};
    // The 0.55 s tail find is slot time 2.55, which is 0.05 s and 5 Hz from the slot copies, so it
    // is dropped. The 1.5 s find is slot time 3.5, a full second away, so it is kept.
    scripted.tail = {found(0.55, 1505), found(1.5, 1505)};
    const LiveDigitalDecodedCycle result = decodeCycle(cycleOf(DigitalSlotMode::ft8, false, true));
    ASSERT_EQ(result.messages.size(), 3u);
    // The slot copies take ids 0 and 1, so the surviving tail find is numbered 2.
    EXPECT_EQ(result.messages[2].id, 2);
    EXPECT_NEAR(result.messages[2].estimatedAt, slotStart + 3.5, 1e-6);
}

TEST_F(LiveCycleDecoder, LabelsIdsAndOrder)
{
    scripted.slot = {
        found(0.5, 1500, QStringLiteral("K1ABC W9XYZ EN37")),
        found(0.6, 900, QStringLiteral("W9XYZ K1ABC -11"), QStringLiteral("Interference recovery"))};
    scripted.lead = {found(0.5, 1500, QStringLiteral("CQ W9XYZ EN37"))};
    scripted.tail = {found(1.0, 600, QStringLiteral("CQ DX K1ABC FN42"), QStringLiteral("Parity recovery"))};
    const LiveDigitalDecodedCycle result = decodeCycle(cycleOf(DigitalSlotMode::ft8, true, true));

    // Rows are expected in rising frequency. Ids run slot first (0, 1), then lead (2), then tail
    // (3). An edge find's own label gains " · Adjacent-slot audio".
    const std::vector<LiveDigitalDecodedMessage> expected = {
        {3, slotStart + 3.0, 600, QStringLiteral("CQ DX K1ABC FN42"),
         QStringLiteral("Parity recovery · Adjacent-slot audio")},
        {1, slotStart + 0.6, 900, QStringLiteral("W9XYZ K1ABC -11"), QStringLiteral("Interference recovery")},
        {0, slotStart + 0.5, 1500, QStringLiteral("K1ABC W9XYZ EN37"), std::nullopt},
        {2, slotStart - 1.5, 1500, QStringLiteral("CQ W9XYZ EN37"), QStringLiteral("Adjacent-slot audio")},
    };
    EXPECT_EQ(result.messages, expected);
    EXPECT_EQ(result.mode, DigitalSlotMode::ft8);
    EXPECT_EQ(result.startedAt, slotStart);
    EXPECT_GE(result.decoderSeconds, 0.0);
    // Only checks that completedAt is current wall-clock time, within a minute.
    EXPECT_NEAR(result.completedAt,
                std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(),
                60);
}

TEST_F(LiveCycleDecoder, SecondDeliveryOfTheSameSlotOnlyScansTheClosingBoundary)
{
    scripted.slot = {found(2.5, 1500), found(0.7, 800, QStringLiteral("W9XYZ K1ABC RRR"))};
    scripted.lead = {found(1.0, 2000, QStringLiteral("K1ABC W9XYZ 73"))};
    // A first delivery with lead audio and no following audio gives two scans, slot and lead. The
    // rows come out at 800 Hz (id 1), 1500 Hz (id 0) and 2000 Hz (id 2).
    LiveDigitalDecodedCycle first = decodeCycle(cycleOf(DigitalSlotMode::ft8, true, false));
    ASSERT_EQ(first.messages.size(), 3u);
    ASSERT_EQ(scripted.calls.size(), 2u);
    first.decoderSeconds = 1000; // so that the sum shows
    // A marker value: the equality check below can then only pass if the earlier waterfall is
    // reused rather than rebuilt.
    first.waterfall->windowDurationSeconds = 0.42;

    scripted.calls.clear();
    scripted.waterfallFiles.clear();
    // The 0.55 s find repeats the slot's 2.5 s, 1500 Hz message and is dropped. "CQ K1ABC" is new
    // and takes the next id, 3.
    scripted.tail = {found(1.0, 1000, QStringLiteral("CQ K1ABC")), found(0.55, 1500)};
    const LiveDigitalDecodedCycle second = decodeCycle(cycleOf(DigitalSlotMode::ft8, true, true), &first);

    ASSERT_EQ(scripted.calls.size(), 1u);
    EXPECT_EQ(scripted.calls[0].window, Window::tail);
    EXPECT_TRUE(scripted.waterfallFiles.empty());
    EXPECT_EQ(second.waterfall, first.waterfall);
    ASSERT_EQ(second.messages.size(), 4u);
    EXPECT_EQ(second.messages[0].id, 1); // 800 Hz
    EXPECT_EQ(second.messages[1].id, 3); // the new tail message at 1000 Hz
    EXPECT_EQ(second.messages[1].recoveryLabel, QStringLiteral("Adjacent-slot audio"));
    EXPECT_EQ(second.messages[2], first.messages[1]);
    EXPECT_EQ(second.messages[3], first.messages[2]);
    // The earlier decoderSeconds plus this pass's time, which stays well under a minute here.
    EXPECT_GE(second.decoderSeconds, 1000.0);
    EXPECT_LT(second.decoderSeconds, 1060.0);
    EXPECT_TRUE(temporary.isEmpty());

    // Another slot, another mode, or no earlier result: a full decode with every scan the audio allows.
    LiveDigitalDecodedCycle otherSlot = first;
    // Fifteen seconds later is the next FT8 slot, so the earlier result no longer applies.
    otherSlot.startedAt += 15;
    LiveDigitalDecodedCycle otherMode = first;
    otherMode.mode = DigitalSlotMode::ft4;
    const LiveDigitalDecodedCycle* const previousResults[] = {&otherSlot, &otherMode, nullptr};
    for (const LiveDigitalDecodedCycle* previous : previousResults) {
        scripted.calls.clear();
        const LiveDigitalDecodedCycle full = decodeCycle(cycleOf(DigitalSlotMode::ft8, true, true), previous);
        ASSERT_EQ(scripted.calls.size(), 3u);
        // A full decode does not add the earlier result's 1000 seconds.
        EXPECT_LT(full.decoderSeconds, 60.0);
    }
    // A first delivery again (no following audio) with the earlier result is a full decode as well.
    scripted.calls.clear();
    // Neither edge is present, so only the slot can be scanned, even with an earlier result at
    // hand.
    decodeCycle(cycleOf(DigitalSlotMode::ft8, false, false), &first);
    ASSERT_EQ(scripted.calls.size(), 1u);
    EXPECT_EQ(scripted.calls[0].window, Window::slot);
}

TEST_F(LiveCycleDecoder, FailuresPassThroughUnchangedAndLeaveNoFiles)
{
    for (const Window failing : {Window::slot, Window::lead, Window::tail}) {
        scripted = {};
        scripted.slot = {found(0.5, 1500)};
        scripted.onScan = [failing](const ScanCall& call) {
            if (call.window == failing)
                throw WAVAnalysisFailure(WAVAnalysisError::unsupportedFormat);
        };
        // The scan's own exception type must reach the caller, and the files are still removed.
        EXPECT_THROW(decodeCycle(cycleOf(DigitalSlotMode::ft8, true, true)), WAVAnalysisFailure);
        EXPECT_TRUE(temporary.isEmpty());
    }

    // With several failures, the one a single pass would have met first: waterfall, slot, lead, tail.
    const auto failure = [](WAVAnalysisError error) {
        return [error](const ScanCall& call) {
            if (call.window != Window::tail)
                throw WAVAnalysisFailure(call.window == Window::slot ? error : WAVAnalysisError::invalidTime);
        };
    };
    for (const bool waterfallFails : {true, false}) {
        scripted = {};
        scripted.onScan = failure(WAVAnalysisError::notWAV);
        if (waterfallFails)
            scripted.onWaterfall = [] { throw WAVAnalysisFailure(WAVAnalysisError::tooLarge); };
        try {
            decodeCycle(cycleOf(DigitalSlotMode::ft8, true, true));
            ADD_FAILURE() << "no error";
        } catch (const WAVAnalysisFailure& error) {
            // A failing waterfall outranks the slot's error; otherwise the slot's notWAV wins over
            // the lead's invalidTime.
            EXPECT_EQ(error.error(), waterfallFails ? WAVAnalysisError::tooLarge : WAVAnalysisError::notWAV);
        }
        EXPECT_TRUE(temporary.isEmpty());
    }

    // A temporary folder that cannot be written: Linux's error, and nothing scanned.
    scripted = {};
    // Points the decoder's temporary files at a folder under temporary.path() that the test never
    // creates.
    const PrivateTemporaryFolder::Redirect missing(temporary.path() / "missing");
    EXPECT_THROW(decodeCycle(cycleOf(DigitalSlotMode::ft8, true, true)), std::system_error);
    // Writing fails before any scan is asked for.
    EXPECT_TRUE(scripted.calls.empty());
}

} // namespace
} // namespace velmo::live_digital_cycle_decoder_test
