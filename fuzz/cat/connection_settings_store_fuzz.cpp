// The connection-settings store's decoding of an arbitrary stored document: a save for one model keeps
// every other entry unchanged and a document that is no object at all byte for byte; what is saved reads
// back as saved.
#include "fuzz_defaults.h"

#include "cat/radio_connection_settings_store.h"
#include "support/json_reading.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto defaults = fuzz::freshDefaults();
    defaults->setBool(RadioConnectionSettingsStore::migratedKey, true);
    const QString& key = RadioConnectionSettingsStore::profilesKey;
    defaults->setJson(key, fuzz::bytes(data, size));
    // Later comparisons use the bytes the defaults actually hold, read back here, rather than the
    // raw input.
    const QByteArray stored = defaults->json(key).value_or(QByteArray());

    RadioConnectionSettingsStore store(*defaults);
    const QString model = QStringLiteral("G90");
    const RadioConnectionSettings loaded = store.load(model);
    // Whatever the stored document holds, the loaded settings must already be normalized.
    VELMO_FUZZ_CHECK(loaded == loaded.normalized());
    (void)store.load(QStringLiteral("X6100"));

    RadioConnectionSettings changed = loaded;
    changed.portPath = QStringLiteral("/dev/ttyUSB7");
    // The save is given the loaded settings as the old value, so only the port path differs, and a
    // later load must return exactly the normalized change.
    store.saveChanges(loaded, changed, model);
    VELMO_FUZZ_CHECK(store.load(model) == changed.normalized());

    const QJsonDocument before = readJson(stored);
    const QJsonObject after = readJson(defaults->json(key).value_or(QByteArray())).object();
    // For a document that is not a JSON object, some key beginning with the unreadable-copy prefix
    // must hold the stored bytes unchanged.
    if (!before.isObject()) {
        bool kept = false;
        for (const QString& name : readSettingsFile(defaults->filePath()).values.keys())
            kept = kept || (name.startsWith(RadioConnectionSettingsStore::unreadableCopyKey) &&
                            defaults->json(name) == stored);
        VELMO_FUZZ_CHECK(kept);
        return 0;
    }
    const QJsonObject original = before.object();
    // Members are compared as written bytes, so any re-encoding of another model's entry fails the
    // check, and not just a changed value.
    const QMap<QString, QByteArray> originalMembers = fuzz::membersAsWritten(original);
    const QMap<QString, QByteArray> afterMembers = fuzz::membersAsWritten(after);
    for (auto it = originalMembers.begin(); it != originalMembers.end(); ++it) {
        if (it.key() != model)
            VELMO_FUZZ_CHECK(afterMembers.value(it.key()) == it.value());
    }
    return 0;
}
