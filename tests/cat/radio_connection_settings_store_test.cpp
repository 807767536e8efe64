#include "cat/radio_connection_settings_store.h"
#include "common/qt_printers.h"
#include "common/wait_until.h"
#include "support/user_defaults.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using Settings = RadioConnectionSettings;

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

TEST_F(ConnectionSettingsStoreTest, FreshDomainMigratesTheG90Defaults)
{
    store.migrateLegacyOnce();
    EXPECT_EQ(store.load("G90"), (Settings{"", "88", 19200, 2}));
    EXPECT_EQ(Settings::fromJson(storedMap().value("G90")), (Settings{"", "88", 19200, 2}));
    EXPECT_EQ(defaults.boolean(RadioConnectionSettingsStore::migratedKey), true);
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

TEST_F(ConnectionSettingsStoreTest, AnExistingEntryIsNotReplacedByTheLegacyKeys)
{
    defaults.setJson(RadioConnectionSettingsStore::profilesKey,
                     R"({"G90":{"portPath":"/dev/ttyACM0","addressHex":"70","baudRate":9600}})");
    defaults.setString("selectedSerialPath", "/dev/ttyUSB1");
    store.migrateLegacyOnce();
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

// Loads and saves write nothing the operator did not ask for: whatever the file holds (no marker, legacy
// keys, a file another program has just emptied), a load takes no settings lock and writes nothing, and a
// save writes only its own change. The migration runs only when asked (at the start of a process).
TEST_F(ConnectionSettingsStoreTest, NoLoadOrSaveMigrates)
{
    const QString path = defaults.filePath();
    const QString lock = path + ".write-lock";
    const auto fileHolds = [&](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("[General]\nselectedSerialPath=/dev/ttyUSB1\n")}) {
        SCOPED_TRACE(bytes.toStdString());
        ASSERT_NO_FATAL_FAILURE(fileHolds(bytes));
        QFile::remove(lock);
        UserDefaults reader(path);
        RadioConnectionSettingsStore readerStore(reader);
        EXPECT_EQ(readerStore.load("G90"), Settings::defaults("G90"));
        EXPECT_FALSE(QFile::exists(lock));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes);
    }
    UserDefaults reader(path);
    ASSERT_TRUE(test::waitUntil([&] { return reader.readingSettled(); }));
    RadioConnectionSettingsStore readerStore(reader);
    ASSERT_EQ(
        readerStore.saveChanges(Settings::defaults("G90"), {"/dev/ttyACM0", "88", 19200, 2}, "G90").status,
        std::nullopt);
    EXPECT_FALSE(reader.contains(RadioConnectionSettingsStore::migratedKey));
    EXPECT_EQ(readerStore.load("G90").portPath, "/dev/ttyACM0");
}

} // namespace
} // namespace velmo
