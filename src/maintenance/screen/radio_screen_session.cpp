/*
 * Runs one live view on the worker's thread. connect feeds the script to ssh, reads the announced
 * port, launches nc and writes the key; frameLoop then asks for one frame at a time until the
 * stream goes away or a process ends. Every blocking read polls in slices against a deadline, so a
 * silent radio or an exited ssh cannot hang it. shutDown runs on every path: it ends and reaps nc,
 * then ssh, finishes the pipe drains and only then sends end.
 */
#include "maintenance/screen/radio_screen_session.h"

#include "maintenance/screen/radio_screen_frame_decoder.h"
#include "maintenance/screen/radio_screen_pipe_drain.h"
#include "maintenance/screen/radio_screen_protocol.h"
#include "maintenance/screen/radio_screen_rate.h"
#include "support/system_error_text.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace velmo
{

namespace
{

using Clock = std::chrono::steady_clock;
// ssh's standard error is kept to this many of its last bytes for the end sentence.
constexpr size_t errorTailBytes = 4096;
// This nc keeps running after the radio closes the video connection, until its input ends; the
// script's end is seen as ssh's end instead, once nothing more arrives for this long.
constexpr auto quietAfterSSHEnded = std::chrono::milliseconds(300);
// Bounds each poll, so the deadline and ssh's liveness are rechecked at least this often.
constexpr int pollSliceMilliseconds = 100;

bool isValidUtf8(const QByteArray& bytes)
{
    // Stateless decoding treats the bytes as complete, so a truncated sequence at the end also
    // sets the error flag.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Milliseconds left to `deadline`, rounded up, at most one poll slice; 0 once it has passed.
int pollSliceLeft(Clock::time_point deadline)
{
    // Rounds up, so a deadline 0.4 ms away still gives a 1 ms poll rather than 0. For example, 250
    // ms left yields 100, and any passed deadline yields 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, pollSliceMilliseconds));
}

enum class ReadResult { complete, ended, late };

// Reads exactly `count` bytes, each read asking for the bytes still missing, until `deadline`. Ended at
// the end of the stream: an empty read, a read error, or ssh gone with nothing more arriving.
ReadResult readExactly(int fd, char* into, size_t count, ChildProcess& ssh, Clock::time_point deadline)
{
    // Set the first time ssh is seen gone with nothing readable. Later data does not reset it, so
    // the quiet period counts from that first moment.
    std::optional<Clock::time_point> sshGoneAt;
    while (count > 0) {
        const int wait = pollSliceLeft(deadline);
        if (wait == 0)
            return ReadResult::late;
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return ReadResult::ended;
        }
        if (ready == 0) {
            if (ssh.isRunning())
                continue;
            if (!sshGoneAt)
                sshGoneAt = Clock::now();
            else if (Clock::now() - *sshGoneAt >= quietAfterSSHEnded)
                return ReadResult::ended;
            continue;
        }
        // Asks only for the bytes still missing, so a short read leaves the rest for the next
        // round and bytes of the following field are never consumed.
        const ssize_t got = ::read(fd, into, count);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return ReadResult::ended;
        into += got;
        count -= size_t(got);
    }
    return ReadResult::complete;
}

struct Failure {
    RadioScreenFailure failure;
    QString detail;
};

class Session
{
  public:
    // ssh is already launched, so its standard error is drained from construction on, keeping the
    // last errorTailBytes. sshErrors_ is declared after plan_, so plan_.ssh is valid here.
    Session(RadioScreenSessionPlan plan, std::shared_ptr<RadioScreenSessionLink> link,
            RadioScreenSessionDeliveries deliveries)
        : plan_(std::move(plan)), link_(std::move(link)), deliveries_(std::move(deliveries)),
          sshErrors_(std::make_unique<RadioScreenPipeDrain>(plan_.ssh->errorFd(), errorTailBytes))
    {
    }

    void run()
    {
        std::optional<Failure> failure = connect();
        if (!failure)
            failure = frameLoop();
        shutDown(failure);
    }

  private:
    // stop() raises the link's generation and the stream's destructor clears streamAlive; either
    // makes this false and ends the loop at its next check.
    bool current() const { return link_->streamAlive && link_->generation == plan_.generation; }

    std::optional<Failure> connect()
    {
        ChildProcess& ssh = *plan_.ssh;
        if (!ssh.writeInput(plan_.programText.constData(), size_t(plan_.programText.size())) ||
            !ssh.closeInput())
            return Failure{RadioScreenFailure::serviceStart, {}};
        // The deadline counts from the session's construction, not from here, so the announcement
        // wait includes the time spent writing the script.
        const std::optional<QByteArray> line =
            readRadioScreenLine(ssh.outputFd(), started_ + plan_.deadlines.announcement);
        const std::optional<int> port = line ? RadioScreenProtocol::announcedPort(*line) : std::nullopt;
        if (!port)
            return Failure{RadioScreenFailure::noVideoPort, {}};
        // Whatever the script or ssh print later is read and dropped, so their pipes never fill.
        sshOutput_ = std::make_unique<RadioScreenPipeDrain>(ssh.outputFd(), 0);

        // Shared because it is also handed to the stream, which may terminate it from the GUI
        // thread.
        nc_ = std::make_shared<ChildProcess>();
        const int launchError =
            nc_->launch(plan_.ncProgram, RadioScreenProtocol::ncArguments(plan_.address, *port));
        if (launchError != 0) {
            nc_.reset();
            return Failure{RadioScreenFailure::videoLaunch, systemErrorText(launchError)};
        }
        ncErrors_ = std::make_unique<RadioScreenPipeDrain>(nc_->errorFd(), 0);
        // Handed over before the key write, so the stream can terminate nc even if the write then
        // fails.
        deliveries_.videoHandOver(nc_);
        if (!nc_->writeInput(plan_.key.constData(), size_t(plan_.key.size())))
            return Failure{RadioScreenFailure::videoAuthentication, {}};
        return std::nullopt;
    }

    std::optional<Failure> frameLoop()
    {
        using namespace RadioScreenProtocol;
        ChildProcess& ssh = *plan_.ssh;
        for (;;) {
            // Checked before every request: a stopped stream or an exited nc or ssh ends the view
            // quietly, with no failure.
            if (!current() || !nc_->isRunning() || !ssh.isRunning())
                return std::nullopt;
            const Clock::time_point t0 = Clock::now();
            const char request = requestByte;
            if (!nc_->writeInput(&request, 1))
                return std::nullopt;
            // One deadline covers header and payload together, so a radio that trickles bytes
            // cannot stretch a frame past plan_.deadlines.frame.
            const Clock::time_point deadline = t0 + plan_.deadlines.frame;
            std::array<uint8_t, headerBytes> headerBytesRead{};
            // A radio that does not answer a request in time has ended the stream like one that closed it.
            if (readExactly(nc_->outputFd(), reinterpret_cast<char*>(headerBytesRead.data()), headerBytes,
                            ssh, deadline) != ReadResult::complete)
                return std::nullopt;
            const FrameHeader header = parseHeader(headerBytesRead);
            if (const std::optional<RadioScreenFailure> refused = checkHeader(header))
                return Failure{*refused, {}};
            // The length is checked above, so this allocation is bounded.
            QByteArray payload(qsizetype(header.payloadLength), Qt::Uninitialized);
            // Unlike a short header, a payload that ends or times out is reported as
            // unsupportedFrame.
            if (readExactly(nc_->outputFd(), payload.data(), size_t(payload.size()), ssh, deadline) !=
                ReadResult::complete)
                return Failure{RadioScreenFailure::unsupportedFrame, {}};
            const std::optional<QImage> upright = decodeUprightRadioFrame(payload);
            if (!upright)
                return Failure{RadioScreenFailure::undecodableFrame, {}};
            const double responseMilliseconds =
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            deliveries_.frame(*upright, header.sequence, responseMilliseconds);
            // Measured after the synchronous frame delivery, so the time the GUI took to accept
            // the frame counts toward the 0.125 s interval.
            const auto pause = RadioScreenRate::pauseAfter(Clock::now() - t0);
            if (pause.count() > 0)
                std::this_thread::sleep_for(pause);
            if (!link_->streamAlive)
                return std::nullopt;
        }
    }

    void shutDown(const std::optional<Failure>& failure)
    {
        ChildProcess& ssh = *plan_.ssh;
        if (nc_) {
            if (nc_->isRunning())
                nc_->terminate();
            nc_->waitForExit();
        }
        if (ssh.isRunning())
            ssh.terminate();
        ssh.waitForExit();
        // The drains are finished only after both processes are reaped, so the pipes have carried
        // their last output when the drains stop.
        if (ncErrors_)
            ncErrors_->finish();
        if (sshOutput_)
            sshOutput_->finish();
        sshErrors_->finish();

        RadioScreenSessionEnd end;
        if (failure) {
            end.failure = failure->failure;
            end.failureDetail = failure->detail;
        }
        end.errorText = RadioScreenProtocol::shownErrorText(sshErrors_->tail());
        deliveries_.end(end);
    }

    const Clock::time_point started_ = Clock::now();
    RadioScreenSessionPlan plan_;
    std::shared_ptr<RadioScreenSessionLink> link_;
    RadioScreenSessionDeliveries deliveries_;
    std::shared_ptr<ChildProcess> nc_;
    std::unique_ptr<RadioScreenPipeDrain> sshErrors_;
    std::unique_ptr<RadioScreenPipeDrain> sshOutput_;
    std::unique_ptr<RadioScreenPipeDrain> ncErrors_;
};

} // namespace

void runRadioScreenSession(RadioScreenSessionPlan plan, std::shared_ptr<RadioScreenSessionLink> link,
                           RadioScreenSessionDeliveries deliveries)
{
    Session(std::move(plan), std::move(link), std::move(deliveries)).run();
}

std::optional<QByteArray> readRadioScreenLine(int fd, Clock::time_point deadline)
{
    QByteArray line;
    for (;;) {
        // Polls in slices like readExactly but without an ssh check; only the deadline, end of
        // file or a poll error stop a silent pipe.
        const int wait = pollSliceLeft(deadline);
        if (wait == 0)
            return std::nullopt;
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, wait);
        if (ready < 0 && errno != EINTR)
            return std::nullopt;
        if (ready <= 0)
            continue;
        char byte = 0;
        const ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        if (byte == '\n')
            break;
        line.append(byte);
        // Checked after each append, so a line of exactly maximumLineBytes bytes is accepted and
        // one more byte rejects it.
        if (line.size() > RadioScreenProtocol::maximumLineBytes)
            return std::nullopt;
    }
    if (!isValidUtf8(line))
        return std::nullopt;
    return line;
}

} // namespace velmo
