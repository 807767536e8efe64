// The row in which every decoded-message list of the FT8 / FT4 page shows one message, and the rows of a
// scanned WAV cycle with their subset near the receive audio frequency (the Rx cursor).
#pragma once

#include "ft8/protocol/digital_slot_mode.h"
#include "ft8/scan/ft4_recording_scan.h"
#include "ft8/scan/ft8_recording_scan.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmo
{

struct DigitalCycleMessage {
    std::int64_t id = 0; // identity of the row within one cycle
    QString timeLabel;   // when the message starts, as the row shows it
    double baseFrequencyHz = 0;
    QString text;
    std::optional<QString> recoveryLabel; // absent for an ordinary decode

    bool operator==(const DigitalCycleMessage&) const = default;
};

namespace DigitalCycleMessages
{

// The rows within the half-width of the cursor (edges included), in their order.
std::vector<DigitalCycleMessage> rxSubset(const std::vector<DigitalCycleMessage>& rows, double selectedHz,
                                          double halfWidthHz);

// The receive audio frequency a click on a waterfall chooses: the click's share of the view's width
// (outside the view counts as its nearer edge) across the band, rounded to whole hertz, halves away from 0.
double receiveAudioHzAt(double x, double width, double lowerFrequencyHz, double upperFrequencyHz);

// Ascending base frequency; rows of equal frequency keep their order.
void sortByFrequency(std::vector<DigitalCycleMessage>& rows);

// True when the scan result exists and holds the cycle: a stopped scan keeps only the sections it finished.
bool cycleWasScanned(const FT8RecordingScanResult* result, std::int64_t cycle);
bool cycleWasScanned(const FT4RecordingScanResult* result, std::int64_t cycle);

// The rows of one scanned cycle, sorted; empty for a cycle the result does not hold.
std::vector<DigitalCycleMessage> cycleMessages(const FT8RecordingScanResult* result, std::int64_t cycle);
std::vector<DigitalCycleMessage> cycleMessages(const FT4RecordingScanResult* result, std::int64_t cycle);

} // namespace DigitalCycleMessages

} // namespace velmo
