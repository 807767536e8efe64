// Settings writes asked from a window, run off the window's thread.
#pragma once

#include "support/background.h"
#include "support/serial_queue.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace velmo
{

// The one queue every settings action of the process writes through: writes run one after another in the
// order they were asked, so a later action never overtakes an earlier one, and the window never waits on
// the disk or on another process's lock. The process end waits for what is queued (BackgroundWork).
SerialQueue& settingsWriteQueue();

// Runs `work` (a store's write) on the settings queue, then `deliver(result)` on the thread of `context`;
// nothing is delivered when `context` is gone by then.
template <typename Work, typename Deliver>
void writeSettingsInBackground(QObject* context, Work work, Deliver deliver)
{
    const GuiDelivery delivery(context);
    settingsWriteQueue().async([delivery, work = std::move(work), deliver = std::move(deliver)]() mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            delivery.post([deliver]() mutable { deliver(); });
        } else {
            auto result = std::make_shared<std::invoke_result_t<Work&>>(work());
            delivery.post([deliver, result]() mutable { deliver(std::move(*result)); });
        }
    });
}

} // namespace velmo
