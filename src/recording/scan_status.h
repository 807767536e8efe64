#pragma once

#include <QString>
#include <optional>

namespace velmo
{

// The status line a whole-file scan ends with: finished, stopped, or stopped by a failing section, whose
// text follows the note that the finished sections are shown.
QString wholeFileScanStatus(bool ft4, int checkedSections, bool completed, const std::optional<QString>& failure,
                            const QString& fileName);

} // namespace velmo
