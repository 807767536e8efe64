#include "cat/radio_connection_settings_store.h"

#include "cat/radio_connection_settings_edit.h"
#include "support/json_reading.h"
#include "support/json_writer.h"
#include "support/settings_writes.h"
#include "support/user_defaults.h"
#include "support/window_settings.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velmo
{

const QString RadioConnectionSettingsStore::profilesKey = QStringLiteral("velmoConnectionSettings.v1");
const QString RadioConnectionSettingsStore::migratedKey =
    QStringLiteral("velmoConnectionSettings.migratedLegacy");
const QString RadioConnectionSettingsStore::unreadableCopyKey =
    QStringLiteral("velmoConnectionSettings.v1.unreadable");
const QString RadioConnectionSettingsStore::notSavedSentence =
    QStringLiteral("Could not save the connection settings: the settings file on this Mac cannot be written. "
                   "They apply until the application quits.");

namespace
{

const QString legacyModelKey = QStringLiteral("selectedRadioModel");
const QString legacyPortKey = QStringLiteral("selectedSerialPath");
const QString legacyBaudKey = QStringLiteral("catBaudRate");

// The stored document: entries are decoded one model at a time, so one unreadable entry costs only
// its own model. `whole` is false when data is present but is no JSON object at all.
struct StoredProfiles {
    QJsonObject entries;
    bool whole = true;
};

StoredProfiles readProfiles(const std::optional<QByteArray>& data)
{
    if (!data)
        return {};
    const QJsonDocument document = readJson(*data);
    if (!document.isObject())
        return {{}, false};
    return {document.object(), true};
}

RadioConnectionSettings storedOrDefaults(const StoredProfiles& stored, const QString& model)
{
    if (const auto settings = RadioConnectionSettings::fromJson(stored.entries.value(model)))
        return settings->normalized();
    return RadioConnectionSettings::defaults(model).normalized();
}

// Puts one model's entry into the stored document as `values` holds it now.
void storeEntry(UserDefaults::Edit& values, const QString& model, const RadioConnectionSettings& settings)
{
    const QString& key = RadioConnectionSettingsStore::profilesKey;
    const std::optional<QByteArray> data = values.json(key);
    StoredProfiles stored = readProfiles(data);
    if (!stored.whole && data) {
        // Nothing in it can be read, but it is not ours to lose: keep the text aside, beside any earlier
        // copy, before replacing it.
        values.setJson(values.unusedKey(RadioConnectionSettingsStore::unreadableCopyKey), *data);
    }
    stored.entries.insert(model, settings.toJson());
    values.setJson(key, writeJson(stored.entries, JsonWriteOptions{false, true}));
}

} // namespace

RadioConnectionSettings RadioConnectionSettingsStore::load(const QString& model)
{
    return storedOrDefaults(readProfiles(defaults_.json(profilesKey)), model);
}

RadioConnectionSettingsStore::Saved
RadioConnectionSettingsStore::saveChanges(const RadioConnectionSettings& before,
                                          const RadioConnectionSettings& edited, const QString& model)
{
    Saved saved;
    saved.status = defaults_.edit([&](UserDefaults::Edit& values) {
        RadioConnectionSettings merged = storedOrDefaults(readProfiles(values.json(profilesKey)), model);
        takeEditedFields(merged, before, edited);
        saved.settings = merged;
        storeEntry(values, model, merged.normalized());
    });
    return saved;
}

RadioConnectionSettings RadioConnectionSettingsStore::saveChangesSoon(const RadioConnectionSettings& before,
                                                                      const RadioConnectionSettings& edited,
                                                                      const QString& model)
{
    // Named by model and edited fields, so each key typed replaces the one before it.
    const QStringList fields = editedFieldNames(before, edited);
    defaults_.editSoon(profilesKey + '/' + model + '/' + fields.join(','),
                       [before, edited, model](UserDefaults::Edit& values) {
                           RadioConnectionSettings merged =
                               storedOrDefaults(readProfiles(values.json(profilesKey)), model);
                           takeEditedFields(merged, before, edited);
                           storeEntry(values, model, merged.normalized());
                       });
    return load(model);
}

bool RadioConnectionSettingsStore::isPendingName(const QString& name)
{
    return name.startsWith(profilesKey + '/');
}

void RadioConnectionSettingsStore::migrateLegacyAtStart(UserDefaults& defaults)
{
    // Remembered on the defaults object, so it goes with it; a file it is pointed at later is another one.
    static const char* const queuedFor = "velmoConnectionMigrationQueuedFor";
    QStringList files = defaults.property(queuedFor).toStringList();
    const QString file = defaults.filePath();
    if (files.contains(file))
        return;
    files << file;
    defaults.setProperty(queuedFor, files);
    settingsWriteQueue().async(
        [store = RadioConnectionSettingsStore(defaults)]() mutable { store.migrateLegacyOnce(); });
}

void RadioConnectionSettingsStore::migrateLegacyOnce()
{
    // A file another program is still writing is left alone: a later start migrates.
    if (!defaults_.readingSettled() || defaults_.boolean(migratedKey).value_or(false))
        return;
    // Decided under the lock on the file as stored now: two processes starting at once carry the legacy keys
    // over once, and a file another program is writing is waited for (or the edit refused), never taken for
    // one without the marker, even once it has stayed empty or gone past the wait.
    defaults_.edit([](UserDefaults::Edit& values) {
        if (!values.fromWholeFile() || values.boolean(migratedKey).value_or(false))
            return;
        const QString legacyModel = values.string(legacyModelKey).value_or(WindowSettings::defaultRadioModel);
        // An entry that is present, even one that cannot be read, is newer than the legacy keys.
        if (!readProfiles(values.json(profilesKey)).entries.contains(legacyModel)) {
            RadioConnectionSettings legacy = RadioConnectionSettings::defaults(legacyModel);
            legacy.portPath = values.string(legacyPortKey).value_or(QString());
            // A legacy speed that is not a number reads as 0, which normalises to 19200.
            if (values.contains(legacyBaudKey))
                legacy.baudRate = static_cast<int>(
                    std::clamp<qint64>(values.integer(legacyBaudKey).value_or(0), INT_MIN, INT_MAX));
            storeEntry(values, legacyModel, legacy.normalized());
        }
        values.setBool(migratedKey, true);
    });
}

} // namespace velmo
