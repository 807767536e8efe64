#pragma once

#include "radio/radio_model.h"

#include <QString>

namespace velmo
{

QString title(CATReadAvailability availability);
QString explanation(CATReadAvailability availability);

// The model row's read availability; model ids compare as exact text, and an id outside the catalogue has
// no documented identity profile.
namespace CATHardwareSafetyPolicy
{

extern const QString x6100Explanation;

CATReadAvailability availability(const QString& model);
// True for the X6100 alone: its live reads stay paused.
bool liveReadBlocked(const QString& model);

} // namespace CATHardwareSafetyPolicy

} // namespace velmo
