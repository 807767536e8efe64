#include "live/cycles/live_digital_cycle_decoder.h"
#include "ft8/audio/sample_rate.h"

#include "digital/digital_mode_rules.h"
#include "ft8/audio/pcm16_audio_clip.h"
#include "ft8/audio/temporary_wav_file.h"
#include "live/cycles/live_digital_cycle_buffer.h"
#include "support/temporary_files.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <exception>
#include <future>
#include <string_view>
#include <system_error>

namespace velmo::LiveDigitalCycleDecoder
{

namespace
{

// Time points are large numbers of seconds, so a difference meant to sit exactly on a limit comes out a
// hair beside it; limits are compared with this much slack.
constexpr double limitSlack = 1e-6;
constexpr double duplicateFrequencyHz = 12.5;

double uptimeNow()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double wallNow()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Samples in one slot, and in the audio the cycle buffer keeps before and after it.
std::size_t slotSamples(const LiveDigitalCapturedCycle& cycle)
{
    return static_cast<std::size_t>(LiveDigitalCycleBuffer::slotFrames(cycle.mode, cycle.sampleRate));
}

std::size_t samplesIn(double seconds, const LiveDigitalCapturedCycle& cycle)
{
    return static_cast<std::size_t>(std::llround(cycle.sampleRate * seconds));
}

// To the microsecond, so that 15 - 12.64 - 2 is the 0.36 everyone means.
double roundedToMicroseconds(double seconds)
{
    return std::round(seconds * 1e6) / 1e6;
}

// Each file is the prefix, a random UUID and ".wav", in the temporary-file list so a crash's leftovers are
// swept.
TemporaryWAVFile writeTemporaryWAV(std::string_view prefix, std::uint32_t sampleRate, PCM16Bytes samples)
{
    const std::vector<std::uint8_t> wav = PCM16AudioClip{sampleRate, std::move(samples)}.wavData();
    std::error_code error;
    std::optional<TemporaryWAVFile> file = TemporaryWAVFile::create(wav, prefix, &error);
    if (!file)
        throw std::system_error(error, "The temporary receive audio file could not be written");
    return std::move(*file);
}

// What the two boundary scans of each mode write and take, in the order of allDigitalSlotModes: FT8 names
// each side's file, FT4 writes both under one name; FT4's tail scan takes a start on its lower bound.
struct ModeEdgeScans {
    std::string_view leadFilePrefix;
    std::string_view tailFilePrefix;
    bool tailAcceptsLowerBound;
};

constexpr std::array<ModeEdgeScans, 2> edgeScansByMode{{
    {TemporaryFiles::liveLeadPrefix, TemporaryFiles::liveTailPrefix, false},
    {TemporaryFiles::liveFT4EdgePrefix, TemporaryFiles::liveFT4EdgePrefix, true},
}};

const ModeEdgeScans& edgeScans(DigitalSlotMode mode)
{
    return edgeScansByMode[static_cast<std::size_t>(mode)];
}

// One scan of a slot's length of audio shifted across a boundary by the audio kept on that side.
struct EdgeScan {
    std::string_view filePrefix;
    bool beforeSlot;        // the preceding audio and the slot's start, else the slot's end and the following
    double shiftSeconds;    // audio kept on that side of the boundary
    StartRange range;       // candidate starts given to the engine, in seconds of the edge audio
    bool acceptsLowerBound; // a start exactly on the lower bound counts

