/*
 * Builds probe profiles from the radio model table. It also turns probe results and wire frames
 * into the sentences that the pages and attempt reports show.
 */
#include "cat/radio_probe_types.h"

#include "cat/civ_codec.h"
#include "radio/radio_model.h"

namespace velmo
{

std::optional<RadioProbeProfile> RadioProbeProfile::forModel(const QString& model)
{
    // A missing row, or a row without a CI-V identity, gives no profile, so the caller has no
    // expected ID to compare a reply against.
    const RadioModel* row = RadioModel::find(model);
    if (!row || !row->civIdentity)
        return std::nullopt;
    return RadioProbeProfile{model, row->civIdentity->expectedID, row->civIdentity->suggestedAddress};
}

QString RadioProbeResult::summary() const
{
    // The ID is printed as four uppercase hex digits with zero padding, so an ID of 0x5A gives
    // "005A".
    const QString id = QString::asprintf("%04X", radioID);
    if (!matchesProfile)
        return QStringLiteral("CI-V ID 0x") + id + QStringLiteral(" does not match the selected ") +
               selectedModel + QStringLiteral(" profile. No radio session was established.");
    QString text = QStringLiteral("CI-V ID 0x") + id + QStringLiteral(" matches the ") + selectedModel +
                   QStringLiteral(" profile. ");
    // The frequency and mode sentence appears only when both reads succeeded; if only one of them
    // succeeded, neither is shown.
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
