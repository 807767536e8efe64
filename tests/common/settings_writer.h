// Runs velmo_settings_writer (tests/common/settings_writer_main.cpp): another process writing the same
// settings file through the real stores.
#pragma once

#include "common/wait_until.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace velmo::test
{

// Starts the writer and leaves it running, for writes at the same time as this process's. With
// `slowSyncMilliseconds` every disk sync of the writer first waits that long, as on a slow disk.
inline void startSettingsWriter(QProcess& process, const QString& iniPath, const QStringList& command,
                                int slowSyncMilliseconds = 0)
{
    if (slowSyncMilliseconds > 0) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELMO_SLOW_SYNC));
        environment.insert(QStringLiteral("VELMO_SLOW_SYNC_MS"), QString::number(slowSyncMilliseconds));
        // A sanitizer build's runtime would refuse to come after the preloaded library.
        const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("verify_asan_link_order=0"));
        process.setProcessEnvironment(environment);
    }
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
