#pragma once

#include "support/cancellation_flag.h"

namespace velmo
{

// Stop flag shared between the main thread and a running probe; once cancelled it stays cancelled.
using ProbeCancellationToken = CancellationFlag;

} // namespace velmo
