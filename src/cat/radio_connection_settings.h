#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <array>
#include <optional>

namespace velmo
{

// One model's CAT connection: port, CI-V address as typed, speed and reply timeout.
struct RadioConnectionSettings {
    QString portPath;
    QString addressHex;
    int baudRate = 19200;
    int responseTimeoutSeconds = 2;

    // The reply waits the page offers and a stored entry may hold.
    static constexpr std::array<int, 5> responseTimeouts = {1, 2, 3, 5, 10};

    // Empty port, the model's suggested address ("%02X", empty without one), 19200 baud, 2 s.
    static RadioConnectionSettings defaults(const QString& model);
    // Speeds outside `RadioProbe::baudRates` become 19200, timeouts outside `responseTimeouts` become 2.
    RadioConnectionSettings normalized() const;

    QJsonObject toJson() const;
    // "portPath", "addressHex" and "baudRate" are required; a missing "responseTimeoutSeconds" reads as 2.
    static std::optional<RadioConnectionSettings> fromJson(const QJsonValue& value);

    bool operator==(const RadioConnectionSettings&) const = default;
};

} // namespace velmo
