// Test-tool LD_PRELOAD library: fsync, fdatasync and every rename first sleep VELMO_SLOW_SYNC_MS
// milliseconds, as on an SD card, a USB stick or a network folder, then do their work. Built by
// tests/tools/slow-disk.sh; the suite's own shim (tests/common) slows the syncs only.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

static void pause_for_disk(void)
{
    const char* text = getenv("VELMO_SLOW_SYNC_MS");
    const long ms = text ? atol(text) : 0;
    if (ms <= 0)
        return;
    struct timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

int fsync(int fd)
{
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    pause_for_disk();
    return real(fd);
}

int fdatasync(int fd)
{
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    pause_for_disk();
    return real(fd);
}

int rename(const char* from, const char* to)
{
    int (*real)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    pause_for_disk();
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    int (*real)(int, const char*, int, const char*) =
        (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    pause_for_disk();
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    int (*real)(int, const char*, int, const char*, unsigned) =
        (int (*)(int, const char*, int, const char*, unsigned))dlsym(RTLD_NEXT, "renameat2");
    pause_for_disk();
    return real(fromDir, from, toDir, to, flags);
}
