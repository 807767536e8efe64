// Helpers shared by the fuzz targets.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A property the target checks: a failed one stops the run as a crash does, so libFuzzer keeps the input.
#define VELMO_FUZZ_CHECK(condition)                                                                          \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);           \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

namespace velmo::fuzz
{

inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// One scratch folder for the whole run, in memory where the system has it.
inline const QString& scratchFolder()
{
    static const QTemporaryDir folder(
        (QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) + "/velmo-fuzz-XXXXXX");
    static const QString path = folder.path();
    return path;
}

} // namespace velmo::fuzz
