#include "cat/radio_connection_settings_store.h"
#include "common/qt_printers.h"
#include "common/wait_until.h"
#include "support/background_work.h"
#include "support/settings_writes.h"
#include "support/user_defaults.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <semaphore>
#include <utility>

namespace velmo
{
namespace
{

using Settings = RadioConnectionSettings;

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A whole entry edited from what the model loads: every field that differs is stored.
UserDefaultsStatus save(RadioConnectionSettingsStore& store, const Settings& settings, const QString& model)
{
    return store.saveChanges(store.load(model), settings, model).status;
}

class ConnectionSettingsStoreTest : public ::testing::Test
{
  protected:
    QJsonObject storedMap() const
    {
        return QJsonDocument::fromJson(defaults.json(RadioConnectionSettingsStore::profilesKey).value_or(""))
            .object();
    }

    QByteArray fileBytes() const { return fileContents(defaults.filePath()); }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath("defaults.ini")};
    RadioConnectionSettingsStore store{defaults};
};

TEST(RadioConnectionSettings, DefaultsPerModel)
{
    EXPECT_EQ(Settings::defaults("G90"), (Settings{"", "88", 19200, 2}));
    EXPECT_EQ(Settings::defaults("X6100"), (Settings{"", "A4", 19200, 2}));
    for (const char* model : {"G106", "X5105", "X6200", "g90"})
        EXPECT_EQ(Settings::defaults(model).addressHex, "") << model;
}

TEST(RadioConnectionSettings, NormalisationKeepsOnlyAllowedSpeedsAndTimeouts)
{
    for (const int baud : {9600, 19200, 38400, 115200})
        EXPECT_EQ(Settings({"", "", baud, 2}).normalized().baudRate, baud);
    for (const int baud : {0, -1, 4800, 57600, 230400})
        EXPECT_EQ(Settings({"", "", baud, 2}).normalized().baudRate, 19200) << baud;
    for (const int seconds : {1, 2, 3, 5, 10})
        EXPECT_EQ(Settings({"", "", 19200, seconds}).normalized().responseTimeoutSeconds, seconds);
    for (const int seconds : {0, 4, 7, 11, -2})
        EXPECT_EQ(Settings({"", "", 19200, seconds}).normalized().responseTimeoutSeconds, 2) << seconds;
    // Texts stay exactly as typed.
    EXPECT_EQ(Settings({" /dev/ttyUSB0", "0x88 ", 4800, 7}).normalized(),
              Settings({" /dev/ttyUSB0", "0x88 ", 19200, 2}));
}

TEST(RadioConnectionSettings, Decoding)
{
    const auto decode = [](const char* json) {
        return Settings::fromJson(QJsonDocument::fromJson(json).object());
    };
    EXPECT_EQ(
        decode(
            R"({"portPath":"/dev/ttyUSB0","addressHex":"88","baudRate":38400,"responseTimeoutSeconds":5})"),
        (Settings{"/dev/ttyUSB0", "88", 38400, 5}));
    EXPECT_EQ(decode(R"({"portPath":"","addressHex":"88","baudRate":4800})"), (Settings{"", "88", 4800, 2}));
    EXPECT_EQ(decode(R"({"portPath":"","addressHex":"88"})"), std::nullopt);
    EXPECT_EQ(decode(R"({"portPath":"","addressHex":"88","baudRate":"19200"})"), std::nullopt);
    EXPECT_EQ(decode(R"({"portPath":"","addressHex":"88","baudRate":19200.5})"), std::nullopt);
    EXPECT_EQ(decode(R"({"portPath":7,"addressHex":"88","baudRate":19200})"), std::nullopt);
    EXPECT_EQ(decode(R"({"portPath":"","addressHex":"88","baudRate":19200,"responseTimeoutSeconds":"2"})"),
              std::nullopt);
}

TEST_F(ConnectionSettingsStoreTest, LegacyKeysMigrateOnceForTheLegacyModel)
{
    defaults.setString("selectedRadioModel", "X6100");
    defaults.setString("selectedSerialPath", "/dev/ttyUSB1");
    defaults.setInteger("catBaudRate", 38400);

    store.migrateLegacyOnce();
    EXPECT_EQ(store.load("G90"), (Settings{"", "88", 19200, 2}));
    EXPECT_EQ(store.load("X6100"), (Settings{"/dev/ttyUSB1", "A4", 38400, 2}));
    EXPECT_FALSE(storedMap().contains("G90"));

    // Later changes of the legacy keys are never read again, and the legacy keys stay in place.
    defaults.setString("selectedSerialPath", "/dev/ttyUSB9");
    defaults.setString("selectedRadioModel", "G90");
    store.migrateLegacyOnce();
    EXPECT_EQ(store.load("X6100").portPath, "/dev/ttyUSB1");
    EXPECT_EQ(store.load("G90").portPath, "");
    EXPECT_EQ(defaults.integer("catBaudRate"), 38400);
}

TEST_F(ConnectionSettingsStoreTest, LegacySpeedsAreNormalised)
{
    const std::pair<const char*, int> cases[] = {{"4800", 19200}, {"fast", 19200}, {"115200", 115200}};
    for (const auto& [legacy, expected] : cases) {
        QTemporaryDir scratch;
        UserDefaults domain(scratch.filePath("defaults.ini"));
        domain.setString("catBaudRate", legacy);
        RadioConnectionSettingsStore migrated(domain);
        migrated.migrateLegacyOnce();
        EXPECT_EQ(migrated.load("G90").baudRate, expected) << legacy;
    }
}

// An entry of the legacy model is newer than the legacy keys: the start leaves the file alone, and the
// operator's first write stores the marker without touching that entry.
TEST_F(ConnectionSettingsStoreTest, AnExistingEntryIsNotReplacedByTheLegacyKeys)
{
    defaults.setJson(RadioConnectionSettingsStore::profilesKey,
                     R"({"G90":{"portPath":"/dev/ttyACM0","addressHex":"70","baudRate":9600}})");
    defaults.setString("selectedSerialPath", "/dev/ttyUSB1");
    const QByteArray before = fileBytes();
    EXPECT_TRUE(store.migrateLegacyOnce());
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(store.load("G90"), (Settings{"/dev/ttyACM0", "70", 9600, 2}));

    ASSERT_EQ(save(store, {"/dev/ttyACM1", "", 9600, 1}, "G106"), std::nullopt);
    EXPECT_EQ(store.load("G90"), (Settings{"/dev/ttyACM0", "70", 9600, 2}));
    EXPECT_EQ(defaults.boolean(RadioConnectionSettingsStore::migratedKey), true);
}

TEST_F(ConnectionSettingsStoreTest, SavingNormalisesAndKeepsOtherModels)
{
    save(store, {"/dev/ttyUSB0", "88", 115200, 4}, "G90");
    save(store, {"/dev/ttyACM0", "", 4800, 10}, "G106");
    EXPECT_EQ(store.load("G90"), (Settings{"/dev/ttyUSB0", "88", 115200, 2}));
    EXPECT_EQ(store.load("G106"), (Settings{"/dev/ttyACM0", "", 19200, 10}));
    EXPECT_EQ(storedMap().value("G90").toObject().value("responseTimeoutSeconds").toInt(), 2);
    EXPECT_EQ(store.load("X6200"), Settings::defaults("X6200"));
}

// One unreadable entry costs only its own model: the others still load, and saving any model keeps
// the unreadable entry exactly as it was stored.
TEST_F(ConnectionSettingsStoreTest, AnUnreadableEntryLosesNothingElse)
{
    defaults.setBool(RadioConnectionSettingsStore::migratedKey, true);
    const QJsonObject brokenX6100{{"portPath", "/dev/ttyUSB3"}, {"addressHex", "A4"}};
    defaults.setJson(RadioConnectionSettingsStore::profilesKey,
                     QJsonDocument(QJsonObject{{"X6100", brokenX6100},
                                               {"G90", Settings{"/dev/ttyUSB0", "88", 38400, 3}.toJson()}})
                         .toJson(QJsonDocument::Compact));

    EXPECT_EQ(store.load("X6100"), Settings::defaults("X6100"));
    EXPECT_EQ(store.load("G90"), (Settings{"/dev/ttyUSB0", "88", 38400, 3}));

    save(store, {"/dev/ttyACM1", "", 9600, 1}, "G106");
    EXPECT_EQ(store.load("G90"), (Settings{"/dev/ttyUSB0", "88", 38400, 3}));
    EXPECT_EQ(store.load("G106"), (Settings{"/dev/ttyACM1", "", 9600, 1}));
    EXPECT_EQ(storedMap().value("X6100").toObject(), brokenX6100);

    // Saving the broken model itself replaces its entry.
    save(store, {"/dev/ttyUSB3", "A4", 19200, 2}, "X6100");
    EXPECT_EQ(store.load("X6100"), (Settings{"/dev/ttyUSB3", "A4", 19200, 2}));
}

TEST_F(ConnectionSettingsStoreTest, AWhollyUnreadableDocumentIsSetAsideBeforeItIsReplaced)
{
    defaults.setBool(RadioConnectionSettingsStore::migratedKey, true);
    defaults.setJson(RadioConnectionSettingsStore::profilesKey, "{\"G90\": {truncated");
    EXPECT_EQ(store.load("G90"), Settings::defaults("G90"));
    save(store, {"/dev/ttyUSB0", "88", 19200, 2}, "G90");
    EXPECT_EQ(store.load("G90"), (Settings{"/dev/ttyUSB0", "88", 19200, 2}));
    EXPECT_EQ(defaults.json(RadioConnectionSettingsStore::unreadableCopyKey), "{\"G90\": {truncated");

    // A second unreadable document goes beside the first copy, never over it.
    defaults.setJson(RadioConnectionSettingsStore::profilesKey, "[\"second\"]");
    save(store, {"/dev/ttyUSB1", "88", 19200, 2}, "G90");
    EXPECT_EQ(defaults.json(RadioConnectionSettingsStore::unreadableCopyKey), "{\"G90\": {truncated");
    EXPECT_EQ(defaults.json(RadioConnectionSettingsStore::unreadableCopyKey + "-2"), "[\"second\"]");
}

// The edit's result is what the window keeps for the run; the store keeps nothing a later write could
// put back.
TEST(ConnectionSettingsStoreUnwritable, ASaveThatDoesNotReachTheFileIsReportedAndStoresNothing)
{
    QTemporaryDir folder;
    const QString blocker = folder.filePath("blocker");
    QFile(blocker).open(QIODevice::WriteOnly);
    UserDefaults defaults(blocker + "/defaults.ini");
    RadioConnectionSettingsStore store(defaults);
    const Settings edited{"/dev/ttyUSB0", "88", 38400, 3};
    const auto saved = store.saveChanges(store.load("G90"), edited, "G90");
    EXPECT_EQ(saved.status, UserDefaultsError::notWritable);
    EXPECT_EQ(saved.settings, edited);
    EXPECT_EQ(store.load("G90"), Settings::defaults("G90"));
}

// Loads write nothing: whatever the file holds (no marker, legacy keys, a file another program has just
// emptied), a load takes no settings lock and leaves the file as it was. The operator's first save carries
// the legacy keys over with its own change, keeping the legacy values it did not change.
TEST_F(ConnectionSettingsStoreTest, LoadsWriteNothingAndTheFirstSaveCarriesTheLegacyOver)
{
    const QString path = defaults.filePath();
    const QString lock = path + ".write-lock";
    const auto fileHolds = [&](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    for (const QByteArray& bytes : {QByteArray(), QByteArray("[General]\nselectedSerialPath=/dev/ttyUSB1\n"
                                                             "catBaudRate=38400\n")}) {
        SCOPED_TRACE(bytes.toStdString());
        ASSERT_NO_FATAL_FAILURE(fileHolds(bytes));
        QFile::remove(lock);
        UserDefaults reader(path);
        RadioConnectionSettingsStore readerStore(reader);
        (void)readerStore.load("G90");
        EXPECT_FALSE(QFile::exists(lock));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes);
    }
    UserDefaults reader(path);
    ASSERT_TRUE(test::waitUntil([&] { return reader.readingSettled(); }));
    RadioConnectionSettingsStore readerStore(reader);
    // Until then a load answers the legacy settings for their model.
    EXPECT_EQ(readerStore.load("G90"), (Settings{"/dev/ttyUSB1", "88", 38400, 2}));
    // Edited from what the window showed before the file settled (the defaults): only the port is the
    // operator's.
    ASSERT_EQ(
        readerStore.saveChanges(Settings::defaults("G90"), {"/dev/ttyACM0", "88", 19200, 2}, "G90").status,
        std::nullopt);
    EXPECT_EQ(reader.boolean(RadioConnectionSettingsStore::migratedKey), true);
    EXPECT_EQ(readerStore.load("G90"), (Settings{"/dev/ttyACM0", "88", 38400, 2}));
    // The start that comes later has nothing left to carry over.
    const QByteArray saved = fileBytes();
    EXPECT_TRUE(readerStore.migrateLegacyOnce());
    EXPECT_EQ(fileBytes(), saved);
}

// The start writes only where legacy keys are to be carried over: over no file, a whole file without
// legacy keys or marker, or a file holding only a comment, it takes no settings lock and leaves the file
// byte for byte as it was.
TEST(ConnectionSettingsMigration, NothingToCarryOverWritesNothing)
{
    const std::pair<const char*, std::optional<QByteArray>> files[] = {
        {"no file", std::nullopt},
        {"whole, no legacy keys", QByteArray("[General]\nselectedRadioModel=G106\nownCall=K1ABC\n")},
        {"a comment only", QByteArray("; kept by hand\n")},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        QTemporaryDir folder;
        const QString path = folder.filePath("defaults.ini");
        if (bytes) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*bytes);
        }
        UserDefaults defaults(path);
        ASSERT_TRUE(test::waitUntil([&] { return defaults.readingSettled(); }));
        RadioConnectionSettingsStore::migrateLegacyAtStart(defaults);
        settingsWriteQueue().waitForDone();
        EXPECT_TRUE(RadioConnectionSettingsStore(defaults).migrateLegacyOnce());
        EXPECT_FALSE(QFile::exists(path + ".write-lock"));
        QFile file(path);
        EXPECT_EQ(file.exists(), bytes.has_value());
        if (bytes) {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), *bytes);
        }
    }
}

