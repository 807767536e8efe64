// Decoding limit of each mode on synthetic signals: one "CQ K1ABC FN42" transmission in Gaussian noise,
// scanned as the recording page scans a file. For every SNR step (in the usual 2500-Hz reference
// bandwidth) it prints the fraction of trials whose message was decoded, over the time offsets and seeds.
//
//   decoding_limits [--mode ft8|ft4|both] [--seeds N] [--from DB] [--to DB] [--dt a,b,c...] [--dir DIR]
//                   [--diagnose 1]
//
// With --diagnose, each step also counts, at the true position of the signal: how often the sync
// check's counts pass the search's acceptance rule, and how often the payload decodes there. A signal that
// decodes at its true position but is not found points at the search; one that does not decode there
// points at the symbols, evidence or decoder.

#include "ft8/batch/ft4_candidate_batch.h"
#include "ft8/codec/ldpc_decoder.h"
#include "ft8/scan/ft4_recording_scan.h"
#include "ft8/scan/ft8_recording_scan.h"
#include "ft8/support/signal_generator.h"
#include "ft8/symbols/symbol_file_entries.h"
#include "ft8/sync/sync_file_entries.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace velmo;

namespace
{

// Tone rows of "CQ K1ABC FN42" from the published test vectors.
const char* const ft8Tones =
    "3140652000000001005476704606021533433140652736011047517007334745455133543140652";
const char* const ft4Tones =
    "00132103311233031311022211311130221023122331233121020312120023303212310121232302300012010";
const std::string message = "CQ K1ABC FN42";

constexpr double sampleRate = 12000.0;
constexpr double noiseRms = 0.05;
// Both modes place a transmission 0.5 s into its slot; dt counts from there.
constexpr double nominalStart = 0.5;

// Amplitude of a sine whose power is `snrDB` above the noise power in 2500 Hz.
double amplitudeFor(double snrDB)
{
    const double noiseIn2500 = noiseRms * noiseRms * 2500.0 / (sampleRate / 2.0);
    return std::sqrt(2.0 * noiseIn2500 * std::pow(10.0, snrDB / 10.0));
}

template <typename Readable> bool found(const Readable& readable, double base)
{
    for (const auto& c : readable) {
        if (std::abs(c.sync.baseFrequencyHz - base) > 10.0)
            continue;
        if constexpr (requires { c.message.text; }) {
            if (c.message.text == message)
                return true;
        } else if (c.message() && c.message()->text == message) {
            return true;
        }
    }
    return false;
}

// What happened to one trial.
struct Trial {
    bool decoded = false;
    bool syncAccepted = false; // the true position passes the search's acceptance rule
    bool decodableAtTruth = false;
};

// The true position's sync counts against the acceptance rule of each mode's search, and whether its
// payload decodes there (FT8: the frame may start up to 2 s before the file; FT4: wholly inside).
void diagnose(bool ft4, double start, double base, const std::filesystem::path& file, Trial& trial)
{
    try {
        if (ft4) {
            const FT4SyncResult r = WAVSignalAnalyzer::ft4SyncCandidate(file, start, base);
            trial.syncAccepted = r.evaluatedSymbols >= 15 && r.matchingSymbols >= 13 &&
                                 r.meanExpectedAdvantageDB.value_or(-120) > 4;
            FT4SyncResult truth;
            truth.startSeconds = start;
            truth.baseFrequencyHz = base;
            const auto inspection =
                FT4CandidateInspector::inspect(WAVSignalAnalyzer::ft4PayloadSymbols(file, truth));
            trial.decodableAtTruth = inspection && inspection->acceptedValidation &&
                                     inspection->acceptedValidation->codewordValidated();
        } else {
            if (start >= 0) {
                const FT8SyncResult r = WAVSignalAnalyzer::ft8SyncCandidate(file, start, base);
                trial.syncAccepted = r.evaluatedSymbols >= 12 && r.matchingSymbols >= 10 &&
                                     r.meanExpectedAdvantageDB.value_or(-120) > 0;
            }
            FT8SyncResult truth;
            truth.startSeconds = start;
            truth.baseFrequencyHz = base;
            const FT8SymbolDecisions d = WAVSignalAnalyzer::ft8PayloadSymbols(file, truth);
            const auto decoded = FT8LDPCDecoder::decode(d.hardBits, d.bitEvidenceDB, 0.4);
            trial.decodableAtTruth = decoded && decoded->validatedCodeword;
        }
    } catch (const std::exception&) {
        // A position the entries refuse (outside the file) counts as neither.
    }
}

Trial decodes(bool ft4, double snrDB, double dt, std::uint32_t seed, const std::filesystem::path& file,
              bool diagnosing)
{
    test::SignalSpec spec;
    spec.sampleRate = sampleRate;
    spec.durationSeconds = ft4 ? 7.5 : 15.0;
    spec.noiseRms = noiseRms;
    spec.seed = seed;
    // Spread the trials over the band so no single frequency decides the result.
    const double base = 600.0 + 97.0 * (seed % 17);
    const double amplitude = amplitudeFor(snrDB);
    const test::ToneTransmission sent =
        ft4 ? test::ft4Transmission(ft4Tones, nominalStart + dt, base, amplitude)
            : test::ft8Transmission(ft8Tones, nominalStart + dt, base, amplitude);
    test::writeWav(file, test::renderSignal(spec, {sent}), static_cast<int>(sampleRate));
    Trial trial;
    if (ft4) {
        FT4ScanCancellation token;
        trial.decoded = found(FT4RecordingScan::scan(file, token, std::nullopt, {}).readableMessages(), base);
    } else {
        FT8ScanCancellation token;
        trial.decoded = found(FT8RecordingScan::scan(file, token, std::nullopt, {}).readableMessages(), base);
    }
    if (diagnosing)
        diagnose(ft4, nominalStart + dt, base, file, trial);
    return trial;
}

std::vector<double> parseList(const std::string& text)
{
    std::vector<double> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        out.push_back(std::stod(item));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    std::string mode = "both";
    int seeds = 3;
    int from = -10;
    int to = -24;
    std::vector<double> offsets = {-1.0, -0.5, 0.0, 0.5, 1.0, 1.5, 2.0};
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    bool diagnosing = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const std::string value = argv[i + 1];
        if (arg == "--mode")
            mode = value;
        else if (arg == "--seeds")
            seeds = std::stoi(value);
        else if (arg == "--from")
            from = std::stoi(value);
        else if (arg == "--to")
            to = std::stoi(value);
        else if (arg == "--dt")
            offsets = parseList(value);
        else if (arg == "--dir")
            dir = value;
        else if (arg == "--diagnose")
            diagnosing = value != "0";
        else {
            std::fprintf(stderr, "usage: decoding_limits [--mode ft8|ft4|both] [--seeds N] [--from DB] "
                                 "[--to DB] [--dt a,b,...] [--dir DIR] [--diagnose 1]\n");
            return 2;
        }
    }
    const std::filesystem::path file = dir / ("velmo-decoding-limits-" + std::to_string(::getpid()) + ".wav");
    std::vector<bool> modes;
    if (mode != "ft4")
        modes.push_back(false);
    if (mode != "ft8")
        modes.push_back(true);

