#pragma once

#include <QString>
#include <QStringList>

namespace velmo
{

// Decoded messages of telemetry payloads are shown behind this label and are never read as contacts.
inline const QString telemetryLabel = QStringLiteral("Telemetry hex:");

// The words of a decoded text: upper-cased with the full Unicode mapping, split at every white-space
// character, empty pieces dropped. Every reader of decoded texts splits them this way.
QStringList decodedWords(const QString& text);

// Trims Unicode space separators and the tab at both ends; line breaks stay. The operator's entries
// for own call, grid, report and hunt prefixes are cleaned this way.
QString trimSpacesAndTabs(const QString& text);

} // namespace velmo
