/*
 * Runs one read-only probe of a radio over a serial device. run refuses bad arguments before
 * touching the device, then opens it through SerialPortSession. The descriptor goes to a
 * Conversation, which converse drives through a fixed series of CI-V queries. Each exchange writes
 * one frame, then polls in slices until one of three things happens: a reply arrives from the
 * radio's address with the same command and leading payload, the deadline passes, or the token is
 * cancelled. Identity, frequency and mode failures end the probe, while meter and T/RX failures
 * only add notes. Errors are thrown as RadioProbeError, and run returns them as the outcome's
 * error alternative.
 */
#include "cat/radio_probe.h"

#include "cat/cat_hardware_safety_policy.h"
#include "cat/civ_codec.h"
#include "cat/civ_stream_parser.h"
#include "cat/serial_port_session.h"
#include "support/system_error_text.h"

#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <poll.h>
#include <unistd.h>

namespace velmo::RadioProbe
{

namespace
{

using Clock = std::chrono::steady_clock;

bool isValidTimeout(double seconds)
{
    return seconds > 0 && seconds <= 10; // false for NaN as well
}

std::optional<speed_t> speedFor(int baud)
{
    // termios names each speed by a constant of its own, here in the order of baudRates.
    constexpr std::array<speed_t, baudRates.size()> speeds = {B9600, B19200, B38400, B115200};
    // A speed outside baudRates, such as 57600, finds no entry and is refused as unsupported.
    const auto at = std::find(baudRates.begin(), baudRates.end(), baud);
    if (at == baudRates.end())
        return std::nullopt;
    // The index into baudRates picks the termios constant at the same position, so the two arrays
    // must stay in step.
    return speeds[static_cast<std::size_t>(at - baudRates.begin())];
}

// One probe's conversation over the opened device; every exchange shares the one parser.
class Conversation
{
  public:
    // trace is held by reference, which holds only because run keeps the Conversation inside its
    // own call.
    Conversation(int fd, std::uint8_t address, double timeoutSeconds,
                 const ProbeCancellationToken* cancellation, const ProbeTraceCallback& trace)
        : fd_(fd), address_(address), timeoutSeconds_(timeoutSeconds), cancellation_(cancellation),
          trace_(trace)
    {
    }

    // One deadline covers the write and all the reads. The frame returned is the first one from
    // the radio at the expected addresses whose command matches and whose payload starts with the
    // request bytes.
    CIVFrame exchange(std::uint8_t command, const CIVBytes& request)
    {
        checkCancelled();
        // Checked here as well, so a deadline is never built from NaN or an out-of-range value.
        if (!isValidTimeout(timeoutSeconds_))
            throw RadioProbeError::invalidResponse(QStringLiteral("invalid timeout"));
        const CIVFrame query{address_, controllerAddress, command, request};
        // The double seconds become clock ticks; the default of 2 gives a deadline 2 s from now.
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(timeoutSeconds_));

        writeAll(query.bytes(), deadline);
        checkCancelled();
        report(ProbeTraceEvent::sent(query));

        std::uint8_t buffer[256];
        for (;;) {
            const short events = awaitPort(POLLIN, deadline);
            // A poll slice ended with nothing; awaitPort throws timeout once the deadline has
            // passed.
            if (events == 0)
                continue;
            // Error flags come back in revents even when only POLLIN was asked for, and they end
            // the probe before any read.
            if (events & (POLLERR | POLLHUP | POLLNVAL))
                throw RadioProbeError::ioFailed(QStringLiteral("port disconnected"));
            const ssize_t count = ::read(fd_, buffer, sizeof buffer);
            // A read of 0 bytes is polled again rather than treated as an end, until the deadline.
            if (failedForNow(count) || count == 0)
                continue;
            // The parser keeps a partial frame between reads, so a reply split over several reads
            // is still assembled.
            for (const CIVFrame& frame : parser_.append(CIVBytes(buffer, buffer + count))) {
                // The bus echo of the query carries the two addresses swapped and is passed over here.
                if (frame.destination != controllerAddress || frame.source != address_)
                    continue;
                report(ProbeTraceEvent::received(frame));
                // A 0xFA reply from the radio ends the whole probe as rejected, whichever query
                // was asked.
                if (frame.command == 0xFA)
                    throw RadioProbeError::of(RadioProbeError::Kind::rejected);
                // The request bytes must lead the payload. For example, the S-meter query sends
                // {0x02} under 0x15, so a 0x15 reply starting 0x15 (voltage) does not match it.
                if (frame.command == command && frame.payload.size() >= request.size() &&
                    std::equal(request.begin(), request.end(), frame.payload.begin())) {
                    // A Stop that came while waiting wins over the frame that was just found.
                    checkCancelled();
                    return frame;
                }
            }
        }
    }

    void checkCancelled() const
    {
        if (cancellation_ && cancellation_->isCancelled())
            throw RadioProbeError::of(RadioProbeError::Kind::cancelled);
    }

