/*
 * Exercises the parts of RadioProbe that need no device: model profiles, address parsing, building
 * the identity query and matching its reply, summary and trace text, error descriptions, the
 * accepted device paths and the poll slice. The last test shows that run checks its arguments in a
 * fixed order (cancellation, hardware safety, timeout, path, speed, then the open) and emits no
 * trace event when it refuses.
 */
#include "cat/radio_probe.h"
#include "common/qt_printers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace velmo
{
namespace
{

using Kind = RadioProbeError::Kind;

// value() makes an unknown model fail the test instead of producing an empty profile.
RadioProbeProfile profile(const char* model)
{
    return RadioProbeProfile::forModel(QString::fromLatin1(model)).value();
}

// Turns an outcome into its error, or nothing for a result, so expected errors compare in one
// expression.
std::optional<RadioProbeError> errorOf(const RadioProbeOutcome& outcome)
{
    if (const auto* error = std::get_if<RadioProbeError>(&outcome))
        return *error;
    return std::nullopt;
}

TEST(RadioProbeProfile, KnownModelsOnly)
{
    // Lookup is exact and case-sensitive: "g90" and near names return nothing. G106 has no value
    // in the third field.
    EXPECT_EQ(RadioProbeProfile::forModel("X6100"), (RadioProbeProfile{"X6100", 0x6100, 0xA4}));
    EXPECT_EQ(RadioProbeProfile::forModel("G90"), (RadioProbeProfile{"G90", 0x0090, 0x88}));
    EXPECT_EQ(RadioProbeProfile::forModel("G106"), (RadioProbeProfile{"G106", 0x0106, std::nullopt}));
    for (const char* other : {"X5105", "X6200", "g90", "G106C", ""})
        EXPECT_EQ(RadioProbeProfile::forModel(other), std::nullopt) << other;
}

TEST(RadioProbe, ParseAddress)
{
    // Traced cases: surrounding whitespace and a 0x or 0X prefix are accepted, as are "+8" and
    // "-0". The single digit "8", three digits "088", "0x8", "-1", non-hex text and an empty or
    // bare prefix are refused.
    const std::pair<const char*, std::optional<std::uint8_t>> cases[] = {
        {"88", 0x88},         {"0x88", 0x88},       {"0X88", 0x88},        {" 88\n", 0x88},
        {"e0", 0xE0},         {"00", 0x00},         {"FF", 0xFF},          {"+8", 0x08},
        {"-0", 0x00},         {"8", std::nullopt},  {"088", std::nullopt}, {"0x8", std::nullopt},
        {"-1", std::nullopt}, {"GG", std::nullopt}, {"", std::nullopt},    {"0x", std::nullopt},
    };
    for (const auto& [text, address] : cases)
        EXPECT_EQ(RadioProbe::parseAddress(text), address) << text;
}

TEST(RadioProbe, IdentityQueryAndReply)
{
    // The bytes are FE FE, destination 0x88, source 0xE0, the command and sub-command, then FD.
    EXPECT_EQ(RadioProbe::identityQuery(0x88), (CIVBytes{0xFE, 0xFE, 0x88, 0xE0, 0x1D, 0x19, 0xFD}));

    const auto g90 = profile("G90");
    // The two bytes after the sub-command form the ID with the high byte first: 00 90 gives 0x0090
    // and 01 06 gives 0x0106.
    const auto matched = RadioProbe::identity({0xE0, 0x88, 0x1D, {0x19, 0x00, 0x90}}, 0x88, g90);
    ASSERT_TRUE(matched);
    EXPECT_EQ(matched->radioID, 0x0090);
    EXPECT_TRUE(matched->matchesProfile);
    EXPECT_EQ(matched->selectedModel, "G90");

    const auto other = RadioProbe::identity({0xE0, 0x88, 0x1D, {0x19, 0x01, 0x06}}, 0x88, g90);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->radioID, 0x0106);
    EXPECT_FALSE(other->matchesProfile);

    // Each frame differs from a good reply in one field, and identity returns nothing for every
    // one of them.
    const CIVFrame refused[] = {
        {0xE0, 0x94, 0x1D, {0x19, 0x00, 0x90}}, // another source
        {0x00, 0x88, 0x1D, {0x19, 0x00, 0x90}}, // not to the controller
        {0xE0, 0x88, 0x19, {0x19, 0x00, 0x90}}, // another command
        {0xE0, 0x88, 0x1D, {0x19, 0x00}},       // one ID byte
        {0xE0, 0x88, 0x1D, {0x18, 0x00, 0x90}}, // another sub-command
    };
    for (const auto& frame : refused)
        EXPECT_EQ(RadioProbe::identity(frame, 0x88, g90), std::nullopt) << frame.description().toStdString();
}

TEST(RadioProbeResult, SummarySentences)
{
    RadioProbeResult result;
    result.radioID = 0x0090;
    result.selectedModel = "G90";
    result.matchesProfile = true;
    EXPECT_EQ(result.summary(), "CI-V ID 0x0090 matches the G90 profile. Physical model and firmware still "
                                "need operator confirmation.");
    result.frequencyHz = 14'074'000;
    result.modeCode = 0x01;
    EXPECT_EQ(result.summary(),
              "CI-V ID 0x0090 matches the G90 profile. 14074000 Hz · USB. Physical model and "
              "firmware still need operator confirmation.");
    // Without a mode the frequency sentence is dropped entirely, even though the frequency is
    // still set.
    result.modeCode.reset();
    EXPECT_EQ(result.summary(), "CI-V ID 0x0090 matches the G90 profile. Physical model and firmware still "
                                "need operator confirmation.");
    // matchesProfile is left at its default, which gives the mismatch wording.
    RadioProbeResult mismatch;
    mismatch.radioID = 0x6100;
    mismatch.selectedModel = "G90";
    EXPECT_EQ(mismatch.summary(),
              "CI-V ID 0x6100 does not match the selected G90 profile. No radio session was established.");
}

TEST(ProbeTraceEvent, Lines)
{
    const CIVFrame query{0x88, 0xE0, 0x1D, {0x19}};
    // The line is a direction prefix followed by the whole framed query in hex.
    EXPECT_EQ(ProbeTraceEvent::sent(query).line(), "Sent CI-V: FE FE 88 E0 1D 19 FD");
    EXPECT_EQ(ProbeTraceEvent::received(query).line(), "Received CI-V: FE FE 88 E0 1D 19 FD");
}

TEST(RadioProbeError, Descriptions)
{
    EXPECT_EQ(RadioProbeError::openFailed("No such file or directory").errorDescription(),
              "Could not open the port: No such file or directory");
    EXPECT_EQ(RadioProbeError::invalidResponse("invalid timeout").errorDescription(),
              "The CI-V reply was invalid: invalid timeout");
    EXPECT_EQ(RadioProbeError::ioFailed("port disconnected").errorDescription(),
              "Serial communication failed: port disconnected");
    EXPECT_EQ(RadioProbeError::of(Kind::invalidPort).errorDescription(),
              "Select an available /dev/ttyUSB* or /dev/ttyACM* serial port.");
    EXPECT_EQ(RadioProbeError::of(Kind::cancelled).errorDescription(),
              "CAT read stopped. The serial port was closed.");
    // Only the opening sentence is checked.
    EXPECT_TRUE(RadioProbeError::of(Kind::blockedByHardwareSafety)
                    .errorDescription()
                    .startsWith("Live CAT reads for X6100 are temporarily unavailable."));
}

TEST(RadioProbe, ProbePathsAreUsbSerialAndPseudoTerminalsOnly)
{
    // Only ttyUSB or ttyACM followed by ASCII digits, or a /dev/pts entry that is all digits, are
    // accepted. Trailing characters, relative or dot-dot paths, other devices and a non-ASCII
    // digit are all refused.
    for (const char* accepted : {"/dev/ttyUSB0", "/dev/ttyUSB12", "/dev/ttyACM3", "/dev/pts/4"})
        EXPECT_TRUE(RadioProbe::isProbePath(accepted)) << accepted;
    for (const char* refused :
         {"/dev/tty.usbserial-1", "/dev/cu.usbserial-1", "/dev/ttyS0", "/dev/tty", "/dev/sda",
          "/dev/pts/ptmx", "/dev/ttyUSB", "/dev/ttyUSB0/", "/dev/../dev/ttyUSB0", "/dev/pts/../ttyUSB0",
          "/tmp/link/ttyUSB0", "/dev/ttyUSB0 ", "dev/ttyUSB0", "/dev/ttyUSB٣", ""})
        EXPECT_FALSE(RadioProbe::isProbePath(QString::fromUtf8(refused))) << refused;
}

TEST(RadioProbe, PollSlicesRoundUpAndNeverExceedATenthOfASecond)
{
    using namespace std::chrono;
    // The slice is the timeout rounded up to whole milliseconds and capped at 100 ms: 40.001 ms
    // gives 41 ms and 1 ns gives 1 ms.
    EXPECT_EQ(RadioProbe::pollSlice(seconds(10)), milliseconds(100));
    EXPECT_EQ(RadioProbe::pollSlice(milliseconds(100)), milliseconds(100));
    EXPECT_EQ(RadioProbe::pollSlice(microseconds(40'001)), milliseconds(41));
    EXPECT_EQ(RadioProbe::pollSlice(nanoseconds(1)), milliseconds(1));
}

// Everything here is refused before any device is opened; the path does not even exist.
TEST(RadioProbe, BadArgumentsAreRefusedInOrderBeforeAnyOpen)
{
    // A well-formed path that does not exist, so only the final open can fail for it.
    const QString missing = QStringLiteral("/dev/ttyUSB987654");
    const auto g90 = profile("G90");
    ProbeCancellationToken cancelled;
    cancelled.cancel();

    struct Case {
        const char* name;
        QString path;
        int baud;
        RadioProbeProfile profile;
        double timeout;
        const ProbeCancellationToken* token;
        RadioProbeError expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case fails the earliest check it reaches: "cancelled first" also has the X6100 profile
    // and a bad timeout, and "zero timeout" also has a bad path. Timeouts must lie in (0, 10], so
    // 10 passes while 10.5 and NaN fail.
    const Case cases[] = {
        {"cancelled first", "/nowhere", 4800, profile("X6100"), -1, &cancelled,
         RadioProbeError::of(Kind::cancelled)},
        {"X6100 blocked", "/nowhere", 4800, profile("X6100"), -1, nullptr,
         RadioProbeError::of(Kind::blockedByHardwareSafety)},
        {"zero timeout", "/nowhere", 4800, g90, 0, nullptr,
         RadioProbeError::invalidResponse("invalid timeout")},
        {"negative timeout", missing, 19200, g90, -1, nullptr,
         RadioProbeError::invalidResponse("invalid timeout")},
        {"long timeout", missing, 19200, g90, 10.5, nullptr,
         RadioProbeError::invalidResponse("invalid timeout")},
        {"NaN timeout", missing, 19200, g90, nan, nullptr,
         RadioProbeError::invalidResponse("invalid timeout")},
        {"macOS path", "/dev/tty.usbserial-1", 4800, g90, 2, nullptr, RadioProbeError::of(Kind::invalidPort)},
        {"other device", "/dev/sda", 19200, g90, 2, nullptr, RadioProbeError::of(Kind::invalidPort)},
        {"4800 baud", missing, 4800, g90, 2, nullptr, RadioProbeError::of(Kind::unsupportedBaud)},
        {"ten seconds pass the checks", missing, 115200, g90, 10, nullptr,
         RadioProbeError::openFailed("No such file or directory")},
    };
    for (const auto& c : cases) {
        std::vector<ProbeTraceEvent> events;
        // The address and reads are fixed because none of the checks under test depend on them.
        const auto outcome = RadioProbe::run(c.path, c.baud, 0x88, c.profile, {}, c.timeout, c.token,
                                             [&](const ProbeTraceEvent& event) { events.push_back(event); });
        EXPECT_EQ(errorOf(outcome), c.expected) << c.name;
        // No refusal, including the failed open, produces a trace event.
        EXPECT_TRUE(events.empty()) << c.name;
    }
}

} // namespace
} // namespace velmo
