// Hashes one file the way the Firmware Library verifies a package (1-MiB reads, SHA-256 over the system's
// crypto library) and prints the digest with the time and throughput. Run beside `sha256sum` on the same
// file: bench/sha256_file_bench.sh.
#include "maintenance/firmware/firmware_file_verifier.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sha256_file_bench <file>\n");
        return 2;
    }
    using namespace velmo;
    FirmwareCatalogEntry listing = *FirmwareCatalog::entry(QStringLiteral("X6100"));
    FirmwareVerificationCancellation cancellation;
    const auto start = std::chrono::steady_clock::now();
    const auto outcome = FirmwareFileVerifier::verify(QString::fromLocal8Bit(argv[1]), listing, cancellation,
                                                      [](auto, auto) {});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto* result = std::get_if<FirmwareFileVerification>(&outcome);
    if (result == nullptr) {
        std::fprintf(stderr, "verification failed\n");
        return 1;
    }
    std::printf("%s  %s\n", result->actualSHA256.toLatin1().constData(), argv[1]);
    std::fprintf(stderr, "%llu bytes in %.3f s: %.0f MB/s\n",
                 static_cast<unsigned long long>(result->byteCount), seconds,
                 double(result->byteCount) / seconds / 1e6);
    return 0;
}
