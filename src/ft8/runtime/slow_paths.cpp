#include "ft8/runtime/slow_paths.h"

#include <atomic>

namespace velmo
{

namespace
{

// Read by every thread of a scan; atomic so that a test's setting is seen whole by all of them.
std::atomic<bool> refinementAfresh{false};
std::atomic<bool> residualFiles{false};
std::atomic<bool> sectionsInOrder{false};

} // namespace

EngineSlowPaths engineSlowPaths()
{
    return {refinementAfresh.load(), residualFiles.load(), sectionsInOrder.load()};
}

void setEngineSlowPaths(const EngineSlowPaths& paths)
{
    refinementAfresh.store(paths.refinementPowersMeasuredAfresh);
    residualFiles.store(paths.residualsThroughFiles);
    sectionsInOrder.store(paths.sectionsOneAfterAnother);
}

} // namespace velmo
