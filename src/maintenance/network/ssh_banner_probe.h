#pragma once

#include "support/ipv4_address.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace velmo
{

// Whether an SSH service answers at a numeric IPv4 address: one TCP connection, the server's
// identification line read and judged, nothing sent.
struct SSHBannerProbe {
    struct Outcome {
        enum class Kind {
            banner,
            invalidAddress,
            unavailable,
            noSSHBanner,
        };
        Kind kind = Kind::unavailable;
        QString bannerText; // banner only: the identification line without its line end

        static Outcome banner(QString text) { return {Kind::banner, std::move(text)}; }
        static Outcome of(Kind kind) { return {kind, {}}; }
        QString description() const;
        bool operator==(const Outcome&) const = default;
    };

    static constexpr std::uint16_t sshPort = 22;

    // Blocks for at most about `timeoutMilliseconds`. The typed address is used in its canonical decimal
    // form, so "010.0.0.1" reaches 10.0.0.1 as every other program will.
    static Outcome check(const QString& ipv4, std::uint16_t port = sshPort,
                         std::int32_t timeoutMilliseconds = defaultProbeTimeoutMilliseconds);

    // The identification line at the start of `received`, or nothing when it does not begin with a valid one.
    static std::optional<QString> validatedBanner(const QByteArray& received);
};

} // namespace velmo
