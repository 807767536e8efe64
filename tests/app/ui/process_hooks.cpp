// The windows under test run with the process-wide hooks the application's start-up installs.
#include "app/ui/application_startup.h"

#include <gtest/gtest.h>

namespace
{

class ProcessHooks : public ::testing::Environment
{
  public:
    void SetUp() override { velmo::installProcessHooks(); }
};

[[maybe_unused]] ::testing::Environment* const processHooks =
    ::testing::AddGlobalTestEnvironment(new ProcessHooks);

} // namespace
