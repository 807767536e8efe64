#include "cat/radio_probe_types.h"

#include "cat/civ_codec.h"

namespace velmo
{

std::optional<RadioProbeProfile> RadioProbeProfile::forModel(const QString& model)
{
    if (model == QLatin1String("X6100"))
        return RadioProbeProfile{model, 0x6100, 0xA4};
    if (model == QLatin1String("G90"))
        return RadioProbeProfile{model, 0x0090, 0x88};
    if (model == QLatin1String("G106"))
        return RadioProbeProfile{model, 0x0106, std::nullopt};
    return std::nullopt;
}

QString RadioProbeResult::summary() const
{
    const QString id = QString::asprintf("%04X", radioID);
    if (!matchesProfile)
        return QStringLiteral("CI-V ID 0x") + id + QStringLiteral(" does not match the selected ") +
               selectedModel + QStringLiteral(" profile. No radio session was established.");
    QString text = QStringLiteral("CI-V ID 0x") + id + QStringLiteral(" matches the ") + selectedModel +
                   QStringLiteral(" profile. ");
    if (frequencyHz && modeCode)
        text += QString::number(*frequencyHz) + QStringLiteral(" Hz · ") + CIVCodec::modeName(*modeCode) +
                QStringLiteral(". ");
    return text + QStringLiteral("Physical model and firmware still need operator confirmation.");
}

QString ProbeTraceEvent::line() const
{
    return (kind == Kind::sent ? QStringLiteral("Sent CI-V: ") : QStringLiteral("Received CI-V: ")) +
           frame.description();
}

} // namespace velmo
