// Test-only LD_PRELOAD library: fsync and fdatasync first sleep VELMO_SLOW_SYNC_MS milliseconds, as on a
// slow disk, then do their work. With VELMO_HELD_PATH and VELMO_HELD_WHILE set, every open, stat and listing
// (opendir) of a path that starts with VELMO_HELD_PATH waits while the file VELMO_HELD_WHILE exists, as on a
// disk or network folder that hangs, and writes "held <path>" to standard error as it starts to wait.
// Built without sanitizers: a sanitizer build's child preloads it with ASAN_OPTIONS=verify_asan_link_order=0.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using SyncCall = int (*)(int);

// nanosleep writes the time still left back into `wait`, so an interrupted sleep resumes with the
// remainder instead of starting over. For example, 1500 ms becomes {1 s, 500,000,000 ns}.
void pauseFor(long ms)
{
    timespec wait{ms / 1000, (ms % 1000) * 1'000'000L};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

// The variable is read at every sync. If it is unset, zero, negative or not a number, the sync
// runs without delay.
void pauseForSync()
{
    const char* text = std::getenv("VELMO_SLOW_SYNC_MS");
    const long ms = text ? std::atol(text) : 0;
    if (ms > 0)
        pauseFor(ms);
}

// RTLD_NEXT finds the definition that follows this preloaded library, so the real sync still runs.
// Its return value and errno reach the caller unchanged, after the pause.
int slowly(const char* name, int fd)
{
    const auto real = reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, name));
    pauseForSync();
    return real(fd);
}

// The match is a plain prefix test, so a held path of /a/b also holds /a/bc. A path handed to
// openat or fstatat is compared as written, not resolved against its folder. An empty prefix turns
// the hold off instead of matching every path.
void holdIfAsked(const char* path)
{
    const char* held = std::getenv("VELMO_HELD_PATH");
    const char* gate = std::getenv("VELMO_HELD_WHILE");
    if (!path || !held || !gate || !*held || std::strncmp(path, held, std::strlen(held)) != 0)
        return;
    if (::access(gate, F_OK) != 0)
        return;
    // snprintf returns the untruncated length. The write is therefore clamped to sizeof line − 1,
    // so a very long path is cut rather than read past the buffer.
    char line[4200];
    const int length = std::snprintf(line, sizeof line, "held %s\n", path);
    if (length > 0)
        (void)!::write(2, line, size_t(length) < sizeof line ? size_t(length) : sizeof line - 1);
    // access is not interposed here, so polling the gate file never re-enters holdIfAsked. The
    // wait ends within about 10 ms of the file being removed.
    while (::access(gate, F_OK) == 0)
        pauseFor(10);
}

// The symbol is looked up on every call, with no caching.
template <typename Call> Call real(const char* name)
{
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

// open supplies its mode argument only with O_CREAT or O_TMPFILE, so it is read only then, and as
// int, the promoted type of a variadic argument. Otherwise 0 is forwarded and the real call
// ignores it.
mode_t modeOf(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(arguments, int)) : 0;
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

extern "C" int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    // The arguments are collected before the hold, and the wait happens before any descriptor
    // exists.
    holdIfAsked(path);
    return real<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    holdIfAsked(path);
    return real<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

extern "C" int openat(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    holdIfAsked(path);
    return real<int (*)(int, const char*, int, ...)>("openat")(folder, path, flags, mode);
}

extern "C" int openat64(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    holdIfAsked(path);
    return real<int (*)(int, const char*, int, ...)>("openat64")(folder, path, flags, mode);
}

// Each stat variant waits on the path first, then forwards its arguments unchanged to the next
// definition.
extern "C" int stat(const char* path, struct stat* status)
{
    holdIfAsked(path);
    return real<int (*)(const char*, struct stat*)>("stat")(path, status);
}

extern "C" int stat64(const char* path, struct stat64* status)
{
    holdIfAsked(path);
    return real<int (*)(const char*, struct stat64*)>("stat64")(path, status);
}

extern "C" int lstat(const char* path, struct stat* status)
{
    holdIfAsked(path);
    return real<int (*)(const char*, struct stat*)>("lstat")(path, status);
}

extern "C" int lstat64(const char* path, struct stat64* status)
{
    holdIfAsked(path);
    return real<int (*)(const char*, struct stat64*)>("lstat64")(path, status);
}

extern "C" int fstatat(int folder, const char* path, struct stat* status, int flags)
{
    holdIfAsked(path);
    return real<int (*)(int, const char*, struct stat*, int)>("fstatat")(folder, path, status, flags);
}

extern "C" int fstatat64(int folder, const char* path, struct stat64* status, int flags)
{
    holdIfAsked(path);
    return real<int (*)(int, const char*, struct stat64*, int)>("fstatat64")(folder, path, status, flags);
}

extern "C" int statx(int folder, const char* path, int flags, unsigned mask, struct statx* status)
{
    holdIfAsked(path);
    return real<int (*)(int, const char*, int, unsigned, struct statx*)>("statx")(folder, path, flags, mask,
                                                                                  status);
}

extern "C" DIR* opendir(const char* path)
{
    // Only opening a listing is held. Reading entries from a DIR that is already open goes
    // straight through.
    holdIfAsked(path);
    return real<DIR* (*)(const char*)>("opendir")(path);
}
