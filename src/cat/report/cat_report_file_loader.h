// Reads a saved CAT report from disk for offline inspection, bounded in size.
#pragma once

#include <QString>
#include <variant>

namespace velmo
{

// combiningRun: a letter carrying more than 30 combining marks in a row, which no real text holds and which
// takes seconds to lay out in the editor (one letter under 250,000 marks fits the size limit).
enum class CATReportFileError { tooLarge, invalidUTF8, combiningRun, unreadable };

QString message(CATReportFileError error);

struct CATReportFileLoader {
    // The file's text, or why it cannot be used.
    static std::variant<QString, CATReportFileError> load(const QString& path);
};

} // namespace velmo
