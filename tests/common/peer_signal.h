#pragma once
// A signal to one peer process a test started.

#include <QProcess>

#include <signal.h>

namespace velmo::test
{

// Sends `signal` to `peer` while it runs; false, and nothing sent, once it has ended. A peer not running
// has process id 0, and kill(0, …) signals the whole process group: every test ctest runs beside this one.
// A SIGCONT there drops the stop the leak checker's tracer has just sent a test ending at that moment, which
// then waits for that stop for good.
inline bool signalPeer(const QProcess& peer, int signal)
{
    const qint64 pid = peer.processId();
    return pid > 0 && ::kill(pid_t(pid), signal) == 0;
}

} // namespace velmo::test
