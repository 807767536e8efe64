/*
 * Runs a simulated CI-V radio on one end of a socat pseudo-terminal pair. start creates a
 * temporary folder, spawns socat to link two ptys there, opens the radio end raw and non-blocking,
 * and launches a thread running serve. serve gathers bytes into pending_, cuts out FE FE … FD
 * frames and hands each to handle. handle records the query, echoes it when the radio echoes, and
 * answers according to the longest-prefix rule from setReply or setRawReply. rules_ and received_
 * are shared between the caller's thread and the serve thread under mutex_; stop, also run by the
 * destructor, joins the thread before the fd is closed and socat is ended.
 */
#include "civ_radio_simulator.h"

#include "cat/civ_codec.h"

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// Declared so posix_spawnp can hand the socat child this process's environment.
extern char** environ;

namespace velmo
{

namespace
{

// Packs a value from 0 to 9999 as two BCD bytes after the subcommand, high digits first: 138
// splits into 1 and 38, giving {subcommand, 0x01, 0x38}.
CIVBytes bcdMeter(std::uint8_t subcommand, int value)
{
    const int thousandsHundreds = value / 100;
    const int tensUnits = value % 100;
    return {subcommand, static_cast<std::uint8_t>((thousandsHundreds / 10) << 4 | thousandsHundreds % 10),
            static_cast<std::uint8_t>((tensUnits / 10) << 4 | tensUnits % 10)};
}

// An empty prefix matches every key, so a rule set on {} applies to any query that no longer
// prefix matches.
bool startsWith(const CIVBytes& bytes, const CIVBytes& prefix)
{
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

} // namespace

CIVRadioSimulator::CIVRadioSimulator(Radio radio) : radio_(radio) {}

// Runs stop so neither the serve thread nor the socat child outlives the object.
CIVRadioSimulator::~CIVRadioSimulator()
{
    stop();
}

bool CIVRadioSimulator::start()
{
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather than a
    // literal pointer.
    char pattern[] = "/tmp/velmo-civ-sim-XXXXXX";
    if (!::mkdtemp(pattern)) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    directory_ = QString::fromLocal8Bit(pattern);
    const QByteArray controllerLink = (directory_ + QStringLiteral("/controller")).toLocal8Bit();
    const QByteArray radioLink = (directory_ + QStringLiteral("/radio")).toLocal8Bit();
    // Each address makes socat create a raw, non-echoing pty and a symlink at the given path;
    // bytes written to one pty come out of the other.
    const QByteArray first = "pty,raw,echo=0,link=" + controllerLink;
    const QByteArray second = "pty,raw,echo=0,link=" + radioLink;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("socat"), const_cast<char*>(first.constData()),
                    const_cast<char*>(second.constData()), nullptr};
    // posix_spawnp looks up socat on PATH and returns an error number instead of setting errno; on
    // success socat_ holds the child's pid.
    const int spawned = ::posix_spawnp(&socat_, "socat", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // Reset so stop neither signals nor waits for a process that was never started.
        socat_ = -1;
        error_ = QStringLiteral("socat could not be started (is the socat package installed?)");
        return false;
    }

