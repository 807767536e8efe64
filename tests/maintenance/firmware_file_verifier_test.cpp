/*
 * Tests FirmwareFileVerifier on real and sparse files: hashing against a catalog listing, matching
 * the digest regardless of case but the filename exactly, progress every 16 MiB and at the end,
 * refusals before any read, cancellation and changes found during the read. The fixture's verify
 * helper records each progress callback and then runs an optional onProgress hook inside the
 * callback, which tests use to cancel or to grow the file mid-read. A separate test checks that
 * LocalFile::open refuses a path whose file was swapped after its attributes were taken.
 */
#include "maintenance/firmware/firmware_file_verifier.h"

#include "common/qt_printers.h"
#include "maintenance/maintenance_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo
{
namespace
{

using VerifierError = FirmwareFileVerifier::VerificationError;
using ProgressReports = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

class FirmwareFileVerifierTest : public ::testing::Test
{
  protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Sets only the size, so a file of several gigabytes costs almost no disk space.
    QString sparse(const QString& name, std::uint64_t size)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(makeSparseFile(path, static_cast<qint64>(size)));
        return path;
    }
    // The default listing is the catalog row that x6100() returns. Each report is recorded before
    // onProgress runs, so a hook's effect appears after the report that triggered it.
    FirmwareFileVerifier::Outcome verify(const QString& path, const FirmwareCatalogEntry& listing = x6100())
    {
        return FirmwareFileVerifier::verify(path, listing, cancellation,
                                            [this](std::uint64_t read, std::uint64_t total) {
                                                progress.push_back({read, total});
                                                if (onProgress)
                                                    onProgress();
                                            });
    }
    static FirmwareCatalogEntry x6100() { return *FirmwareCatalog::entry(QStringLiteral("X6100")); }

    QTemporaryDir dir;
    // Shared across every verify call in a test, so once cancelled it stays cancelled for later
    // calls.
    FirmwareVerificationCancellation cancellation;
    ProgressReports progress;
    std::function<void()> onProgress;
};

// The lowercase hex digest the verifier is expected to report for the three bytes "abc".
const QString abcDigest = QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

TEST_F(FirmwareFileVerifierTest, HashesAgainstTheX6100Listing)
{
    const auto outcome = verify(write(QStringLiteral("abc.zip"), "abc"));
    ASSERT_TRUE(std::holds_alternative<FirmwareFileVerification>(outcome));
    const auto& result = std::get<FirmwareFileVerification>(outcome);
    EXPECT_EQ(result.modelID, QStringLiteral("X6100"));
    EXPECT_EQ(result.filename, QStringLiteral("abc.zip"));
    EXPECT_EQ(result.byteCount, 3u);
    EXPECT_EQ(result.actualSHA256, abcDigest);
    // The name abc.zip differs from the listing's expected filename.
    EXPECT_FALSE(result.filenameMatches);
    EXPECT_FALSE(result.checksumMatches());
    EXPECT_FALSE(result.matchesListing());
    // A file under 16 MiB gets a single report, at the end.
    EXPECT_EQ(progress, (ProgressReports{{3, 3}}));
}

TEST_F(FirmwareFileVerifierTest, UpperCaseDigestMatchesButFilenameCaseCounts)
{
    FirmwareCatalogEntry listing = x6100();
    listing.publishedSHA256 = abcDigest.toUpper();
    listing.checksumSubject = FirmwareChecksumSubject::archive;
    listing.expectedFilename = QStringLiteral("package.zip");

    auto outcome = verify(write(QStringLiteral("package.zip"), "abc"), listing);
    auto result = std::get<FirmwareFileVerification>(outcome);
    // The uppercase digest in the listing is reported in lowercase, so the comparison does not
    // depend on case.
    EXPECT_EQ(result.expectedSHA256, abcDigest);
    EXPECT_TRUE(result.checksumMatches());
    EXPECT_TRUE(result.filenameMatches);
    EXPECT_TRUE(result.matchesListing());

    // Same content and a name differing only in case: the checksum matches but the filename does
    // not.
    result = std::get<FirmwareFileVerification>(verify(write(QStringLiteral("Package.zip"), "abc"), listing));
    EXPECT_TRUE(result.checksumMatches());
    EXPECT_FALSE(result.filenameMatches);
    EXPECT_FALSE(result.matchesListing());

    // The built-in listing never matches: its subject is unresolved.
    listing.checksumSubject = FirmwareChecksumSubject::unresolved;
    result = std::get<FirmwareFileVerification>(verify(write(QStringLiteral("package.zip"), "abc"), listing));
    EXPECT_FALSE(result.matchesListing());
}

TEST_F(FirmwareFileVerifierTest, ReportsProgressEverySixteenMebibytesAndAtTheEnd)
{
    const std::uint64_t mib = 1048576;
    verify(write(QStringLiteral("forty.zip"), QByteArray(static_cast<qsizetype>(40 * mib), 'x')));
    // 40 MiB gives reports at 16 and 32 MiB and then the end report at 40 MiB.
    EXPECT_EQ(progress, (ProgressReports{{16 * mib, 40 * mib}, {32 * mib, 40 * mib}, {40 * mib, 40 * mib}}));

    progress.clear();
    verify(write(QStringLiteral("sixteen.zip"), QByteArray(static_cast<qsizetype>(16 * mib), 'x')));
    // At exactly 16 MiB the block report and the end coincide, and only one report is made.
    EXPECT_EQ(progress, (ProgressReports{{16 * mib, 16 * mib}}));
}

TEST_F(FirmwareFileVerifierTest, RefusesWhatIsNotAStableRegularFileOfTheRightSize)
{
    const QString target = write(QStringLiteral("target.zip"), "abc");
    const QString link = dir.filePath(QStringLiteral("link.zip"));
    // A symbolic link is refused even though it points at a valid three-byte file.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));

    EXPECT_EQ(verify(write(QStringLiteral("empty.zip"), {})),
              FirmwareFileVerifier::Outcome(VerifierError::emptyFile));
    EXPECT_EQ(verify(link), FirmwareFileVerifier::Outcome(VerifierError::notRegularFile));
    EXPECT_EQ(verify(dir.filePath(QStringLiteral("folder"))),
              FirmwareFileVerifier::Outcome(VerifierError::notRegularFile));
    // A missing file is returned as a PlatformError carrying ENOENT.
    EXPECT_EQ(verify(dir.filePath(QStringLiteral("missing.zip"))),
              FirmwareFileVerifier::Outcome(PlatformError{ENOENT}));
    // Too large is known from the size alone: the sparse file is never read.
    EXPECT_EQ(verify(sparse(QStringLiteral("huge.img"), 4294967297ULL)),
              FirmwareFileVerifier::Outcome(VerifierError::fileTooLarge));
    // None of the refusals above reached the read, so no progress was reported.
    EXPECT_TRUE(progress.empty());
    // Every listing but the X6100 is refused before the file is looked at.
    EXPECT_EQ(
        verify(dir.filePath(QStringLiteral("missing.zip")), *FirmwareCatalog::entry(QStringLiteral("G90"))),
        FirmwareFileVerifier::Outcome(VerifierError::noPublisherChecksum));
}

TEST_F(FirmwareFileVerifierTest, AcceptsExactlyFourGibibytes)
{
    // Stopped at the first report: the size passed and the read began.
    onProgress = [this] { cancellation.cancel(); };
    EXPECT_EQ(verify(sparse(QStringLiteral("limit.img"), 4294967296ULL)),
              FirmwareFileVerifier::Outcome(VerifierError::cancelled));
    // The one report is 16,777,216 bytes (16 MiB) read of 4,294,967,296, which shows a file of
    // exactly 4 GiB passed the size check.
    EXPECT_EQ(progress, (ProgressReports{{16777216, 4294967296ULL}}));
}

TEST_F(FirmwareFileVerifierTest, StopsBeforeOrDuringTheHashWithoutResult)
{
    const QString path = write(QStringLiteral("forty.zip"), QByteArray(40 * 1048576, 'x'));
    onProgress = [this] { cancellation.cancel(); };
    EXPECT_EQ(verify(path), FirmwareFileVerifier::Outcome(VerifierError::cancelled));
    // Cancelling at the first report stops the read after that report.
    EXPECT_EQ(progress.size(), 1u);

    progress.clear();
    // The cancellation set by the previous run is still in place, so this call returns cancelled
    // before reporting anything.
    EXPECT_EQ(verify(path), FirmwareFileVerifier::Outcome(VerifierError::cancelled));
    EXPECT_TRUE(progress.empty());
}

TEST_F(FirmwareFileVerifierTest, AFileGrowingDuringTheReadHasChanged)
{
    const QString path = write(QStringLiteral("growing.zip"), QByteArray(20 * 1048576, 'x'));
    // At the 16 MiB report the 20 MiB file grows by 1 MiB to 21 MiB. A failed ASSERT here only
    // leaves the lambda.
    onProgress = [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(1048576, 'y'));
    };
    EXPECT_EQ(verify(path), FirmwareFileVerifier::Outcome(VerifierError::fileChanged));
}

