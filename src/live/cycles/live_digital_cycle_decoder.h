// Turns one captured receive cycle into its decoded messages: the slot scanned whole, then the audio around
// its two boundaries scanned again for transmissions that started early or ran past the end.
#pragma once

#include "digital/decoded_cycle.h"
#include "ft8/protocol/digital_mode_protocol.h"
#include "live/cycles/live_digital_captured_cycle.h"
#include "live/cycles/live_digital_cycle_decoder_engine.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace velmo
{

namespace LiveDigitalCycleDecoder
{

enum class DecodeError { invalidCycle };

QString errorDescription(DecodeError error);

// Thrown for a cycle the decoder refuses; what() is the operator's text.
class DecodeFailure : public std::runtime_error
{
  public:
    explicit DecodeFailure(DecodeError error);
    DecodeError error() const noexcept { return error_; }

  private:
    DecodeError error_;
};

inline constexpr const char* adjacentSlotLabel = "Adjacent-slot audio";

// A full decode of the cycle, or, when `previous` is the earlier result for the same slot and this copy
// carries the following audio, a follow-up that only scans across the closing boundary. Slow: call it off
// the main thread. Throws DecodeFailure for a cycle of the wrong size or rate (before any file is written),
// and the engine's or the file system's error unchanged, after removing every temporary file.
LiveDigitalDecodedCycle decode(const LiveDigitalCapturedCycle& cycle, const LiveDigitalDecodedCycle* previous,
                               const LiveCycleDecodingEngine& engine = LiveCycleDecodingEngine::real());

// True when the cycle's rate and audio lengths are the ones a decode accepts.
bool isValidCycle(const LiveDigitalCapturedCycle& cycle);

} // namespace LiveDigitalCycleDecoder

} // namespace velmo
