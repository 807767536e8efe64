// Saving a captured clip as a WAV file.
#pragma once

#include "ft8/audio/pcm16_audio_clip.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace velmo
{

// "Velmo-Audio-" + the UTC time as yyyyMMdd-HHmmss + ".wav".
QString proposedClipFileName(const QDateTime& now = QDateTime::currentDateTimeUtc());

// Writes the clip (canonical 44-byte header, then its samples) atomically to `path`, replacing a file
// there. The error's description on failure.
std::optional<QString> saveClipWAV(const PCM16AudioClip& clip, const QString& path);

} // namespace velmo
