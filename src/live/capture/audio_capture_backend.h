// What the receive audio monitor needs of the audio system: open one input as 16-bit mono PCM and hand
// over its buffers on the backend's own thread. Tests replace it; the application uses Qt Multimedia.
#pragma once

#include "live/capture/audio_input_device.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace velmo
{

// A linear PCM stream description.
struct AudioCaptureFormat {
    static constexpr std::uint32_t signedIntegerFlag = 0x4;
    static constexpr std::uint32_t packedFlag = 0x8;
    static constexpr std::uint32_t bigEndianFlag = 0x2;

    double sampleRate = 48'000;
    bool linearPCM = true;
    std::uint32_t formatFlags = signedIntegerFlag | packedFlag;
    int bitsPerChannel = 16;
    int channelsPerFrame = 1;
    int bytesPerFrame = 2;

    // The format asked of every input: 16-bit signed little-endian mono at the device's rate (48 kHz when
    // the device names none).
    static AudioCaptureFormat requestFor(const AudioInputDevice& input);
    // The whole rate a read-back format can be cut and recorded at; 0 when the format cannot be.
    static std::uint32_t recordableRate(const std::optional<AudioCaptureFormat>& readBack);
};

// Where a buffer's first sample lies, as far as the backend knows.
struct AudioBufferTimeStamp {
    std::optional<double> hostUptime; // system uptime in seconds when the first sample was captured
    std::optional<double> sampleTime; // frames delivered before this buffer since the input opened
};

using AudioBufferHandler =
    std::function<void(const std::uint8_t* bytes, std::size_t byteCount, const AudioBufferTimeStamp& stamp)>;

// One open input. Destroying it stops the input at once; no buffer is handed over after that.
class AudioCaptureSession
{
  public:
    virtual ~AudioCaptureSession() = default;
    // Average power of the recent audio in dB relative to full scale; absent when it cannot be read.
    virtual std::optional<float> averagePowerDB() = 0;
};

struct AudioCaptureOpening {
    // 0 on success; otherwise the backend's status code and no session.
    int status = 0;
    std::unique_ptr<AudioCaptureSession> session;
    // The stream format the input actually delivers; absent when it could not be read back.
    std::optional<AudioCaptureFormat> readBack;
};

class AudioCaptureBackend
{
  public:
    virtual ~AudioCaptureBackend() = default;
    virtual AudioCaptureOpening open(const AudioInputDevice& input, const AudioCaptureFormat& requested,
                                     AudioBufferHandler handler) = 0;
};

} // namespace velmo
