// Scans whole WAV recordings as the recording page does (FT8 or FT4, no start range) and writes, per file,
// the decode report the page would save, under the page's default name, into the output folder. Prints one
// line per file: name, messages reported, seconds the scan took.
//
//   decode_bench [--mode ft8|ft4] --out DIR FILE.wav...

#include "ft8/report/digital_decode_report_builder.h"
#include "ft8/scan/ft4_recording_scan.h"
#include "ft8/scan/ft8_recording_scan.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace velmo;

namespace
{

// Exit status 2 marks a bad command line; main returns this directly.
int usage()
{
    std::fprintf(stderr, "usage: decode_bench [--mode ft8|ft4] --out DIR FILE.wav...\n");
    return 2;
}

// The page takes the version from its bundle and falls back to this text.
constexpr const char* appVersion = "unknown";

// Scans one file with the chosen decoder and builds its report. A scan that stops still yields a
// report, so its failure is passed out through `failure`. The token is never cancelled, nullopt
// asks for no start range, and the progress callback ignores its counts. The report time is taken
// before the scan starts.
DigitalDecodeReport scanFile(const std::filesystem::path& file, bool ft4,
                             std::optional<RecordingScanFailure>& failure)
{
    const auto now = std::chrono::system_clock::now();
    const std::string name = file.filename().string();
    if (ft4) {
        FT4ScanCancellation token;
        const FT4RecordingScanResult result =
            FT4RecordingScan::scan(file, token, std::nullopt, [](int, int) {});
        failure = result.failure;
        return DigitalDecodeReportBuilder::ft4(result, name, appVersion, now);
    }
    FT8ScanCancellation token;
    const FT8RecordingScanResult result = FT8RecordingScan::scan(file, token, std::nullopt, [](int, int) {});
    failure = result.failure;
    return DigitalDecodeReportBuilder::ft8(result, name, appVersion, now);
}

} // namespace

int main(int argc, char** argv)
{
    bool ft4 = false;
    std::filesystem::path out;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given without its value, such as a trailing "--mode", fails this test and is
        // refused by the "--" branch below.
        if (arg == "--mode" && i + 1 < argc) {
            const std::string mode = argv[++i];
            if (mode != "ft8" && mode != "ft4")
                return usage();
            ft4 = mode == "ft4";
        } else if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg.starts_with("--")) {
            return usage();
        } else {
            // Every other argument is a WAV path, kept in the order given.
            files.emplace_back(arg);
        }
    }
    if (out.empty() || files.empty())
        return usage();
    std::error_code error;
    // An existing folder is not an error here.
    std::filesystem::create_directories(out, error);
    if (error) {
        std::fprintf(stderr, "decode_bench: cannot create %s: %s\n", out.c_str(), error.message().c_str());
        return 1;
    }

    int status = 0;
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        // The timing covers the scan and the report building only; encoding and writing come after
        // `seconds` is taken.
        const auto started = std::chrono::steady_clock::now();
        try {
            std::optional<RecordingScanFailure> failure;
            const DigitalDecodeReport report = scanFile(file, ft4, failure);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            const auto bytes = report.encodedData();
            // The file name comes from the builder's default for the mode and the WAV's name; an
            // existing file is truncated.
            const auto target = out / DigitalDecodeReportBuilder::defaultFileName(ft4 ? "FT4" : "FT8", name);
            std::ofstream stream(target, std::ios::binary | std::ios::trunc);
            stream.write(reinterpret_cast<const char*>(bytes.data()),
                         static_cast<std::streamsize>(bytes.size()));
            // A failed write sets the exit status to 1, but the file's line is still printed.
            if (!stream.flush()) {
                std::fprintf(stderr, "decode_bench: cannot write %s\n", target.c_str());
                status = 1;
            }
            std::printf("%s\tmessages=%zu\tseconds=%.2f\treport=%s", name.c_str(), report.messages.size(),
                        seconds, target.filename().c_str());
            // A stopped scan still has its report written; the stop only adds a field and sets the
            // status to 1.
            if (failure) {
                std::printf("\tstopped=%s", failure->description.c_str());
                status = 1;
            }
            std::printf("\n");
        } catch (const std::exception& failure) {
            std::printf("%s\terror=%s\n", name.c_str(), failure.what());
            status = 1;
        }
        // Flushing prints each line as soon as its file is done, even when output goes to a pipe.
        std::fflush(stdout);
    }
    // The status stays 0 only if every file was scanned, written and not stopped.
    return status;
}
