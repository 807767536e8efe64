// Test-tool LD_PRELOAD library: fsync, fdatasync and every rename first sleep VELMO_SLOW_SYNC_MS
// milliseconds, as on an SD card, a USB stick or a network folder, then do their work. VELMO_SLOW_RENAME_MS,
// when set, is the renames' pause instead, and VELMO_SLOW_RENAME_AFTER puts it after the rename. With VELMO_HELD_PATH and VELMO_HELD_MS set, every open, stat, access
// check and listing (opendir) of exactly that path (or of each of several, separated by ':'; written with doubled
// or a trailing slash too) first sleeps VELMO_HELD_MS, as a file or folder on a disk that hangs
// (VELMO_HELD_CALLS "open", "stat", "access", "opendir" or "read": those calls only; "open" takes in "opendir"),
// and every read of a descriptor opened on it. Each call
// slowed or held is told on standard error ("slowed rename <to>", "held open <path>", "held stat <path>",
// "held opendir <path>", with its thread), so a tool checks that its delay was met. Built by tests/tools/slow-disk.sh and measure-window-thread.py; the
// suite's own shim (tests/common) slows the syncs only.
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static long milliseconds(const char* name)
{
    const char* text = getenv(name);
    return text ? atol(text) : 0;
}

static void pause_for(long ms)
{
    if (ms <= 0)
        return;
    struct timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

static void tell(const char* what, const char* path)
{
    char line[4200];
    const int length = snprintf(line, sizeof line, "%s %s (thread %ld)\n", what, path ? path : "",
                                (long)gettid());
    if (length > 0)
        (void)!write(2, line, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1);
}

static void pause_for_disk(void)
{
    pause_for(milliseconds("VELMO_SLOW_SYNC_MS"));
}

static void pause_for_rename(const char* to, int done)
{
    // The pause comes before the rename, or with VELMO_SLOW_RENAME_AFTER set after it: the file is replaced at
    // once and the call answers late, as a disk slow to acknowledge.
    if (done != (getenv("VELMO_SLOW_RENAME_AFTER") != NULL))
        return;
    const long ms = getenv("VELMO_SLOW_RENAME_MS") ? milliseconds("VELMO_SLOW_RENAME_MS")
                                                   : milliseconds("VELMO_SLOW_SYNC_MS");
    if (ms > 0 && getenv("VELMO_HELD_PATH"))
        tell("slowed rename", to);
    pause_for(ms);
}

// Whether PATH names HELD, however many slashes separate its parts or end it.
static int same_path(const char* path, const char* held)
{
    while (*path && *held) {
        if (*path == '/' && *held == '/') {
            while (*path == '/')
                ++path;
            while (*held == '/')
                ++held;
            continue;
        }
        if (*path++ != *held++)
            return 0;
    }
    while (*path == '/')
        ++path;
    while (*held == '/')
        ++held;
    return !*path && !*held;
}

// Whether `path` is one of the held paths, separated by ':' in VELMO_HELD_PATH.
static int held_path(const char* path)
{
    if (!path)
        return 0;
    const char* held = getenv("VELMO_HELD_PATH");
    for (const char* at = held; at && *at;) {
        const char* end = strchr(at, ':');
        const size_t size = end ? (size_t)(end - at) : strlen(at);
        char one[4096];
        if (size < sizeof one) {
            memcpy(one, at, size);
            one[size] = 0;
            if (same_path(path, one))
                return 1;
        }
        at = end ? end + 1 : NULL;
    }
    return 0;
}

static void hold_if_asked(const char* what, const char* path)
{
    const char* calls = getenv("VELMO_HELD_CALLS");
    if (!path || !held_path(path) || (calls && !strstr(what, calls)))
        return;
    tell(what, path);
    pause_for(milliseconds("VELMO_HELD_MS"));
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
    pause_for_rename(to, 0);
    const int result = real(from, to);
    pause_for_rename(to, 1);
    return result;
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    int (*real)(int, const char*, int, const char*) =
        (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    pause_for_rename(to, 0);
    const int result = real(fromDir, from, toDir, to);
    pause_for_rename(to, 1);
    return result;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    int (*real)(int, const char*, int, const char*, unsigned) =
        (int (*)(int, const char*, int, const char*, unsigned))dlsym(RTLD_NEXT, "renameat2");
    pause_for_rename(to, 0);
    const int result = real(fromDir, from, toDir, to, flags);
    pause_for_rename(to, 1);
    return result;
}

static mode_t mode_of(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(arguments, int) : 0;
}

// Descriptors opened on a held path: their reads are held too (VELMO_HELD_CALLS "read" asks for those only).
static char held_descriptors[4096];

static int note_descriptor(int fd, const char* path)
{
    if (fd >= 0 && fd < (int)sizeof held_descriptors)
        held_descriptors[fd] = (char)held_path(path);
    return fd;
}

#define HELD_OPEN(name, ...)                                                                                   \
    va_list arguments;                                                                                         \
    va_start(arguments, flags);                                                                                \
    const mode_t mode = mode_of(flags, arguments);                                                             \
    va_end(arguments);                                                                                         \
    hold_if_asked("held open", path);                                                                          \
    return note_descriptor(((int (*)())dlsym(RTLD_NEXT, name))(__VA_ARGS__, flags, mode), path)

static void hold_read(int fd)
{
    const char* calls = getenv("VELMO_HELD_CALLS");
    if (fd < 0 || fd >= (int)sizeof held_descriptors || !held_descriptors[fd] || (calls && !strstr("held read", calls)))
        return;
    tell("held read", "");
    pause_for(milliseconds("VELMO_HELD_MS"));
}

ssize_t read(int fd, void* buffer, size_t count)
{
    hold_read(fd);
    return ((ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read"))(fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    hold_read(fd);
    return ((ssize_t(*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT, "pread"))(fd, buffer, count, offset);
}

int close(int fd)
{
    if (fd >= 0 && fd < (int)sizeof held_descriptors)
        held_descriptors[fd] = 0;
    return ((int (*)(int))dlsym(RTLD_NEXT, "close"))(fd);
}

int open(const char* path, int flags, ...)
{
    HELD_OPEN("open", path);
}

int open64(const char* path, int flags, ...)
{
    HELD_OPEN("open64", path);
}

int openat(int folder, const char* path, int flags, ...)
{
    HELD_OPEN("openat", folder, path);
}

int openat64(int folder, const char* path, int flags, ...)
{
    HELD_OPEN("openat64", folder, path);
}

int stat(const char* path, struct stat* status)
{
    hold_if_asked("held stat", path);
    return ((int (*)(const char*, struct stat*))dlsym(RTLD_NEXT, "stat"))(path, status);
}

int fstatat(int folder, const char* path, struct stat* status, int flags)
{
    hold_if_asked("held stat", path);
    return ((int (*)(int, const char*, struct stat*, int))dlsym(RTLD_NEXT, "fstatat"))(folder, path, status,
                                                                                       flags);
}

int statx(int folder, const char* path, int flags, unsigned mask, struct statx* status)
{
    hold_if_asked("held stat", path);
    return ((int (*)(int, const char*, int, unsigned, struct statx*))dlsym(RTLD_NEXT, "statx"))(
        folder, path, flags, mask, status);
}

DIR* opendir(const char* path)
{
    hold_if_asked("held opendir", path);
    return ((DIR * (*)(const char*)) dlsym(RTLD_NEXT, "opendir"))(path);
}

int access(const char* path, int mode)
{
    hold_if_asked("held access", path);
    return ((int (*)(const char*, int))dlsym(RTLD_NEXT, "access"))(path, mode);
}

int faccessat(int folder, const char* path, int mode, int flags)
{
    hold_if_asked("held access", path);
    return ((int (*)(int, const char*, int, int))dlsym(RTLD_NEXT, "faccessat"))(folder, path, mode, flags);
}
