// Runs velmo_settings_writer (tests/common/settings_writer_main.cpp): another process writing the same
// settings file through the real stores.
#pragma once

#include "common/wait_until.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace velmo::test
{

// This process's environment with the slow-disk library (tests/common/slow_sync_shim.cpp) preloaded.
inline QProcessEnvironment slowDiskEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELMO_SLOW_SYNC));
    // A sanitizer build's runtime would refuse to come after the preloaded library.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("verify_asan_link_order=0"));
    return environment;
}

// Starts the writer and leaves it running, for writes at the same time as this process's. With
// `slowSyncMilliseconds` every disk sync of the writer first waits that long, as on a slow disk.
inline void startSettingsWriter(QProcess& process, const QString& iniPath, const QStringList& command,
                                int slowSyncMilliseconds = 0)
{
    if (slowSyncMilliseconds > 0) {
        QProcessEnvironment environment = slowDiskEnvironment();
        environment.insert(QStringLiteral("VELMO_SLOW_SYNC_MS"), QString::number(slowSyncMilliseconds));
        process.setProcessEnvironment(environment);
    }
    process.start(QStringLiteral(VELMO_SETTINGS_WRITER), QStringList{iniPath} + command);
}

// Starts the writer with every open and stat of the settings file (and of the files beside it named after
// it) held while the file `gate` exists, as on a disk or network folder that hangs; the writer's standard
// error says "held <path>" as each such call starts to wait.
inline void startSettingsWriterHeld(QProcess& process, const QString& iniPath, const QStringList& command,
                                    const QString& gate)
{
    QProcessEnvironment environment = slowDiskEnvironment();
    environment.insert(QStringLiteral("VELMO_HELD_PATH"), iniPath);
    environment.insert(QStringLiteral("VELMO_HELD_WHILE"), gate);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELMO_SETTINGS_WRITER), QStringList{iniPath} + command);
}

// Waits until the running writer has printed `line` (read lines are kept in `heard`).
inline bool waitForWriterLine(QProcess& process, const QByteArray& line, QList<QByteArray>& heard)
{
    return waitUntil([&] {
               process.waitForReadyRead(10);
               while (process.canReadLine())
                   heard << process.readLine().trimmed();
               return heard.contains(line) || process.state() == QProcess::NotRunning;
           }) &&
           heard.contains(line);
}

// The writer's exit code once it has finished; -1 when it did not run to its end.
inline int finishSettingsWriter(QProcess& process)
{
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(120'000))
        return -1;
    if (process.exitStatus() != QProcess::NormalExit || process.error() == QProcess::FailedToStart)
        return -1;
    return process.exitCode();
}

inline int runSettingsWriter(const QString& iniPath, const QStringList& command)
{
    QProcess process;
    startSettingsWriter(process, iniPath, command);
    return finishSettingsWriter(process);
}

// The settings file's bytes as they stand, empty when it cannot be read.
inline QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace velmo::test
