#pragma once

#include "cat/civ_frame.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace velmo
{

// A model's expected radio ID and usual CI-V address.
struct RadioProbeProfile {
    QString model;
    std::uint16_t expectedID = 0;
    std::optional<std::uint8_t> suggestedAddress;

    // From the model row's CI-V identity: the G90, G106 and X6100 have one; any other id (exact text) has
    // none.
    static std::optional<RadioProbeProfile> forModel(const QString& model);

    bool operator==(const RadioProbeProfile&) const = default;
};

// What a probe learned from a radio that answered the identity query.
struct RadioProbeResult {
    std::uint16_t radioID = 0;
    QString selectedModel;
    bool matchesProfile = false;
    std::optional<std::int64_t> frequencyHz;
    std::optional<std::uint8_t> modeCode;
    std::optional<int> sMeterRaw;
    std::optional<int> voltageMeterRaw;
    std::optional<std::uint8_t> trxStatusCode;
    // One sentence per optional read that failed, in the order of the reads.
    QStringList optionalReadNotes;

    QString summary() const;

    bool operator==(const RadioProbeResult&) const = default;
};

// One frame on the wire, as the attempt report lists it.
struct ProbeTraceEvent {
    enum class Kind { sent, received };

    Kind kind = Kind::sent;
    CIVFrame frame;

    static ProbeTraceEvent sent(CIVFrame frame) { return {Kind::sent, std::move(frame)}; }
    static ProbeTraceEvent received(CIVFrame frame) { return {Kind::received, std::move(frame)}; }

    QString line() const;

    bool operator==(const ProbeTraceEvent&) const = default;
};

} // namespace velmo
