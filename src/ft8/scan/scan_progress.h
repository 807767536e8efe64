#pragma once

#include <functional>

namespace velmo
{

// Sections scanned so far, sections planned; called on the scanning thread after each section.
using RecordingScanProgress = std::function<void(int scanned, int planned)>;

} // namespace velmo
