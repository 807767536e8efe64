#include "logbook/adif/adif_contact_fields.h"

#include "logbook/adif/adif_export.h"

namespace velmo
{

namespace
{
using ADIFContactFields::Mode;

// What MODE and SUBMODE say, each trimmed and upper-cased; without MODE, the application field for Other.
std::optional<Mode> modeOfADIFFields(const ADIFRecordFields& fields)
{
    const auto modeField = firstValue(fields, QStringLiteral("MODE"));
    const QString mode = modeField ? modeField->trimmed().toUpper() : QString();
    std::optional<QString> submode = firstValue(fields, QStringLiteral("SUBMODE"));
    if (submode)
        submode = submode->trimmed().toUpper();
    if (mode.isEmpty()) {
        if (firstValue(fields, ADIFNames::otherMode.adiName) == QStringLiteral("Other"))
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

QString radioModelOfMyRig(const ADIFRecordFields& fields)
{
    return firstValue(fields, QStringLiteral("MY_RIG")).value_or(QString()).trimmed();
}

ADIFRecordFields asRead(const QList<ADIFField>& written)
{
    ADIFRecordFields fields;
    for (const auto& [name, value] : written)
        fields[name].append(value);
    return fields;
}
} // namespace

QList<ADIFField> ADIFContactFields::modeFields(const LocalQSO& contact)
{
    switch (contact.mode) {
    case QSOMode::ft4:
        return {{QStringLiteral("MODE"), QStringLiteral("MFSK")},
                {QStringLiteral("SUBMODE"), QStringLiteral("FT4")}};
    case QSOMode::other:
        if (contact.originalADIFMode) {
            QList<ADIFField> fields{{QStringLiteral("MODE"), *contact.originalADIFMode}};
            if (contact.originalADIFSubmode)
                fields.append({QStringLiteral("SUBMODE"), *contact.originalADIFSubmode});
            return fields;
        }
        return {{ADIFNames::otherMode.adiName, QStringLiteral("Other")}};
    default:
        return {{QStringLiteral("MODE"), QSOModes::rawValue(contact.mode)}};
    }
}

QList<ADIFField> ADIFContactFields::storedFields(const LocalQSO& contact)
{
    QList<ADIFField> fields;
    // Judged by reading back what was written, with the readers' own rule.
    const Mode stored{contact.mode, contact.originalADIFMode, contact.originalADIFSubmode};
    if (modeOfADIFFields(asRead(modeFields(contact))) != stored) {
        fields.append({ADIFNames::storedMode.adiName, QSOModes::rawValue(contact.mode)});
        if (contact.originalADIFMode)
            fields.append({ADIFNames::storedADIFMode.adiName, *contact.originalADIFMode});
        if (contact.originalADIFSubmode)
            fields.append({ADIFNames::storedADIFSubmode.adiName, *contact.originalADIFSubmode});
    }
    if (!contact.radioModel.isEmpty() &&
        radioModelOfMyRig(asRead({{QStringLiteral("MY_RIG"), contact.radioModel}})) != contact.radioModel)
        fields.append({ADIFNames::storedRadioModel.adiName, contact.radioModel});
    return fields;
}

std::optional<Mode> ADIFContactFields::mode(const ADIFRecordFields& fields)
{
    // The stored mode governs the imported mode and submode beside it; without it they are not used.
    if (const auto stored = firstValue(fields, ADIFNames::storedMode.adiName)) {
        const auto named = QSOModes::fromRawValue(*stored);
        if (!named)
            return std::nullopt;
        return Mode{*named, firstValue(fields, ADIFNames::storedADIFMode.adiName),
                    firstValue(fields, ADIFNames::storedADIFSubmode.adiName)};
    }
    return modeOfADIFFields(fields);
}

QString ADIFContactFields::radioModel(const ADIFRecordFields& fields)
{
    if (const auto stored = firstValue(fields, ADIFNames::storedRadioModel.adiName))
        return *stored;
    return radioModelOfMyRig(fields);
}

} // namespace velmo
