#include "logbook/adif/adif_contact_fields.h"

#include "logbook/adif/adif_export.h"

namespace velmo
{

namespace
{
using ADIFContactFields::Mode;

// What MODE and SUBMODE say, each trimmed and upper-cased; without MODE, the application field for Other.
// `value` gives a field's first value by name.
template <typename Value> std::optional<Mode> modeOfADIFFields(Value value)
{
    const auto modeField = value(QStringLiteral("MODE"));
    const QString mode = modeField ? modeField->trimmed().toUpper() : QString();
    std::optional<QString> submode = value(QStringLiteral("SUBMODE"));
    if (submode)
        submode = submode->trimmed().toUpper();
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

QString radioModelOfMyRig(const std::optional<QString>& myRig)
{
    return myRig.value_or(QString()).trimmed();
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
    const QList<ADIFField> written = modeFields(contact);
    const auto writtenValue = [&written](const QString& name) -> std::optional<QString> {
        for (const auto& [fieldName, value] : written)
            if (fieldName == name)
                return value;
        return std::nullopt;
    };
    if (modeOfADIFFields(writtenValue) != stored) {
        fields.append({ADIFNames::storedMode.adiName, QSOModes::rawValue(contact.mode)});
        if (contact.originalADIFMode)
            fields.append({ADIFNames::storedADIFMode.adiName, *contact.originalADIFMode});
        if (contact.originalADIFSubmode)
            fields.append({ADIFNames::storedADIFSubmode.adiName, *contact.originalADIFSubmode});
    }
    if (!contact.radioModel.isEmpty() && radioModelOfMyRig(contact.radioModel) != contact.radioModel)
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
    return modeOfADIFFields([&fields](const QString& name) { return firstValue(fields, name); });
}

QString ADIFContactFields::radioModel(const ADIFRecordFields& fields)
{
    if (const auto stored = firstValue(fields, ADIFNames::storedRadioModel.adiName))
        return *stored;
    return radioModelOfMyRig(firstValue(fields, QStringLiteral("MY_RIG")));
}

} // namespace velmo
