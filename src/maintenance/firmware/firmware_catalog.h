#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace velmo
{

// What a listing's published digest is known to cover.
enum class FirmwareChecksumSubject {
    // The digest is that of the archive named by expectedFilename.
    archive,
    // Which file the digest belongs to is not settled: a file can be compared, never matched.
    unresolved,
};

// One published firmware listing of a radio model.
struct FirmwareCatalogEntry {
    QString modelID;
    QString version;
    QString dateNote; // yyyy-MM-dd, or a short note where no date is given
    QUrl sourceURL;   // the page the listing was read from
    std::optional<QUrl> downloadURL;
    std::optional<QUrl> guideURL;
    std::optional<QString> expectedFilename;
    std::optional<QString> publishedSHA256;
    FirmwareChecksumSubject checksumSubject = FirmwareChecksumSubject::unresolved;
    QString caution;

    bool operator==(const FirmwareCatalogEntry&) const = default;
};

// The built-in, read-only firmware listings, as they stood on checkedOn.
namespace FirmwareCatalog
{

// The day the listings were last compared with the distributor's pages.
QString checkedOn();
// The distributor's downloads index.
const QUrl& indexURL();
// The host name of the distributor's web site, as the page names it.
QString siteName();
// The five listings: G90, G106, X5105, X6100, X6200.
const QList<FirmwareCatalogEntry>& entries();
// The first listing whose modelID equals `modelID` exactly (case-sensitive).
std::optional<FirmwareCatalogEntry> entry(const QString& modelID);

} // namespace FirmwareCatalog

} // namespace velmo
