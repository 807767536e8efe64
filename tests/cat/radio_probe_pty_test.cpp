// The probe through the real POSIX path, against the simulated radio on a socat pty pair.
#include "cat/civ_codec.h"
#include "cat/radio_probe.h"
#include "civ_radio_simulator.h"
#include "common/qt_printers.h"

#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace velmo
{
namespace
{

using Kind = RadioProbeError::Kind;
using Reply = CIVRadioSimulator::Reply;

// The first frame field is the destination and the second the source, so the query goes from 0xE0
// to 0x88 and the reply goes back.
const CIVFrame kIdentityQuery{0x88, 0xE0, 0x1D, {0x19}};
const CIVFrame kIdentityReply{0xE0, 0x88, 0x1D, {0x19, 0x00, 0x90}};

// value() makes a mistyped hex literal fail the test at once instead of yielding empty bytes.
CIVBytes probeHex(const char* text)
{
    return CIVCodec::parseHex(QString::fromLatin1(text)).value();
}

// Keeps only the command and payload of each frame the simulator received, so expectations compare
// what was asked and not the addressing.
std::vector<CIVBytes> queriesOf(const CIVRadioSimulator& radio)
{
    std::vector<CIVBytes> queries;
    for (const CIVFrame& frame : radio.receivedQueries()) {
        CIVBytes query{frame.command};
        query.insert(query.end(), frame.payload.begin(), frame.payload.end());
        queries.push_back(query);
    }
    return queries;
}

// Starts a simulated radio on a pseudo-terminal and holds a second descriptor on its port. Every
// probe's effect on the port's attributes and exclusive flag can then be checked afterwards.
class RadioProbeOverPty : public ::testing::Test
{
  protected:
    // Loop tests call this again after finishRadio, so it replaces any earlier simulator and
    // descriptor.
    void startRadio(CIVRadioSimulator::Radio radio = CIVRadioSimulator::g90())
    {
        radio_ = std::make_unique<CIVRadioSimulator>(radio);
        ASSERT_TRUE(radio_->start()) << radio_->errorString().toStdString();
        path_ = radio_->portPath();
        // Held open for the whole test so the port keeps its attributes, which are set to a cooked
        // 9600-baud line that the probe's raw mode is not.
        watcher_ = ::open(path_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(watcher_, 0);
        // Read, then set, a deliberately non-raw configuration, so a probe that forgets to restore
        // the port leaves a visible difference.
        termios cooked{};
        ASSERT_EQ(::tcgetattr(watcher_, &cooked), 0);
        cooked.c_lflag |= ICANON | ECHO | ISIG;
        cooked.c_iflag |= ICRNL;
        cooked.c_oflag |= OPOST | ONLCR;
        ::cfsetispeed(&cooked, B9600);
        ::cfsetospeed(&cooked, B9600);
        ASSERT_EQ(::tcsetattr(watcher_, TCSANOW, &cooked), 0);
        // The snapshot is taken after tcsetattr, so before_ holds the attributes as the terminal
        // actually stored them.
        ASSERT_EQ(::tcgetattr(watcher_, &before_), 0);
    }

    void TearDown() override { finishRadio(); }

    // Every probe, whatever its outcome, must leave the port as it found it.
    void finishRadio()
    {
        // watcher_ is reset to -1, so a second call (TearDown after a loop's explicit finishRadio)
        // skips the checks and the close.
        if (watcher_ >= 0) {
            // When the simulator has closed the port, its attributes can no longer be compared.
            if (!portGone_)
                expectPortAsFound();
            ::close(watcher_);
            watcher_ = -1;
        }
        // The simulator is destroyed only after the watcher is closed.
        radio_.reset();
    }

    // Defaults: no extra reads, a 1 s timeout, address 0x88 and the G90 profile; the speed is
    // always 115200. The model must be known, since the profile is dereferenced unchecked.
    RadioProbeOutcome probe(const RadioProbeReads& reads = {}, double timeout = 1,
                            std::uint8_t address = 0x88, const char* model = "G90",
                            const ProbeCancellationToken* token = nullptr,
                            const std::function<void(const ProbeTraceEvent&)>& onEvent = {})
    {
        // Cleared on every call, so events_ holds only the trace of the latest probe.
        events_.clear();
        return RadioProbe::run(path_, 115200, address, *RadioProbeProfile::forModel(model), reads, timeout,
                               token, [&](const ProbeTraceEvent& event) {
                                   events_.push_back(event);
                                   if (onEvent)
                                       onEvent(event);
                               });
    }

    void expectPortAsFound()
    {
        termios after{};
        ASSERT_EQ(::tcgetattr(watcher_, &after), 0);
        EXPECT_EQ(after.c_iflag, before_.c_iflag);
        EXPECT_EQ(after.c_oflag, before_.c_oflag);
        EXPECT_EQ(after.c_cflag, before_.c_cflag);
        EXPECT_EQ(after.c_lflag, before_.c_lflag);
        // The control characters are compared as raw bytes, since c_cc is an array.
        EXPECT_EQ(0, std::memcmp(after.c_cc, before_.c_cc, sizeof after.c_cc));
        // The probe runs at 115200, yet the port must come back at the 9600 baud set up in
        // startRadio.
        EXPECT_EQ(::cfgetispeed(&after), B9600);
        EXPECT_EQ(::cfgetospeed(&after), B9600);
        // A flag of 0 means the probe's exclusive hold on the port was dropped.
        EXPECT_EQ(exclusiveFlag(), 0) << "exclusive access was not released";
        // Another program can take the port for itself.
        const int other = ::open(path_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(other, 0);
        EXPECT_EQ(::ioctl(other, TIOCEXCL), 0);
        ::ioctl(other, TIOCNXCL);
        ::close(other);
    }

    // Returns -1 if the ioctl does not fill in the flag.
    int exclusiveFlag() const
    {
        int exclusive = -1;
        ::ioctl(watcher_, TIOCGEXCL, &exclusive);
        return exclusive;
    }

    std::unique_ptr<CIVRadioSimulator> radio_;
    QString path_;
    int watcher_ = -1;
    termios before_{};
    // Set by a test whose simulator closed the port, so that finishRadio skips the attribute
    // comparison.
    bool portGone_ = false;
    // Filled by probe() with each trace event in order.
    std::vector<ProbeTraceEvent> events_;
};

TEST_F(RadioProbeOverPty, IdentityOfTheG90MatchesAndTheEchoIsIgnored)
{
    startRadio();
    // Captured at the first sent event, while the probe holds the port.
    int exclusiveDuringProbe = -1;
    const auto outcome = probe({}, 1, 0x88, "G90", nullptr, [&](const ProbeTraceEvent& event) {
        if (event.kind == ProbeTraceEvent::Kind::sent)
            exclusiveDuringProbe = exclusiveFlag();
    });
    const auto* result = std::get_if<RadioProbeResult>(&outcome);
    ASSERT_TRUE(result) << std::get<RadioProbeError>(outcome).errorDescription().toStdString();
    EXPECT_EQ(result->radioID, 0x0090);
    EXPECT_TRUE(result->matchesProfile);
    EXPECT_EQ(result->summary(), "CI-V ID 0x0090 matches the G90 profile. Physical model and firmware still "
                                 "need operator confirmation.");
    // Only the real reply is recorded as received; the echoed query does not appear as a second
    // received frame.
    EXPECT_EQ(events_, (std::vector{ProbeTraceEvent::sent(kIdentityQuery),
                                    ProbeTraceEvent::received(kIdentityReply)}));
    EXPECT_EQ(queriesOf(*radio_), std::vector<CIVBytes>{probeHex("1D 19")});
    // 1 shows that the probe held exclusive access during the exchange.
    EXPECT_EQ(exclusiveDuringProbe, 1);
}

TEST_F(RadioProbeOverPty, StatusReadReportsFrequencyModeAndEveryOptionalRead)
{
    startRadio();
    // The first flag enables the frequency and mode read and the other three the optional reads,
    // as the next test shows with one flag.
    const auto outcome = probe({true, true, true, true});
    const auto* result = std::get_if<RadioProbeResult>(&outcome);
    ASSERT_TRUE(result) << std::get<RadioProbeError>(outcome).errorDescription().toStdString();
    EXPECT_EQ(result->frequencyHz, 14'074'000);
    EXPECT_EQ(result->modeCode, 0x01);
    EXPECT_EQ(result->trxStatusCode, 0x00);
    EXPECT_EQ(result->sMeterRaw, 120);
    EXPECT_EQ(result->voltageMeterRaw, 138);
    EXPECT_TRUE(result->optionalReadNotes.isEmpty());
    EXPECT_EQ(result->summary(),
              "CI-V ID 0x0090 matches the G90 profile. 14074000 Hz · USB. Physical model and "
              "firmware still need operator confirmation.");
    // Only the read queries, in their fixed order, ever reach the radio.
    EXPECT_EQ(queriesOf(*radio_),
              (std::vector<CIVBytes>{probeHex("1D 19"), probeHex("03"), probeHex("04"), probeHex("1C 00"),
                                     probeHex("15 02"), probeHex("15 15")}));
    // Six queries, each traced once as sent and once as received, give 12 events.
    EXPECT_EQ(events_.size(), 12u);
}

TEST_F(RadioProbeOverPty, StatusReadWithoutOptionalReadsAsksFrequencyAndModeOnly)
{
    startRadio();
    const auto outcome = probe({true});
    ASSERT_TRUE(std::holds_alternative<RadioProbeResult>(outcome));
    const auto& result = std::get<RadioProbeResult>(outcome);
    EXPECT_EQ(result.frequencyHz, 14'074'000);
    EXPECT_EQ(result.trxStatusCode, std::nullopt);
    EXPECT_EQ(result.sMeterRaw, std::nullopt);
    // With only the first flag set, the probe stops after identity, frequency and mode.
    EXPECT_EQ(queriesOf(*radio_), (std::vector<CIVBytes>{probeHex("1D 19"), probeHex("03"), probeHex("04")}));
}

TEST_F(RadioProbeOverPty, ARadioWithAnotherIDIsAskedNothingMore)
{
    startRadio(CIVRadioSimulator::g106());
    const auto outcome = probe({true, true, true, true});
    ASSERT_TRUE(std::holds_alternative<RadioProbeResult>(outcome));
    const auto& result = std::get<RadioProbeResult>(outcome);
    // A profile mismatch ends the probe after identity even though every read was requested.
    EXPECT_FALSE(result.matchesProfile);
    EXPECT_EQ(result.frequencyHz, std::nullopt);
    EXPECT_EQ(result.modeCode, std::nullopt);
    EXPECT_EQ(result.summary(),
              "CI-V ID 0x0106 does not match the selected G90 profile. No radio session was established.");
    EXPECT_EQ(queriesOf(*radio_), std::vector<CIVBytes>{probeHex("1D 19")});
}

TEST_F(RadioProbeOverPty, FailedOptionalReadsBecomeNotesAndTheProbeGoesOn)
{
    struct Case {
        const char* name;
        std::function<void(CIVRadioSimulator&)> arrange;
        QStringList notes;
    };
    // Each case spoils one optional reply; the probe still returns frequency and mode and records
    // the failure as a note named after the read.
    const Case cases[] = {
        {"T/RX refused",
         [](auto& radio) { radio.setReply(probeHex("1C"), Reply::refuse); },
         {"T/RX status: The radio rejected a CI-V query."}},
        {"T/RX reply of the wrong length",
         [](auto& radio) { radio.setRawReply(probeHex("1C"), probeHex("FE FE E0 88 1C 00 00 00 FD")); },
         {"T/RX status: invalid reply"}},
        {"S-meter out of range",
         [](auto& radio) { radio.setRawReply(probeHex("15 02"), probeHex("FE FE E0 88 15 02 02 56 FD")); },
         {"S-meter: invalid or out-of-range BCD reply"}},
        {"voltage meter silent, S-meter refused",
         [](auto& radio) {
             radio.setReply(probeHex("15 15"), Reply::silent);
             radio.setReply(probeHex("15 02"), Reply::refuse);
         },
         {"S-meter: The radio rejected a CI-V query.", "voltage meter: No matching CI-V reply arrived before "
                                                       "the timeout. Check the address, speed, cable and "
                                                       "radio CAT settings."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startRadio();
        c.arrange(*radio_);
        // The short 0.3 s timeout keeps the silent case brief.
        const auto outcome = probe({true, true, true, true}, 0.3);
        ASSERT_TRUE(std::holds_alternative<RadioProbeResult>(outcome));
        const auto& result = std::get<RadioProbeResult>(outcome);
        EXPECT_EQ(result.frequencyHz, 14'074'000);
        EXPECT_EQ(result.modeCode, 0x01);
        EXPECT_EQ(result.optionalReadNotes, c.notes);
        // All six queries are still sent, so one failed optional read does not stop the ones after
        // it.
        EXPECT_EQ(queriesOf(*radio_).size(), 6u);
        // Checks that the port was restored and frees the simulator before the next case starts a
        // fresh one.
        finishRadio();
    }
}

TEST_F(RadioProbeOverPty, RepliesTheIdentityStepAcceptsOrRefuses)
{
    // An empty error marks a case expected to succeed with the G90 identity.
    const std::optional<RadioProbeError> matched;
    struct Case {
        const char* name;
        std::function<void(CIVRadioSimulator&)> arrange;
        std::optional<RadioProbeError> error;
    };
    // Noise and split replies are tolerated. A reply from another address or with another
    // sub-command is not treated as the answer, so the wait ends in a timeout. A short reply from
    // the right source is invalid instead.
    const Case cases[] = {
        {"garbage and a cut-off frame first",
         [](auto& r) { r.setReply(probeHex("1D"), Reply::garbageThenAnswer); }, matched},
        {"reply one byte at a time", [](auto& r) { r.setReply(probeHex("1D"), Reply::split); }, matched},
        {"silent radio", [](auto& r) { r.setReply(probeHex("1D"), Reply::silent); },
         RadioProbeError::of(Kind::timeout)},
        {"reply from another address", [](auto& r) { r.setReply(probeHex("1D"), Reply::fromOtherAddress); },
         RadioProbeError::of(Kind::timeout)},
        {"NG", [](auto& r) { r.setReply(probeHex("1D"), Reply::refuse); },
         RadioProbeError::of(Kind::rejected)},
        {"one ID byte", [](auto& r) { r.setRawReply(probeHex("1D"), probeHex("FE FE E0 88 1D 19 00 FD")); },
         RadioProbeError::invalidResponse("radio-ID payload must contain subcommand 19 and two ID bytes")},
        {"another sub-command",
         [](auto& r) { r.setRawReply(probeHex("1D"), probeHex("FE FE E0 88 1D 18 00 90 FD")); },
         RadioProbeError::of(Kind::timeout)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startRadio();
        c.arrange(*radio_);
        // No reads are requested, so only the identity step runs.
        const auto outcome = probe({}, 0.3);
        if (c.error) {
            ASSERT_TRUE(std::holds_alternative<RadioProbeError>(outcome));
            EXPECT_EQ(std::get<RadioProbeError>(outcome), *c.error);
        } else {
            ASSERT_TRUE(std::holds_alternative<RadioProbeResult>(outcome));
            EXPECT_EQ(std::get<RadioProbeResult>(outcome).radioID, 0x0090);
        }
        finishRadio();
    }
}

TEST_F(RadioProbeOverPty, RequiredStatusReadsEndTheProbe)
{
    struct Case {
        const char* name;
        std::function<void(CIVRadioSimulator&)> arrange;
        RadioProbeError error;
    };
    // Unlike the optional reads, a failure in the frequency or mode read ends the probe with an
    // error.
    const Case cases[] = {
        {"frequency not BCD",
         [](auto& r) { r.setRawReply(probeHex("03"), probeHex("FE FE E0 88 03 0A 40 07 14 00 FD")); },
         RadioProbeError::invalidResponse("frequency must contain five valid BCD bytes")},
        {"mode byte missing", [](auto& r) { r.setRawReply(probeHex("04"), probeHex("FE FE E0 88 04 FD")); },
         RadioProbeError::invalidResponse("mode byte is missing")},
        {"frequency refused", [](auto& r) { r.setReply(probeHex("03"), Reply::refuse); },
         RadioProbeError::of(Kind::rejected)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startRadio();
        c.arrange(*radio_);
        const auto outcome = probe({true, true, true, true}, 0.3);
        ASSERT_TRUE(std::holds_alternative<RadioProbeError>(outcome));
        EXPECT_EQ(std::get<RadioProbeError>(outcome), c.error);
        finishRadio();
    }
}

TEST_F(RadioProbeOverPty, ControllerAddressAsRadioAddressTakesTheEchoAsTheReply)
{
    startRadio();
    // With 0xE0 as the radio address, the probe's own echoed query reads as a reply from the
    // radio, and its payload holds only the sub-command, so it is rejected as invalid.
    const auto outcome = probe({}, 0.3, 0xE0);
    EXPECT_EQ(
        std::get<RadioProbeError>(outcome),
        RadioProbeError::invalidResponse("radio-ID payload must contain subcommand 19 and two ID bytes"));
    // The sent and received frames in the trace are the same bytes.
    const CIVFrame echo{0xE0, 0xE0, 0x1D, {0x19}};
    EXPECT_EQ(events_, (std::vector{ProbeTraceEvent::sent(echo), ProbeTraceEvent::received(echo)}));
}

TEST_F(RadioProbeOverPty, ALinkThatGoesAwayMidExchangeIsADisconnect)
{
    startRadio();
    // The simulator closes the port when it receives the frequency query, after identity has
    // succeeded.
    radio_->setReply(probeHex("03"), Reply::closePort);
    const auto outcome = probe({true}, 2);
    EXPECT_EQ(std::get<RadioProbeError>(outcome), RadioProbeError::ioFailed("port disconnected"));
    // Set only after the probe, so finishRadio does not compare attributes on a port that is gone.
    portGone_ = true;
}

TEST_F(RadioProbeOverPty, StopWhileWaitingEndsWithCancelledAndTheTimeoutNeverComes)
{
    startRadio();
    radio_->setReply(probeHex("1D"), Reply::silent);
    ProbeCancellationToken token;
    std::promise<void> sent;
    // Waits until the query has been sent, so the cancel lands while the probe is waiting for a
    // reply rather than before it opens the port.
    std::thread stopper([&, waiting = sent.get_future()]() mutable {
        waiting.wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(250)); // well inside the waiting loop
        token.cancel();
    });
    // With the longest timeout, only a per-slice check can end this with cancelled.
    const auto outcome = probe({}, 10, 0x88, "G90", &token, [&](const ProbeTraceEvent& event) {
        if (event.kind == ProbeTraceEvent::Kind::sent)
            sent.set_value();
    });
    // Joined before the result is checked, so the thread is finished with the token and promise
    // before they leave scope.
    stopper.join();
    EXPECT_EQ(std::get<RadioProbeError>(outcome), RadioProbeError::of(Kind::cancelled));
}

TEST_F(RadioProbeOverPty, StopAfterTheLastReplyStillCancels)
{
    startRadio();
    ProbeCancellationToken token;
    // Cancels on the mode reply, the last exchange of this probe; the outcome is still cancelled
    // and not a result, so cancellation is checked after the final reply.
    const auto outcome = probe({true}, 1, 0x88, "G90", &token, [&](const ProbeTraceEvent& event) {
        if (event.kind == ProbeTraceEvent::Kind::received && event.frame.command == 0x04)
            token.cancel();
    });
    EXPECT_EQ(std::get<RadioProbeError>(outcome), RadioProbeError::of(Kind::cancelled));
}

TEST_F(RadioProbeOverPty, TheX6100IsBlockedBeforeThePortIsOpened)
{
    startRadio(CIVRadioSimulator::x6100());
    // Refused before any I/O: no trace events and no queries reach the simulator.
    const auto outcome = probe({true}, 1, 0xA4, "X6100");
    EXPECT_EQ(std::get<RadioProbeError>(outcome), RadioProbeError::of(Kind::blockedByHardwareSafety));
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(radio_->receivedQueries().empty());
}

TEST_F(RadioProbeOverPty, APortHeldExclusivelyElsewhereIsNotTaken)
{
    startRadio();
    // The watcher holds the port exclusively, so the probe's own open is expected to fail.
    ASSERT_EQ(::ioctl(watcher_, TIOCEXCL), 0);
    const auto outcome = probe();
    ::ioctl(watcher_, TIOCNXCL);
    if (::geteuid() == 0)
        GTEST_SKIP() << "root opens an exclusive terminal regardless";
    EXPECT_EQ(std::get<RadioProbeError>(outcome).kind, Kind::openFailed);
}

} // namespace
} // namespace velmo
