/*
 * Tests the store behind the family's shared station settings. It covers how an app's identity is
 * derived, which path components and setting values are accepted, and how UTC timestamps are
 * written. It also covers publishing one compact, owner-only JSON snapshot per app and listing the
 * snapshots other apps wrote. Each folder test starts from an empty temporary root, publishes or
 * hand-writes files under Settings, and then reads them back through settingsSnapshots. The reader
 * tests plant malformed, oversized, linked, renamed and special files to show that the listing
 * passes over them.
 */
#include "family/orlune_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace velmo
{
namespace
{

// Every field is derived from appID, so two calls with the same ID compare equal, and an appID the
// store refuses, such as "has space", yields an identity it refuses.
OrluneIdentity identityOf(const QString& appID)
{
    return OrluneIdentity{appID, appID + " name", "bundle." + appID, "1.0", "7"};
}

// Uses lstat so a symlink reports its own mode rather than its target's. The mask keeps setuid,
// setgid and sticky bits, so 0700 only matches when none are set. The zeroed struct makes a failed
// lstat read as 0.
mode_t permissions(const QString& path)
{
    struct stat status {
    };
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

// ASSERT_TRUE in a void helper returns from the helper only, not from the test. The QFile
// destructor closes the file, so the bytes are on disk when the helper returns.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// settingsSnapshots answers with a variant of the list or a failure. The expectation records a
// failure, and std::get then throws, because the variant holds the other alternative.
QList<OrluneSettingsSnapshot> snapshotsIn(const QString& root)
{
    auto listed = OrluneStore::settingsSnapshots(root);
    EXPECT_TRUE(std::holds_alternative<QList<OrluneSettingsSnapshot>>(listed));
    return std::get<QList<OrluneSettingsSnapshot>>(listed);
}

// With no bundle every field reads "development". The known Velmo bundle identifier maps to the
// appID "velmo-utility", with the build falling back to "development". A displayName wins over
// name, and any other identifier becomes the appID as it stands.
TEST(OrluneIdentity, ComesFromTheBundleOrReadsAsDevelopment)
{
    EXPECT_EQ(OrluneIdentity::current(std::nullopt),
              (OrluneIdentity{"development", "Development", "development", "development", "development"}));
    BundleInfo velmo;
    velmo.identifier = OrluneFamily::velmoBundleID;
    velmo.name = "Velmo";
    velmo.version = "0.1.0";
    EXPECT_EQ(
        OrluneIdentity::current(velmo),
        (OrluneIdentity{"velmo-utility", "Velmo", OrluneFamily::velmoBundleID, "0.1.0", "development"}));
    velmo.displayName = "Velmo Varovoz";
    velmo.identifier = "org.example.other";
    EXPECT_EQ(OrluneIdentity::current(velmo).appName, "Velmo Varovoz");
    EXPECT_EQ(OrluneIdentity::current(velmo).appID, "org.example.other");
}

// Accepted: letters, digits, '.', '_' and '-', up to 100 characters. Refused: empty, "." and "..",
// spaces, slashes, non-ASCII letters, and 101 characters.
TEST(OrluneStore, ValidComponent)
{
    for (const QString& good : {QString("velmo-utility"), QString("a.b_c-9"), QString(100, 'a')})
        EXPECT_TRUE(OrluneStore::validComponent(good)) << good.toStdString();
    for (const QString& bad : {QString(), QString("."), QString(".."), QString("a b"), QString("a/b"),
                               QString::fromUtf8("caf\xC3\xA9"), QString(101, 'a')})
        EXPECT_FALSE(OrluneStore::validComponent(bad)) << bad.toStdString();
}

// The table fixes the rules. A callsign needs uppercase letters and a digit and stays within 24
// characters, while an empty one counts as unset. A grid is 4 or 6 uppercase characters whose
// letters start no later than 'R', so "SN31" fails. CQ zones run 1 to 40 and ITU zones 1 to 90,
// each checked alone; a leading '+' passes but a space does not. qthCity takes 160 characters, and
// an unknown key such as station.power fails.
TEST(OrluneStore, ValidatesSettings)
{
    struct Case {
        OrluneSettingValues values;
        bool valid;
    };
    const Case cases[] = {
        {{}, true},
        {{{"station.callsign", "K1ABC"}}, true},
        {{{"station.callsign", "EA8/K1ABC"}}, true},
        {{{"station.callsign", ""}}, true},
        {{{"station.callsign", "k1abc"}}, false},
        {{{"station.callsign", "ABCD"}}, false},
        {{{"station.callsign", "1234"}}, false},
        {{{"station.callsign", "K1"}}, false},
        {{{"station.callsign", "K1" + QString(23, 'A')}}, false},
        {{{"station.grid", "FN31"}}, true},
        {{{"station.grid", "FN31PR"}}, true},
        {{{"station.grid", "fn31pr"}}, false},
        {{{"station.grid", "FN31pr"}}, false},
        {{{"station.grid", "SN31"}}, false},
        {{{"station.grid", "FN3"}}, false},
        {{{"station.grid", "FN31PRX"}}, false},
        {{{"station.cqZone", "1"}, {"station.ituZone", "90"}}, true},
        {{{"station.cqZone", "40"}}, true},
        {{{"station.cqZone", "+5"}}, true},
        {{{"station.cqZone", "0"}}, false},
        {{{"station.cqZone", "41"}}, false},
        {{{"station.cqZone", " 5"}}, false},
        {{{"station.cqZone", "5"}, {"station.ituZone", "91"}}, false},
        // Each zone on its own: a bad ITU zone fails without a CQ zone, and with an empty one.
        {{{"station.ituZone", "91"}}, false},
        {{{"station.cqZone", ""}, {"station.ituZone", "0"}}, false},
        {{{"station.ituZone", "90"}}, true},
        {{{"station.qthCity", QString(160, 'x')}}, true},
        {{{"station.qthCity", QString(161, 'x')}}, false},
        // Bounded by size too: at most 30 combining marks in a row, 16 code units a character.
        {{{"station.operatorName", "e" + QString(30, QChar(0x0301))}}, true},
        {{{"station.operatorName", "e" + QString(31, QChar(0x0301))}}, false},
        {{{"station.qthCity", "e" + QString(20'000, QChar(0x0301))}}, false},
        {{{"station.iota", "EU-001\n"}}, false},
        {{{"station.operatorName", "A\rB"}}, false},
        {{{"station.power", "100"}}, false},
    };
    // The trace joins keys and then values, so a failing case names its input; both lists come
    // from the same map in the same order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values.keys().join(",").toStdString() + "=" +
                     c.values.values().join(",").toStdString());
        // validateSettings answers with an optional failure, so an empty optional means the values
        // are valid.
        EXPECT_EQ(!OrluneStore::validateSettings(c.values).has_value(), c.valid);
    }
}

TEST(OrluneStore, TimestampHasMillisecondsInUTC)
{
    // 04:04:05.678 at +01:00 is 03:04:05.678 UTC. The output keeps the milliseconds and ends in Z,
    // which makes 24 characters, the length checked after publishing.
    const QDateTime time = QDateTime::fromString("2025-01-02T04:04:05.678+01:00", Qt::ISODateWithMs);
    EXPECT_EQ(OrluneStore::timestamp(time), "2025-01-02T03:04:05.678Z");
}

// The root is not created here, so publishing must create both Orlune and Settings itself.
// Everything goes when the QTemporaryDir is destroyed.
class OrluneSettingsFolder : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    QString root() const { return dir.path() + "/Orlune"; }
    QString settings() const { return root() + "/Settings"; }
};

// publishSettings answers with an optional failure, so ASSERT_FALSE means it succeeded. The stored
// JSON holds no newline and escapes '/' as "\/". A second stopPublishing with no file left still
// succeeds.
TEST_F(OrluneSettingsFolder, PublishWritesPrivateCompactSnapshotAndStopRemovesIt)
{
    const OrluneSettingValues values{{"station.callsign", "EA8/K1ABC"}, {"station.grid", "FN31"}};
    ASSERT_FALSE(OrluneStore::publishSettings(values, identityOf("velmo-utility"), root()));
    const QString file = settings() + "/velmo-utility.json";
    EXPECT_EQ(permissions(settings()), 0700u);
    EXPECT_EQ(permissions(root()), 0700u);
    EXPECT_EQ(permissions(file), 0600u);

    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray bytes = stored.readAll();
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_TRUE(bytes.contains(R"("station.callsign":"EA8\/K1ABC")"));
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(object.value("schemaVersion").toInt(), 1);
    EXPECT_EQ(object.value("updatedAtUTC").toString().size(), 24);

    const QList<OrluneSettingsSnapshot> listed = snapshotsIn(root());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].source, identityOf("velmo-utility"));
    EXPECT_EQ(listed[0].values, values);

    ASSERT_FALSE(OrluneStore::stopPublishing(identityOf("velmo-utility"), root()));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(OrluneStore::stopPublishing(identityOf("velmo-utility"), root()));
}

// The refused grid must not touch the stored "FN31". A bad identity is refused by both publish and
// stop, while the development identity is accepted.
TEST_F(OrluneSettingsFolder, RefusedPublishLeavesEarlierSnapshot)
{
    ASSERT_FALSE(
        OrluneStore::publishSettings({{"station.grid", "FN31"}}, identityOf("velmo-utility"), root()));
    EXPECT_EQ(OrluneStore::publishSettings({{"station.grid", "fn31"}}, identityOf("velmo-utility"), root()),
              (OrluneStoreFailure{OrluneStoreError::invalidSettings, {}}));
    EXPECT_EQ(snapshotsIn(root()).value(0).values.value("station.grid"), "FN31");

    const OrluneStoreFailure badIdentity{OrluneStoreError::invalidIdentity, {}};
    EXPECT_EQ(OrluneStore::publishSettings({}, identityOf("has space"), root()), badIdentity);
    EXPECT_EQ(OrluneStore::stopPublishing(identityOf("has space"), root()), badIdentity);
    EXPECT_FALSE(OrluneStore::publishSettings({}, OrluneIdentity::current(std::nullopt), root()));
}

// Four apps are published out of order. renamed.json, x.JSON, the symlink, the truncated JSON, the
// schema-2 file, the bad grid, the FIFO and the piled-marks name are all planted beside them. Only
// the four real snapshots come back, sorted by appID. Opening a FIFO for reading blocks until a
// writer appears, so the listing returns only if it does not wait on that file.
TEST_F(OrluneSettingsFolder, ReaderSkipsWhatItCannotUseAndSortsByAppID)
{
    EXPECT_TRUE(snapshotsIn(root()).isEmpty());
    for (const char* appID :
         {"velmo-utility", "ombra-radio-utility", "durval-utility", "marvek-radio-utility"})
        ASSERT_FALSE(OrluneStore::publishSettings({}, identityOf(appID), root()));

    // These copies carry durval-utility's own contents, so durval-utility appearing once in the
    // expected order shows that they are not listed.
    QFile::copy(settings() + "/durval-utility.json", settings() + "/renamed.json");
    QFile::copy(settings() + "/durval-utility.json", settings() + "/x.JSON");
    QFile::link(settings() + "/durval-utility.json", settings() + "/linked.json");
    writeFile(settings() + "/broken.json", "{\"schemaVersion\":1");
    QFile source(settings() + "/velmo-utility.json");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QJsonObject other = QJsonDocument::fromJson(source.readAll()).object();
    other["source"] = identityOf("future-app").toJson();
    other["schemaVersion"] = 2;
    writeFile(settings() + "/future-app.json", QJsonDocument(other).toJson());
    other["source"] = identityOf("bad-values").toJson();
    other["schemaVersion"] = 1;
    other["values"] = QJsonObject{{"station.grid", "nope"}};
    writeFile(settings() + "/bad-values.json", QJsonDocument(other).toJson());
    ::mkfifo(QFile::encodeName(settings() + "/fifo.json").constData(), 0600);
    // A name the Settings window would list, of one letter under 30,000 combining marks.
    OrluneIdentity piled = identityOf("piled-marks");
    // 30,000 combining marks on one letter is far past the 30 in a row that validation accepts.
    piled.appName = "e" + QString(30'000, QChar(0x0301));
    other["source"] = piled.toJson();
    other["values"] = QJsonObject{};
    writeFile(settings() + "/piled-marks.json", QJsonDocument(other).toJson(QJsonDocument::Compact));

    QStringList order;
    for (const OrluneSettingsSnapshot& snapshot : snapshotsIn(root()))
        order.append(snapshot.source.appID);
    EXPECT_EQ(order, (QStringList{"durval-utility", "marvek-radio-utility", "ombra-radio-utility",
                                  "velmo-utility"}));
}

// A snapshot another member wrote is listed only when every text the Settings window shows of it is one line
// of characters a file can carry, as a contact's fields are; each written as its JSON escape, so a lone
// surrogate reaches the reader as it is.
TEST_F(OrluneSettingsFolder, ASnapshotHoldingAControlCharacterOrOneNoFileCanCarryIsNotListed)
{
    // Nothing is published here, so the folder the reader scans is made by hand.
    ASSERT_TRUE(QDir().mkpath(settings()));
    const struct {
        const char* name;
        QByteArray escaped;
        bool listed;
    } cases[] = {
        {"letters", "Ada", true},
        {"Hindi", "\\u0905\\u0926\\u093e", true},
        {"a whole pair", "\\ud83d\\udc4d", true},
        {"NUL", "A\\u0000B", false},
        {"TAB", "A\\tB", false},
        {"ESC", "A\\u001b[31mB", false},
        {"DEL", "A\\u007fB", false},
        {"C1 next line", "A\\u0085B", false},
        {"C1 control sequence introducer", "A\\u009bB", false},
        {"U+FFFE", "A\\ufffeB", false},
        {"U+FFFF", "A\\uffffB", false},
        {"a lone high surrogate", "A\\ud800B", false},
        {"a lone low surrogate", "A\\udc00B", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = settings() + "/other-app.json";
        // The snapshot is assembled as raw bytes so each escape reaches the parser exactly as
        // written; building it through QJsonObject would re-encode the text.
        const QByteArray source =
            QJsonDocument(identityOf("other-app").toJson()).toJson(QJsonDocument::Compact);
        const QByteArray head = R"({"schemaVersion":1,"updatedAtUTC":"2025-01-02T03:04:05.678Z",)";
        // In a value.
        writeFile(file, head + R"("source":)" + source + R"(,"values":{"station.operatorName":")" +
                            c.escaped + R"("}})");
        // Each case overwrites the same file, so the listing holds one snapshot or none.
        EXPECT_EQ(snapshotsIn(root()).size(), c.listed ? 1 : 0);
        // In a name the window shows beside the values.
        QByteArray named = source;
        // This swaps the appName value for the escaped text. The ASSERT_NE stops a case that
        // replaced nothing from passing untested.
        named.replace(R"("other-app name")", R"(")" + c.escaped + R"(")");
        ASSERT_NE(named, source);
        writeFile(file, head + R"("source":)" + named + R"(,"values":{}})");
        EXPECT_EQ(snapshotsIn(root()).size(), c.listed ? 1 : 0);
        // And this member's own values are refused for publishing alike.
        EXPECT_EQ(!OrluneStore::validateSettings(
                       {{"station.qthCity",
                         QJsonDocument::fromJson(R"([")" + c.escaped + R"("])").array().at(0).toString()}})
                       .has_value(),
                  c.listed);
    }
}

// Spaces after the closing brace are valid JSON, so padding sets the file size exactly. Only the
// file of exactly 64,000 bytes is listed; the one of 64,001 bytes is left out.
TEST_F(OrluneSettingsFolder, SnapshotSizeLimitIsInclusive)
{
    ASSERT_TRUE(QDir().mkpath(settings()));
    auto padded = [](const QString& appID, qsizetype size) {
        QJsonObject object{{"schemaVersion", 1},
                           {"source", identityOf(appID).toJson()},
                           {"updatedAtUTC", "2025-01-02T03:04:05.678Z"},
                           {"values", QJsonObject{}}};
        QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
        // The pad is the target size less the compact length. For example, a 200-byte object
        // padded to 64,000 gets 63,800 spaces.
        return bytes + QByteArray(size - bytes.size(), ' ');
    };
    writeFile(settings() + "/fits.json", padded("fits", 64'000));
    writeFile(settings() + "/over.json", padded("over", 64'001));
    const QList<OrluneSettingsSnapshot> listed = snapshotsIn(root());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].source.appID, "fits");
}

} // namespace
} // namespace velmo