    namespace fs = std::filesystem;
    // socat creates the links asynchronously, so both are polled every 5 ms for up to 10 s.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(fs::exists(controllerLink.constData()) && fs::exists(radioLink.constData()))) {
        int status = 0;
        // If socat has already exited it is reaped here; socat_ is cleared so stop does not signal
        // a pid that no longer belongs to it.
        if (::waitpid(socat_, &status, WNOHANG) == socat_) {
            socat_ = -1;
            error_ = QStringLiteral("socat ended before the pty pair was ready");
            return false;
        }
        if (std::chrono::steady_clock::now() > giveUp) {
            error_ = QStringLiteral("socat made no pty pair");
            stop();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Resolves the symlink to the real pty device, so the path stays usable after the temporary
    // folder is removed.
    portPath_ = QString::fromStdString(fs::canonical(controllerLink.constData()).string());

    // O_NONBLOCK keeps reads and writes from stalling serve; O_NOCTTY keeps the pty from becoming
    // this process's controlling terminal.
    fd_ = ::open(radioLink.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = QStringLiteral("the radio side of the pty pair did not open");
        stop();
        return false;
    }
    // cfmakeraw turns off line editing and byte translation, so binary frames pass through
    // unchanged.
    termios raw{};
    ::tcgetattr(fd_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(fd_, TCSANOW, &raw);
    // Cleared before the thread starts, because stop leaves it set.
    stopping_ = false;
    thread_ = std::thread([this] { serve(); });
    return true;
}

// Safe to call more than once: each step checks its own state and resets it afterwards.
void CIVRadioSimulator::stop()
{
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // SIGTERM first; the loop below reaps socat, or kills it after 3 s.
    killLink();
    if (socat_ > 0) {
        // A socat that does not end on SIGTERM must not hang the test run.
        int status = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // WNOHANG returns 0 while the child still runs; the loop ends once the child is reaped or
        // waitpid fails.
        while (::waitpid(socat_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > giveUp) {
                ::kill(socat_, SIGKILL);
                ::waitpid(socat_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        socat_ = -1;
    }
    if (!directory_.isEmpty()) {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing, which matters because stop
        // runs from the destructor.
        std::filesystem::remove_all(directory_.toStdString(), ignored);
        directory_.clear();
    }
}

// Only signals socat; reaping is left to stop. closePort uses it to take the link away while serve
// keeps running.
void CIVRadioSimulator::killLink()
{
    if (socat_ > 0)
        ::kill(socat_, SIGTERM);
}

void CIVRadioSimulator::setReply(const CIVBytes& query, Reply reply)
{
    setRule(query, Rule{reply, std::nullopt});
}

void CIVRadioSimulator::setRawReply(const CIVBytes& query, const CIVBytes& bytes)
{
    setRule(query, Rule{Reply::answer, bytes});
}

// Holds the lock because serve reads rules_ concurrently; a second call with the same prefix
// replaces the first rule.
void CIVRadioSimulator::setRule(const CIVBytes& query, Rule rule)
{
    std::lock_guard lock(mutex_);
    const auto same =
        std::find_if(rules_.begin(), rules_.end(), [&](const auto& entry) { return entry.first == query; });
    if (same != rules_.end())
        same->second = std::move(rule);
    else
        rules_.emplace_back(query, std::move(rule));
}

// Returns a copy taken under the lock, so the caller can iterate while serve keeps appending.
std::vector<CIVFrame> CIVRadioSimulator::receivedQueries() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

// Polls with a 10 ms timeout, so a raised stopping_ is noticed within about one timeout.
void CIVRadioSimulator::serve()
{
    std::uint8_t buffer[256];
    while (!stopping_) {
        pollfd readable{fd_, POLLIN, 0};
        // A timeout or poll error just rechecks stopping_.
        if (::poll(&readable, 1, 10) <= 0)
            continue;
        if (!(readable.revents & POLLIN)) {
            // The link is gone (closePort); wait to be stopped.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // On a non-blocking fd, read can return 0 or -1 with EAGAIN; both are skipped.
        const ssize_t count = ::read(fd_, buffer, sizeof buffer);
        if (count <= 0)
            continue;
        pending_.insert(pending_.end(), buffer, buffer + count);
        // Frames between FE FE and FD; anything else on the line is dropped.
        for (;;) {
            // Finds the first FE FE pair; everything before it is noise.
            auto start = pending_.end();
            for (auto it = pending_.begin(); it + 1 < pending_.end(); ++it)
                if (it[0] == 0xFE && it[1] == 0xFE) {
                    start = it;
                    break;
                }
            // With no preamble the bytes stay in pending_ and are cut away only once a later
            // preamble appears.
            if (start == pending_.end())
                break;
            const auto end = std::find(start + 2, pending_.end(), std::uint8_t{0xFD});
            if (end == pending_.end()) {
                // Keeps the unfinished frame from its preamble on, so the next read can complete
                // it.
                pending_.erase(pending_.begin(), start);
                break;
            }
            // Needs FE FE, destination, source and command before the FD: FE FE 88 E0 03 FD gives
            // end − start = 5 and an empty payload. Anything shorter is dropped.
            if (end - start >= 5)
                handle(CIVFrame{start[2], start[3], start[4], CIVBytes(start + 5, end)});
            // Erases through the FD, then loops, so several frames from one read are each handled.
            pending_.erase(pending_.begin(), end + 1);
        }
    }
}

// The key is the command followed by the payload. For query 1D 19, rules on {1D} and {1D, 19} both
// match and the longer one wins. With no match, a default Rule answers normally.
CIVRadioSimulator::Rule CIVRadioSimulator::ruleFor(const CIVFrame& query) const
{
    CIVBytes key{query.command};
    key.insert(key.end(), query.payload.begin(), query.payload.end());
    std::lock_guard lock(mutex_);
    const Rule* best = nullptr;
    std::size_t bestLength = 0;
    for (const auto& [prefix, rule] : rules_)
        if (startsWith(key, prefix) && (!best || prefix.size() > bestLength)) {
            best = &rule;
            bestLength = prefix.size();
        }
    // Copied out so the lock is released before any reply is written.
    return best ? *best : Rule{};
}

CIVBytes CIVRadioSimulator::normalReply(const CIVFrame& query, std::uint8_t source) const
{
    CIVFrame reply{0xE0, source, query.command, {}};
    // -1 when there is no payload, so checks on a subcommand never match a bare command.
    const auto sub = query.payload.empty() ? -1 : query.payload[0];
    // The ID reply repeats subcommand 19 and sends radioID high byte first: 0x0090 gives {19, 00,
    // 90}. Any command not listed below gets an FA frame.
    if (query.command == 0x1D && sub == 0x19)
        reply.payload = {0x19, static_cast<std::uint8_t>(radio_.radioID >> 8),
                         static_cast<std::uint8_t>(radio_.radioID & 0xFF)};
    else if (query.command == 0x03 && query.payload.empty())
        reply.payload = CIVCodec::frequencyBytes(radio_.frequencyHz).value_or(CIVBytes{});
    else if (query.command == 0x04 && query.payload.empty())
        reply.payload = {radio_.mode, 0x01};
    else if (query.command == 0x1C && sub == 0x00)
        reply.payload = {0x00, radio_.trxStatus};
    else if (query.command == 0x15 && sub == 0x02)
        reply.payload = bcdMeter(0x02, radio_.sMeter);
    else if (query.command == 0x15 && sub == 0x15)
        reply.payload = bcdMeter(0x15, radio_.voltage);
    else
        reply = CIVFrame{0xE0, source, 0xFA, {}};
    return reply.bytes();
}

void CIVRadioSimulator::handle(const CIVFrame& query)
{
    // Only frames from the controller address E0 are recorded or answered.
    if (query.source != 0xE0)
        return;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the address check, so frames meant for other stations also appear in
        // receivedQueries.
        received_.push_back(query);
    }
    // The echo goes out before any reply, as on a shared CI-V line.
    if (radio_.echo)
        writeBytes(query.bytes());
    if (query.destination != radio_.address)
        return; // another station's frame
    const Rule rule = ruleFor(query);
    // Raw bytes replace the reply whatever the rule's reply kind is.
    if (rule.raw) {
        writeBytes(*rule.raw);
        return;
    }
    switch (rule.reply) {
    case Reply::answer:
        writeBytes(normalReply(query, radio_.address));
        break;
    case Reply::refuse:
        writeBytes(CIVFrame{0xE0, radio_.address, 0xFA, {}}.bytes());
        break;
    case Reply::silent:
        break;
    case Reply::garbageThenAnswer:
        // Stray bytes and an unfinished frame with no end byte come before the real reply, so the
        // reader must resync on a later preamble.
        writeBytes({0x00, 0x13, 0xFD, 0xFE, 0x7F, 0xFE, 0xFE, 0xE0, radio_.address, 0x03, 0x00});
        writeBytes(normalReply(query, radio_.address));
        break;
    case Reply::split:
        // One byte per write, 2 ms apart, so the reader receives the reply across many reads.
        for (const std::uint8_t byte : normalReply(query, radio_.address)) {
            writeBytes({byte});
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        break;
    case Reply::fromOtherAddress:
        writeBytes(normalReply(query, radio_.otherAddress));
        break;
    case Reply::closePort:
        // No reply is sent; ending socat takes away the controller side's peer.
        killLink();
        break;
    }
}

// Retries partial writes. On EAGAIN, EINTR or a zero-byte write it waits up to 10 ms for the fd to
// become writable; on any other error, or once stopping_ is set, the remaining bytes are
// abandoned.
void CIVRadioSimulator::writeBytes(const CIVBytes& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size() && !stopping_) {
        const ssize_t count = ::write(fd_, bytes.data() + written, bytes.size() - written);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno != EAGAIN && errno != EINTR)
            return;
        pollfd writable{fd_, POLLOUT, 0};
        ::poll(&writable, 1, 10);
    }
}

} // namespace velmo
