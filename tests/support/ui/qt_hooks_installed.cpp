// The controls under test run with the hooks into the toolkit the application installs (the input held
// during a paste, the times of the operator's input, the accessibility interfaces), but for the
// accessibility updates, which the tests take where they stand in for the bus.
#include "support/ui/qt_hooks.h"

#include <gtest/gtest.h>

namespace
{

class QtHooksInstalled : public ::testing::Environment
{
  public:
    void SetUp() override { velmo::QtHooks::install(velmo::QtHooks::Updates::test); }
};

[[maybe_unused]] ::testing::Environment* const installed =
    ::testing::AddGlobalTestEnvironment(new QtHooksInstalled);

} // namespace
