#include "live/capture/clip_wav_file.h"

#include "support/time_formats.h"

#include <QSaveFile>

namespace velmo
{

QString proposedClipFileName(const QDateTime& now)
{
    return QStringLiteral("Velmo-Audio-") + fileStampUTC(now) + QStringLiteral(".wav");
}

std::optional<QString> saveClipWAV(const PCM16AudioClip& clip, const QString& path)
{
    const std::vector<std::uint8_t> bytes = clip.wavData();
    if (bytes.empty())
        return QStringLiteral("The clip is too long for a WAV file.");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size())) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace velmo
