#pragma once

#include "cat/civ_frame.h"
#include "cat/probe_cancellation_token.h"
#include "cat/radio_probe_error.h"
#include "cat/radio_probe_types.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <variant>

namespace velmo
{

// Which reads a probe makes after the identity query; the last three are optional status reads.
struct RadioProbeReads {
    bool includeStatus = false;
    bool includeSMeter = false;
    bool includeVoltageMeter = false;
    bool includeTRXStatus = false;
};

using ProbeTraceCallback = std::function<void(const ProbeTraceEvent&)>;
using RadioProbeOutcome = std::variant<RadioProbeResult, RadioProbeError>;

// The only code that talks to the radio: one-shot, read-only CI-V queries over a serial device that it
// opens for itself and always restores and closes before returning.
namespace RadioProbe
{

inline constexpr std::uint8_t controllerAddress = 0xE0;
// The serial speeds a probe opens a device at, and so the ones the CAT Connection page offers.
inline constexpr std::array<int, 4> baudRates = {9600, 19200, 38400, 115200};
inline constexpr std::chrono::milliseconds maximumPollSlice{100};

// A typed CI-V address: two hexadecimal digits, optionally after "0x".
std::optional<std::uint8_t> parseAddress(const QString& text);
CIVBytes identityQuery(std::uint8_t address);
std::optional<RadioProbeResult> identity(const CIVFrame& reply, std::uint8_t address,
                                         const RadioProbeProfile& profile);

// Serial devices the probe may open: USB serial adapters and pseudo-terminals.
bool isProbePath(const QString& path);
// One wait of the probe: the time left rounded up to whole milliseconds, never more than one slice.
std::chrono::milliseconds pollSlice(std::chrono::steady_clock::duration remaining);

// Blocks the calling thread; never call it on the main thread.
RadioProbeOutcome run(const QString& path, int baud, std::uint8_t address, const RadioProbeProfile& profile,
                      const RadioProbeReads& reads = {}, double timeoutSeconds = 2,
                      const ProbeCancellationToken* cancellation = nullptr,
                      const ProbeTraceCallback& trace = {});

} // namespace RadioProbe

} // namespace velmo
