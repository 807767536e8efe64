/*
 * Holds the built-in firmware listings, built once on first use, and serves them by reference or
 * by exact model lookup. Every link is built from one host constant. Article links append a path
 * to that host. Download and guide links carry a file number in a query on the site root.
 */
#include "maintenance/firmware/firmware_catalog.h"

#include <QUrlQuery>

namespace velmo::FirmwareCatalog
{

namespace
{

const QLatin1String site("www.velmo-radio.example");

QUrl article(const QString& path)
{
    // The path must begin with a slash, since it is joined directly after the host.
    return QUrl(QStringLiteral("https://") + site + path);
}

// A file link on the distributor's site: the file's number and the download switch.
QUrl fileLink(int downloadID)
{
    // fileLink(4471), for example, gives the site root with the query
    // sdm_process_download=1&download_id=4471.
    QUrl url(QStringLiteral("https://") + site + QStringLiteral("/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sdm_process_download"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("download_id"), QString::number(downloadID));
    url.setQuery(query);
    return url;
}

QList<FirmwareCatalogEntry> makeEntries()
{
    // Every listing is marked unresolved, so no digest here can mark a file as matching. That
    // includes the one listing that names a file and a digest.
    const auto unresolved = FirmwareChecksumSubject::unresolved;
    // Fields follow FirmwareCatalogEntry's order: model, version, date note, source page, download
    // link, guide link, expected file name, digest, checksum subject, caution.
    return {
        {QStringLiteral("G90"), QStringLiteral("1.81"), QStringLiteral("2025-08-25"), indexURL(),
         fileLink(4471), fileLink(3120), std::nullopt, std::nullopt, unresolved,
         QStringLiteral("The G90 package contains separate main-unit and display-unit images. Follow the G90 "
                        "upgrade tutorial for each unit.")},
        {QStringLiteral("G106"), QStringLiteral("1.4 build 01"), QStringLiteral("2025-06-18"), indexURL(),
         fileLink(4398), fileLink(3872), std::nullopt, std::nullopt, unresolved,
         QStringLiteral(
             "The distributor warns that updating can remove a TX frequency extension. Confirm the "
             "exact G106 variant and read the guide.")},
        {QStringLiteral("X5105"), QStringLiteral("3.00 build008"), QStringLiteral("date not stated"),
         indexURL(), fileLink(2264), std::nullopt, std::nullopt, std::nullopt, unresolved,
         QStringLiteral("The distributor says to read the X5105 update tutorial before uploading; check the "
                        "instructions supplied with the package.")},
        {QStringLiteral("X6100"), QStringLiteral("APP 1.2.0 / BASE 1.1.9"), QStringLiteral("2025-12-13"),
         article(QStringLiteral("/2025/12/13/x6100-firmware-app-1-2-0-base-1-1-9/")), fileLink(4612),
         fileLink(3655), QStringLiteral("x6100udimg-251213001.zip"),
         QStringLiteral("5d0c3e8f1a7b2c94e6f0d3a18b7c52e9f4a61d0b83c7e25f9a4d16b0c8e3f72a"), unresolved,
         QStringLiteral(
             "The distributor-served ZIP had a different filename and SHA-256 from this listing on "
             "2026-10-10; this listing cannot validate that archive. A factory reset is required "
             "after this release. Live X6100 CAT reads remain paused.")},
        {QStringLiteral("X6200"), QStringLiteral("APP/BASE 1.0.8"), QStringLiteral("announced 2026-08-29"),
         article(QStringLiteral("/2026/08/29/x6200-firmware-1-0-8/")), std::nullopt, fileLink(4760),
         std::nullopt, std::nullopt, unresolved,
         QStringLiteral(
             "The distributor's 1.0.8 announcement points to a newer package than the 1.0.7 listing "
             "on its downloads index. Check the article and X6200 tutorial before choosing a file.")},
    };
}

} // namespace

QString checkedOn()
{
    // A fixed string, returned unchanged on every call.
    return QStringLiteral("2026-10-10");
}

const QUrl& indexURL()
{
    // Built on the first call and returned by reference after that; makeEntries calls it while
    // building the listings.
    static const QUrl url(QStringLiteral("https://") + site + QStringLiteral("/downloads/"));
    return url;
}

QString siteName()
{
    return QString(site);
}

const QList<FirmwareCatalogEntry>& entries()
{
    // Built on the first call; every caller gets a reference to the same list.
    static const QList<FirmwareCatalogEntry> rows = makeEntries();
    return rows;
}

std::optional<FirmwareCatalogEntry> entry(const QString& modelID)
{
    for (const FirmwareCatalogEntry& row : entries()) {
        // A linear scan in listing order. The first match is returned as a copy; no match gives
        // nullopt.
        if (row.modelID == modelID)
            return row;
    }
    return std::nullopt;
}

} // namespace velmo::FirmwareCatalog
