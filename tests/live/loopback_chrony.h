// chronyd serving 127.0.0.1 on a free high port for one test, its own clock untouched; started and
// stopped by its PID.
#pragma once

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velmo::test
{

// Binds a loopback UDP socket with its port left at zero so the kernel picks a free one. It then
// reads the chosen port back with getsockname and converts it to host order.
inline std::uint16_t freeUDPPort()
{
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(descriptor);
    return ntohs(address.sin_port);
}

// chronyd in the foreground (-d) that never sets the system clock (-x), started and stopped by its PID.
class LoopbackChrony
{
  public:
    // Writes a configuration into the temporary folder and spawns chronyd on it. On either failure
    // it sets error_ and leaves pid_ at -1, so the destructor does nothing and running() is false.
    LoopbackChrony()
    {
        port_ = freeUDPPort();
        const QString conf = folder_.filePath(QStringLiteral("chrony.conf"));
        QFile file(conf);
        if (!file.open(QIODevice::WriteOnly)) {
            error_ = "cannot write the chrony configuration";
            return;
        }
        file.write(QStringLiteral("port %1\nbindaddress 127.0.0.1\nallow 127.0.0.1\nlocal stratum 10\n"
                                  "cmdport 0\nuser root\npidfile %2\n")
                       .arg(port_)
                       .arg(folder_.filePath(QStringLiteral("chronyd.pid")))
                       .toUtf8());
        file.close();

        const QByteArray confPath = conf.toLocal8Bit();
        const QByteArray logPath = folder_.filePath(QStringLiteral("chronyd.log")).toLocal8Bit();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // chronyd's stdout goes to chronyd.log in the folder, and stderr is duplicated onto it;
        // log() reads that file back.
        posix_spawn_file_actions_addopen(&actions, 1, logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        char* argv[] = {const_cast<char*>("chronyd"),
                        const_cast<char*>("-x"),
                        const_cast<char*>("-d"),
                        const_cast<char*>("-f"),
                        const_cast<char*>(confPath.constData()),
                        nullptr};
        // Prefers the usual absolute path; otherwise posix_spawnp searches PATH for chronyd.
        const char* program =
            QFile::exists(QStringLiteral("/usr/sbin/chronyd")) ? "/usr/sbin/chronyd" : "chronyd";
        if (::posix_spawnp(&pid_, program, &actions, nullptr, argv, environ) != 0) {
            pid_ = -1;
            error_ = "chronyd could not be started (is the chrony package installed?)";
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    // Asks chronyd to exit with SIGTERM and reaps it, polling 50 times at 100 ms (about 5 s)
    // before sending SIGKILL and waiting without a limit.
    ~LoopbackChrony()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    LoopbackChrony(const LoopbackChrony&) = delete;
    LoopbackChrony& operator=(const LoopbackChrony&) = delete;

    const std::string& error() const { return error_; }
    std::uint16_t port() const { return port_; }
    // waitpid with WNOHANG returns 0 while the child still runs; once it has exited, this call
    // reaps it.
    bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    QByteArray log() const
    {
        QFile file(folder_.filePath(QStringLiteral("chronyd.log")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

  private:
    // Lives as long as the object and holds the configuration, the PID file and the log.
    QTemporaryDir folder_;
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
    std::string error_;
};

} // namespace velmo::test
