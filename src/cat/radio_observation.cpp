/*
 * Keeps the last successful probe of a model together with the connection settings and finish time
 * it was made with. make is the only way to build one, and it refuses a result that cannot stand
 * for that model and port. Callers use belongsTo to drop an observation once the model or settings
 * change, and ageDescription to show how old it is.
 */
#include "cat/radio_observation.h"

#include "cat/radio_probe.h"

namespace velmo
{

RadioObservation::RadioObservation(QString model, RadioConnectionSettings settings, RadioProbeResult result,
                                   QDateTime completedAt)
    : model_(std::move(model)), settings_(std::move(settings)), result_(std::move(result)),
      completedAt_(std::move(completedAt))
{
}

std::optional<RadioObservation> RadioObservation::make(const QString& model,
                                                       const RadioConnectionSettings& settings,
                                                       const RadioProbeResult& result,
                                                       const QDateTime& completedAt)
{
    // Refuses three cases: a result for another model, an empty port, or an address that
    // RadioProbe::parseAddress rejects.
    if (result.selectedModel != model || settings.portPath.isEmpty() ||
        !RadioProbe::parseAddress(settings.addressHex))
        return std::nullopt;
    return RadioObservation(model, settings, result, completedAt);
}

bool RadioObservation::belongsTo(const QString& model, const RadioConnectionSettings& settings) const
{
    // Every settings field must be equal, so a changed speed or address alone makes the
    // observation stale.
    return model == model_ && settings == settings_;
}

bool RadioObservation::hasStatus() const
{
    // Needs a matching ID plus both frequency and mode; the optional meter and T/RX reads do not
    // count.
    return result_.matchesProfile && result_.frequencyHz && result_.modeCode;
}

QString RadioObservation::ageDescription(const QDateTime& at) const
{
    // Whole seconds, truncated towards zero; a moment before completion reads as 0 s.
    const qint64 seconds = std::max<qint64>(0, completedAt_.msecsTo(at) / 1000);
    // For example, 3725 s is not under 60 or 3600 but is under 86400, so it reads 3725 / 3600 = "1
    // h ago".
    if (seconds < 60)
        return QString::number(seconds) + QStringLiteral(" s ago");
    if (seconds < 3600)
        return QString::number(seconds / 60) + QStringLiteral(" min ago");
    if (seconds < 86'400)
        return QString::number(seconds / 3600) + QStringLiteral(" h ago");
    return QString::number(seconds / 86'400) + QStringLiteral(" d ago");
}

} // namespace velmo
