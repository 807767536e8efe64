#pragma once

#include "logbook/file/local_logbook_archive.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace velmo
{

// A strict JSON (RFC 8259) reader that decodes the logbook archive straight from its UTF-8 bytes, without an
// intermediate document: ten thousand contacts load in a few milliseconds. Keys it does not know are read
// and skipped; a repeated key keeps its last value.
namespace LogbookJSONReader
{
// Half of a surrogate pair escaped alone ("\ud800") is no text: the file is refused. A backup judged by the
// contact rules keeps it in a contact's text field instead, for the rules to refuse that contact and field by
// name, as they refuse a U+FFFE there.
enum class LoneHalves { refused, keptInContactTexts };
std::optional<LocalLogbookArchive> read(const QByteArray& data, LoneHalves halves = LoneHalves::refused);
// A "contacts" array alone, as the canonical contact list holds it.
std::optional<QList<LocalQSO>> readContacts(const QByteArray& data);
} // namespace LogbookJSONReader

} // namespace velmo