    std::printf("mode  snr_dB  decoded/trials  fraction   per dt (%s)%s\n", "decoded of seeds",
                diagnosing ? "   at true position: sync accepted, decodable" : "");
    for (const bool ft4 : modes) {
        for (int snr = from; snr >= to; --snr) {
            int decoded = 0;
            int trials = 0;
            int accepted = 0;
            int decodable = 0;
            std::string perOffset;
            for (const double dt : offsets) {
                int hits = 0;
                for (int s = 1; s <= seeds; ++s) {
                    const Trial trial = decodes(
                        ft4, snr, dt, static_cast<std::uint32_t>(1000 * s + 7 * snr + 3), file, diagnosing);
                    hits += trial.decoded ? 1 : 0;
                    accepted += trial.syncAccepted ? 1 : 0;
                    decodable += trial.decodableAtTruth ? 1 : 0;
                }
                decoded += hits;
                trials += seeds;
                char cell[32];
                std::snprintf(cell, sizeof cell, " %+.1f:%d", dt, hits);
                perOffset += cell;
            }
            std::printf("%-4s  %6d  %7d/%-6d  %8.2f  %s", ft4 ? "FT4" : "FT8", snr, decoded, trials,
                        static_cast<double>(decoded) / trials, perOffset.c_str());
            if (diagnosing)
                std::printf("   %d, %d", accepted, decodable);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    std::filesystem::remove(file);
    return 0;
}
