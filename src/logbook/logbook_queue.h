#pragma once

#include "logbook/file/local_logbook_store.h"
#include "support/file_write_queues.h"

#include <QFileInfo>

namespace velmo
{

// Every read and write a window starts on a logbook file goes through the file's one queue of the process,
// in the order they were asked: a write waits for the earlier ones instead of for their lock, and a read
// sees every write asked before it.
inline SerialQueue& logbookQueue(const QString& filePath)
{
    return fileWriteQueue(QFileInfo(filePath).absoluteFilePath());
}

inline SerialQueue& logbookQueue(const LocalLogbookStore& store)
{
    return logbookQueue(store.filePath());
}

} // namespace velmo
