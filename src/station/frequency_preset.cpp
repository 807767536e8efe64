#include "station/frequency_preset.h"

#include "radio/frequency_text.h"
#include "support/graphemes.h"

namespace velmo
{

namespace
{

const QString notSavedSentence = QStringLiteral(
    "Could not save presets: the settings file on this Mac cannot be written. Nothing was changed.");

} // namespace

QString message(FrequencyPresetError error)
{
    switch (error) {
    case FrequencyPresetError::invalidName:
        return QStringLiteral("Enter a short name of 1–40 characters.");
    case FrequencyPresetError::invalidFrequency:
        return QStringLiteral(
            "Enter a positive MHz value with up to six decimal places. This is a stored note, "
            "not a model range check.");
    case FrequencyPresetError::full:
        return QStringLiteral("This model already has 20 local presets. Remove one before adding another.");
    case FrequencyPresetError::notSaved:
        return notSavedSentence;
    }
    return {};
}

QString message(FrequencyPresetArchiveError error)
{
    switch (error) {
    case FrequencyPresetArchiveError::tooLarge:
        return QStringLiteral("Preset archive exceeds 64 KB. No data was changed.");
    case FrequencyPresetArchiveError::invalidFile:
        return QStringLiteral("This is not a valid Velmo Varovoz preset file. Nothing was imported.");
    case FrequencyPresetArchiveError::unsupportedVersion:
        return QStringLiteral("This preset file uses an unsupported format version. Nothing was imported.");
    case FrequencyPresetArchiveError::wrongModel:
        return QStringLiteral("The file belongs to another radio model. Select that model before importing.");
    case FrequencyPresetArchiveError::invalidPreset:
        return QStringLiteral("The file contains an invalid preset or repeated ID. Nothing was imported.");
    case FrequencyPresetArchiveError::full:
        return QStringLiteral("Import would exceed 20 presets for this model. Remove some first; nothing was "
                              "imported.");
    case FrequencyPresetArchiveError::notSaved:
        return notSavedSentence;
    }
    return {};
}

bool FrequencyPresetRules::withinBounds(const FrequencyPreset& preset)
{
    const qsizetype characters = graphemeCount(preset.name);
    return characters >= 1 && characters <= maximumNameCharacters &&
           FrequencyText::withinBounds(preset.hertz);
}

} // namespace velmo