  private:
    // Partial writes resume from the offset. A port that never becomes writable ends in timeout,
    // because awaitPort throws at the deadline.
    void writeAll(const CIVBytes& bytes, Clock::time_point deadline)
    {
        std::size_t written = 0;
        while (written < bytes.size()) {
            if (awaitPort(POLLOUT, deadline) == 0)
                continue;
            const ssize_t count = ::write(fd_, bytes.data() + written, bytes.size() - written);
            if (failedForNow(count))
                continue;
            written += static_cast<std::size_t>(count);
        }
    }

    // Waits one poll slice of what is left before `deadline` for `events` on the port: the events seen, or
    // 0 when the slice ended first. A passed deadline is a timeout.
    short awaitPort(short events, Clock::time_point deadline) const
    {
        const auto now = Clock::now();
        if (now >= deadline)
            throw RadioProbeError::of(RadioProbeError::Kind::timeout);
        // Each wait is capped at maximumPollSlice, so the cancellation token is looked at at least
        // every 100 ms.
        const auto wait = pollSlice(deadline - now);
        checkCancelled();
        pollfd port{fd_, events, 0};
        const int ready = ::poll(&port, 1, static_cast<int>(wait.count()));
        if (ready < 0) {
            // A signal interrupting poll counts as an empty slice and is retried.
            if (errno == EINTR)
                return 0;
            throw RadioProbeError::ioFailed(systemErrorText(errno));
        }
        return ready == 0 ? 0 : port.revents;
    }

    // A read or write that failed for a passing reason is tried again; any other failure ends the exchange.
    static bool failedForNow(ssize_t count)
    {
        if (count >= 0)
            return false;
        // A would-block or an interrupted call returns true to be retried. Any other errno throws
        // ioFailed with the system's text.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return true;
        throw RadioProbeError::ioFailed(systemErrorText(errno));
    }

    void report(const ProbeTraceEvent& event) const
    {
        if (trace_)
            trace_(event);
    }

    int fd_;
    std::uint8_t address_;
    double timeoutSeconds_;
    const ProbeCancellationToken* cancellation_;
    const ProbeTraceCallback& trace_;
    // One parser serves every exchange of the probe, so bytes left over from one reply are seen by
    // the next.
    CIVStreamParser parser_;
};

// An optional read's failure becomes a note; only Stop ends the probe.
template <typename Read> void optionalRead(RadioProbeResult& result, const QString& name, Read read)
{
    // Text returned by the read and any non-cancel RadioProbeError, such as a timeout or a
    // rejection, both end up as "name: text" notes. The probe then carries on.
    try {
        if (const auto note = read())
            result.optionalReadNotes.append(name + QStringLiteral(": ") + *note);
    } catch (const RadioProbeError& error) {
        // Only Stop escapes, so a cancelled optional read still ends the whole probe.
        if (error.kind == RadioProbeError::Kind::cancelled)
            throw;
        result.optionalReadNotes.append(name + QStringLiteral(": ") + error.errorDescription());
    }
}

RadioProbeResult converse(Conversation& conversation, std::uint8_t address, const RadioProbeProfile& profile,
                          const RadioProbeReads& reads)
{
    // The identity query is always sent first; its reply must pass identity(), or the probe fails
    // as an invalid response.
    const CIVFrame identityReply = conversation.exchange(0x1D, {0x19});
    auto identified = identity(identityReply, address, profile);
    if (!identified)
        throw RadioProbeError::invalidResponse(
            QStringLiteral("radio-ID payload must contain subcommand 19 and two ID bytes"));
    RadioProbeResult result = *identified;
    // A radio that gave another ID is never asked anything more.
    if (!reads.includeStatus || !result.matchesProfile)
        return result;

    // Frequency and mode are required once status is asked for: a bad reply ends the probe with an
    // error instead of a note.
    result.frequencyHz = CIVCodec::frequency(conversation.exchange(0x03, {}).payload);
    if (!result.frequencyHz)
        throw RadioProbeError::invalidResponse(QStringLiteral("frequency must contain five valid BCD bytes"));

    const CIVFrame modeReply = conversation.exchange(0x04, {});
    if (modeReply.payload.empty())
        throw RadioProbeError::invalidResponse(QStringLiteral("mode byte is missing"));
    result.modeCode = modeReply.payload[0];

    if (reads.includeTRXStatus)
        optionalRead(result, QStringLiteral("T/RX status"), [&]() -> std::optional<QString> {
            // The field is written directly into result, so it stays set even though the read
            // reports no note.
            result.trxStatusCode = CIVCodec::transmitStatusCode(conversation.exchange(0x1C, {0x00}).payload);
            if (!result.trxStatusCode)
                return QStringLiteral("invalid reply");
            return std::nullopt;
        });

    // value binds to a field of result, so each meter's lambda fills that field in place. A thrown
    // read leaves it unset.
    const struct {
        bool wanted;
        std::uint8_t subcommand;
        const char* name;
        std::optional<int>& value;
    } meters[] = {
        {reads.includeSMeter, 0x02, "S-meter", result.sMeterRaw},
        {reads.includeVoltageMeter, 0x15, "voltage meter", result.voltageMeterRaw},
    };
    for (const auto& meter : meters) {
        if (!meter.wanted)
            continue;
        optionalRead(result, QString::fromLatin1(meter.name), [&]() -> std::optional<QString> {
            // Both meters use command 0x15 and differ by subcommand, which is also passed to
            // meterValue to decode the reply.
            meter.value = CIVCodec::meterValue(conversation.exchange(0x15, {meter.subcommand}).payload,
                                               meter.subcommand);
            if (!meter.value)
                return QStringLiteral("invalid or out-of-range BCD reply");
            return std::nullopt;
        });
    }
    return result;
}

} // namespace