// Records a PlatformError as a failure with its description. Returns the mismatch, or nullopt on
// success, so the comparison against notSameFile fails visibly in that case.
std::optional<LocalFileMismatch> mismatchOf(const LocalFile::Opened& opened)
{
    if (const auto* error = std::get_if<PlatformError>(&opened))
        ADD_FAILURE() << error->description().toStdString();
    if (const auto* mismatch = std::get_if<LocalFileMismatch>(&opened))
        return *mismatch;
    return std::nullopt;
}

// Checked by path, then opened: whatever replaces the file in between is refused, never read.
TEST(LocalFileTest, OpenRefusesAFifoOrLinkSwappedInAfterTheCheck)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("package.zip"));
    const QString other = dir.filePath(QStringLiteral("other.zip"));
    for (const QString& name : {path, other}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("abc");
    }
    // The attributes are taken once from the original regular file and reused for all three opens
    // below.
    const auto checked = std::get<struct stat>(LocalFile::pathAttributes(path));

    ASSERT_TRUE(QFile::remove(path));
    // A FIFO at the same path is a different file from the one checked.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(mismatchOf(LocalFile::open(path, checked)), LocalFileMismatch::notSameFile);

    ASSERT_TRUE(QFile::remove(path));
    // A link to another regular file with the same size and content is still refused.
    ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_EQ(mismatchOf(LocalFile::open(path, checked)), LocalFileMismatch::notSameFile);

    ASSERT_TRUE(QFile::remove(path));
    // Even a regular file renamed into place is refused, so sameness does not rest on name, size
    // or content.
    ASSERT_TRUE(QFile::rename(other, path));
    EXPECT_EQ(mismatchOf(LocalFile::open(path, checked)), LocalFileMismatch::notSameFile);
}

} // namespace
} // namespace velmo
