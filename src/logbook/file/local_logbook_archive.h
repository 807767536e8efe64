#pragma once

#include "logbook/contact/local_qso.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmo
{

// The top-level value of the logbook file and of a JSON backup.
struct LocalLogbookArchive {
    int schemaVersion = 2;
    QList<LocalQSO> contacts; // in file order
    std::optional<QString> checksum;
};

} // namespace velmo
