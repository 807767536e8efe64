/*
 * Implements the maintenance test fixtures with raw POSIX sockets and processes. A loopback sshd
 * is configured in a temporary folder, forked and polled until its port accepts connections, then
 * killed by PID. A scripted peer serves one connection on its own thread, and received() joins
 * that thread before it returns what was recorded. Small process helpers run programs such as
 * python3 and ssh-keygen to completion.
 */
#include "maintenance/maintenance_fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmo::test
{

namespace
{

// Port 0 lets the kernel choose. SO_REUSEADDR lets a port that was just released be bound again.
// Returns -1 after closing the socket when bind fails.
int boundLoopbackSocket(std::uint16_t port)
{
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Reads the bound port back and returns it in host order.
std::uint16_t portOf(int descriptor)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

bool connects(std::uint16_t port)
{
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(descriptor);
    return ok;
}

} // namespace

std::uint16_t freeLoopbackPort()
{
    // Binds to port 0, reads the port the kernel chose, then closes the socket so the caller can
    // bind that port.
    const int descriptor = boundLoopbackSocket(0);
    const std::uint16_t port = portOf(descriptor);
    ::close(descriptor);
    return port;
}

std::uint16_t closedLoopbackPort()
{
    return freeLoopbackPort();
}

bool runProgram(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    // If the program cannot start, false is returned without a failure message.
    process.start(program, arguments);
    if (!process.waitForStarted())
        return false;
    process.write(input);
    // Closing standard input gives the program end of file, which python3 needs before it runs a
    // script read from standard input.
    process.closeWriteChannel();
    // Waits up to two minutes.
    process.waitForFinished(120000);
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return ok;
}

bool runPython(const QString& script, const QStringList& arguments)
{
    // "-" makes python3 read the program from standard input; the later arguments become
    // sys.argv[1] onward.
    return runProgram(QStringLiteral("python3"), QStringList{QStringLiteral("-")} + arguments,
                      script.toUtf8());
}

bool makeSparseFile(const QString& path, qint64 size)
{
    QFile file(path);
    // Resizing an empty file extends it without writing any data.
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

LoopbackSSHD::LoopbackSSHD(std::uint16_t port) : port_(port == 0 ? freeLoopbackPort() : port)
{
    ::mkdir("/run/sshd", 0755); // privilege separation folder, needed when run as root
    const QString key = dir_.filePath(QStringLiteral("hostkey"));
    // -N with an empty string gives the host key no passphrase, so sshd can load it without
    // prompting.
    if (!runProgram(QStringLiteral("ssh-keygen"),
                    {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                     QStringLiteral("-N"), QString(), QStringLiteral("-f"), key}))
        return;
    const QString config = dir_.filePath(QStringLiteral("sshd_config"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral("ListenAddress 127.0.0.1\nPort %1\nHostKey %2\nPidFile %3\nUsePAM no\n")
                   .arg(port_)
                   .arg(key, dir_.filePath(QStringLiteral("sshd.pid")))
                   .toUtf8());
    file.close();
    const QString log = dir_.filePath(QStringLiteral("sshd.log"));
    const QByteArray program = "/usr/sbin/sshd";
    const QByteArray configBytes = QFile::encodeName(config);
    const QByteArray logBytes = QFile::encodeName(log);
    // The child points its standard output and error at the log, then runs sshd in the foreground
    // (-D) with logging to standard error (-e). If execl fails, it exits with 127.
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(logBytes.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDERR_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::execl(program.constData(), program.constData(), "-D", "-e", "-f", configBytes.constData(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    pid_ = child;
    QElapsedTimer timer;
    timer.start();
    // Polls every 20 ms for up to 10 seconds. If sshd has already exited, pid_ is reset so
    // running() is false and the destructor kills nothing. A timeout leaves pid_ set.
    while (!connects(port_) && timer.elapsed() < 10000) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            pid_ = -1;
            ADD_FAILURE() << "sshd ended: " << this->log().toStdString();
            return;
        }
        QThread::msleep(20);
    }
}

LoopbackSSHD::~LoopbackSSHD()
{
    // SIGTERM, then a blocking waitpid, so the child is reaped before the folder is removed.
    if (pid_ > 0) {
        ::kill(static_cast<pid_t>(pid_), SIGTERM);
        int status = 0;
        ::waitpid(static_cast<pid_t>(pid_), &status, 0);
    }
}

QString LoopbackSSHD::log() const
{
    QFile file(dir_.filePath(QStringLiteral("sshd.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

ScriptedPeer::ScriptedPeer(std::vector<Piece> pieces, std::chrono::milliseconds holdFor)
{
    // The port is read before the thread starts, so port() is valid at once; the backlog of 1
    // matches the single connection served.
    listener_ = boundLoopbackSocket(0);
    ::listen(listener_, 1);
    port_ = portOf(listener_);
    thread_ = std::thread(
        [this, pieces = std::move(pieces), holdFor]() mutable { serve(std::move(pieces), holdFor); });
}

ScriptedPeer::~ScriptedPeer()
{
    // Joining through received() ensures the thread ends before the socket and buffer are
    // destroyed.
    received();
}

void ScriptedPeer::serve(std::vector<Piece> pieces, std::chrono::milliseconds holdFor)
{
    pollfd waiting{listener_, POLLIN, 0};
    // If no client connects within holdFor, the peer sends nothing and records nothing. The
    // recording phase below can then take up to another holdFor.
    if (::poll(&waiting, 1, static_cast<int>(holdFor.count())) <= 0)
        return;
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0)
        return;
    for (const Piece& piece : pieces) {
        // Pieces go out in order, each after its pause. MSG_NOSIGNAL stops a closed client from
        // raising SIGPIPE.
        std::this_thread::sleep_for(piece.pauseBefore);
        ::send(client, piece.bytes.constData(), static_cast<size_t>(piece.bytes.size()), MSG_NOSIGNAL);
    }
    // Record until the client closes or the hold time ends.
    const auto end = std::chrono::steady_clock::now() + holdFor;
    char buffer[512];
    while (std::chrono::steady_clock::now() < end) {
        pollfd entry{client, POLLIN, 0};
        // Polling in 50 ms slices lets the deadline be rechecked. A recv of 0 (the client closed)
        // or an error ends recording early.
        if (::poll(&entry, 1, 50) <= 0)
            continue;
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        // received_ is shared with the caller of received(), hence the lock.
        std::lock_guard lock(mutex_);
        received_.append(buffer, got);
    }
    ::close(client);
}

QByteArray ScriptedPeer::received()
{
    // Joining first means the recording is complete. On a later call the thread is no longer
    // joinable and the listener is already -1, so both steps are skipped.
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0) {
        ::close(listener_);
        listener_ = -1;
    }
    std::lock_guard lock(mutex_);
    return received_;
}

} // namespace velmo::test
