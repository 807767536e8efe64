// Test-only LD_PRELOAD library: fsync and fdatasync first sleep VELMO_SLOW_SYNC_MS milliseconds, as on a
// slow disk, then do their work.
// Built without sanitizers: a sanitizer build's child preloads it with ASAN_OPTIONS=verify_asan_link_order=0.
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

namespace
{

using SyncCall = int (*)(int);

void pauseForSync()
{
    const char* text = std::getenv("VELMO_SLOW_SYNC_MS");
    const long ms = text ? std::atol(text) : 0;
    if (ms <= 0)
        return;
    timespec wait{ms / 1000, (ms % 1000) * 1'000'000L};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

int slowly(const char* name, int fd)
{
    const auto real = reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, name));
    pauseForSync();
    return real(fd);
}

} // namespace

extern "C" int fsync(int fd)
{
    return slowly("fsync", fd);
}

extern "C" int fdatasync(int fd)
{
    return slowly("fdatasync", fd);
}
