// Test tool: writes a WAV of whole FT8 slots, each carrying a few test-vector transmissions, for playing
// into a PulseAudio source from a slot boundary while the application receives live.
//   live_ft8_slot_wav <out.wav> [slots]
#include "ft8/support/signal_generator.h"
#include "ft8/support/vectors.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace velmo::test;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out.wav> [slots]\n", argv[0]);
        return 2;
    }
    const int slots = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    std::vector<std::string> tones;
    for (const FT8TestVector& v : ft8TestVectors())
        if (v.mode == "FT8")
            tones.push_back(v.tones);
    if (tones.empty())
        return 1;
    const double bases[] = {640.0, 1180.0, 1520.0, 1990.0};
    std::vector<ToneTransmission> sent;
    for (int slot = 0; slot < slots; ++slot)
        for (int k = 0; k < 4; ++k) {
            const std::string& t = tones[static_cast<std::size_t>(slot * 4 + k) % tones.size()];
            sent.push_back(ft8Transmission(t, slot * 15.0 + 0.5 + 0.1 * k, bases[k] + 10.0 * slot, 0.08));
        }
    SignalSpec spec;
    spec.sampleRate = 12'000;
    spec.durationSeconds = slots * 15.0;
    spec.noiseRms = 0.004;
    writeWav(argv[1], renderSignal(spec, sent), 12'000);
    return 0;
}
