// The list of audio inputs, read afresh from the audio system on each call.
#pragma once

#include "live/capture/audio_input_device.h"

#include <QByteArray>
#include <optional>
#include <vector>

namespace velmo
{

// What the audio system says of one device, before it becomes a listed input.
struct AudioInputReading {
    QByteArray uid;
    bool hasInputStreams = true;
    std::optional<QString> name; // absent when unreadable
    int preferredSampleRate = 0; // 0 or less when unreadable
};

namespace AudioInputCatalog
{

// The inputs of the running audio server (Qt Multimedia over PulseAudio), default first. Never fails.
std::vector<AudioInputDevice> discover();

// Builds the list from raw readings: devices without input streams or uid are left out; the default is
// the reading whose uid equals `defaultUID` (none when absent).
std::vector<AudioInputDevice> inputsFromReadings(const std::vector<AudioInputReading>& readings,
                                                 const std::optional<QByteArray>& defaultUID);

// Default first, then names in Finder order (case-insensitive, digit runs by value); ties keep their order.
void sortInputs(std::vector<AudioInputDevice>& inputs);

// Finder order of two names: case-insensitive, digit runs by value. Negative, zero or positive.
int compareNames(const QString& a, const QString& b);

// The list identity of a uid: 32-bit FNV-1a of its bytes.
std::uint32_t deviceID(const QByteArray& uid);

} // namespace AudioInputCatalog

} // namespace velmo
