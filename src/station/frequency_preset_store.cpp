/*
 * Stores every model's presets in one JSON object under a single user-defaults key. Each write
 * goes through update, which reads the value as stored now, hands the model's readable presets to
 * a caller's function, and writes back that function's list together with whatever could not be
 * read. load and exportArchive only read. importArchive checks an archive fully before its merge
 * runs inside that same read-modify-write. Decoding of single presets is left to
 * FrequencyPresetCodec throughout.
 */
#include "station/frequency_preset_store.h"

#include "radio/frequency_text.h"
#include "station/frequency_preset_codec.h"
#include "support/json_reading.h"
#include "support/json_writer.h"
#include "support/time_formats.h"
#include "support/user_defaults.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace velmo
{

// The stored object as far as it could be read. Members and entries that could not be read are
// kept as they were, so a write for one model never drops what it did not understand.
struct FrequencyPresetStore::Stored {
    QJsonObject object;                        // every member, read or not
    std::optional<QByteArray> unreadableWhole; // a stored value that is not a JSON object at all

    // A member that is not an array yields an empty list, and entries that fail to decode are
    // skipped, so the order of the readable entries is kept.
    QList<FrequencyPreset> presets(const QString& model) const
    {
        QList<FrequencyPreset> result;
        const QJsonValue member = object.value(model);
        if (!member.isArray())
            return result;
        for (const QJsonValue& entry : member.toArray()) {
            if (std::optional<FrequencyPreset> preset = FrequencyPresetCodec::decode(entry))
                result.append(*preset);
        }
        return result;
    }
};

// Absent bytes give an empty object. Bytes that fail to parse, or parse to something other than an
// object, are kept whole in unreadableWhole while the object stays empty, so update starts the new
// value from nothing but can still set the old bytes aside.
FrequencyPresetStore::Stored FrequencyPresetStore::readStored(const std::optional<QByteArray>& bytes)
{
    Stored stored;
    if (!bytes)
        return stored;
    QJsonParseError error;
    const QJsonDocument document = readJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        stored.unreadableWhole = *bytes;
    else
        stored.object = document.object();
    return stored;
}

// Out-of-bounds presets are passed over and do not count toward the cap. For example, with 25
// decodable entries of which the 2nd and 5th are out of bounds, the result holds the first 20
// in-bounds ones, ending at stored entry 22.
QList<FrequencyPreset> FrequencyPresetStore::shownPresets(const Stored& stored, const QString& model)
{
    QList<FrequencyPreset> shown;
    for (const FrequencyPreset& preset : stored.presets(model)) {
        if (FrequencyPresetRules::withinBounds(preset))
            shown.append(preset);
        if (shown.size() == maximumPresets)
            break;
    }
    return shown;
}

namespace
{

// The first of base, base-2, base-3, ... that the object does not hold, so no earlier copy is replaced.
QString unusedMember(const QJsonObject& object, const QString& base)
{
    // Example: if both "X1.unreadable" and "X1.unreadable-2" exist, the loop tries "-2", then
    // "-3", and returns "X1.unreadable-3".
    QString name = base;
    for (int n = 2; object.contains(name); ++n)
        name = base + '-' + QString::number(n);
    return name;
}

} // namespace

// The whole read, change and write happens inside one defaults_->edit call, so the list that
// change sees is the one stored at that moment. The returned status holds a reason only when the
// settings file refused the value.
UserDefaultsStatus FrequencyPresetStore::update(const QString& model, const ListChange& change) const
{
    const UserDefaultsStatus status = defaults_->edit([&](UserDefaults::Edit& values) {
        Stored stored = readStored(values.json(key));
        // change sees the shown list, so decodable entries that are out of bounds or beyond the
        // cap are in neither the new list nor the kept unreadable entries below.
        const std::optional<QList<FrequencyPreset>> presets = change(shownPresets(stored, model));
        // Returning nothing from change leaves the stored value untouched, and the unreadable copy
        // below is not made either.
        if (!presets)
            return;
        if (stored.unreadableWhole) {
            // Kept beside the new value rather than overwritten: the operator's data is never thrown away.
            const QString copyKey =
                values.unusedKey(key + ".unreadable-" + fileStampUTC(QDateTime::currentDateTimeUtc()));
            values.setJson(copyKey, *stored.unreadableWhole);
        }
        QJsonArray entries;
        for (const FrequencyPreset& preset : *presets)
            entries.append(FrequencyPresetCodec::encode(preset));
        // Entries of this model that could not be read stay stored after the readable ones.
        const QJsonValue previous = stored.object.value(model);
        // The readable entries of the old array were already given to change, so only the ones
        // that fail to decode are appended here, after the new list.
        if (previous.isArray()) {
            for (const QJsonValue& entry : previous.toArray()) {
                if (!FrequencyPresetCodec::decode(entry))
                    entries.append(entry);
            }
        } else if (!previous.isUndefined()) {
            stored.object.insert(unusedMember(stored.object, model + ".unreadable"), previous);
        }
        stored.object.insert(model, entries);
        values.setJson(key,
                       writeJson(stored.object, JsonWriteOptions{.pretty = false, .escapeSlashes = true}));
    });
    // A write that failed stored nothing: this run goes on with what is stored, as the operator was told.
    return status;
}

QList<FrequencyPreset> FrequencyPresetStore::load(const QString& model) const
{
    return shownPresets(readStored(defaults_->json(key)), model);
}

// The name is trimmed before it is checked, and the checked name is the one stored. The frequency
// is parsed from MHz text into hertz before any write starts.
std::variant<QList<FrequencyPreset>, FrequencyPresetError>
FrequencyPresetStore::add(const QString& model, const QString& name, const QString& mhz) const
{
    // The name as an archive or the stored list would hold it, judged by their rule.
    const QString trimmed = name.trimmed();
    if (const auto refused = FrequencyPresetRules::nameRefusal(FrequencyPresetRules::nameFault(trimmed)))
        return *refused;
    const std::optional<qint64> hertz = FrequencyText::hertz(mhz);
    if (!hertz)
        return FrequencyPresetError::invalidFrequency;
    QList<FrequencyPreset> added;
    bool full = false;
    const UserDefaultsStatus status =
        update(model, [&](QList<FrequencyPreset> presets) -> std::optional<QList<FrequencyPreset>> {
            // The cap is tested against the list as stored at write time, which may hold presets
            // added elsewhere since this window last loaded.
            if (presets.size() >= maximumPresets) {
                full = true;
                return std::nullopt;
            }
            presets.append(FrequencyPreset{QUuid::createUuid(), trimmed, *hertz});
            added = presets;
            return presets;
        });
    // full is tested before status: when the list is full, change returned nothing, so no write
    // was attempted.
    if (full)
        return FrequencyPresetError::full;
    if (status)
        return presetNotSaved(*status);
    return added;
}

// Every preset with a matching id is removed. The list is written back even when nothing matched,
// so that case still reports the write's status.
std::variant<QList<FrequencyPreset>, FrequencyPresetError> FrequencyPresetStore::remove(const QString& model,
                                                                                        const QUuid& id) const
{
    QList<FrequencyPreset> kept;
    const UserDefaultsStatus status = update(model, [&](QList<FrequencyPreset> presets) {
        presets.removeIf([&](const FrequencyPreset& preset) { return preset.id == id; });
        kept = presets;
        return std::optional(presets);
    });
    if (status)
        return presetNotSaved(*status);
    return kept;
}

// The archive is built from load, so it holds only in-bounds presets, at most the cap. The size
// limit is tested on the pretty-printed bytes that would be saved.
std::variant<QByteArray, FrequencyPresetArchiveError>
FrequencyPresetStore::exportArchive(const QString& model) const
{
    QJsonArray presets;
    for (const FrequencyPreset& preset : load(model))
        presets.append(FrequencyPresetCodec::encode(preset));
    const QJsonObject archive{{"schemaVersion", 1}, {"model", model}, {"presets", presets}};
    QByteArray bytes = writeJson(archive, JsonWriteOptions{.pretty = true, .escapeSlashes = true});
    if (bytes.size() > maximumArchiveBytes)
        return FrequencyPresetArchiveError::tooLarge;
    return bytes;
}

namespace
{

// Unlike reading stored values, a single entry that fails to decode rejects the whole archive.
// schemaVersion must be a whole number; for example, 1.5 fails the comparison with its integer
// part.
std::optional<FrequencyPresetArchive> decodeArchive(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = readJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value("schemaVersion");
    const QJsonValue model = object.value("model");
    const QJsonValue presets = object.value("presets");
    if (!version.isDouble() || version.toDouble() != double(version.toInteger()) || !model.isString() ||
        !presets.isArray())
        return std::nullopt;
    FrequencyPresetArchive archive{int(version.toInteger()), model.toString(), {}};
    for (const QJsonValue& entry : presets.toArray()) {
        const std::optional<FrequencyPreset> preset = FrequencyPresetCodec::decode(entry);
        if (!preset)
            return std::nullopt;
        archive.presets.append(*preset);
    }
    return archive;
}

// The first repeated ID, else the first preset the form would not have saved as it stands (its name judged
// untrimmed: a file keeps what it holds).
std::optional<FrequencyPresetArchiveError> invalidPreset(const QList<FrequencyPreset>& presets)
{
    using Fault = FrequencyPresetArchiveError::PresetFault;
    // Preset numbers are 1-based for the operator: the preset at index 3 is reported as preset 4.
    const auto refused = [&](qsizetype index, Fault fault) {
        FrequencyPresetArchiveError error(FrequencyPresetArchiveError::invalidPreset);
        error.presetNumber = int(index) + 1;
        error.preset = presets[index];
        error.fault = fault;
        return error;
    };
    QHash<QUuid, qsizetype> ids;
    // Repeated IDs are searched over the whole list before any name or frequency check, so a
    // repeat at index 5 is reported even when index 2 has a bad name. If indices 0 and 3 share an
    // id, presetNumber is 4 and earlierNumber is 1.
    for (qsizetype i = 0; i < presets.size(); ++i) {
        if (const auto earlier = ids.constFind(presets[i].id); earlier != ids.constEnd()) {
            FrequencyPresetArchiveError error = refused(i, Fault::repeatedID);
            error.earlierNumber = int(*earlier) + 1;
            return error;
        }
        ids.insert(presets[i].id, i);
    }
    for (qsizetype i = 0; i < presets.size(); ++i) {
        const FrequencyPreset& preset = presets[i];
        if (const auto fault = FrequencyPresetRules::nameFault(preset.name);
            fault != FrequencyPresetRules::NameFault::none) {
            FrequencyPresetArchiveError error = refused(i, Fault::name);
            error.nameFault = fault;
            return error;
        }
        // Names are not trimmed here, so " FT8" passes nameFault but is refused for its spaces.
        if (preset.name != preset.name.trimmed())
            return refused(i, Fault::nameSpaces);
        if (!FrequencyText::withinBounds(preset.hertz))
            return refused(i, Fault::frequency);
    }
    return std::nullopt;
}

} // namespace

// The checks run cheapest first: byte size before parsing, then version, model, count and each
// preset. The merge itself runs only on an archive that passed every check.
std::variant<FrequencyPresetImportResult, FrequencyPresetArchiveError>
FrequencyPresetStore::importArchive(const QByteArray& data, const QString& model) const
{
    if (data.size() > maximumArchiveBytes)
        return FrequencyPresetArchiveError::tooLarge;
    const std::optional<FrequencyPresetArchive> archive = decodeArchive(data);
    if (!archive)
        return FrequencyPresetArchiveError::invalidFile;
    if (archive->schemaVersion != 1)
        return FrequencyPresetArchiveError::unsupportedVersion;
    if (archive->model != model)
        return FrequencyPresetArchiveError::wrongModel;
    if (archive->presets.size() > maximumPresets)
        return FrequencyPresetArchiveError::full;
    if (auto refused = invalidPreset(archive->presets))
        return *refused;

    FrequencyPresetImportResult result;
    bool full = false;
    const UserDefaultsStatus status =
        update(model, [&](const QList<FrequencyPreset>& stored) -> std::optional<QList<FrequencyPreset>> {
            // The result starts from the list as stored when the write runs, so the counts reflect
            // that list rather than the one the window showed.
            result = FrequencyPresetImportResult{stored, 0, 0};
            for (const FrequencyPreset& preset : archive->presets) {
                // A preset counts as present when its id matches, or when both its frequency and
                // its case-insensitive name match a kept preset. This includes presets added
                // earlier from this same archive. For example, "ft8" at 14074000 is skipped beside
                // a stored "FT8" at 14074000.
                const bool present =
                    std::any_of(result.presets.begin(), result.presets.end(), [&](const auto& kept) {
                        return kept.id == preset.id ||
                               (kept.hertz == preset.hertz &&
                                kept.name.compare(preset.name, Qt::CaseInsensitive) == 0);
                    });
                if (present) {
                    ++result.skippedCount;
                } else {
                    result.presets.append(preset);
                    ++result.importedCount;
                }
            }
            // The cap is tested after the merge, so an archive that fits on its own can still be
            // refused against the stored list.
            full = result.presets.size() > maximumPresets;
            // Nothing is written when everything was skipped. That result is still returned with
            // its counts, and the status of the unwritten edit is ignored below.
            if (full || result.importedCount == 0)
                return std::nullopt;
            return result.presets;
        });
    if (full)
        return FrequencyPresetArchiveError::full;
    if (result.importedCount > 0 && status)
        return archiveNotSaved(*status);
    return result;
}

} // namespace velmo
