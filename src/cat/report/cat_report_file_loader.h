// Reads a saved CAT report from disk for offline inspection, bounded in size.
#pragma once

#include <QString>
#include <variant>

namespace velmo
{

enum class CATReportFileError { tooLarge, invalidUTF8, unreadable };

QString message(CATReportFileError error);

struct CATReportFileLoader {
    // The file's text, or why it cannot be used.
    static std::variant<QString, CATReportFileError> load(const QString& path);
};

} // namespace velmo
