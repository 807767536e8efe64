#include "station/frequency_preset.h"

#include "cat/settings_refusal.h"
#include "radio/frequency_text.h"
#include "support/graphemes.h"
#include "support/user_defaults.h"

namespace velmo
{

namespace
{

QString notSavedSentence(UserDefaultsError error)
{
    QString sentence = QStringLiteral("Could not save presets: ") + SettingsRefusal::cause(error) +
                       QStringLiteral(" Nothing was changed");
    if (SettingsRefusal::passesBySettling(error))
        sentence +=
            QStringLiteral(" and nothing you entered is lost; try again once it has settled (at most ") +
            SettingsRefusal::longestWait() + ')';
    return sentence + '.';
}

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
        return notSavedSentence(UserDefaultsError::notWritable);
    case FrequencyPresetError::notSavedFileChanging:
        return notSavedSentence(UserDefaultsError::rewriteUnderWay);
    case FrequencyPresetError::notSavedFileUnreadable:
        return notSavedSentence(UserDefaultsError::unreadableFile);
    case FrequencyPresetError::notSavedTooLarge:
        return notSavedSentence(UserDefaultsError::tooLarge);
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
        return notSavedSentence(UserDefaultsError::notWritable);
    case FrequencyPresetArchiveError::notSavedFileChanging:
        return notSavedSentence(UserDefaultsError::rewriteUnderWay);
    case FrequencyPresetArchiveError::notSavedFileUnreadable:
        return notSavedSentence(UserDefaultsError::unreadableFile);
    case FrequencyPresetArchiveError::notSavedTooLarge:
        return notSavedSentence(UserDefaultsError::tooLarge);
    }
    return {};
}

FrequencyPresetError presetNotSaved(UserDefaultsError error)
{
    switch (error) {
    case UserDefaultsError::rewriteUnderWay:
        return FrequencyPresetError::notSavedFileChanging;
    case UserDefaultsError::unreadableFile:
        return FrequencyPresetError::notSavedFileUnreadable;
    case UserDefaultsError::tooLarge:
        return FrequencyPresetError::notSavedTooLarge;
    case UserDefaultsError::notWritable:
        break;
    }
    return FrequencyPresetError::notSaved;
}

FrequencyPresetArchiveError archiveNotSaved(UserDefaultsError error)
{
    switch (error) {
    case UserDefaultsError::rewriteUnderWay:
        return FrequencyPresetArchiveError::notSavedFileChanging;
    case UserDefaultsError::unreadableFile:
        return FrequencyPresetArchiveError::notSavedFileUnreadable;
    case UserDefaultsError::tooLarge:
        return FrequencyPresetArchiveError::notSavedTooLarge;
    case UserDefaultsError::notWritable:
        break;
    }
    return FrequencyPresetArchiveError::notSaved;
}

bool FrequencyPresetRules::withinBounds(const FrequencyPreset& preset)
{
    const qsizetype characters = graphemeCount(preset.name);
    return characters >= 1 && characters <= maximumNameCharacters &&
           FrequencyText::withinBounds(preset.hertz);
}

} // namespace velmo
