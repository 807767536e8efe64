#pragma once

#include <QString>
#include <QStringList>

namespace velmo
{

// Lists the callsign-like words of any decoded text, for the look-up and log-draft menus of the
// message lists. Accepts one "/" suffix, which contact messages never carry.
namespace DecodedCallsignFinder
{

inline const QString pattern = QStringLiteral("^[A-Z0-9]{1,3}[0-9][A-Z]{1,4}(?:/[A-Z0-9]{1,4})?$");
// Longer words are never calls, whatever they look like.
constexpr qsizetype maximumWordLength = 15;

// Distinct callsign-like words in order of first appearance, punctuation trimmed from their ends.
QStringList candidates(const QString& text);

} // namespace DecodedCallsignFinder

} // namespace velmo
