// Times the FT8 and FT4 segment searches on a 15-s real 12 kHz recording and on a synthetic 48 kHz file.

#include "common/sync_bench_support.h"
#include "ft8/sync/sync_file_entries.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace velmo;

// Times the FT8 and FT4 sync searches on a real 12 kHz recording and on synthetic 48 kHz files
// that it writes into a per-process temporary folder, which it removes at the end. The synthetic
// files have to exist before the timing loops read them. Each case runs its search `runs` times
// through bench::timeRuns and prints the candidate count from the last run.
int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const auto real12k = bench::testDataDir() / "ft8-real" / "191111_110615.wav";

    // The process id in the folder name keeps runs that happen at the same time from sharing
    // files.
    const auto folder =
        std::filesystem::temp_directory_path() / ("velmo-sync-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto ft8At48k = folder / "ft8-48k.wav";
    const auto ft4At48k = folder / "ft4-48k.wav";
    auto ft8Rows = bench::vectorToneRows("FT8");
    auto ft4Rows = bench::vectorToneRows("FT4");
    // Each resize only shortens the list, to at most 20 FT8 rows or 12 FT4 rows.
    ft8Rows.resize(std::min<std::size_t>(ft8Rows.size(), 20));
    ft4Rows.resize(std::min<std::size_t>(ft4Rows.size(), 12));
    bench::writeSyntheticRecording(ft8At48k, 48000, 15, ft8Rows, 0.16, 6.25, 0.5, 400, 140);
    // Only the fourth and fifth arguments differ from the FT8 file: 0.048 and 12000.0 / 576 ≈
    // 20.83, where FT8 uses 0.16 and 6.25.
    bench::writeSyntheticRecording(ft4At48k, 48000, 15, ft4Rows, 0.048, 12000.0 / 576, 0.5, 400, 250);

    struct Case {
        const char* label;
        std::filesystem::path file;
    };
    for (const Case& c : {Case{"12 kHz real recording", real12k}, Case{"48 kHz synthetic FT8", ft8At48k}}) {
        std::size_t found = 0;
        bench::timeRuns(std::string("searchFT8Sync, ") + c.label, runs,
                        [&] { found = WAVSignalAnalyzer::searchFT8Sync(c.file, 0).candidates.size(); });
        std::printf("    %zu candidates\n", found);
    }
    for (const Case& c : {Case{"12 kHz real recording", real12k}, Case{"48 kHz synthetic FT4", ft4At48k}}) {
        std::size_t found = 0;
        bench::timeRuns(std::string("searchFT4Sync, ") + c.label, runs,
                        [&] { found = WAVSignalAnalyzer::searchFT4Sync(c.file, 0).candidates.size(); });
        std::printf("    %zu candidates\n", found);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
