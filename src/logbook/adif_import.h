#pragma once

#include "logbook/local_qso.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <variant>

namespace velmo
{

// What an ADIF read found: one new contact per record, in file order, and the fields it did not use.
struct ADIFImportPreview {
    QList<LocalQSO> contacts;
    QStringList ignoredFieldNames; // upper case, each once, ascending

    bool operator==(const ADIFImportPreview&) const = default;
};

struct ADIImportError {
    enum class Kind { invalidRecord, tooLarge, malformed, incompleteRecord, noRecords, tooManyRecords };
    Kind kind = Kind::malformed;
    qint64 recordNumber = 0; // invalidRecord only, from 1
    QString detail;          // invalidRecord only

    ADIImportError(Kind kind = Kind::malformed, qint64 number = 0, QString detail = {})
        : kind(kind), recordNumber(number), detail(std::move(detail))
    {
    }
    static ADIImportError invalidRecord(qint64 number, const QString& detail)
    {
        return {Kind::invalidRecord, number, detail};
    }
    bool operator==(const ADIImportError&) const = default;
};
QString message(const ADIImportError& error);

// One record's fields by upper-case name, every value met in order.
using ADIFRecordFields = QHash<QString, QStringList>;

// Reads ADI (tagged text) strictly and all or nothing. Stateless.
namespace ADILogbookImporter
{
inline constexpr qint64 maximumBytes = 10'000'000;

std::variant<ADIFImportPreview, ADIImportError> parse(const QByteArray& data);
// One record's fields as a contact with a new id; only invalidRecord(number, detail) on failure. The ADX
// reader uses it too, so both encodings obey the same field rules.
std::variant<LocalQSO, ADIImportError> makeContact(const ADIFRecordFields& fields, qint64 number);
} // namespace ADILogbookImporter

} // namespace velmo
