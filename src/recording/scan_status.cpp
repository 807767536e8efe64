/*
 * Picks the closing line of a whole-file scan from the mode's wording, its checked-section count,
 * the completion flag and any failure.
 */
#include "recording/scan_status.h"

namespace velmo
{

QString wholeFileScanStatus(const RecordingModeTexts& mode, int checkedSections, bool completed,
                            const std::optional<QString>& failure, const QString& fileName)
{
    if (failure && checkedSections == 0)
        return *failure;
    const QString stopped =
        mode.scanStopped + QString::number(checkedSections) + " section(s); partial results are shown.";
    // Checked before completion, so a failure reads as stopped even when completed is set.
    if (failure)
        return stopped + " " + *failure;
    if (completed)
        return mode.scanFinished + fileName + ".";
    return stopped;
}

} // namespace velmo
