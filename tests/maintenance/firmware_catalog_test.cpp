/*
 * Checks the built-in firmware catalog: which models it holds and in what order, that only one row
 * carries an expected filename and a published digest, that lookup by model ID is exact, and that
 * every listed download or guide link has the expected query keys.
 */
#include "maintenance/firmware/firmware_catalog.h"

#include "common/qt_printers.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

TEST(FirmwareCatalogTest, ListsTheFiveModelsInOrderWithOnlyTheX6100Digest)
{
    QStringList ids;
    // Every row has an unresolved checksum subject and a non-empty caution. The filename and the
    // digest appear together, and only on one row.
    for (const FirmwareCatalogEntry& row : FirmwareCatalog::entries()) {
        ids << row.modelID;
        EXPECT_EQ(row.checksumSubject, FirmwareChecksumSubject::unresolved) << row.modelID.toStdString();
        const bool x6100 = row.modelID == QLatin1String("X6100");
        EXPECT_EQ(row.expectedFilename.has_value(), x6100);
        EXPECT_EQ(row.publishedSHA256.has_value(), x6100);
        EXPECT_FALSE(row.caution.isEmpty());
    }
    EXPECT_EQ(ids, QStringList({"G90", "G106", "X5105", "X6100", "X6200"}));

    const FirmwareCatalogEntry x6100 = *FirmwareCatalog::entry(QStringLiteral("X6100"));
    EXPECT_EQ(x6100.expectedFilename, QStringLiteral("x6100udimg-251213001.zip"));
    // The digest must be exactly 64 lowercase hex characters, so an uppercase digest would fail
    // here.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(*x6100.publishedSHA256).hasMatch());
    EXPECT_EQ(FirmwareCatalog::checkedOn(), QStringLiteral("2026-10-10"));
}

TEST(FirmwareCatalogTest, LookupIsExactAndCaseSensitive)
{
    EXPECT_TRUE(FirmwareCatalog::entry(QStringLiteral("G106")).has_value());
    // A lowercase ID, a longer ID and an empty string all find nothing, so lookup neither folds
    // case nor matches prefixes.
    EXPECT_FALSE(FirmwareCatalog::entry(QStringLiteral("x6100")).has_value());
    EXPECT_FALSE(FirmwareCatalog::entry(QStringLiteral("G106C")).has_value());
    EXPECT_FALSE(FirmwareCatalog::entry(QString()).has_value());
}

TEST(FirmwareCatalogTest, LinksArePresentWhereListedAndFileLinksCarryTheirKeys)
{
    EXPECT_FALSE(FirmwareCatalog::entry(QStringLiteral("X5105"))->guideURL.has_value());
    EXPECT_FALSE(FirmwareCatalog::entry(QStringLiteral("X6200"))->downloadURL.has_value());
    for (const FirmwareCatalogEntry& row : FirmwareCatalog::entries()) {
        // Absent links are skipped. Each present link must carry sdm_process_download=1 and an
        // integer download_id, and a missing value gives an empty string that toInt rejects.
        for (const std::optional<QUrl>& link : {row.downloadURL, row.guideURL}) {
            if (!link)
                continue;
            const QUrlQuery query(*link);
            EXPECT_EQ(query.queryItemValue(QStringLiteral("sdm_process_download")), QStringLiteral("1"));
            bool number = false;
            query.queryItemValue(QStringLiteral("download_id")).toInt(&number);
            EXPECT_TRUE(number) << link->toString().toStdString();
        }
    }
    // One row takes its source from the index page and another does not, so sourceURL is set per
    // row.
    const bool fromIndex =
        FirmwareCatalog::entry(QStringLiteral("G90"))->sourceURL == FirmwareCatalog::indexURL();
    EXPECT_TRUE(fromIndex);
    EXPECT_NE(FirmwareCatalog::entry(QStringLiteral("X6100"))->sourceURL, FirmwareCatalog::indexURL());
}

} // namespace
} // namespace velmo
