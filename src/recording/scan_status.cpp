#include "recording/scan_status.h"

namespace velmo
{

QString wholeFileScanStatus(bool ft4, int checkedSections, bool completed,
                            const std::optional<QString>& failure, const QString& fileName)
{
    const QString stopped = QString(ft4 ? "FT4 scan stopped after " : "Scan stopped after ") +
                            QString::number(checkedSections) + " section(s); partial results are shown.";
    if (failure)
        return stopped + " " + *failure;
    if (completed)
        return QString(ft4 ? "Whole-file FT4 scan finished for " : "Whole-file FT8 scan finished for ") +
               fileName + ".";
    return stopped;
}

} // namespace velmo