// The start's carrying-over is no write the operator asked for: a quit meanwhile does not wait for it (its
// reads on a disk that hangs would hold the quit), and, left to run, it still carries the legacy keys.
TEST(ConnectionSettingsMigration, AQuitDoesNotWaitForIt)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("defaults.ini");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "[General]\nselectedRadioModel=X6100\nselectedSerialPath=/dev/ttyUSB1\ncatBaudRate=38400\n");
    }
    UserDefaults defaults(path);
    ASSERT_TRUE(test::waitUntil([&] { return defaults.readingSettled(); }));
    ASSERT_TRUE(BackgroundWork::waitForAll(std::chrono::seconds(60)));
    // The queue held by a read that hangs, so the carrying-over waits its turn.
    std::binary_semaphore readHangs(0);
    settingsWriteQueue().async([&] { readHangs.acquire(); }, AtProcessEnd::cutOff);
    RadioConnectionSettingsStore::migrateLegacyAtStart(defaults);
    EXPECT_EQ(BackgroundWork::unfinishedWrites(), 0);
    readHangs.release();
    settingsWriteQueue().waitForDone();
    EXPECT_EQ(defaults.boolean(RadioConnectionSettingsStore::migratedKey), true);
    EXPECT_EQ(RadioConnectionSettingsStore(defaults).load("X6100"),
              (Settings{"/dev/ttyUSB1", "A4", 38400, 2}));
}

