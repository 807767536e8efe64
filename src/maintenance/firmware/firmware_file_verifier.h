#pragma once

#include "maintenance/firmware/firmware_catalog.h"
#include "maintenance/firmware/local_file.h"
#include "support/cancellation_flag.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <variant>

namespace velmo
{

// The result of one verification of a local file against a listing.
struct FirmwareFileVerification {
    QString modelID;
    QString filename; // last path component of the verified file
    std::uint64_t byteCount = 0;
    QString actualSHA256;   // lower-case hexadecimal
    QString expectedSHA256; // the listing's digest, lower-cased
    bool filenameMatches = false;
    FirmwareChecksumSubject checksumSubject = FirmwareChecksumSubject::unresolved;

    bool checksumMatches() const { return actualSHA256 == expectedSHA256; }
    bool matchesListing() const
    {
        return checksumSubject == FirmwareChecksumSubject::archive && filenameMatches && checksumMatches();
    }
    bool operator==(const FirmwareFileVerification&) const = default;
};

// The stop switch of one verification run, shared between the page and the hashing thread.
using FirmwareVerificationCancellation = CancellationFlag;

struct FirmwareFileVerifier {
    // Files up to and including 4 GiB are accepted.
    static constexpr std::uint64_t maximumBytes = 4294967296ULL;
    static constexpr std::int64_t chunkBytes = 1048576;
    static constexpr std::uint64_t progressStepBytes = 16777216;

    enum class VerificationError {
        noPublisherChecksum,
        notRegularFile,
        emptyFile,
        fileTooLarge,
        cancelled,
        fileChanged,
    };
    static QString description(VerificationError error);

    using Outcome = std::variant<FirmwareFileVerification, VerificationError, PlatformError>;
    // (bytes read so far, file size); called on the verifying thread.
    using Progress = std::function<void(std::uint64_t, std::uint64_t)>;

    // Hashes the file at `path` in 1-MiB chunks and compares it with `listing`. Blocks the calling thread;
    // stops between chunks once `cancellation` is cancelled.
    static Outcome verify(const QString& path, const FirmwareCatalogEntry& listing,
                          const FirmwareVerificationCancellation& cancellation, const Progress& progress);
};

} // namespace velmo
