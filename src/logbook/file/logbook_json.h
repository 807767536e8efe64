#pragma once

#include "logbook/contact/local_logbook_error.h"
#include "logbook/contact/local_qso.h"
#include "logbook/file/local_logbook_archive.h"
#include "logbook/file/logbook_json_reader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace velmo
{

// The logbook file's JSON form. The checksum covers the canonical contact list: the "contacts" array alone
// as compact JSON with sorted keys, UTF-8 text, "/" written "\/", \n \r \t and lower-case \u00xx for the
// other control characters. It is always recomputed from parsed values, never taken from the file's text.
namespace LogbookJSON
{
inline constexpr int currentSchemaVersion = 2;

QByteArray canonicalContacts(const QList<LocalQSO>& contacts);
// 64 lower-case hexadecimal digits.
QString checksum(const QList<LocalQSO>& contacts);
// The whole file: pretty-printed, sorted keys, schema 2 with the given checksum.
QByteArray encodeArchive(const QList<LocalQSO>& contacts, const QString& checksum);
// The same file with the list's own checksum, in one pass: each contact is encoded once, and its canonical
// form goes to SHA-256 while the file is written.
QByteArray encodeFile(const QList<LocalQSO>& contacts);
// The contacts exactly as the file gives them back once written: each encoded as the file holds it and read
// back by the file's own reader, so a time keeps whole seconds only. Nothing when the reader would refuse
// one.
std::optional<QList<LocalQSO>> asStored(const QList<LocalQSO>& contacts);
// invalidFile for anything that is not a well-formed archive; the schema and the rules are checked later.
std::variant<LocalLogbookArchive, LocalLogbookError>
decodeArchive(const QByteArray& data,
              LogbookJSONReader::LoneHalves halves = LogbookJSONReader::LoneHalves::refused);

} // namespace LogbookJSON

} // namespace velmo
