/*
 * Builds, normalises and converts to and from JSON one model's connection settings. defaults()
 * takes the suggested address from the model's RadioProbeProfile. normalized() pulls the speed and
 * timeout back to offered values. fromJson() reads the shape that toJson() writes, with
 * wholeNumber guarding the integer fields.
 */
#include "cat/radio_connection_settings.h"

#include "cat/radio_probe.h"
#include "cat/radio_probe_types.h"
#include "support/field_limits.h"

#include <algorithm>
#include <cmath>

namespace velmo
{

namespace
{

// A JSON number holding a whole value that fits an int; anything else does not decode.
std::optional<int> wholeNumber(const QJsonValue& value)
{
    // JSON numbers arrive as doubles, so 19200.5, a string, or a value beyond int is refused
    // rather than truncated.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < INT_MIN || number > INT_MAX)
        return std::nullopt;
    return static_cast<int>(number);
}

} // namespace

RadioConnectionSettings RadioConnectionSettings::defaults(const QString& model)
{
    RadioConnectionSettings settings;
    const auto profile = RadioProbeProfile::forModel(model);
    if (profile && profile->suggestedAddress)
        settings.addressHex = QString::asprintf("%02X", *profile->suggestedAddress);
    return settings;
}

RadioConnectionSettings RadioConnectionSettings::normalized() const
{
    RadioConnectionSettings settings = *this;
    if (std::find(RadioProbe::baudRates.begin(), RadioProbe::baudRates.end(), baudRate) ==
        RadioProbe::baudRates.end())
        settings.baudRate = 19200;
    // For example, a timeout of 4 is not offered and becomes 2; the port and address pass through
    // unchanged.
    if (std::find(responseTimeouts.begin(), responseTimeouts.end(), responseTimeoutSeconds) ==
        responseTimeouts.end())
        settings.responseTimeoutSeconds = 2;
    return settings;
}

QJsonObject RadioConnectionSettings::toJson() const
{
    return QJsonObject{{QStringLiteral("portPath"), portPath},
                       {QStringLiteral("addressHex"), addressHex},
                       {QStringLiteral("baudRate"), baudRate},
                       {QStringLiteral("responseTimeoutSeconds"), responseTimeoutSeconds}};
}

std::optional<RadioConnectionSettings> RadioConnectionSettings::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue port = object.value(QStringLiteral("portPath"));
    const QJsonValue address = object.value(QStringLiteral("addressHex"));
    const auto baud = wholeNumber(object.value(QStringLiteral("baudRate")));
    // A missing or wrongly typed port, address or speed rejects the whole entry. The values are
    // returned as stored, without normalising.
    if (!port.isString() || !address.isString() || !baud)
        return std::nullopt;
    // The address is read as its field keeps it: an earlier build may have stored more.
    RadioConnectionSettings settings{port.toString(), FieldLimits::civAddress.fitted(address.toString()),
                                     *baud, 2};
    const QJsonValue timeout = object.value(QStringLiteral("responseTimeoutSeconds"));
    // A timeout that is present but not whole, such as "2" or 2.5, rejects the whole entry; null
    // counts as absent.
    if (!timeout.isUndefined() && !timeout.isNull()) {
        const auto seconds = wholeNumber(timeout);
        if (!seconds)
            return std::nullopt;
        settings.responseTimeoutSeconds = *seconds;
    }
    return settings;
}

} // namespace velmo
