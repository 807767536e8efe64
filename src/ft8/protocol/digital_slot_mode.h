#pragma once

namespace velmo
{

// The two digital modes of the page's cycle grid, FT8 first. Their timing: ft8/protocol/digital_mode_protocol.h.
enum class DigitalSlotMode { ft8, ft4 };

} // namespace velmo
