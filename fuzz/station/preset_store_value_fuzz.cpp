// The preset store's decoding of an arbitrary stored value: a write for one model keeps every other
// member, every entry it cannot read and a value that is no object at all, unchanged.
#include "fuzz_defaults.h"

#include "station/frequency_preset_store.h"
#include "support/json_reading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each run starts from empty defaults, so earlier inputs leave nothing behind.
    auto defaults = fuzz::freshDefaults();
    FrequencyPresetStore store(*defaults);
    const QString& key = FrequencyPresetStore::key;
    // The raw bytes go in as the store's whole value; they are read back as stored, or as empty
    // when nothing is kept.
    defaults->setJson(key, fuzz::bytes(data, size));
    const QByteArray stored = defaults->json(key).value_or(QByteArray());

    const QString model = QStringLiteral("G90");
    const QList<FrequencyPreset> shown = store.load(model);
    VELMO_FUZZ_CHECK(shown.size() <= FrequencyPresetStore::maximumPresets);
    // Adding fails only when the model's list is full, and then nothing is written.
    const auto added = store.add(model, QStringLiteral("Fuzz"), QStringLiteral("7.074"));
    if (!std::holds_alternative<QList<FrequencyPreset>>(added))
        return 0; // full: nothing was written

    const QJsonDocument before = readJson(stored);
    const QJsonObject after = readJson(defaults->json(key).value_or(QByteArray())).object();
    VELMO_FUZZ_CHECK(store.load(model).size() == shown.size() + 1);
    // A value that is no JSON object must survive byte for byte under a key beginning with key
    // plus ".unreadable", unless it was empty.
    if (!before.isObject()) {
        // The whole value is kept aside, byte for byte.
        bool kept = false;
        for (const QString& name : readSettingsFile(defaults->filePath()).values.keys())
            kept = kept || (name.startsWith(key + ".unreadable") && defaults->json(name) == stored);
        VELMO_FUZZ_CHECK(kept || stored.isEmpty());
        return 0;
    }
    const QJsonObject original = before.object();
    // Members are compared in their written form, so each one must come back byte-exact.
    const QMap<QString, QByteArray> originalMembers = fuzz::membersAsWritten(original);
    const QMap<QString, QByteArray> afterMembers = fuzz::membersAsWritten(after);
    for (auto it = originalMembers.begin(); it != originalMembers.end(); ++it) {
        if (it.key() != model)
            VELMO_FUZZ_CHECK(afterMembers.value(it.key()) == it.value());
    }
    const QJsonValue previous = original.value(model);
    // In an array, entries that lack a string id, a string name or a numeric hertz must reappear
    // unchanged; entries of the right shape may be read and rewritten.
    if (previous.isArray()) {
        QList<QByteArray> now;
        for (const QJsonValue& entry : after.value(model).toArray())
            now.append(fuzz::asWritten(entry));
        for (const QJsonValue& entry : previous.toArray()) {
            if (entry.isObject() && entry.toObject().value("id").isString() &&
                entry.toObject().value("name").isString() && entry.toObject().value("hertz").isDouble())
                continue; // may be readable
            VELMO_FUZZ_CHECK(now.contains(fuzz::asWritten(entry)));
        }
    } else if (!previous.isUndefined()) {
        bool kept = false;
        for (auto it = after.begin(); it != after.end(); ++it)
            kept = kept || (it.key().startsWith(model + ".unreadable") &&
                            fuzz::asWritten(it.value()) == fuzz::asWritten(previous));
        VELMO_FUZZ_CHECK(kept);
    }
    return 0;
}
