#pragma once
// Real peers and files for the maintenance tests: a loopback sshd started and stopped by PID, scripted TCP
// peers that record what they receive, and helpers that write files with other programs.

#include "common/wait_until.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace velmo::test
{

// A free TCP port on 127.0.0.1 (bound once, then released).
std::uint16_t freeLoopbackPort();
// A loopback port with nothing listening on it.
std::uint16_t closedLoopbackPort();

// Runs a program to its end; true when it exited with status 0. Output goes to the test's log on failure.
bool runProgram(const QString& program, const QStringList& arguments, const QByteArray& input = {});

// Writes `script` to python3's standard input; true on success.
bool runPython(const QString& script, const QStringList& arguments = {});

// Makes `path` a sparse file of `size` bytes: a large file without the disk space; true on success.
bool makeSparseFile(const QString& path, qint64 size);

// Debian's sshd on a free loopback port (or the given one), with a host key made in a temporary folder.
class LoopbackSSHD
{
  public:
    explicit LoopbackSSHD(std::uint16_t port = 0);
    ~LoopbackSSHD();
    bool running() const { return pid_ > 0; }
    std::uint16_t port() const { return port_; }
    // What sshd wrote to its standard error so far.
    QString log() const;

  private:
    QTemporaryDir dir_;
    std::uint16_t port_ = 0;
    long pid_ = -1;
};

// A TCP server on loopback that accepts one connection, sends its pieces with pauses, then waits for the
// client to close (or `holdFor`) and records every byte the client sent.
class ScriptedPeer
{
  public:
    struct Piece {
        QByteArray bytes;
        std::chrono::milliseconds pauseBefore{0};
    };
    explicit ScriptedPeer(std::vector<Piece> pieces,
                          std::chrono::milliseconds holdFor = std::chrono::seconds(5));
    ~ScriptedPeer();
    std::uint16_t port() const { return port_; }
    // Waits for the session to end; the bytes the client sent.
    QByteArray received();

  private:
    void serve(std::vector<Piece> pieces, std::chrono::milliseconds holdFor);

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    QByteArray received_;
};

} // namespace velmo::test
