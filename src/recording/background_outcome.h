#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <utility>

namespace velmo
{

// What a background request hands back: its value, or the text of the error it threw.
template <typename T> struct BackgroundOutcome {
    T value{};
    std::optional<QString> error;
};

// Runs `work` and keeps its value or the thrown error's description.
template <typename Work> auto captureOutcome(Work&& work) -> BackgroundOutcome<decltype(work())>
{
    try {
        return {work(), std::nullopt};
    } catch (const std::exception& error) {
        return {{}, QString::fromUtf8(error.what())};
    }
}

} // namespace velmo
