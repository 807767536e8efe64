// One audio input of the computer, as the input list shows it.
#pragma once

#include <QString>
#include <cstdint>

namespace velmo
{

struct AudioInputDevice {
    // A number derived from the uid, stable across listings; the list identity.
    std::uint32_t id = 0;
    // The device's description, or "Audio input <id>" when it has none.
    QString name;
    // The audio system's persistent device id; never empty in a listed device. Saved and matched.
    QString uid;
    // Preferred sample rate, Hz; 0 when unknown.
    double nominalSampleRate = 0;
    bool isSystemDefault = false;

    bool operator==(const AudioInputDevice&) const = default;
};

} // namespace velmo
