#include "cat/radio_connection_settings_store.h"

#include "cat/radio_connection_settings_edit.h"
#include "support/field_limits.h"
#include "support/json_reading.h"
#include "support/json_writer.h"
#include "support/settings_refusal.h"
#include "support/settings_writes.h"
#include "support/termination_signals.h"
#include "support/user_defaults.h"
#include "support/window_settings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <optional>
#include <utility>

namespace velmo
{

const QString RadioConnectionSettingsStore::profilesKey = QStringLiteral("velmoConnectionSettings.v1");
const QString RadioConnectionSettingsStore::migratedKey =
    QStringLiteral("velmoConnectionSettings.migratedLegacy");
const QString RadioConnectionSettingsStore::unreadableCopyKey =
    QStringLiteral("velmoConnectionSettings.v1.unreadable");

QString RadioConnectionSettingsStore::notSavedSentence(UserDefaultsError error)
{
    QString sentence = QStringLiteral("Could not save the connection settings: ") +
                       SettingsRefusal::cause(error) +
                       QStringLiteral(" They apply until the application quits");
    if (SettingsRefusal::passesBySettling(error))
        sentence += QStringLiteral("; choose them again once it has settled (at most ") +
                    SettingsRefusal::longestWait() + QStringLiteral(") to keep them");
    return sentence + '.';
}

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

// The legacy single-radio settings still to be carried over: absent once the marker is stored, when neither
// the legacy port nor speed is there, or when the legacy model has an entry (even one that cannot be read,
// it is newer than the legacy keys). `values` is the believed reading or an edit's.
template <typename Values>
std::optional<std::pair<QString, RadioConnectionSettings>> legacyToCarry(const Values& values)
{
    if (values.boolean(RadioConnectionSettingsStore::migratedKey).value_or(false) ||
        (!values.contains(legacyPortKey) && !values.contains(legacyBaudKey)))
        return std::nullopt;
    const QString model = values.string(legacyModelKey).value_or(WindowSettings::defaultRadioModel);
    if (readProfiles(values.json(RadioConnectionSettingsStore::profilesKey)).entries.contains(model))
        return std::nullopt;
    RadioConnectionSettings legacy = RadioConnectionSettings::defaults(model);
    legacy.portPath = values.string(legacyPortKey).value_or(QString());
    // A legacy speed that is not a number reads as 0, which normalises to 19200.
    if (values.contains(legacyBaudKey))
        legacy.baudRate =
            static_cast<int>(std::clamp<qint64>(values.integer(legacyBaudKey).value_or(0), INT_MIN, INT_MAX));
    return std::pair(model, legacy.normalized());
}

// The model's settings as the operator sees them: its readable entry, else the legacy settings still to be
// carried over when they are the model's, else its defaults. An edit changes its fields over these, so an
// entry the operator's change writes keeps the legacy values it did not change.
template <typename Values>
RadioConnectionSettings storedOrDefaults(const Values& values, const QString& model)
{
    const StoredProfiles stored = readProfiles(values.json(RadioConnectionSettingsStore::profilesKey));
    if (const auto settings = RadioConnectionSettings::fromJson(stored.entries.value(model)))
        return settings->normalized();
    if (const auto legacy = legacyToCarry(values); legacy && legacy->first == model)
        return legacy->second;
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

// With the operator's first connection write over a whole file: the legacy settings still to be carried
// over go with it, and so does the marker.
void carryLegacyWith(UserDefaults::Edit& values)
{
    if (!values.fromWholeFile() || values.boolean(RadioConnectionSettingsStore::migratedKey).value_or(false))
        return;
    if (const auto legacy = legacyToCarry(values))
        storeEntry(values, legacy->first, legacy->second);
    values.setBool(RadioConnectionSettingsStore::migratedKey, true);
}

// One edit of the model's entry: only the fields in which `edited` differs from `before` are taken over
// the entry as stored now.
RadioConnectionSettings editEntry(UserDefaults::Edit& values, const RadioConnectionSettings& before,
                                  const RadioConnectionSettings& edited, const QString& model)
{
    carryLegacyWith(values);
    RadioConnectionSettings merged = storedOrDefaults(values, model);
    takeEditedFields(merged, before, edited);
    storeEntry(values, model, merged.normalized());
    return merged;
}

} // namespace

RadioConnectionSettings RadioConnectionSettingsStore::load(const QString& model)
{
    return storedOrDefaults(defaults_, model);
}

RadioConnectionSettingsStore::Saved
RadioConnectionSettingsStore::saveChanges(const RadioConnectionSettings& before,
                                          const RadioConnectionSettings& edited, const QString& model)
{
    Saved saved;
    saved.status = defaults_.edit(
        [&](UserDefaults::Edit& values) { saved.settings = editEntry(values, before, edited, model); });
    return saved;
}

RadioConnectionSettings RadioConnectionSettingsStore::saveChangesSoon(const RadioConnectionSettings& before,
                                                                      const RadioConnectionSettings& edited,
                                                                      const QString& model)
{
    // Named by model and edited fields, so each key typed replaces the one before it.
    const QStringList fields = editedFieldNames(before, edited);
    // The address is the one field typed into; the rest are choices.
    defaults_.editTypedSoon(
        profilesKey + '/' + model + '/' + fields.join(','), {{edited.addressHex, FieldLimits::civAddress}},
        [before, edited, model](UserDefaults::Edit& values) { editEntry(values, before, edited, model); });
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
    // A file that has not settled at start is migrated as soon as it does.
    const auto done = std::make_shared<std::atomic<bool>>(false);
    // Not a write the operator asked for: a quit does not wait for it (on a disk that hangs, its reads alone
    // would hold the quit for as long); one cut off leaves the file whole and is done at the next start.
    const auto attempt = [&defaults, done] {
        settingsWriteQueue().async(
            [store = RadioConnectionSettingsStore(defaults), done]() mutable {
                if (!*done && store.migrateLegacyOnce())
                    *done = true;
            },
            AtProcessEnd::cutOff);
    };
    QObject::connect(&defaults, &UserDefaults::readingSettledChanged, &defaults,
                     [attempt, done](bool settled) {
                         if (settled && !*done)
                             attempt();
                     });
    attempt();
}

bool RadioConnectionSettingsStore::migrateLegacyOnce()
{
    // A quit asked for at start writes nothing; a file another program is still writing is waited for:
    // tried again once it has settled.
    if (terminationRequested())
        return true;
    if (!defaults_.readingSettled())
        return false;
    // Nothing to carry over: nothing is written (the marker goes with the operator's first write).
    if (!legacyToCarry(defaults_))
        return true;
    // Decided again under the lock on the file as stored now: two processes starting at once carry the legacy
    // keys over once, and a file that is empty or cut short is never taken for one without the marker.
    const UserDefaultsStatus status = defaults_.edit([](UserDefaults::Edit& values) {
        if (!values.fromWholeFile())
            return;
        if (const auto legacy = legacyToCarry(values)) {
            storeEntry(values, legacy->first, legacy->second);
            values.setBool(migratedKey, true);
        }
    });
    return status != UserDefaultsError::rewriteUnderWay;
}

} // namespace velmo
