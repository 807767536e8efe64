/*
 * Turns preset and archive refusals into the sentences the user reads, and judges a preset name
 * against the one name rule. The not-saved cases of both error types come from a UserDefaultsError
 * through a single switch, notSavedCase, and go back to it through notSavedCause, which searches
 * that switch, so both message functions build the same not-saved sentence. A second table,
 * nameFaultRows, ties each name fault to the form's refusal and to the archive's wording, and
 * nameRefusal and presetFault both read it. nameFault tests emptiness, then size bounds, then
 * characters, so the costlier tests only ever see a bounded name.
 */
#include "station/frequency_preset.h"

#include "radio/frequency_text.h"
#include "support/graphemes.h"
#include "support/isolated_text.h"
#include "support/settings_refusal.h"
#include "support/text_bounds.h"
#include "support/text_characters.h"
#include "support/user_defaults.h"

#include <QStringList>

#include <optional>

namespace velmo
{

namespace
{

// Reads as "Could not save presets: <cause> Nothing was changed." When the cause passes by
// settling, "and nothing you entered is lost; try again once it has settled (at most <wait>)" is
// inserted before the final period.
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

// The not-saved cases of a preset error and an archive error share their names: one table for both ways.
template <typename Error> Error notSavedCase(UserDefaultsError error)
{
    switch (error) {
    case UserDefaultsError::rewriteUnderWay:
        return Error::notSavedFileChanging;
    case UserDefaultsError::unreadableFile:
        return Error::notSavedFileUnreadable;
    case UserDefaultsError::tooLarge:
        return Error::notSavedTooLarge;
    case UserDefaultsError::writeRecordUnusable:
        return Error::notSavedWriteRecord;
    case UserDefaultsError::diskFull:
        return Error::notSavedDiskFull;
    case UserDefaultsError::notWritable:
        break;
    }
    return Error::notSaved;
}

template <typename Error> std::optional<UserDefaultsError> notSavedCause(Error error)
{
    // Inverts notSavedCase by trying each cause in turn. notWritable comes first, so plain
    // notSaved maps back to it. A value outside the not-saved cases gives nullopt; the message
    // functions dereference the result only for not-saved cases. For an archive error, the whole
    // struct is compared, so a match also needs its other fields at their defaults, as
    // archiveNotSaved leaves them.
    for (const UserDefaultsError cause :
         {UserDefaultsError::notWritable, UserDefaultsError::rewriteUnderWay,
          UserDefaultsError::unreadableFile, UserDefaultsError::tooLarge,
          UserDefaultsError::writeRecordUnusable, UserDefaultsError::diskFull})
        if (notSavedCase<Error>(cause) == error)
            return cause;
    return std::nullopt;
}

} // namespace

QString message(FrequencyPresetError error)
{
    // The limits in these texts are literals. 640 is 40 characters at the 16 code units a
    // character that the name rule allows.
    switch (error) {
    case FrequencyPresetError::invalidName:
        return QStringLiteral("Enter a short name of 1–40 characters.");
    case FrequencyPresetError::nameBeyondBounds:
        return QStringLiteral(
            "Enter a short name of 1–40 characters, with at most 30 combining marks in a row.");
    case FrequencyPresetError::nameTooLarge:
        return QStringLiteral("Enter a shorter name: its characters take more than 640 UTF-16 code units, "
                              "the room of 40 characters.");
    case FrequencyPresetError::nameControlCharacter:
        return QStringLiteral("Enter a name without a control character (such as a tab) or a line break.");
    case FrequencyPresetError::nameUnwritableCharacter:
        return QStringLiteral("Enter a name without a character that no file can carry (U+FFFE, U+FFFF or "
                              "half of a surrogate pair).");
    case FrequencyPresetError::invalidFrequency:
        return QStringLiteral(
            "Enter a positive MHz value with up to six decimal places. This is a stored note, "
            "not a model range check.");
    case FrequencyPresetError::full:
        return QStringLiteral("This model already has 20 local presets. Remove one before adding another.");
    case FrequencyPresetError::notSaved:
    case FrequencyPresetError::notSavedFileChanging:
    case FrequencyPresetError::notSavedFileUnreadable:
    case FrequencyPresetError::notSavedTooLarge:
    case FrequencyPresetError::notSavedWriteRecord:
    case FrequencyPresetError::notSavedDiskFull:
        return notSavedSentence(*notSavedCause(error));
    }
    // Reached only for a value outside the listed enumerators; it gives an empty text.
    return {};
}

namespace
{

// A name's faults, as the form refuses a typed one and as an archive's refusal names them: one table for
// both.
struct NameFaultRow {
    FrequencyPresetRules::NameFault fault;
    FrequencyPresetError formRefusal;
    const char* inArchive; // after "preset N of the file …"
};
using NameFault = FrequencyPresetRules::NameFault;
// Both empty and over-long names get the form's invalidName, yet each has its own archive wording.
// NameFault::none has no row.
constexpr NameFaultRow nameFaultRows[] = {
    {NameFault::empty, FrequencyPresetError::invalidName, "has an empty name"},
    {NameFault::characters, FrequencyPresetError::invalidName, "has a name of more than 40 characters"},
    {NameFault::combiningRun, FrequencyPresetError::nameBeyondBounds,
     "has a name with more than 30 combining marks in a row"},
    {NameFault::codeUnits, FrequencyPresetError::nameTooLarge,
     "has a name whose characters take more than 640 UTF-16 code units, the room of 40 characters"},
    {NameFault::controlCharacter, FrequencyPresetError::nameControlCharacter,
     "has a name with a control character (such as a tab) or a line break"},
    {NameFault::unwritableCharacter, FrequencyPresetError::nameUnwritableCharacter,
     "has a name with a character that no file can carry (U+FFFE, U+FFFF or half of a surrogate pair)"},
};

// A linear search of six rows; none, or any fault not listed, gives nullptr.
const NameFaultRow* nameFaultRow(NameFault fault)
{
    for (const NameFaultRow& row : nameFaultRows)
        if (row.fault == fault)
            return &row;
    return nullptr;
}

// "preset 3 of the file (“FT8 calling” at 14.074000 MHz)": by its place, with the name and frequency it
// holds where they can be shown; a name at fault may be anything, thousands of marks included.
QString presetInFile(int number, const FrequencyPreset& preset)
{
    // A faulty name is left out of the text. For preset 3 with a faulty name at 14074000 Hz, this
    // reads "preset 3 of the file (at 14.074000 MHz)". If the frequency is out of bounds too, the
    // text is just "preset 3 of the file".
    QStringList known;
    if (FrequencyPresetRules::nameFault(preset.name) == NameFault::none)
        known.append(QStringLiteral("“") + isolatedText(preset.name) + QStringLiteral("”"));
    if (FrequencyText::withinBounds(preset.hertz))
        known.append(QStringLiteral("at ") + FrequencyText::mhz(preset.hertz) + QStringLiteral(" MHz"));
    QString text = QStringLiteral("preset ") + QString::number(number) + QStringLiteral(" of the file");
    if (!known.isEmpty())
        text += QStringLiteral(" (") + known.join(u' ') + u')';
    return text;
}

// A name fault with no row, such as none, falls through to "is invalid".
QString presetFault(const FrequencyPresetArchiveError& error)
{
    using Fault = FrequencyPresetArchiveError::PresetFault;
    switch (error.fault) {
    case Fault::repeatedID:
        return QStringLiteral("has the ID of preset ") + QString::number(error.earlierNumber);
    case Fault::nameSpaces:
        return QStringLiteral("has white space at an end of its name");
    case Fault::name:
        if (const NameFaultRow* row = nameFaultRow(error.nameFault))
            return QString::fromUtf8(row->inArchive);
        break;
    case Fault::frequency:
        return QStringLiteral("has a frequency outside 0.000001 to 9999.999999 MHz");
    }
    return QStringLiteral("is invalid");
}

} // namespace

// invalidPreset joins the place and the fault, e.g. "…repeated ID: preset 2 of the file (“Net”)
// has the ID of preset 1. Nothing was imported."
QString message(const FrequencyPresetArchiveError& error)
{
    using Kind = FrequencyPresetArchiveError::Kind;
    switch (error.kind) {
    case Kind::tooLarge:
        return QStringLiteral("Preset archive exceeds 64 KB. No data was changed.");
    case Kind::invalidFile:
        return QStringLiteral("This is not a valid Velmo Varovoz preset file. Nothing was imported.");
    case Kind::unsupportedVersion:
        return QStringLiteral("This preset file uses an unsupported format version. Nothing was imported.");
    case Kind::wrongModel:
        return QStringLiteral("The file belongs to another radio model. Select that model before importing.");
    case Kind::invalidPreset:
        return QStringLiteral(
                   "The file contains an invalid preset or repeated ID: %1 %2. Nothing was imported.")
            .arg(presetInFile(error.presetNumber, error.preset), presetFault(error));
    case Kind::full:
        return QStringLiteral("Import would exceed 20 presets for this model. Remove some first; nothing was "
                              "imported.");
    case Kind::notSaved:
    case Kind::notSavedFileChanging:
    case Kind::notSavedFileUnreadable:
    case Kind::notSavedTooLarge:
    case Kind::notSavedWriteRecord:
    case Kind::notSavedDiskFull:
        return notSavedSentence(*notSavedCause(error));
    }
    return {};
}

// Instantiates the shared switch for the form's error type, so callers need not name the template.
FrequencyPresetError presetNotSaved(UserDefaultsError error)
{
    return notSavedCase<FrequencyPresetError>(error);
}

// The same switch, giving an archive error whose kind is set and whose other fields stay at their
// defaults.
FrequencyPresetArchiveError archiveNotSaved(UserDefaultsError error)
{
    return notSavedCase<FrequencyPresetArchiveError>(error);
}

FrequencyPresetRules::NameFault FrequencyPresetRules::nameFault(const QString& name)
{
    // An empty name is refused before any bounds work.
    if (name.isEmpty())
        return NameFault::empty;
    // The bounds are judged against 40 characters. A name that passes reaches the character checks
    // only afterwards.
    switch (TextBounds::fault(name, maximumNameCharacters)) {
    case TextBounds::Fault::none:
        break;
    case TextBounds::Fault::codeUnits: {
        // Past the code units of 40 characters: said as what the start that could be taken shows, marks
        // piled on a letter or more than 40 characters; only a name of fewer, larger ones is told its size.
        const QString start = name.first(TextBounds::codeUnitBound(maximumNameCharacters) + 1);
        if (!TextBounds::isStreamSafe(start))
            return NameFault::combiningRun;
        return graphemeCount(start) > maximumNameCharacters ? NameFault::characters : NameFault::codeUnits;
    }
    case TextBounds::Fault::combiningRun:
        return NameFault::combiningRun;
    case TextBounds::Fault::characters:
        return NameFault::characters;
    }
    // Runs only on a name that is already within its size bounds.
    switch (TextCharacters::singleLineFault(name)) {
    case TextCharacters::Fault::none:
        break;
    case TextCharacters::Fault::controlCharacter:
        return NameFault::controlCharacter;
    case TextCharacters::Fault::unwritableCharacter:
        return NameFault::unwritableCharacter;
    }
    // Unicode's own line and paragraph separators break a row's line as a line feed does; a name typed or
    // pasted never holds one (every line field makes it a space).
    if (name.contains(QChar(0x2028)) || name.contains(QChar(0x2029)))
        return NameFault::controlCharacter;
    return NameFault::none;
}

// Reads the form's refusal from the shared table; none gives nullopt.
std::optional<FrequencyPresetError> FrequencyPresetRules::nameRefusal(NameFault fault)
{
    if (const NameFaultRow* row = nameFaultRow(fault))
        return row->formRefusal;
    return std::nullopt;
}

// The same test as an archive's name and frequency checks. The white-space and repeated-ID checks
// are not part of it.
bool FrequencyPresetRules::withinBounds(const FrequencyPreset& preset)
{
    return nameFault(preset.name) == NameFault::none && FrequencyText::withinBounds(preset.hertz);
}

} // namespace velmo