std::optional<std::uint8_t> parseAddress(const QString& text)
{
    QStringView digits = QStringView(text).trimmed();
    // An optional "0x" or "0X" is stripped after trimming. For example, " 0xA4 " becomes "A4",
    // while "0x1A4" leaves three digits and is refused.
    if (digits.size() >= 2 && digits[0] == u'0' && (digits[1] == u'x' || digits[1] == u'X'))
        digits = digits.mid(2);
    if (digits.size() != 2)
        return std::nullopt;
    // Whether the two characters are hex digits is left to parseHexByteNumber.
    return CIVCodec::parseHexByteNumber(digits);
}

CIVBytes identityQuery(std::uint8_t address)
{
    // This is the same frame that converse sends first, from controllerAddress to the radio.
    return CIVFrame{address, controllerAddress, 0x1D, {0x19}}.bytes();
}

std::optional<RadioProbeResult> identity(const CIVFrame& reply, std::uint8_t address,
                                         const RadioProbeProfile& profile)
{
    // The payload must be exactly three bytes: subcommand 0x19 and two ID bytes.
    if (reply.source != address || reply.destination != controllerAddress || reply.command != 0x1D ||
        reply.payload.size() != 3 || reply.payload[0] != 0x19)
        return std::nullopt;
    RadioProbeResult result;
    // The ID is big-endian; a payload {0x19, 0x01, 0x23} gives 0x0123, which is 291.
    result.radioID = static_cast<std::uint16_t>(reply.payload[1] << 8 | reply.payload[2]);
    result.selectedModel = profile.model;
    // A different ID is still returned as a result, with matchesProfile false, not as an error.
    result.matchesProfile = result.radioID == profile.expectedID;
    return result;
}

bool isProbePath(const QString& path)
{
    // The pattern is anchored, so "/dev/ttyUSB0" and "/dev/pts/3" match, while "/dev/ttyS0" and
    // "/dev/ttyUSB" do not.
    static const QRegularExpression pattern(QStringLiteral("^/dev/(ttyUSB[0-9]+|ttyACM[0-9]+|pts/[0-9]+)$"));
    return pattern.match(path).hasMatch();
}

std::chrono::milliseconds pollSlice(std::chrono::steady_clock::duration remaining)
{
    const auto rounded = std::chrono::ceil<std::chrono::milliseconds>(remaining);
    // For example, 2.3 ms left rounds up to 3 ms, 1.5 s is cut to 100 ms, and a negative remainder
    // becomes 0.
    return std::clamp(rounded, std::chrono::milliseconds(0), maximumPollSlice);
}

RadioProbeOutcome run(const QString& path, int baud, std::uint8_t address, const RadioProbeProfile& profile,
                      const RadioProbeReads& reads, double timeoutSeconds,
                      const ProbeCancellationToken* cancellation, const ProbeTraceCallback& trace)
{
    // Arguments are refused before the device is touched, in this order.
    if (cancellation && cancellation->isCancelled())
        return RadioProbeError::of(RadioProbeError::Kind::cancelled);
    // A model the safety policy blocks is refused before the timeout or the port is even looked
    // at.
    if (CATHardwareSafetyPolicy::liveReadBlocked(profile.model))
        return RadioProbeError::of(RadioProbeError::Kind::blockedByHardwareSafety);
    if (!isValidTimeout(timeoutSeconds))
        return RadioProbeError::invalidResponse(QStringLiteral("invalid timeout"));
    if (!isProbePath(path))
        return RadioProbeError::of(RadioProbeError::Kind::invalidPort);
    const auto speed = speedFor(baud);
    if (!speed)
        return RadioProbeError::of(RadioProbeError::Kind::unsupportedBaud);

    try {
        RadioProbeResult result;
        {
            // The session lives only in this block, so its destructor runs before the final check
            // and before any catch handler.
            SerialPortSession session(path, *speed);
            Conversation conversation(session.descriptor(), address, timeoutSeconds, cancellation, trace);
            result = converse(conversation, address, profile, reads);
        }
        // A result is never delivered after Stop.
        if (cancellation && cancellation->isCancelled())
            return RadioProbeError::of(RadioProbeError::Kind::cancelled);
        return result;
    } catch (const RadioProbeError& error) {
        return error;
    }
}

} // namespace velmo::RadioProbe
