#pragma once

#include "logbook/contact/contact_fields.h"
#include "logbook/contact/local_qso.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace velmo
{

enum class ADIFExportFormat { adi, adx };

namespace ADIFExportFormats
{
QString rawValue(ADIFExportFormat format);
// "adi" or "adx"
QString filenameExtension(ADIFExportFormat format);
// Exactly "ADI" or "ADX".
std::optional<ADIFExportFormat> fromRawValue(QStringView text);
} // namespace ADIFExportFormats

// Why an export was refused. A control character refused names the first contact holding one and the
// field to edit, so a logbook that took one in from an earlier build is never stuck. Neither format writes
// a control character other than a line break, TAB and DEL included: what an export gives out, both readers
// take in again.
struct ADIFExportError {
    enum class Kind {
        noContacts,
        invalidDate,
        requiresUnicode,
        invalidADIText,
        invalidXMLText,
        tooLarge,
        beyondLimits, // a value an earlier build kept past today's size rules, which no reader takes in again
        unwritable,   // a character an earlier build kept that no ADIF file can carry
    };
    Kind kind = Kind::noContacts;
    QString callsign;    // requiresUnicode, invalidADIText, invalidXMLText, beyondLimits and unwritable only
    QDateTime startedAt; // the same
    QString field;       // the same: every field at fault as the edit form names it, "notes and radio note"

    ADIFExportError(Kind kind = Kind::noContacts) : kind(kind) {}
    bool operator==(const ADIFExportError&) const = default;
};
QString message(const ADIFExportError& error);

// A field of this program's own: under `adiName` in ADI (and in a record's field table), in ADX an APP
// element of this program's PROGRAMID with the FIELDNAME `adxFieldName` and the type S. `field`: the
// contact's field it carries, as a refusal names it.
struct ADIFApplicationField {
    QString adiName;
    QString adxFieldName;
    ContactField field;
};

// The names the ADIF exporter and readers share.
namespace ADIFNames
{
inline const QString programID = QStringLiteral("ReruvIveveda");
inline const QString adifVersion = QStringLiteral("3.1.6");
// Marks a contact of mode Other without an imported mode.
inline const ADIFApplicationField otherMode{QStringLiteral("VEV_UDAVOZAVODOZ_OZOZORIDAZAR"),
                                            QStringLiteral("ORIGINALMODE"), ContactField::mode};
// A contact's values as stored, where ADIF's own fields would not bring them back so (see ADIFContactFields).
inline const ADIFApplicationField storedMode{QStringLiteral("VEV_UDAVOZAVODOZ_STOREDMODE"),
                                             QStringLiteral("STOREDMODE"), ContactField::mode};
inline const ADIFApplicationField storedADIFMode{QStringLiteral("VEV_UDAVOZAVODOZ_STOREDADIFMODE"),
                                                 QStringLiteral("STOREDADIFMODE"), ContactField::mode};
inline const ADIFApplicationField storedADIFSubmode{QStringLiteral("VEV_UDAVOZAVODOZ_STOREDADIFSUBMODE"),
                                                    QStringLiteral("STOREDADIFSUBMODE"),
                                                    ContactField::submode};
inline const ADIFApplicationField storedRadioModel{QStringLiteral("VEV_UDAVOZAVODOZ_STOREDRIG"),
                                                   QStringLiteral("STOREDRIG"), ContactField::radioModel};
inline const ADIFApplicationField applicationFields[] = {otherMode, storedMode, storedADIFMode,
                                                         storedADIFSubmode, storedRadioModel};
} // namespace ADIFNames

// ADIF 3.1.6 files from logbook contacts: ADI (tagged text, CR LF lines) or ADX (XML). Stateless.
namespace ADIFLogbookExporter
{
inline constexpr qint64 maximumBytes = 20'000'000;

// The whole file, contacts in the order given; all or nothing.
std::variant<QByteArray, ADIFExportError> exportContacts(const QList<LocalQSO>& contacts,
                                                         ADIFExportFormat format);
} // namespace ADIFLogbookExporter

} // namespace velmo
