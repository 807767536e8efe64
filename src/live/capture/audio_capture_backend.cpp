/*
 * Builds the capture format requested of an input and decides whether a format read back from the
 * device can be recorded.
 */
#include "live/capture/audio_capture_backend.h"
#include "ft8/audio/sample_rate.h"

#include <cmath>

namespace velmo
{

AudioCaptureFormat AudioCaptureFormat::requestFor(const AudioInputDevice& input)
{
    AudioCaptureFormat format;
    // A rate of zero, a negative rate or NaN falls back to 48 kHz.
    format.sampleRate = input.nominalSampleRate > 0 ? input.nominalSampleRate : 48'000.0;
    return format;
}

std::uint32_t AudioCaptureFormat::recordableRate(const std::optional<AudioCaptureFormat>& readBack)
{
    if (!readBack)
        return 0;
    const AudioCaptureFormat& f = *readBack;
    // The big-endian bit must be clear while the signed and packed bits are set; other flag bits
    // are ignored.
    const bool layout = f.linearPCM &&
                        (f.formatFlags & (signedIntegerFlag | packedFlag | bigEndianFlag)) ==
                            (signedIntegerFlag | packedFlag) &&
                        f.bitsPerChannel == 16 && f.channelsPerFrame == 1 && f.bytesPerFrame == 2;
    const double rate = f.sampleRate;
    // The rate must be whole within 0.001: 44100.0004 records at 44100, while 44100.5 cannot be
    // recorded at all.
    if (!layout || !isSupportedSampleRate(rate) || std::abs(rate - std::round(rate)) > 0.001)
        return 0;
    return static_cast<std::uint32_t>(std::llround(rate));
}

} // namespace velmo
