// The limits of the program's text fields whose rule lives in no table of their own, in one place. A field
// whose values have a rule table (a contact's fields, a preset's name, a transcript's size) takes its limit
// from that table.
#pragma once

#include "support/field_limit.h"

namespace velmo::FieldLimits
{

inline constexpr FieldLimit callsign = FieldLimit::characters(24);
// A Maidenhead locator of up to six characters, typed as it is stored.
inline constexpr FieldLimit grid = FieldLimit::characters(6);
inline constexpr FieldLimit signalReport = FieldLimit::characters(8);
// A dotted IPv4 address: four numbers of up to three digits.
inline constexpr FieldLimit ipv4Address = FieldLimit::characters(15);
// The longest name a host may have.
inline constexpr FieldLimit hostName = FieldLimit::characters(253);
inline constexpr FieldLimit tcpPort = FieldLimit::characters(5);
// A CI-V address: two hexadecimal digits, "0x" before them allowed.
inline constexpr FieldLimit civAddress = FieldLimit::characters(4);
// A number typed in decimals: MHz, Hz, seconds.
inline constexpr FieldLimit decimalNumber = FieldLimit::characters(32);
// A CAT frame written as hexadecimal bytes with spaces between them.
inline constexpr FieldLimit hexadecimalFrame = FieldLimit::characters(1'000);
// An operator's note on the radio or its cable, as reports keep it.
inline constexpr FieldLimit radioNote = FieldLimit::characters(120);
// Words searched for in a contact's fields, its notes among them: a phrase, never a whole note.
inline constexpr FieldLimit search = FieldLimit::characters(200);
inline constexpr FieldLimit prefixList = FieldLimit::characters(200);

} // namespace velmo::FieldLimits
