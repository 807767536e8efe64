#pragma once

#include <QString>

namespace velmo
{

// The one error of the radio probe; its description is the status sentence the pages show.
struct RadioProbeError {
    enum class Kind {
        openFailed,
        configureFailed,
        ioFailed,
        invalidResponse,
        invalidPort,
        unsupportedBaud,
        timeout,
        rejected,
        cancelled,
        blockedByHardwareSafety,
    };

    Kind kind = Kind::ioFailed;
    // System error text or a fixed detail; only openFailed, configureFailed, ioFailed and invalidResponse
    // carry one.
    QString detail;

    static RadioProbeError openFailed(QString detail) { return {Kind::openFailed, std::move(detail)}; }
    static RadioProbeError configureFailed(QString detail)
    {
        return {Kind::configureFailed, std::move(detail)};
    }
    static RadioProbeError ioFailed(QString detail) { return {Kind::ioFailed, std::move(detail)}; }
    static RadioProbeError invalidResponse(QString detail)
    {
        return {Kind::invalidResponse, std::move(detail)};
    }
    static RadioProbeError of(Kind kind) { return {kind, {}}; }

    QString errorDescription() const;

    bool operator==(const RadioProbeError&) const = default;
};

} // namespace velmo
