/*
 * Keeps the Network Check page's state and runs one SSH banner check at a time on a background
 * task. Each address edit and each model change raises a generation counter. A check records the
 * counter when it starts, and when its outcome arrives it shows the description only if the
 * counter has not moved. So an answer for an earlier address never replaces a newer prompt. Every
 * state change emits changed().
 */
#include "maintenance/network/network_check_controller.h"

#include "support/background.h"

namespace velmo
{

NetworkCheckController::NetworkCheckController(std::uint16_t port, QObject* parent)
    : QObject(parent), port_(port)
{
}

void NetworkCheckController::setAddress(const QString& text)
{
    // Retyping the same text leaves a running check's pending result valid.
    if (text == state_.networkAddress)
        return;
    state_.networkAddress = text;
    // Any check still running now holds an older generation, so its answer cannot overwrite this
    // message.
    ++state_.networkCheckGeneration;
    state_.networkResult = QStringLiteral("Address changed. Select Check SSH to inspect the new endpoint.");
    emit changed();
}

void NetworkCheckController::checkNetworkEndpoint()
{
    if (state_.networkCheckInProgress)
        return;
    // The worker lambda gets copies of the address and port and never touches state_, which only
    // the completion handler changes.
    const QString address = state_.networkAddress;
    const std::int64_t generation = state_.networkCheckGeneration;
    state_.networkCheckInProgress = true;
    state_.networkResult = QStringLiteral("Checking SSH port 22…");
    emit changed();
    const std::uint16_t port = port_;
    // Not guarded: a stale answer still ends the check in progress; only its text is dropped.
    runInBackground(
        this, [address, port] { return SSHBannerProbe::check(address, port); },
        [this, generation](const SSHBannerProbe::Outcome& outcome) {
            state_.networkCheckInProgress = false;
            if (state_.networkCheckGeneration == generation)
                state_.networkResult = outcome.description();
            emit changed();
        });
}

void NetworkCheckController::resetForModelChange()
{
    // A finished result also becomes stale here, because the next completion compares against the
    // raised value.
    ++state_.networkCheckGeneration;
    state_.networkResult = QStringLiteral(
        "Model changed. Check this address again if needed; an SSH banner does not identify a radio.");
    emit changed();
}

} // namespace velmo
