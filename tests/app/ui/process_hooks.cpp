// The windows under test run with the process-wide hooks the application's start-up installs, but for the
// accessibility updates, which the tests' stand-in for the bus takes (told_texts.h).
#include "support/ui/qt_hooks.h"

#include <gtest/gtest.h>

namespace
{

class ProcessHooks : public ::testing::Environment
{
  public:
    void SetUp() override { velmo::QtHooks::install(velmo::QtHooks::Updates::test); }
};

[[maybe_unused]] ::testing::Environment* const processHooks =
    ::testing::AddGlobalTestEnvironment(new ProcessHooks);

} // namespace
