#include "cat/radio_connection_settings_store.h"

#include "support/json_writer.h"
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

StoredProfiles readProfiles(const UserDefaults& defaults)
{
    const auto data = defaults.json(RadioConnectionSettingsStore::profilesKey);
    if (!data)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject())
        return {{}, false};
    return {document.object(), true};
}

} // namespace

RadioConnectionSettings RadioConnectionSettingsStore::load(const QString& model)
{
    migrateLegacyOnce();
    const StoredProfiles stored = readProfiles(defaults_);
    if (const auto settings = RadioConnectionSettings::fromJson(stored.entries.value(model)))
        return settings->normalized();
    return RadioConnectionSettings::defaults(model).normalized();
}

UserDefaultsStatus RadioConnectionSettingsStore::save(const RadioConnectionSettings& settings,
                                                      const QString& model)
{
    return storeEntry(model, settings.normalized());
}

void RadioConnectionSettingsStore::migrateLegacyOnce()
{
    if (defaults_.boolean(migratedKey).value_or(false))
        return;
    const QString legacyModel = defaults_.string(legacyModelKey).value_or(WindowSettings::defaultRadioModel);
    // An entry that is present, even one that cannot be read, is newer than the legacy keys.
    if (!readProfiles(defaults_).entries.contains(legacyModel)) {
        RadioConnectionSettings legacy = RadioConnectionSettings::defaults(legacyModel);
        legacy.portPath = defaults_.string(legacyPortKey).value_or(QString());
        // A legacy speed that is not a number reads as 0, which normalises to 19200.
        if (defaults_.contains(legacyBaudKey))
            legacy.baudRate = static_cast<int>(
                std::clamp<qint64>(defaults_.integer(legacyBaudKey).value_or(0), INT_MIN, INT_MAX));
        storeEntry(legacyModel, legacy.normalized());
    }
    defaults_.setBool(migratedKey, true);
}

UserDefaultsStatus RadioConnectionSettingsStore::storeEntry(const QString& model,
                                                            const RadioConnectionSettings& settings)
{
    StoredProfiles stored = readProfiles(defaults_);
    if (!stored.whole) {
        // Nothing in it can be read, but it is not ours to lose: keep the text aside, beside any earlier
        // copy, before replacing it.
        if (const auto data = defaults_.json(profilesKey)) {
            if (const UserDefaultsStatus failure =
                    defaults_.setJson(defaults_.unusedKey(unreadableCopyKey), *data))
                return failure;
        }
    }
    stored.entries.insert(model, settings.toJson());
    return defaults_.setJson(profilesKey, writeJson(stored.entries, JsonWriteOptions{false, true}));
}

} // namespace velmo
