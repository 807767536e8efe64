#pragma once

#include "cat/cat_hardware_safety_policy.h"
#include "cat/radio_observation.h"
#include "support/app_page.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmo
{

struct StationStatusCardTexts {
    QString title;
    QString value;
    QString symbol;
    QString detail;

    bool operator==(const StationStatusCardTexts&) const = default;
};

// Everything the Station page shows about the selected model and the last probe, as plain texts.
struct StationOverview {
    QString familyLine;
    CATReadAvailability availability = CATReadAvailability::noDocumentedIdentityProfile;
    QString availabilityTitle;
    QString availabilityExplanation;
    StationStatusCardTexts radioConnection;
    StationStatusCardTexts lastProbe;
    // Both present only for an observation with a frequency and a mode.
    std::optional<StationStatusCardTexts> lastFrequency;
    std::optional<StationStatusCardTexts> lastMode;
    QStringList gettingStartedSteps;
    QString gettingStartedButton;
    AppPage gettingStartedPage = AppPage::cat;

    // `observation` is the window's current one: absent unless it belongs to `model` and the settings
    // in force.
    static StationOverview make(const QString& model, const std::optional<RadioObservation>& observation,
                                const QDateTime& now);
};

} // namespace velmo
