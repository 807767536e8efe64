// The guarded merge of a connection-settings edit: only the fields the edit changed are taken.
#pragma once

#include "cat/radio_connection_settings.h"

#include <QStringList>

namespace velmo
{

// Every field in which `edited` differs from `before` (the copy the edit started from) replaces that of
// `into`; the others stay, so a field changed elsewhere meanwhile keeps its value.
void takeEditedFields(RadioConnectionSettings& into, const RadioConnectionSettings& before,
                      const RadioConnectionSettings& edited);
// The names of the fields the edit changed, in the record's order: "port", "address", "baud", "timeout".
QStringList editedFieldNames(const RadioConnectionSettings& before, const RadioConnectionSettings& edited);

} // namespace velmo