    double slotTimeShift() const { return beforeSlot ? -shiftSeconds : shiftSeconds; }
};

// Slot time -2 s to P - 2 s: transmissions that began up to 2 s before the opening boundary.
EdgeScan leadScan(DigitalSlotMode mode)
{
    const double preceding = DigitalModeRules::of(mode).livePrecedingSeconds;
    return {edgeScans(mode).leadFilePrefix, true, preceding, {0.0, preceding}, true};
}

// Slot time 2 s to P + 2 s: transmissions that started late enough to run past the closing boundary, by up
// to 2 s. FT8 takes neither bound of the range, FT4 its lower one.
EdgeScan tailScan(DigitalSlotMode mode)
{
    const double following = DigitalModeRules::of(mode).liveFollowingSeconds;
    const double latestFullStart = periodSeconds(mode) - transmissionSeconds(mode);
    const StartRange range{roundedToMicroseconds(latestFullStart - following),
                           roundedToMicroseconds(latestFullStart)};
    const ModeEdgeScans& files = edgeScans(mode);
    return {files.tailFilePrefix, false, following, range, files.tailAcceptsLowerBound};
}

bool accepts(const EdgeScan& scan, double startSeconds)
{
    const bool aboveLower =
        scan.acceptsLowerBound ? startSeconds >= scan.range.lower : startSeconds > scan.range.lower;
    return startSeconds >= 0 && aboveLower && startSeconds < scan.range.upper;
}

PCM16Bytes edgeAudio(const LiveDigitalCapturedCycle& cycle, const EdgeScan& scan)
{
    const std::size_t keptBytes = 2 * (slotSamples(cycle) - samplesIn(scan.shiftSeconds, cycle));
    const PCM16Bytes& slot = cycle.pcm16Samples;
    PCM16Bytes audio;
    audio.reserve(slot.size());
    if (scan.beforeSlot) {
        audio.insert(audio.end(), cycle.precedingPCM16Samples->begin(), cycle.precedingPCM16Samples->end());
        audio.insert(audio.end(), slot.begin(), slot.begin() + static_cast<std::ptrdiff_t>(keptBytes));
    } else {
        audio.insert(audio.end(), slot.end() - static_cast<std::ptrdiff_t>(keptBytes), slot.end());
        audio.insert(audio.end(), cycle.followingPCM16Samples->begin(), cycle.followingPCM16Samples->end());
    }
    return audio;
}

bool isDuplicate(const std::vector<LiveDigitalDecodedMessage>& messages, const QString& text,
                 double frequencyHz, double estimatedAt, DigitalSlotMode mode)
{
    return std::any_of(messages.begin(), messages.end(), [&](const LiveDigitalDecodedMessage& kept) {
        return kept.text == text &&
               std::abs(kept.audioFrequencyHz - frequencyHz) <= duplicateFrequencyHz + limitSlack &&
               std::abs(kept.estimatedAt - estimatedAt) <=
                   DigitalModeRules::of(mode).liveDuplicateSeconds + limitSlack;
    });
}

// Scans the audio around one boundary. The edge file lives only for its scan.
std::vector<LiveDigitalDecodedMessage> scanEdge(const LiveDigitalCapturedCycle& cycle, const EdgeScan& scan,
                                                const LiveCycleDecodingEngine& engine)
{
    const TemporaryWAVFile file =
        writeTemporaryWAV(scan.filePrefix, cycle.sampleRate, edgeAudio(cycle, scan));
    return engine.scan(cycle.mode, file.path(), scan.range);
}

// Adds what an edge scan found and the list does not hold yet, labelled as adjacent-slot audio.
void appendShiftedMessages(const LiveDigitalCapturedCycle& cycle, const EdgeScan& scan,
                           const std::vector<LiveDigitalDecodedMessage>& found,
                           std::vector<LiveDigitalDecodedMessage>& messages)
{
    for (const LiveDigitalDecodedMessage& message : found) {
        if (!accepts(scan, message.estimatedAt))
            continue;
        const double estimatedAt = cycle.startedAt + message.estimatedAt + scan.slotTimeShift();
        if (isDuplicate(messages, message.text, message.audioFrequencyHz, estimatedAt, cycle.mode))
            continue;
        const QString adjacent = QString::fromLatin1(adjacentSlotLabel);
        messages.push_back(
            {static_cast<std::int64_t>(messages.size()), estimatedAt, message.audioFrequencyHz, message.text,
             message.recoveryLabel ? *message.recoveryLabel + QStringLiteral(" · ") + adjacent : adjacent});
    }
}

// What a full decode does beside the slot scan, with the first error that stopped it.
struct BesideSlotScan {
    std::optional<WAVWaterfall> waterfall;
    std::exception_ptr waterfallError;
    std::vector<LiveDigitalDecodedMessage> lead, tail;
    std::exception_ptr edgeError;
};

BesideSlotScan waterfallAndEdgeScans(const LiveDigitalCapturedCycle& cycle,
                                     const std::filesystem::path& slotFile,
                                     const LiveCycleDecodingEngine& engine)
{
    BesideSlotScan result;
    try {
        result.waterfall = engine.waterfall(slotFile, 0, periodSeconds(cycle.mode));
    } catch (...) {
        result.waterfallError = std::current_exception();
        return result;
    }
    try {
        if (cycle.precedingPCM16Samples)
            result.lead = scanEdge(cycle, leadScan(cycle.mode), engine);
        if (cycle.followingPCM16Samples)
            result.tail = scanEdge(cycle, tailScan(cycle.mode), engine);
    } catch (...) {
        result.edgeError = std::current_exception();
    }
    return result;
}

void sortByFrequency(std::vector<LiveDigitalDecodedMessage>& messages)
{
    std::stable_sort(messages.begin(), messages.end(),
                     [](const auto& a, const auto& b) { return a.audioFrequencyHz < b.audioFrequencyHz; });
}

bool isFollowUp(const LiveDigitalCapturedCycle& cycle, const LiveDigitalDecodedCycle* previous)
{
    return previous && cycle.followingPCM16Samples && previous->mode == cycle.mode &&
           previous->startedAt == cycle.startedAt;
}

} // namespace

QString errorDescription(DecodeError error)
{
    switch (error) {
    case DecodeError::invalidCycle:
        return QStringLiteral("The captured receive cycle has an unsupported audio length or format.");
    }
    return {};
}

DecodeFailure::DecodeFailure(DecodeError error)
    : std::runtime_error(errorDescription(error).toStdString()), error_(error)
{
}

bool isValidCycle(const LiveDigitalCapturedCycle& cycle)
{
    if (!isSupportedSampleRate(cycle.sampleRate))
        return false;
    const std::size_t precedingBytes =
        2 * samplesIn(DigitalModeRules::of(cycle.mode).livePrecedingSeconds, cycle);
    const std::size_t followingBytes =
        2 * samplesIn(DigitalModeRules::of(cycle.mode).liveFollowingSeconds, cycle);
    return cycle.pcm16Samples.size() == 2 * slotSamples(cycle) &&
           (!cycle.precedingPCM16Samples || cycle.precedingPCM16Samples->size() == precedingBytes) &&
           (!cycle.followingPCM16Samples || cycle.followingPCM16Samples->size() == followingBytes);
}

LiveDigitalDecodedCycle decode(const LiveDigitalCapturedCycle& cycle, const LiveDigitalDecodedCycle* previous,
                               const LiveCycleDecodingEngine& engine)
{
    if (!isValidCycle(cycle))
        throw DecodeFailure(DecodeError::invalidCycle);
    const double began = uptimeNow();

    if (isFollowUp(cycle, previous)) {
        std::vector<LiveDigitalDecodedMessage> messages = previous->messages;
        const EdgeScan tail = tailScan(cycle.mode);
        appendShiftedMessages(cycle, tail, scanEdge(cycle, tail, engine), messages);
        sortByFrequency(messages);
        return {cycle.mode,
                cycle.startedAt,
                previous->waterfall,
                std::move(messages),
                previous->decoderSeconds + (uptimeNow() - began),
                wallNow()};
    }

    const TemporaryWAVFile slotFile =
        writeTemporaryWAV(TemporaryFiles::liveSlotPrefix, cycle.sampleRate, cycle.pcm16Samples);
    // A live decode has to be done long before the next slot ends. The slot scan takes most of the time, so
    // the waterfall and the edge scans run beside it on a second thread; the results are joined below in
    // the order one thread would have taken them, and so is the first error.
    std::future<BesideSlotScan> beside =
        std::async(std::launch::async, [&] { return waterfallAndEdgeScans(cycle, slotFile.path(), engine); });
    std::vector<LiveDigitalDecodedMessage> slotFound;
    std::exception_ptr slotError;
    try {
        slotFound = engine.scan(cycle.mode, slotFile.path(), std::nullopt);
    } catch (...) {
        slotError = std::current_exception();
    }
    BesideSlotScan edges = beside.get();
    for (const std::exception_ptr& error : {edges.waterfallError, slotError, edges.edgeError})
        if (error)
            std::rethrow_exception(error);

    std::vector<LiveDigitalDecodedMessage> messages;
    for (LiveDigitalDecodedMessage found : slotFound) {
        found.id = static_cast<std::int64_t>(messages.size());
        found.estimatedAt = cycle.startedAt + found.estimatedAt;
        messages.push_back(std::move(found));
    }
    appendShiftedMessages(cycle, leadScan(cycle.mode), edges.lead, messages);
    appendShiftedMessages(cycle, tailScan(cycle.mode), edges.tail, messages);
    sortByFrequency(messages);
    return {cycle.mode,          cycle.startedAt,     std::move(edges.waterfall),
            std::move(messages), uptimeNow() - began, wallNow()};
}

} // namespace velmo::LiveDigitalCycleDecoder
