#pragma once

#include "logbook/contact/local_qso.h"

#include <QByteArray>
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

enum class ADIFExportError {
    noContacts,
    invalidDate,
    requiresUnicode,
    invalidADIText,
    invalidXMLText,
    tooLarge
};
QString message(ADIFExportError error);

// A field of this program's own: under `adiName` in ADI (and in a record's field table), in ADX an APP
// element of this program's PROGRAMID with the FIELDNAME `adxFieldName` and the type S.
struct ADIFApplicationField {
    QString adiName;
    QString adxFieldName;
};

// The names the ADIF exporter and readers share.
namespace ADIFNames
{
inline const QString programID = QStringLiteral("ReruvIveveda");
inline const QString adifVersion = QStringLiteral("3.1.6");
// Marks a contact of mode Other without an imported mode.
inline const ADIFApplicationField otherMode{QStringLiteral("VEV_UDAVOZAVODOZ_OZOZORIDAZAR"),
                                            QStringLiteral("ORIGINALMODE")};
// A contact's values as stored, where ADIF's own fields would not bring them back so (see ADIFContactFields).
inline const ADIFApplicationField storedMode{QStringLiteral("VEV_UDAVOZAVODOZ_STOREDMODE"),
                                             QStringLiteral("STOREDMODE")};
inline const ADIFApplicationField storedADIFMode{QStringLiteral("VEV_UDAVOZAVODOZ_STOREDADIFMODE"),
                                                 QStringLiteral("STOREDADIFMODE")};
inline const ADIFApplicationField storedADIFSubmode{QStringLiteral("VEV_UDAVOZAVODOZ_STOREDADIFSUBMODE"),
                                                    QStringLiteral("STOREDADIFSUBMODE")};
inline const ADIFApplicationField storedRadioModel{QStringLiteral("VEV_UDAVOZAVODOZ_STOREDRIG"),
                                                   QStringLiteral("STOREDRIG")};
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
