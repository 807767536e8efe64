// The Radio Screen page's window fields and the plain parts of its actions.
#pragma once

#include "maintenance/screen/radio_screen_stream.h"
#include "support/line_sentences.h"
#include "support/stored_text.h"
#include "support/user_defaults.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace velmo
{

namespace RadioScreenSettings
{
inline const QString ipv4Key = QStringLiteral("radioScreenIPv4");
// A private address an X6100 commonly gets on a home network; the operator types the real one.
inline const QString defaultIPv4 = QStringLiteral("192.168.1.100");

QString ipv4(const UserDefaults& defaults);
// Stored as typed under the one rule of a stored text; a text that breaks it is not stored.
StoredText::Fault setIPv4(const QString& address, UserDefaults& defaults);
} // namespace RadioScreenSettings

struct RadioScreenWindowState {
    // Created once per window with the window's long-lived objects.
    std::unique_ptr<RadioScreenStream> stream;
    // The last copy or save sentence, or that a save is still under way; window memory only.
    Sentence saveStatus;
};

namespace RadioScreenSaving
{
inline const QString suggestedFileName = QStringLiteral("X6100-screen.png");
inline const QString copiedSentence = QStringLiteral("Copied the current frame as PNG.");
// Save PNG… pressed while the last one is still being asked or written.
inline const QString stillUnderWaySentence = QStringLiteral("The save of the PNG is still under way.");

// Writes the PNG bytes to `path` whole or not at all; the save sentence either way.
QString writePNG(const QByteArray& png, const QString& path);
} // namespace RadioScreenSaving

} // namespace velmo
