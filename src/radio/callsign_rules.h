#pragma once

#include <QString>

namespace velmo
{

// The callsign rules the program shares. Each is a whole-text test; none trims.
namespace CallsignRules
{

// A call as FT8/FT4 contact messages carry it: 1 to 3 letters or digits, one digit, 1 to 4 letters, and no
// "/" suffix. Matched against the upper-cased text.
inline const QString messageCallPattern = QStringLiteral("^[A-Z0-9]{1,3}[0-9][A-Z]{1,4}$");
bool isMessageCall(const QString& text);

// A call as a logbook contact holds it: 3 to 20 of "A"-"Z", "0"-"9" and "/", exactly as given (a lower-case
// letter or any other scalar fails).
bool isLoggedCall(const QString& text);

} // namespace CallsignRules

} // namespace velmo
