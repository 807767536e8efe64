#pragma once

#include <QString>

namespace velmo
{

// Whether a model may be read live over CAT at all.
enum class CATReadAvailability {
    candidateForReadOnlyTest,
    pausedAfterTXIndication,
    noDocumentedIdentityProfile
};

QString title(CATReadAvailability availability);
QString explanation(CATReadAvailability availability);

// Fixed per-model rule; model ids compare as exact text.
namespace CATHardwareSafetyPolicy
{

extern const QString x6100Explanation;

CATReadAvailability availability(const QString& model);
// True for the X6100 alone: its live reads stay paused.
bool liveReadBlocked(const QString& model);

} // namespace CATHardwareSafetyPolicy

} // namespace velmo
