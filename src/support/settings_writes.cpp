#include "support/settings_writes.h"

namespace velmo
{

SerialQueue& settingsWriteQueue()
{
    // Never destroyed: the process end waits for its jobs through BackgroundWork, not a destructor.
    static SerialQueue* queue = new SerialQueue(QStringLiteral("settings writes"));
    return *queue;
}

} // namespace velmo
