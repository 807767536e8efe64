/*
 * Names and saves a captured clip: the WAV bytes come from the clip, and the write goes through
 * DurableFiles, whose error text is returned.
 */
#include "live/capture/clip_wav_file.h"

#include "support/durable_files.h"
#include "support/time_formats.h"

namespace velmo
{

QString proposedClipFileName(const QDateTime& now)
{
    return QStringLiteral("Velmo-Audio-") + fileStampUTC(now) + QStringLiteral(".wav");
}

std::optional<QString> saveClipWAV(const PCM16AudioClip& clip, const QString& path)
{
    const std::vector<std::uint8_t> bytes = clip.wavData();
    // An empty wavData result is reported as a clip too long for WAV.
    if (bytes.empty())
        return QStringLiteral("The clip is too long for a WAV file.");
    return DurableFiles::writeChosenFile(
        path, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}

} // namespace velmo
