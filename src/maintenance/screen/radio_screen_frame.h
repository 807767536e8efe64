#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>

#include <cstdint>
#include <optional>

namespace velmo
{

// One frame as shown: the upright picture of the radio's display. A plain value (QImage shares its
// pixels), copied freely.
struct RadioScreenFrame {
    RadioScreenFrame(QImage image, QDateTime capturedAt, uint32_t sequence)
        : image(std::move(image)), capturedAt(std::move(capturedAt)), sequence(sequence)
    {
    }

    QImage image;         // 800 x 480
    QDateTime capturedAt; // UTC, when the frame reached the main thread
    uint32_t sequence;    // the header's sequence field; stored, never compared
    int64_t pixelWidth = 800;
    int64_t pixelHeight = 480;

    // The picture as PNG file bytes; absent when encoding fails.
    std::optional<QByteArray> pngData() const;
};

} // namespace velmo
