// Times one FT8 candidate batch over the first 48 search candidates of a busy real recording, at its own
// 12 kHz and on a copy resampled to 48 kHz. It compares the batch, which reads the candidates' audio once,
// with a batch whose every symbol read goes through the file entry (open, read, analyse), and checks both
// give the same decodes.

#include "common/sync_bench_support.h"
#include "ft8/batch/ft8_candidate_batch.h"
#include "ft8/symbols/symbol_file_entries.h"
#include "ft8/sync/sync_file_entries.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <stdexcept>
#include <unistd.h>

using namespace velmo;

namespace
{

// Upsampling by an integer factor with a Hann-windowed sinc, cut off at the input's Nyquist frequency.
std::vector<float> upsample(const std::vector<float>& input, int factor)
{
    // Each output sample sums up to 64 input samples, k from centre-31 to centre+32. For factor 4
    // and out = 10, position is 2.5, centre is 2 and k runs from -29 to 34, and the negative k are
    // skipped.
    constexpr int halfTaps = 32; // input samples either side
    std::vector<float> output(input.size() * static_cast<size_t>(factor));
    for (size_t out = 0; out < output.size(); ++out) {
        // The output index is divided by the factor to get a position in input samples. When out
        // is a multiple of the factor, x is a whole number for every tap, so the sinc is 1 at k =
        // position and about 0 elsewhere, and the input sample comes through nearly unchanged.
        const double position = static_cast<double>(out) / factor;
        const auto centre = static_cast<long long>(std::floor(position));
        double sum = 0;
        for (long long k = centre - halfTaps + 1; k <= centre + halfTaps; ++k) {
            // Taps that fall before the start or past the end are left out, which is the same as
            // padding the input with zeros.
            if (k < 0 || k >= static_cast<long long>(input.size()))
                continue;
            const double x = position - static_cast<double>(k);
            const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            // The Hann window falls to zero at |x| = 32, the reach of the taps.
            const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * x / halfTaps);
            sum += input[static_cast<size_t>(k)] * sinc * window;
        }
        output[out] = static_cast<float>(sum);
    }
    return output;
}

std::vector<float> readMono(const std::filesystem::path& path, int& rate)
{
    SF_INFO info{};
    // Anything that cannot be opened, or has more than one channel, throws. The sample rate is
    // handed back through `rate`.
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file || info.channels != 1)
        throw std::runtime_error("cannot read a mono file at " + path.string());
    std::vector<float> samples(static_cast<size_t>(info.frames));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    rate = info.samplerate;
    return samples;
}

void writeFloatWav(const std::filesystem::path& path, const std::vector<float>& samples, int rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    // The samples are stored as 32-bit floats rather than converted to integer PCM.
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

// The summaries match only when both are index by index the same, so the same decodes in another
// order count as different. Decode, message and base frequency are compared per validated result.
bool sameDecodes(const FT8CandidateBatchSummary& a, const FT8CandidateBatchSummary& b)
{
    if (a.readFailureCount != b.readFailureCount || a.validated.size() != b.validated.size())
        return false;
    for (size_t i = 0; i < a.validated.size(); ++i) {
        if (a.validated[i].decode != b.validated[i].decode ||
            a.validated[i].message != b.validated[i].message ||
            a.validated[i].sync.baseFrequencyHz != b.validated[i].sync.baseFrequencyHz)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // A non-numeric first argument gives 0 runs.
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const auto recording = argc > 2 ? std::filesystem::path(argv[2])
                                    : bench::testDataDir() / "ft8-real" / "20m_busy" / "test_01.wav";
    // The process id in the folder name keeps runs that happen at the same time apart. The folder
    // is removed after both cases.
    const auto folder =
        std::filesystem::temp_directory_path() / ("velmo-batch-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    int rate = 0;
    const auto samples = readMono(recording, rate);
    const auto copy48k = folder / "recording-48k.wav";
    // The factor is 48000 divided by the recording's rate, so 12 kHz gives 4.
    writeFloatWav(copy48k, upsample(samples, 48000 / rate), 48000);

    auto candidates = WAVSignalAnalyzer::searchFT8Sync(recording, 0).candidates;
    // The candidates come from the 12 kHz recording and are reused unchanged for the 48 kHz copy.
    candidates.resize(std::min<size_t>(candidates.size(), FT8SyncSearch::maximumResults));
    std::printf("%s: %zu candidates\n", recording.filename().c_str(), candidates.size());

    struct Case {
        const char* label;
        std::filesystem::path file;
    };
    for (const Case& c : {Case{"12 kHz", recording}, Case{"48 kHz copy", copy48k}}) {
        FT8CandidateBatchSummary once, perRead;
        int reads = 0;
        // Every symbol read goes through the file entry and is counted. An exception becomes
        // nullopt instead of leaving the batch.
        const FT8SymbolReader fileEntry =
            [&](const FT8SyncResult& position) -> std::optional<FT8SymbolDecisions> {
            ++reads;
            try {
                return WAVSignalAnalyzer::ft8PayloadSymbols(c.file, position);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        };
        // `once` and `perRead` keep the summaries of the last timed run, and those are what get
        // printed and compared.
        bench::timeRuns(std::string("batch, audio read once, ") + c.label, runs,
                        [&] { once = FT8CandidateBatch::inspect(c.file, candidates); });
        bench::timeRuns(std::string("batch, file entry per read, ") + c.label, runs, [&] {
            // The count restarts each run, so the printed number is the reads of one batch.
            reads = 0;
            perRead = FT8CandidateBatch::inspect(fileEntry, candidates);
        });
        std::printf(
            "    %zu decodes (%zu readable), %d read failures, %d symbol reads per batch; results %s\n",
            once.validated.size(), once.readableMessages().size(), once.readFailureCount, reads,
            sameDecodes(once, perRead) ? "identical" : "DIFFER");
    }
    std::filesystem::remove_all(folder);

    // The decoder alone on noise, where it runs all 30 iterations.
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0, 3);
    std::vector<double> evidence(174);
    for (double& value : evidence)
        value = std::clamp(noise(random), -24.0, 24.0);
    std::string raw(174, '0');
    // The hard bits follow the sign of the evidence: a negative value gives '1', anything else
    // '0'.
    for (size_t k = 0; k < raw.size(); ++k)
        raw[k] = evidence[k] < 0 ? '1' : '0';
    constexpr int decodes = 1000;
    // Each timed run does 1000 decodes and throws their results away.
    bench::timeRuns("1000 LDPC decodes of noise (30 iterations each)", runs, [&] {
        for (int i = 0; i < decodes; ++i)
            FT8LDPCDecoder::decode(raw, evidence);
    });
    return 0;
}
