#pragma once

#include "recording/recording_modes.h"

#include <QString>
#include <optional>

namespace velmo
{

// The status line a whole-file scan ends with: finished, stopped, or stopped by a failing section, whose
// text follows the note that the finished sections are shown. With no section finished, only the failure
// is shown: there are no partial results to speak of.
QString wholeFileScanStatus(const RecordingModeTexts& mode, int checkedSections, bool completed,
                            const std::optional<QString>& failure, const QString& fileName);

} // namespace velmo
