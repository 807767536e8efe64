/*
 * Encodes the frame's picture as PNG bytes in memory. The result is absent for a null image or for
 * a failed or empty encoding.
 */
#include "maintenance/screen/radio_screen_frame.h"

#include <QBuffer>

namespace velmo
{

std::optional<QByteArray> RadioScreenFrame::pngData() const
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace velmo
