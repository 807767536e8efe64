#pragma once

#include <QList>
#include <QString>
#include <QUuid>

namespace velmo
{

// A named frequency kept for one radio model as a planning note; it never tunes the radio.
struct FrequencyPreset {
    QUuid id;
    QString name;
    qint64 hertz = 0;

    bool operator==(const FrequencyPreset&) const = default;
};

struct FrequencyPresetArchive {
    int schemaVersion = 1;
    QString model;
    QList<FrequencyPreset> presets;
};

struct FrequencyPresetImportResult {
    QList<FrequencyPreset> presets; // the model's complete list after the merge
    int importedCount = 0;
    int skippedCount = 0;

    bool operator==(const FrequencyPresetImportResult&) const = default;
};

enum class FrequencyPresetError { invalidName, invalidFrequency, full, notSaved };
QString message(FrequencyPresetError error);

enum class FrequencyPresetArchiveError {
    tooLarge,
    invalidFile,
    unsupportedVersion,
    wrongModel,
    invalidPreset,
    full,
    notSaved
};
QString message(FrequencyPresetArchiveError error);

namespace FrequencyPresetRules
{
inline constexpr int maximumNameCharacters = 40;

// A stored or imported preset is shown only with a name of 1 to 40 characters and a frequency within
// FrequencyText's bounds.
bool withinBounds(const FrequencyPreset& preset);
} // namespace FrequencyPresetRules

} // namespace velmo
