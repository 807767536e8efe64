#include "support/settings_writes.h"

namespace velmo
{

SerialQueue& settingsWriteQueue()
{
    // Made once, on the first call; later calls answer the same queue.
    static SerialQueue& queue = fileWriteQueue(QStringLiteral("settings writes"));
    return queue;
}

} // namespace velmo
