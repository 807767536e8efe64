// The one rule of a text a field stores as it is typed: judged before the write, so the settings file never
// holds what no field of the program could show in time or no file can carry.
#pragma once

#include "support/field_limit.h"

#include <QString>
#include <QStringView>

namespace velmo::StoredText
{

// Why a typed text is not stored, in the order judged: a run of more combining marks than a letter carries
// (support/text_bounds.h), its size against the field's limit (in the limit's own unit: a callsign of 24
// characters keeps at most 24 user-perceived characters), a line break, a tab or another control character (a
// line field makes the first two spaces and leaves the others out), a character no file can carry
// (support/text_characters.h). Anything else is stored as typed and judged where it is used.
enum class Fault { none, size, combiningRun, controlCharacter, unwritableCharacter };

Fault fault(QStringView text, FieldLimit limit);
// What the field says of a text it did not store.
QString refusal(Fault fault, FieldLimit limit);

} // namespace velmo::StoredText
