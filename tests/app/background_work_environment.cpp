#include "support/background.h"

#include <QThreadPool>
#include <gtest/gtest.h>

namespace
{

// This binary runs without a QCoreApplication, whose destructor would otherwise wait for the global thread
// pool; the program's own pool is never destroyed. Work a test left running (a stopped hash still finishing
// its chunk) must end before the process exits, or it runs on while the crypto and Qt globals are torn down.
class BackgroundWorkEnvironment : public ::testing::Environment
{
  public:
    void TearDown() override
    {
        velmo::backgroundPool().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
    }
};

const auto* const backgroundWork = ::testing::AddGlobalTestEnvironment(new BackgroundWorkEnvironment);

} // namespace
