/*
 * Merges one edit of connection settings field by field, and names the fields the edit changed.
 * Both functions compare `before` with `edited` through structured bindings taken in the record's
 * field order.
 */
#include "cat/radio_connection_settings_edit.h"

namespace velmo
{

// The bindings name every field of the record, so a field added to it and not here does not compile.

void takeEditedFields(RadioConnectionSettings& into, const RadioConnectionSettings& before,
                      const RadioConnectionSettings& edited)
{
    auto& [port, address, baud, timeout] = into;
    const auto& [portBefore, addressBefore, baudBefore, timeoutBefore] = before;
    const auto& [portEdited, addressEdited, baudEdited, timeoutEdited] = edited;
    // For example, with port A before, B edited and C in `into`, the result is B. An address that
    // is equal in before and edited leaves `into`'s own value.
    const auto take = [](auto& field, const auto& was, const auto& now) {
        if (now != was)
            field = now;
    };
    take(port, portBefore, portEdited);
    take(address, addressBefore, addressEdited);
    take(baud, baudBefore, baudEdited);
    take(timeout, timeoutBefore, timeoutEdited);
}

QStringList editedFieldNames(const RadioConnectionSettings& before, const RadioConnectionSettings& edited)
{
    const auto& [portBefore, addressBefore, baudBefore, timeoutBefore] = before;
    const auto& [portEdited, addressEdited, baudEdited, timeoutEdited] = edited;
    QStringList names;
    // If only the speed changed, the result is ["baud"]; if nothing changed, the list is empty.
    const auto name = [&names](const char* field, const auto& was, const auto& now) {
        if (now != was)
            names << QString::fromLatin1(field);
    };
    name("port", portBefore, portEdited);
    name("address", addressBefore, addressEdited);
    name("baud", baudBefore, baudEdited);
    name("timeout", timeoutBefore, timeoutEdited);
    return names;
}

} // namespace velmo
