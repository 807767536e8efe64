// Runs velmo_settings_writer (tests/common/settings_writer_main.cpp): another process writing the same
// settings file through the real stores.
#pragma once

#include <QProcess>
#include <QStringList>

namespace velmo::test
{

// Starts the writer and leaves it running, for writes at the same time as this process's.
inline void startSettingsWriter(QProcess& process, const QString& iniPath, const QStringList& command)
{
    process.start(QStringLiteral(VELMO_SETTINGS_WRITER), QStringList{iniPath} + command);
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

} // namespace velmo::test
