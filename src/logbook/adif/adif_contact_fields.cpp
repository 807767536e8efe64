#include "logbook/adif/adif_contact_fields.h"

#include "logbook/adif/adif_export.h"
#include "logbook/contact/contact_field_rules.h"
#include "logbook/contact/contact_fields.h"
#include "logbook/contact/contact_text_rules.h"

namespace velmo
{

namespace
{
using ADIFContactFields::Mode;

// The record fields of the imported mode and submode, and of the radio note.
const QString& modeName()
{
    static const QString name = ContactFields::row(ContactField::mode).adiName;
    return name;
}
const QString& submodeName()
{
    static const QString name = ContactFields::row(ContactField::submode).adiName;
    return name;
}
const QString& radioModelName()
{
    static const QString name = ContactFields::row(ContactField::radioModel).adiName;
    return name;
}

// What MODE and SUBMODE say, each trimmed and upper-cased; without MODE, the application field for Other.
// `value` gives a field's first value by name.
template <typename Value> std::optional<Mode> modeOfADIFFields(Value value)
{
    const auto modeField = value(modeName());
    const QString mode =
        modeField ? ContactFields::normalised(ContactFields::row(ContactField::mode), *modeField) : QString();
    std::optional<QString> submode = value(submodeName());
    if (submode)
        submode = ContactFields::normalised(ContactFields::row(ContactField::submode), *submode);
    if (mode.isEmpty()) {
        if (value(ADIFNames::otherMode.adiName) == QStringLiteral("Other"))
            return Mode{};
        return std::nullopt;
    }
    if (mode == u"MFSK" && submode == QStringLiteral("FT4"))
        return Mode{QSOMode::ft4, std::nullopt, std::nullopt};
    if (!submode) {
        const auto named = QSOModes::fromRawValue(mode);
        if (named && *named != QSOMode::other)
            return Mode{*named, std::nullopt, std::nullopt};
    }
    return Mode{QSOMode::other, mode, submode};
}

QList<ADIFField> modeFieldsOf(const Mode& mode)
{
    switch (mode.mode) {
    case QSOMode::ft4:
        return {{modeName(), QStringLiteral("MFSK")}, {submodeName(), QStringLiteral("FT4")}};
    case QSOMode::other:
        if (mode.originalMode) {
            QList<ADIFField> fields{{modeName(), *mode.originalMode}};
            if (mode.originalSubmode)
                fields.append({submodeName(), *mode.originalSubmode});
            return fields;
        }
        return {{ADIFNames::otherMode.adiName, QStringLiteral("Other")}};
    default:
        return {{modeName(), QSOModes::rawValue(mode.mode)}};
    }
}

// What a reader makes of the mode fields this program writes for `mode`.
std::optional<Mode> modeAsWritten(const Mode& mode)
{
    const QList<ADIFField> written = modeFieldsOf(mode);
    return modeOfADIFFields([&written](const QString& name) -> std::optional<QString> {
        for (const auto& [fieldName, value] : written)
            if (fieldName == name)
                return value;
        return std::nullopt;
    });
}

// A stored field's value when it occurs once.
std::optional<QString> onlyValue(const ADIFRecordFields& fields, const QString& name)
{
    const auto found = fields.constFind(name);
    if (found == fields.cend() || found->size() != 1)
        return std::nullopt;
    return found->first();
}

// The stored mode with its imported mode and submode, when each is one a contact may hold.
std::optional<Mode> storedModeOf(const ADIFRecordFields& fields)
{
    for (const QString& name : {ADIFNames::storedADIFMode.adiName, ADIFNames::storedADIFSubmode.adiName})
        if (fields.value(name).size() > 1)
            return std::nullopt;
    // No value this program writes holds a control character, so none with one is its own.
    for (const QString& name : {ADIFNames::storedADIFMode.adiName, ADIFNames::storedADIFSubmode.adiName})
        if (fields.contains(name) && ContactTextRules::hasControlCharacter(fields.value(name).first()))
            return std::nullopt;
    const auto stored = onlyValue(fields, ADIFNames::storedMode.adiName);
    const auto named = stored ? QSOModes::fromRawValue(*stored) : std::nullopt;
    if (!named)
        return std::nullopt;
    // Taken as every way in takes a value: an earlier build's "mfsk " comes back as "MFSK".
    const auto taken = [&fields](const QString& name, ContactField field) -> std::optional<QString> {
        const auto value = firstValue(fields, name);
        if (!value)
            return std::nullopt;
        return ContactFields::normalised(ContactFields::row(field), *value);
    };
    const Mode mode{*named, taken(ADIFNames::storedADIFMode.adiName, ContactField::mode),
                    taken(ADIFNames::storedADIFSubmode.adiName, ContactField::submode)};
    if ((mode.originalMode && !ContactTextRules::validOriginalMode(*mode.originalMode)) ||
        (mode.originalSubmode && !ContactTextRules::validOriginalMode(*mode.originalSubmode)))
        return std::nullopt;
    return mode;
}
} // namespace

QList<ADIFField> ADIFContactFields::modeFields(const LocalQSO& contact)
{
    return modeFieldsOf({contact.mode, contact.originalADIFMode, contact.originalADIFSubmode});
}

QList<ADIFField> ADIFContactFields::storedFields(const LocalQSO& contact)
{
    QList<ADIFField> fields;
    // Judged by reading back what was written, with the readers' own rule.
    const Mode stored{contact.mode, contact.originalADIFMode, contact.originalADIFSubmode};
    if (modeAsWritten(stored) != stored) {
        fields.append({ADIFNames::storedMode.adiName, QSOModes::rawValue(contact.mode)});
        if (contact.originalADIFMode)
            fields.append({ADIFNames::storedADIFMode.adiName, *contact.originalADIFMode});
        if (contact.originalADIFSubmode)
            fields.append({ADIFNames::storedADIFSubmode.adiName, *contact.originalADIFSubmode});
    }
    if (!contact.radioModel.isEmpty() && contact.radioModel.trimmed() != contact.radioModel)
        fields.append({ADIFNames::storedRadioModel.adiName, contact.radioModel});
    return fields;
}

bool ADIFContactFields::isStoredField(const QString& name)
{
    return name == ADIFNames::storedMode.adiName || name == ADIFNames::storedADIFMode.adiName ||
           name == ADIFNames::storedADIFSubmode.adiName || name == ADIFNames::storedRadioModel.adiName;
}

bool ADIFContactFields::isOwnField(const QString& name)
{
    return isStoredField(name) || name == ADIFNames::otherMode.adiName;
}

QString ADIFContactFields::unusableValue()
{
    return QStringLiteral("\x01");
}

ADIFContactFields::Reading ADIFContactFields::read(const ADIFRecordFields& fields)
{
    Reading reading;
    // A repeated own field gives nothing: it is a bad one.
    const auto value = [&fields](const QString& name) {
        return isOwnField(name) ? onlyValue(fields, name) : firstValue(fields, name);
    };
    reading.mode = modeOfADIFFields(value);
    const auto stored = storedModeOf(fields);
    const bool storedTaken = stored && modeAsWritten(*stored) == reading.mode;
    if (storedTaken)
        reading.mode = stored;
    for (const ADIFApplicationField* own :
         {&ADIFNames::storedMode, &ADIFNames::storedADIFMode, &ADIFNames::storedADIFSubmode})
        if (!storedTaken && fields.contains(own->adiName))
            reading.unusedOwnFields.append(own->adiName);
    // The field for Other counts only where MODE says nothing.
    const bool otherMarkUsed = value(modeName()).value_or(QString()).trimmed().isEmpty() &&
                               value(ADIFNames::otherMode.adiName) == QStringLiteral("Other");
    if (!otherMarkUsed && fields.contains(ADIFNames::otherMode.adiName))
        reading.unusedOwnFields.append(ADIFNames::otherMode.adiName);

    reading.radioModel = ContactFields::normalised(ContactFields::row(ContactField::radioModel),
                                                   value(radioModelName()).value_or(QString()));
    if (fields.contains(ADIFNames::storedRadioModel.adiName)) {
        const auto storedRig = onlyValue(fields, ADIFNames::storedRadioModel.adiName);
        // Agreeing, it is used, and taken as MY_RIG is: trimmed, as every way in takes a radio note.
        if (!storedRig || ContactFieldRules::radioModelFault(*storedRig) ||
            storedRig->trimmed() != reading.radioModel)
            reading.unusedOwnFields.append(ADIFNames::storedRadioModel.adiName);
    }
    return reading;
}

} // namespace velmo
