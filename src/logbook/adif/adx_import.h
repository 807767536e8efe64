#pragma once

#include "logbook/adif/adif_export.h"
#include "logbook/adif/adif_import.h"

namespace velmo
{

struct ADXImportError {
    enum class Kind { invalidRecord, tooLarge, malformed, noRecords, tooManyRecords };
    Kind kind = Kind::malformed;
    qint64 recordNumber = 0; // invalidRecord only, from 1
    QString detail;          // invalidRecord only

    ADXImportError(Kind kind = Kind::malformed, qint64 number = 0, QString detail = {})
        : kind(kind), recordNumber(number), detail(std::move(detail))
    {
    }

    bool operator==(const ADXImportError&) const = default;
};
QString message(const ADXImportError& error);

// Reads ADX (ADIF's XML form) strictly and all or nothing: no document type, no entity declarations, no
// CDATA; each record goes through the ADI reader's field rules. Stateless.
namespace ADXLogbookImporter
{
// As large as an export may be, as for ADI.
inline constexpr qint64 maximumBytes = ADIFLogbookExporter::maximumBytes;

// Reads the file in pieces of about 64 KiB that end between XML tokens, each byte about once whatever the
// file's shape (see XMLTokenPieces).
std::variant<ADIFImportPreview, ADXImportError> parse(const QByteArray& data);
// The same in pieces of about `pieceBytes`.
std::variant<ADIFImportPreview, ADXImportError> parseInPieces(const QByteArray& data, qsizetype pieceBytes);
// The XML reader given the whole file at once, as it is: the slow reading (twice the file as text, and a
// long comment costs it seconds) that the pieces must always agree with.
std::variant<ADIFImportPreview, ADXImportError> parseInOnePiece(const QByteArray& data);
} // namespace ADXLogbookImporter

} // namespace velmo
