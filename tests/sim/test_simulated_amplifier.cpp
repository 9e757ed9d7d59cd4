/*
 * Tests the simulated amplifier on its own, with no port in between: commands go in as byte
 * strings through the support header's Send, and replies come back as strings checked against
 * values worked by hand from the default sample. A selector picks the voltage or current channel,
 * driven either by DTR or by the order of readings. Faults are given as mode, number of good
 * readings before the fault starts, and delay in milliseconds. Reply-number formatting and
 * fault-mode names are checked at the end.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "SimTestSupport.h"
#include "sim/SimulatedAmplifier.h"

namespace {
// Used as an absolute bound on replies near 1.0, and multiplied by the expected value where the
// reply is far smaller, as for the current.
constexpr double kTolerance = 1e-3;  // relative; the model's noise is 1e-4

// The fixed seed 3 gives every test the same noise; the default empty fault is what the fault-free
// tests use.
SimulatedAmplifier MakeAmplifier(SelectorDrive drive, AmplifierFault fault = {}) {
    return SimulatedAmplifier(SampleModel(SampleParameters{}, 3), drive, fault);
}

// The default sample's noiseless impedance at time 0, worked by hand from its parts (see
// test_sample_model): 85521.69 ohm at -31.7855 degrees. 0.1 V drives 1.169294 uA through it.
constexpr double kImpedanceOhms = 85521.69;
constexpr double kImpedanceDegrees = -31.7855;
// 0.1 / 85521.69 = 1.169294e-6 A, which the current channel reports in units of 0.0001 A as
// 0.0116929.
constexpr double kCurrentAmps = 0.1 / kImpedanceOhms;

TEST(SimulatedAmplifier, RepliesAreScaledPerChannelAndDtrPicksTheChannel) {
    const double amps = kCurrentAmps;
    struct Case {
        bool dtr;
        const char* command;
        double expected;
        double tolerance;
    };
    // The voltage is the phase reference, so it reads 0 degrees; the current is V / Z, so its
    // angle is minus that of Z, +31.7855.
    const std::vector<Case> cases = {
        {false, "OUTP ? 3\r", 0.1 / 0.1, kTolerance},                     // voltage / 0.1
        {false, "OUTP ? 4\r", 0.0, 0.1},                                  // degrees
        {true, "OUTP ? 3\r", amps / 0.0001, kTolerance * amps / 0.0001},  // current / 0.0001
        {true, "OUTP ? 4\r", -kImpedanceDegrees, 0.1},                    // the current leads
    };
    SimulatedAmplifier amplifier = MakeAmplifier(SelectorDrive::Dtr);
    for (const Case& c : cases) {
        amplifier.SetDtr(c.dtr);
        EXPECT_EQ(amplifier.Selected(), c.dtr ? Channel::Current : Channel::Voltage);
        const std::string reply = Send(amplifier, c.command);
        EXPECT_NEAR(ReplyValue(reply), c.expected, c.tolerance)
            << c.command << " dtr=" << c.dtr << " " << reply;
    }
    // A DTR-driven selector does not move by itself.
    amplifier.SetDtr(false);
    Send(amplifier, "OUTP ? 4\r");
    EXPECT_EQ(amplifier.Selected(), Channel::Voltage);
}

// In reading order, DTR is ignored and the channel flips after each phase query.
TEST(SimulatedAmplifier, ReadingOrderSelectorSwitchesAfterEveryPhaseQueryAndLocl1ResetsIt) {
    SimulatedAmplifier amplifier = MakeAmplifier(SelectorDrive::ReadingOrder);
    amplifier.SetDtr(true);  // no modem lines: ignored
    EXPECT_EQ(amplifier.Selected(), Channel::Voltage);
    EXPECT_NEAR(ReplyValue(Send(amplifier, "OUTP ? 3\r")), 1.0, kTolerance);
    EXPECT_EQ(amplifier.Selected(), Channel::Voltage);  // amplitude alone switches nothing
    Send(amplifier, "OUTP ? 4\r");
    EXPECT_EQ(amplifier.Selected(), Channel::Current);
    // The current channel, which flipped at the phase query above: 1.169294 uA in units of 0.1 mA.
    EXPECT_NEAR(ReplyValue(Send(amplifier, "OUTP ? 3\r")), 0.0116929, 1e-3 * 0.0116929);
    Send(amplifier, "OUTP ? 4\r");
    EXPECT_EQ(amplifier.Selected(), Channel::Voltage);
    Send(amplifier, "OUTP ? 4\r");
    EXPECT_EQ(amplifier.Selected(), Channel::Current);
    // LOCL 1 gives no reply and puts the selector back on voltage.
    EXPECT_EQ(Send(amplifier, "LOCL 1\r"), "");
    EXPECT_EQ(amplifier.Selected(), Channel::Voltage);
    // Only phase queries count: three "OUTP ? 4" were sent, and the two amplitude queries add
    // nothing.
    EXPECT_EQ(amplifier.Readings(), 3);
}

TEST(SimulatedAmplifier, LoclSwitchesTheRemoteLockWithoutReply) {
    SimulatedAmplifier amplifier = MakeAmplifier(SelectorDrive::Dtr);
    EXPECT_FALSE(amplifier.RemoteLocked());
    EXPECT_EQ(Send(amplifier, "LOCL 1\r"), "");
    EXPECT_TRUE(amplifier.RemoteLocked());
    EXPECT_EQ(Send(amplifier, "LOCL 0\r"), "");
    EXPECT_FALSE(amplifier.RemoteLocked());
}

TEST(SimulatedAmplifier, AnythingElseGetsNoReply) {
    SimulatedAmplifier amplifier = MakeAmplifier(SelectorDrive::Dtr);
    // Refused in turn: no return, a newline instead of a return, lower case, no space before the
    // "?", a leading space, an unknown channel, an unknown LOCL value, an empty line, an unknown
    // command.
    for (const char* command : {"OUTP ? 3", "OUTP ? 3\n", "outp ? 3\r", "OUTP? 3\r", " OUTP ? 3\r",
                                "OUTP ? 5\r", "LOCL 2\r", "\r", "*IDN?\r"}) {
        EXPECT_EQ(Send(amplifier, command), "") << command;
    }
    // None of those lines left anything behind: the next command is understood.
    EXPECT_NEAR(ReplyValue(Send(amplifier, "OUTP ? 3\r")), 1.0, kTolerance);
    // The single amplitude query is not a reading, so the count stays at 0.
    EXPECT_EQ(amplifier.Readings(), 0);
}

TEST(SimulatedAmplifier, AnOverlongCommandLineIsIgnoredAndTheNextIsUnderstood) {
    SimulatedAmplifier amplifier = MakeAmplifier(SelectorDrive::Dtr);
    const std::string runaway(SimulatedAmplifier::kMaxCommandBytes * 10, 'X');
    // The real command has no return of its own before the overlong run, so it belongs to the same
    // overlong line and is dropped with it.
    EXPECT_EQ(Send(amplifier, runaway + "OUTP ? 3\r"), "");
    EXPECT_NEAR(ReplyValue(Send(amplifier, "OUTP ? 3\r")), 1.0, kTolerance);
}

TEST(SimulatedAmplifier, LogsEveryByteReceived) {
    SimulatedAmplifier amplifier = MakeAmplifier(SelectorDrive::Dtr);
    // The NUL is appended on its own because a literal would end the string at it; the log must
    // keep even control bytes, 0xff and NUL.
    const std::string bytes = std::string("LOCL 1\rOUTP ? 3\rjunk\x01\xff\r") + '\0' + "LOCL 0\r";
    Send(amplifier, bytes);
    EXPECT_EQ(amplifier.ReceivedBytes(), bytes);
}

struct FaultCase {
    FaultMode mode;
    std::string amplitudeReply;  // what "OUTP ? 3\r" brings once the fault is on
};

// Each case is named and printed by its mode ("silent", "nan", ...).
void PrintTo(const FaultCase& c, std::ostream* os) { *os << FaultModeName(c.mode); }

class AmplifierFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(AmplifierFaults, StartAfterTheGoodReadingsAndGiveTheirBytes) {
    const FaultCase& c = GetParam();
    // Two good readings, that is two phase queries, before the fault starts, with no delay.
    SimulatedAmplifier amplifier = MakeAmplifier(SelectorDrive::Dtr, {c.mode, 2, 0});
    EXPECT_EQ(Send(amplifier, "LOCL 1\r"), "");
    for (int reading = 0; reading < 2; ++reading) {
        EXPECT_NEAR(ReplyValue(Send(amplifier, "OUTP ? 3\r")), 1.0, kTolerance) << reading;
        EXPECT_TRUE(std::isfinite(ReplyValue(Send(amplifier, "OUTP ? 4\r")))) << reading;
    }
    EXPECT_EQ(Send(amplifier, "OUTP ? 3\r"), c.amplitudeReply);
    EXPECT_EQ(Send(amplifier, "OUTP ? 4\r"), c.amplitudeReply);  // the phase query alike
    EXPECT_EQ(Send(amplifier, "LOCL 0\r"), "");                  // LOCL never replies, fault or not
    // Two good phase queries plus the faulty one; the amplitude queries and LOCL add none.
    EXPECT_EQ(amplifier.Readings(), 3);
}

// 150 bytes: the digits and capitals over and over, then the return.
const std::string kOverlongReply =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "012345\r";

INSTANTIATE_TEST_SUITE_P(EachMode, AmplifierFaults,
                         ::testing::Values(FaultCase{FaultMode::Silent, ""},
                                           FaultCase{FaultMode::Garbage, "ERR?\r"},
                                           FaultCase{FaultMode::NotANumber, "nan\r"},
                                           FaultCase{FaultMode::Infinite, "inf\r"},
                                           FaultCase{FaultMode::Overlong, kOverlongReply}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return std::string(FaultModeName(info.param.mode));
                         });

TEST(SimulatedAmplifier, OverlongReplyHasNoReturnBeforeItsEnd) {
    SimulatedAmplifier amplifier = MakeAmplifier(SelectorDrive::Dtr, {FaultMode::Overlong, 0, 0});
    const std::string reply = Send(amplifier, "OUTP ? 3\r");
    // 144 repeated characters plus "012345" make 150, and the return makes 151.
    ASSERT_EQ(reply.size(), 151u);
    EXPECT_EQ(reply.find('\r'), reply.size() - 1);
    EXPECT_GT(AmplifierFault::kOverlongReplyBytes, 100);  // longer than the link's reply limit
}

TEST(SimulatedAmplifier, SlowFaultDelaysCorrectReplies) {
    SimulatedAmplifier amplifier(SampleModel(SampleParameters{}, 3), SelectorDrive::Dtr,
                                 {FaultMode::Slow, 1, 450});
    AmplifierReply reply;
    // Receive takes one byte at a time; only the result for the final return carries the reply, so
    // the loop keeps the last one.
    for (const char c : std::string("OUTP ? 3\r"))
        reply = amplifier.Receive(static_cast<unsigned char>(c), 0.0);
    EXPECT_EQ(reply.delayMs, 0);  // the good reading
    // This phase query completes the one good reading, so the next reply is the first one delayed.
    Send(amplifier, "OUTP ? 4\r");
    for (const char c : std::string("OUTP ? 3\r"))
        reply = amplifier.Receive(static_cast<unsigned char>(c), 0.0);
    EXPECT_EQ(reply.delayMs, 450);
    // The delay changes only the timing: the value is still the correct amplitude.
    EXPECT_NEAR(ReplyValue(reply.bytes), 1.0, kTolerance);
}

TEST(SimulatedAmplifier, TrickleFaultSendsDigitsOneByOneWithoutALineEnd) {
    for (const int delayMs : {0, 400}) {
        SCOPED_TRACE(delayMs);
        SimulatedAmplifier amplifier(SampleModel(SampleParameters{}, 3), SelectorDrive::Dtr,
                                     {FaultMode::Trickle, 0, delayMs});
        AmplifierReply reply;
        for (const char c : std::string("OUTP ? 3\r"))
            reply = amplifier.Receive(static_cast<unsigned char>(c), 0.0);
        // A delay of 0 falls back to a 250 ms gap; 400 gives 400.
        const int gap = delayMs == 0 ? 250 : delayMs;
        EXPECT_EQ(reply.byteGapMs, gap);
        EXPECT_EQ(reply.delayMs, gap);
        // The fault starts at once, after zero good readings.
        ASSERT_EQ(reply.bytes.size(), 41u);
        EXPECT_EQ(reply.bytes.find_first_of("\r\n"), std::string::npos);
        // strtod stops at the first byte that cannot extend the number, so the padding after it
        // does no harm.
        EXPECT_NEAR(std::strtod(reply.bytes.c_str(), nullptr), 1.0, 1e-3);  // the number, padded
    }
}

TEST(SimulatedAmplifier, RepliesEndAsTheInstrumentIsSet) {
    for (const std::string ending : {"\r", "\n", "\r\n"}) {
        SimulatedAmplifier amplifier = MakeAmplifier(SelectorDrive::Dtr, {});
        amplifier.SetLineEnd(ending);
        const std::string reply = Send(amplifier, "OUTP ? 3\r");
        ASSERT_TRUE(reply.ends_with(ending)) << testing::PrintToString(reply);
        EXPECT_NEAR(std::strtod(reply.c_str(), nullptr), 1.0, kTolerance);
        // The ending is the only line-end text in the reply, so the first "\r" or "\n" sits
        // exactly ending.size() bytes before the end.
        EXPECT_EQ(reply.find_first_of("\r\n"), reply.size() - ending.size());
    }
}

TEST(SimulatedAmplifier, HangupVanishesAtTheFirstByteAfterTheGoodReadings) {
    SimulatedAmplifier amplifier = MakeAmplifier(SelectorDrive::Dtr, {FaultMode::Hangup, 1, 0});
    EXPECT_NE(Send(amplifier, "OUTP ? 3\r"), "");
    // The phase query completes the one good reading, and the amplifier is still there after it.
    EXPECT_NE(Send(amplifier, "OUTP ? 4\r"), "");
    EXPECT_FALSE(amplifier.HungUp());
    // The first byte of the next query, "O", meets the hang-up: Send gets nothing back.
    EXPECT_EQ(Send(amplifier, "OUTP ? 3\r"), "");
    EXPECT_TRUE(amplifier.HungUp());
    // The byte that met the hang-up was on the wire; nothing after it is taken.
    EXPECT_EQ(amplifier.ReceivedBytes(), "OUTP ? 3\rOUTP ? 4\rO");
}

TEST(FormatReplyNumber, DecimalTextEndedByReturn) {
    const std::vector<std::pair<double, std::string>> cases = {
        {1.00213, "1.00213\r"}, {1.0, "1\r"},           {-0.00248948, "-0.00248948\r"},
        {31.7957, "31.7957\r"}, {1.0e-7, "1e-07\r"},    {12345678.0, "1.23457e+07\r"},
        {0.0116, "0.0116\r"},   {-179.99999, "-180\r"},
    };
    // The expected texts keep six significant digits, in the shorter of fixed or exponent form as
    // %g gives, so -179.99999 rounds to -180.
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatReplyNumber(value), text) << value;
}

TEST(FaultModeNames, RoundTripAndRejectUnknown) {
    for (const FaultMode mode : {FaultMode::None, FaultMode::Silent, FaultMode::Garbage,
                                 FaultMode::NotANumber, FaultMode::Infinite, FaultMode::Overlong,
                                 FaultMode::Slow, FaultMode::Hangup, FaultMode::Trickle}) {
        // Every mode, None included, must give back its own name.
        EXPECT_EQ(FaultModeFromName(FaultModeName(mode)), mode);
    }
    EXPECT_EQ(FaultModeFromName("nan"), FaultMode::NotANumber);
    // Names are matched case for case, so a capital letter is refused.
    EXPECT_FALSE(FaultModeFromName("Silent").has_value());
    // Unknown names give an empty optional rather than a default mode.
    EXPECT_FALSE(FaultModeFromName("").has_value());
}
}  // namespace
