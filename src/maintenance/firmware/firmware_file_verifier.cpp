/*
 * Checks a chosen local file against a catalogue listing by streaming its bytes through SHA-256
 * and comparing the digest and the file's name with the listing's. Its path checks run in a fixed
 * order: listing prerequisites, then the path's own attributes, then a descriptor opened through
 * LocalFile and matched against those attributes, then chunked hashing with cancellation polled
 * between chunks. The returned outcome is a result only when every byte of the checked size was
 * read; any failure is a VerificationError or the PlatformError passed on unchanged.
 */
#include "maintenance/firmware/firmware_file_verifier.h"

#include "support/sha256.h"

#include <QFileInfo>
#include <vector>

namespace velmo
{

QString FirmwareFileVerifier::description(VerificationError error)
{
    // Each enum value has its own sentence, so the empty string after the switch is reached only
    // for a value outside the enum.
    switch (error) {
    case VerificationError::noPublisherChecksum:
        return QStringLiteral(
            "This model listing has no exact archive name and publisher checksum to compare.");
    case VerificationError::notRegularFile:
        return QStringLiteral("Choose a regular local file, not a folder or symbolic link.");
    case VerificationError::emptyFile:
        return QStringLiteral("The selected file is empty.");
    case VerificationError::fileTooLarge:
        return QStringLiteral("The selected file exceeds the 4 GB verification limit.");
    case VerificationError::cancelled:
        return QStringLiteral("File verification stopped. No result was retained.");
    case VerificationError::fileChanged:
        return QStringLiteral(
            "The file size changed while it was being read; choose a stable copy and retry.");
    }
    return {};
}

FirmwareFileVerifier::Outcome
FirmwareFileVerifier::verify(const QString& path, const FirmwareCatalogEntry& listing,
                             const FirmwareVerificationCancellation& cancellation, const Progress& progress)
{
    // Both the exact archive name and a published digest are needed, because the result compares
    // both; a listing missing either is refused before the file is touched.
    if (!listing.expectedFilename || !listing.publishedSHA256)
        return VerificationError::noPublisherChecksum;

    const auto attributes = LocalFile::pathAttributes(path);
    if (const auto* error = std::get_if<PlatformError>(&attributes))
        return *error;
    const struct stat& checked = std::get<struct stat>(attributes);
    // The path's own attributes are checked, so a symbolic link, even to a regular file, is
    // refused here as not a regular file.
    if (!LocalFile::isRegular(checked))
        return VerificationError::notRegularFile;
    const auto size = static_cast<std::uint64_t>(checked.st_size);
    if (size == 0)
        return VerificationError::emptyFile;
    // The limit is inclusive: a file of exactly 4294967296 bytes passes.
    if (size > maximumBytes)
        return VerificationError::fileTooLarge;
    if (cancellation.isCancelled())
        return VerificationError::cancelled;

    // Opening compares the descriptor with `checked`, so a file swapped or resized since the lstat
    // is reported instead of being hashed.
    auto opened = LocalFile::open(path, checked);
    if (const auto* error = std::get_if<PlatformError>(&opened))
        return *error;
    if (const auto* mismatch = std::get_if<LocalFileMismatch>(&opened)) {
        // A size mismatch means the same file changed under the reader; any other mismatch is
        // reported as not a regular file.
        return *mismatch == LocalFileMismatch::sizeChanged ? VerificationError::fileChanged
                                                           : VerificationError::notRegularFile;
    }
    LocalFile& file = std::get<LocalFile>(opened);

    SHA256 hash;
    if (cancellation.isCancelled())
        return VerificationError::cancelled;

    // One 1-MiB buffer is reused for every read; each read fills it unless the end of the file is
    // reached.
    std::vector<char> chunk(static_cast<std::size_t>(chunkBytes));
    std::uint64_t total = 0;
    std::uint64_t nextMark = progressStepBytes;
    for (;;) {
        const auto got = file.read(chunk.data(), chunkBytes);
        if (const auto* error = std::get_if<PlatformError>(&got))
            return *error;
        const auto count = static_cast<std::uint64_t>(std::get<std::int64_t>(got));
        if (count == 0)
            break;
        // The running total is checked again here because the file can grow after the size check;
        // hashing stops as soon as it passes the limit.
        total += count;
        if (total > maximumBytes)
            return VerificationError::fileTooLarge;
        hash.update(chunk.data(), count);
        // Progress is reported every 16 MiB and once at the exact size: a 40-MiB file reports at
        // 16, 32 and 40 MiB, with nextMark moving to 32 and then 48 MiB.
        if (total >= nextMark || total == size) {
            if (progress)
                progress(total, size);
            nextMark = total + progressStepBytes;
        }
        if (cancellation.isCancelled())
            return VerificationError::cancelled;
    }
    if (cancellation.isCancelled())
        return VerificationError::cancelled;
    // A file that shrank, or grew within the limit, while it was being read ends with a total
    // other than the checked size.
    if (total != size)
        return VerificationError::fileChanged;

    const QString filename = QFileInfo(path).fileName();
    FirmwareFileVerification result;
    result.modelID = listing.modelID;
    result.filename = filename;
    result.byteCount = size;
    result.actualSHA256 = sha256Hex(hash.finish());
    // The listing's digest is lower-cased so the comparison with the computed digest ignores its
    // case.
    result.expectedSHA256 = listing.publishedSHA256->toLower();
    result.filenameMatches = filename == *listing.expectedFilename;
    result.checksumSubject = listing.checksumSubject;
    return result;
}

} // namespace velmo
