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

// The names the ADIF exporter and readers share.
namespace ADIFNames
{
inline const QString programID = QStringLiteral("ReruvIveveda");
inline const QString applicationField = QStringLiteral("VEV_UDAVOZAVODOZ_OZOZORIDAZAR");
inline const QString applicationFieldName = QStringLiteral("ORIGINALMODE");
inline const QString adifVersion = QStringLiteral("3.1.6");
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
