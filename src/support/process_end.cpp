#include "support/process_end.h"

#include "support/background_work.h"
#include "support/user_defaults.h"

#include <cstdio>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMO_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMO_LEAK_CHECK 1
#endif
#ifdef VELMO_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace velmo
{

void endProcess(int status)
{
    // Every write pressed or chosen before the quit ends first, however slow the disk: the settings actions,
    // the logbook's writes and the exports, each file whole or not there (a second termination signal ends
    // the process at once). A read still running, hung on a disk, is cut off.
    BackgroundWork::waitForWrites();
    // Values typed into bound fields that the pause before their write has not yet reached.
    UserDefaults::writeEveryPending();
    std::fflush(nullptr);
#ifdef VELMO_LEAK_CHECK
    // The check a sanitizer build runs at exit; it ends the process itself when it finds a leak.
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

} // namespace velmo
