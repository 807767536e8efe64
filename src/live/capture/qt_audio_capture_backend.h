// Capture through Qt Multimedia (PulseAudio on Linux): one QAudioSource per open input, living on its
// own thread, which hands every filled buffer to the monitor.
#pragma once

#include "live/capture/audio_capture_backend.h"

namespace velmo
{

class QtAudioCaptureBackend : public AudioCaptureBackend
{
  public:
    // Status when the input is no longer listed by the audio system.
    static constexpr int deviceNotListedStatus = -10;

    AudioCaptureOpening open(const AudioInputDevice& input, const AudioCaptureFormat& requested,
                             AudioBufferHandler handler) override;
};

} // namespace velmo
