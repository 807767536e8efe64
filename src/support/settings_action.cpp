/*
 * Runs a request at once, or while one runs keeps only the newest until startHeld runs it.
 */
#include "support/settings_action.h"

namespace velmo
{

void SettingsAction::startOrHold(std::function<void()> request)
{
    if (running_) {
        held_ = std::move(request);
        return;
    }
    request();
}

void SettingsAction::startHeld()
{
    if (held_)
        std::exchange(held_, {})();
}

} // namespace velmo
