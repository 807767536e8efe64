#pragma once

#include "support/cancellation_flag.h"

namespace velmo
{

// One stop flag per scan request; callers tell requests apart by the flag's identity. Separate types so an
// FT8 flag can never be handed to an FT4 scan.
class FT8ScanCancellation final : public CancellationFlag
{
};
class FT4ScanCancellation final : public CancellationFlag
{
};

} // namespace velmo
