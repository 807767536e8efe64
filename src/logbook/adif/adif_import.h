#pragma once

#include "logbook/adif/adif_export.h"
#include "logbook/contact/local_qso.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <unordered_set>
#include <variant>

namespace velmo
{

// What an ADIF read found: one new contact per record, in file order, and the fields it did not use.
struct ADIFImportPreview {
    QList<LocalQSO> contacts;
    QStringList ignoredFieldNames;    // upper case, each once, ascending; the first ones only
    qint64 moreIgnoredFieldCount = 0; // further distinct names skipped but not listed

    bool operator==(const ADIFImportPreview&) const = default;
};

// The field names a reader skipped. Each distinct name is counted, but only the first `listed` in ascending
// order are kept: a file of hundreds of thousands of made-up names costs neither memory nor a line the page
// cannot show. Names beyond those are told apart by a 64-bit hash, so the count may (in theory) miss one.
class IgnoredFieldNames
{
  public:
    static constexpr qsizetype listed = 20;

    void insert(const QString& name);
    void clear();
    // Fills the preview's two ignored-field members.
    void describe(ADIFImportPreview& preview) const;

  private:
    std::unordered_set<size_t> seen_;
    std::set<QString> kept_;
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
// The first value met under `name`, if any.
std::optional<QString> firstValue(const ADIFRecordFields& fields, const QString& name);

// Reads ADI (tagged text) strictly and all or nothing. Stateless.
namespace ADILogbookImporter
{
// The program reads every file it writes: an export of a full logbook may be larger than the logbook.
inline constexpr qint64 maximumBytes = ADIFLogbookExporter::maximumBytes;

std::variant<ADIFImportPreview, ADIImportError> parse(const QByteArray& data);
// One record's fields as a contact with a new id; only invalidRecord(number, detail) on failure. The ADX
// reader uses it too, so both encodings obey the same field rules. This program's own fields that the
// contact did not take (see ADIFContactFields) join `unused`, when given. A refusal names the field as the
// file does: the notes by `notesName` (ADX's NOTES_INTL).
std::variant<LocalQSO, ADIImportError>
makeContact(const ADIFRecordFields& fields, qint64 number, IgnoredFieldNames* unused = nullptr,
            const QString& notesName = ContactFields::row(ContactField::notes).adiName);
} // namespace ADILogbookImporter

} // namespace velmo
