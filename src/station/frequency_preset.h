#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace velmo
{

enum class UserDefaultsError;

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

// The not-saved cases name why the settings file did not take the presets: notSaved is a file that cannot be
// written; the others a file another program is changing (or that was emptied or cut just now), one that
// cannot be read, presets that would make it larger than it may be, a write record beside it that cannot
// be used, and a disk with no room left.
enum class FrequencyPresetError {
    invalidName,      // empty, or more than 40 characters
    nameBeyondBounds, // a name of few characters that carries more combining marks in a row than any text
    nameTooLarge,     // 40 characters or fewer that take more code units than 40 characters may
    nameControlCharacter,
    nameUnwritableCharacter,
    invalidFrequency,
    full,
    notSaved,
    notSavedFileChanging,
    notSavedFileUnreadable,
    notSavedTooLarge,
    notSavedWriteRecord,
    notSavedDiskFull
};
QString message(FrequencyPresetError error);
FrequencyPresetError presetNotSaved(UserDefaultsError error);

namespace FrequencyPresetRules
{
// The one rule of a name, wherever it comes from (the form, after its trim; an archive; the stored list): 1
// to 40 characters, within their size bounds (TextBounds: no more than 30 combining marks in a row, 16 code
// units a character), and one line of characters a file can carry (TextCharacters). A name of one letter
// and thousands of marks is one character, yet takes seconds to lay out wherever presets are listed.
enum class NameFault {
    none,
    empty,
    characters,
    combiningRun,
    codeUnits,
    controlCharacter,
    unwritableCharacter
};
} // namespace FrequencyPresetRules

// Why an archive was refused. An invalid preset names the preset, by its place in the file, and its fault, in
// the words the form uses for a typed one.
struct FrequencyPresetArchiveError {
    enum class Kind {
        tooLarge,
        invalidFile,
        unsupportedVersion,
        wrongModel,
        invalidPreset,
        full,
        notSaved,
        notSavedFileChanging,
        notSavedFileUnreadable,
        notSavedTooLarge,
        notSavedWriteRecord,
        notSavedDiskFull
    };
    using enum Kind;
    // invalidPreset's faults: an ID an earlier preset of the file holds, white space at an end of the name
    // (the form trims it; a file keeps what it holds), a name's fault (nameFault) or a frequency out of
    // bounds.
    enum class PresetFault { repeatedID, nameSpaces, name, frequency };

    Kind kind = Kind::invalidFile;
    int presetNumber = 0; // invalidPreset only: the refused preset's place in the file, from 1
    FrequencyPreset preset;
    PresetFault fault = PresetFault::name;
    FrequencyPresetRules::NameFault nameFault{}; // PresetFault::name
    int earlierNumber = 0;                       // repeatedID: the earlier preset holding the ID

    FrequencyPresetArchiveError(Kind kind = Kind::invalidFile) : kind(kind) {}
    bool operator==(const FrequencyPresetArchiveError&) const = default;
};
QString message(const FrequencyPresetArchiveError& error);
FrequencyPresetArchiveError archiveNotSaved(UserDefaultsError error);

namespace FrequencyPresetRules
{
inline constexpr int maximumNameCharacters = 40;

// Judged in that order, each test only on what the cheaper ones let through: a pasted name of megabytes
// costs no more than its first few hundred code units.
NameFault nameFault(const QString& name);
// The form's refusal of a name of that fault (after its trim); none for a name without fault.
std::optional<FrequencyPresetError> nameRefusal(NameFault fault);
// A stored or imported preset is shown only with a name without fault and a frequency within
// FrequencyText's bounds.
bool withinBounds(const FrequencyPreset& preset);
} // namespace FrequencyPresetRules

} // namespace velmo
