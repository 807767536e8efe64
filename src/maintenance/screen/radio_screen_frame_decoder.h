#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace velmo
{

// Decodes one frame's payload and turns it upright. The payload comes from the network, so only the
// PNG images the screen-stream script sends are decoded, and only once their header names exactly
// 480 x 800 pixels: the decoder never allocates more than one such picture. The result is the
// picture turned a quarter turn clockwise, 800 x 480, 32-bit premultiplied ARGB. Absent when the
// payload is anything else or does not decode.
std::optional<QImage> decodeUprightRadioFrame(const QByteArray& payload);

} // namespace velmo
