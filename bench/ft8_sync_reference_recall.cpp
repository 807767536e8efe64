// Measures how many of the reference decodes of the real recordings have an FT8 search candidate near
// them: within 0.08 s of 0.5 s + DT and within 6.25 Hz of the listed frequency.

#include "common/sync_bench_support.h"
#include "ft8/sync/sync_file_entries.h"

#include <cmath>
#include <cstdio>

using namespace velmo;

int main(int argc, char** argv)
{
    const double slotOffset = argc > 1 ? std::atof(argv[1]) : 0.5;
    const auto root = bench::testDataDir() / "ft8-real";
    std::vector<std::filesystem::path> lists;
    for (const auto& dir : {root, root / "20m_busy"})
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().extension() == ".txt")
                lists.push_back(entry.path());
    std::sort(lists.begin(), lists.end());

    int total = 0, found = 0;
    double sumDt = 0;
    for (const auto& list : lists) {
        auto wav = list;
        wav.replace_extension(".wav");
        if (!std::filesystem::exists(wav))
            continue;
        const auto references = bench::readReferenceDecodes(list);
        const auto summary = WAVSignalAnalyzer::searchFT8Sync(wav, 0);
        int here = 0;
        for (const auto& ref : references) {
            const double start = slotOffset + ref.dtSeconds;
            const FT8SyncResult* nearest = nullptr;
            for (const auto& c : summary.candidates) {
                // A reference frequency is the audio frequency of tone 0, rounded to whole hertz.
                if (std::abs(c.startSeconds - start) <= 0.08 &&
                    std::abs(c.baseFrequencyHz - ref.frequencyHz) <= 6.25)
                    nearest = &c;
            }
            if (nearest) {
                ++here;
                sumDt += nearest->startSeconds - start;
            }
        }
        std::printf("%-28s %3d / %3d   (%zu candidates)\n", list.filename().c_str(), here,
                    static_cast<int>(references.size()), summary.candidates.size());
        total += static_cast<int>(references.size());
        found += here;
    }
    std::printf("found %d of %d reference decodes: %.1f %%; mean start offset of matches %+.3f s\n", found,
                total, 100.0 * found / total, found ? sumDt / found : 0.0);
    return 0;
}
