#pragma once

#include "cat/radio_observation.h"

#include <functional>
#include <optional>

namespace velmo
{

struct CATStudioState;

// What the Station page reads and writes of the CAT subsystem's window state. The window fills it in;
// until it does, the page shows "no reading yet" and "Open in CAT Studio" only switches pages.
struct StationCATLinks {
    // The window's current observation: present only while it belongs to the selected model and the
    // connection settings in force.
    std::function<std::optional<RadioObservation>()> currentObservation;
    // The CAT Studio page's fields; "Open in CAT Studio" fills its frequency and result line.
    CATStudioState* catStudio = nullptr;
};

} // namespace velmo
