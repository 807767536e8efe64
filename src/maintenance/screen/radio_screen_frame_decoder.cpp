#include "maintenance/screen/radio_screen_frame_decoder.h"

#include "maintenance/screen/radio_screen_protocol.h"

#include <QBuffer>
#include <QImageReader>
#include <QTransform>

namespace velmo
{

namespace
{
constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";
}

std::optional<QImage> decodeUprightRadioFrame(const QByteArray& payload)
{
    using namespace RadioScreenProtocol;
    if (payload.size() > qsizetype(maximumPayloadBytes) ||
        !payload.startsWith(QByteArrayView(pngSignature, 8)))
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(payload);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer, "png");
    reader.setAutoTransform(false);
    // The size comes from the image header, read before any pixel is allocated.
    if (reader.size() != QSize(int(frameWidth), int(frameHeight)))
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.size() != QSize(int(frameWidth), int(frameHeight)))
        return std::nullopt;
    // Qt's y axis points down, so a positive angle turns clockwise: the top edge becomes the right edge.
    QImage upright = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                         .transformed(QTransform().rotate(90), Qt::FastTransformation);
    if (upright.size() != QSize(int(frameHeight), int(frameWidth)))
        return std::nullopt;
    return upright;
}

} // namespace velmo