// A legacy file changed just before the start: the migration waits (and writes nothing) until the file has
// settled; a connection change the operator made meanwhile carries the legacy values it did not change, and
// the migration then has nothing left to do. (Its retry once the file settles is in the window tests.)
TEST(ConnectionSettingsMigration, ALegacyFileNotYetSettledIsLeftForLater)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("defaults.ini");
    const QByteArray legacy("[General]\nselectedRadioModel=X6100\nselectedSerialPath=/dev/ttyUSB1\n"
                            "catBaudRate=38400\n");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(legacy);
        // Dated ahead: this process sees it as just changed however slowly the test runs.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(3600),
                                     QFileDevice::FileModificationTime));
    }
    UserDefaults defaults(path);
    RadioConnectionSettingsStore store(defaults);
    ASSERT_FALSE(defaults.readingSettled());
    EXPECT_FALSE(store.migrateLegacyOnce());
    EXPECT_EQ(fileContents(path), legacy);

    const Settings shown = store.load("X6100");
    EXPECT_EQ(shown, Settings::defaults("X6100"));
    Settings edited = shown;
    edited.responseTimeoutSeconds = 5;
    // Waits for the file to go quiet, then writes the operator's field over the legacy values.
    const auto saved = store.saveChanges(shown, edited, "X6100");
    ASSERT_EQ(saved.status, std::nullopt);
    EXPECT_EQ(saved.settings, (Settings{"/dev/ttyUSB1", "A4", 38400, 5}));
    EXPECT_EQ(defaults.boolean(RadioConnectionSettingsStore::migratedKey), true);

    const QByteArray written = fileContents(path);
    EXPECT_TRUE(store.migrateLegacyOnce());
    EXPECT_EQ(fileContents(path), written);
    EXPECT_EQ(store.load("X6100"), (Settings{"/dev/ttyUSB1", "A4", 38400, 5}));
}

} // namespace
} // namespace velmo
