/*
 * Tests the serial link to the amplifier against a scripted port and clock: opening and
 * configuring the line, reading replies line by line, sending commands, and taking readings that
 * alternate between voltage and current. The fixture opens and configures COM2 before every test,
 * and each test then sets the scripted line's responder, faults and input before calling the link.
 * Its Measure helper stands in for the run: it flips the selector when a reading reports a switch
 * and copies only valid readings into the records, so the tests can check what a run would keep.
 * The last test checks reply-number parsing on its own, with no port.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "DefaultDevices.h"
#include "ScriptedRun.h"
#include "measure/SerialLink.h"

namespace {

// Inherits the scripted port so the tests can reach its state, clock, line, readings and responder
// builder directly.
class SerialLinkTest : public ::testing::Test, protected ScriptedPort {
protected:
    // Every TEST_F starts from an open, configured COM2 line; the open and configure tests read
    // back what this constructor did.
    SerialLinkTest() {
        state.port = link.OpenPort("COM2");
        EXPECT_NE(state.port, nullptr);
        EXPECT_TRUE(link.ConfigurePort());
    }
    // The buffer is the link's own reply size, and last keeps how the read ended so tests can
    // check the text and the ending separately.
    std::string Read() {
        char buffer[SerialLink::kReplyBufferBytes];
        last = link.ReadLine(buffer);
        return buffer;
    }
    // One reading, taken in as the run takes it: the selector follows a switch, and only a
    // valid reading's values land in the records.
    ReadingOutcome Measure() {
        // The selector is read before the reading because this helper, not the link, flips it
        // afterwards.
        const bool current = state.currentNext;
        const ReadingOutcome outcome = link.MeasureQuantity();
        EXPECT_EQ(outcome.quantity, current ? Quantity::Current : Quantity::Voltage);
        // Only a reading that reports a switch moves the selector; a failed amplitude or a failed
        // write leaves it where it was.
        if (outcome.switched) state.currentNext = !current;
        if (outcome.Valid()) {
            (current ? readings.current : readings.voltage) = outcome.amplitude;
            (current ? readings.currentPhase : readings.voltagePhase) = outcome.phase;
            readings.elapsedSeconds = outcome.elapsedSeconds;
        }
        return outcome;
    }

    SerialLink link{state, clock, ports, factory};
    // Holds TimedOut until the first Read sets it.
    ReplyEnd last = ReplyEnd::TimedOut;
};

TEST_F(SerialLinkTest, OpensTheMappedDeviceAndConfiguresTheLine) {
    EXPECT_EQ(factory.lastDevice, kCom2Device);
    ASSERT_TRUE(line->configured);
    const SerialSettings& s = line->settings;
    EXPECT_EQ(s.baudRate, 19200);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_EQ(s.parity, SerialParity::None);
    EXPECT_EQ(s.stopBits, 2);
    EXPECT_FALSE(s.hardwareFlowControl || s.softwareFlowControl || s.dtr || s.rts);
    // These byte time-outs set the costs the tests assume: a silent reply costs 300 ms.
    EXPECT_EQ(s.ByteReadTimeoutMs(), 300);
    EXPECT_EQ(s.ByteWriteTimeoutMs(), 400);
    EXPECT_EQ(s.inputQueueBytes, 8192);
    EXPECT_EQ(s.outputQueueBytes, 1024);
}

TEST_F(SerialLinkTest, OpenFailureLeavesNoPortAndSaysWhy) {
    line->openFails = true;
    EXPECT_EQ(link.OpenPort("COM4"), nullptr);
    EXPECT_EQ(factory.lastDevice, kCom4Device);
    EXPECT_EQ(link.OpenError(), "/dev/fake: Permission denied");
}

TEST_F(SerialLinkTest, LineSettingsRefusedAreReportedWithTheReason) {
    line->configureFails = true;
    std::string problem;
    EXPECT_FALSE(link.ConfigurePort(&problem));
    // The reason names the device the port was mapped to, followed by the refused setting.
    EXPECT_EQ(problem, std::string(kCom2Device) + ": 19200 bit/s not supported");
}

TEST_F(SerialLinkTest, ReadLineEndsAtALineEndTimeOutOrHundredBytes) {
    struct Case {
        std::string input;
        std::string reply;
        ReplyEnd end;
        std::size_t leftOver;
    };
    // Replies end at CR or LF, at a time-out, or after 100 bytes; e.g. 150 sevens and a CR give
    // 100 bytes and leave 50 sevens plus the CR (51) waiting, while 99 sevens and a line end still
    // fit.
    const Case cases[] = {
        {"1.000\r", "1.000\r", ReplyEnd::LineEnd, 0},
        {"1.0\r2.0\r", "1.0\r", ReplyEnd::LineEnd, 4},
        {"0.502119\n", "0.502119\n", ReplyEnd::LineEnd, 0},
        {"0.5\r\n", "0.5\r", ReplyEnd::LineEnd, 1},        // the LF waits for the next discard
        {"\n-3.25\r\n", "-3.25\r", ReplyEnd::LineEnd, 1},  // an earlier CR LF's LF is skipped
        {"\r", "\r", ReplyEnd::LineEnd, 0},
        {"", "", ReplyEnd::TimedOut, 0},
        {"12.5", "12.5", ReplyEnd::TimedOut, 0},
        {std::string(150, '7') + "\r", std::string(100, '7'), ReplyEnd::Overlong, 51},
        {std::string(99, '7') + "\r", std::string(99, '7') + "\r", ReplyEnd::LineEnd, 0},
        {std::string(99, '7') + "\n", std::string(99, '7') + "\n", ReplyEnd::LineEnd, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Each case starts from only its own bytes.
        line->input.clear();
        line->Inject(c.input);
        EXPECT_EQ(Read(), c.reply);
        EXPECT_EQ(last, c.end);
        EXPECT_EQ(line->input.size(), c.leftOver);
    }
}

TEST_F(SerialLinkTest, AmplifiersEndingTheirLinesWithLineFeedsAreRead) {
    for (const char* ending : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(ending)));
        // Each ending starts again from a voltage reading.
        state.currentNext = false;
        line->input.clear();
        line->responder = [ending](const std::string& command, bool dtr) -> std::string {
            // The DTR level tells the scripted amplifier which quantity it is answering, so a high
            // DTR gets the current values.
            if (command == "OUTP ? 3\r") return std::string(dtr ? "0.5" : "1.000") + ending;
            if (command == "OUTP ? 4\r") return std::string(dtr ? "-40.25" : "-12.5") + ending;
            return {};
        };
        // Four readings are two voltage and two current, so both quantities are read with each
        // ending.
        for (int reading = 0; reading < 4; ++reading) {
            const ReadingOutcome outcome = Measure();
            ASSERT_TRUE(outcome.Valid()) << "reading " << reading << ": " << outcome.problem;
        }
        EXPECT_DOUBLE_EQ(readings.voltage, 0.1);
        EXPECT_DOUBLE_EQ(readings.voltagePhase, -12.5);
        EXPECT_DOUBLE_EQ(readings.current, 0.5 * 0.0001);
        EXPECT_DOUBLE_EQ(readings.currentPhase, -40.25);
    }
}

TEST_F(SerialLinkTest, ReplyThatTricklesInIsAbandonedOneSecondAfterItsQuery) {
    // One byte every 250 ms stays inside every byte time-out; without a bound on the whole
    // reply, 100 such bytes would hold the program for 25 s.
    line->byteGapMs = 250;
    line->responder = [](const std::string& command, bool) -> std::string {
        return command == "OUTP ? 3\r" ? std::string(41, '5') : "0\r";
    };
    // The clock is scripted, so elapsed time is exact: 41 bytes at 250 ms would take 10,250 ms,
    // but the read stops at the reply limit.
    const long long before = clock.Milliseconds();
    const ReadingOutcome outcome = Measure();
    EXPECT_EQ(clock.Milliseconds() - before, SerialLink::kReplyLimitMs);
    EXPECT_FALSE(outcome.Valid());
    EXPECT_FALSE(outcome.portFailed);
    EXPECT_NE(
        outcome.problem.find("no valid voltage amplitude: its reply did not end within 1000 ms"),
        std::string::npos)
        << outcome.problem;
    // Only the amplitude query went out; the phase is never asked for.
    EXPECT_EQ(line->wire, "OUTP ? 3\r");  // the reading ends there, as after any bad amplitude

    // A slow but whole reply inside the bound is read.
    line->wire.clear();
    line->input.clear();
    // With four bytes at 100 ms each, the CR arrives at 400 ms, which is inside the limit.
    line->byteGapMs = 100;  // "2.0\r": the line ends 400 ms after the query
    line->responder = Amplifier("2.0", "1.0", "0", "0");
    EXPECT_TRUE(Measure().Valid());
}

TEST_F(SerialLinkTest, WriteTimeOutFailsTheReadingButNotThePort) {
    line->responder = Amplifier("1.0", "0", "1.0", "0");
    line->writesTimeOut = true;
    const ReadingOutcome outcome = Measure();
    EXPECT_FALSE(outcome.Valid());
    EXPECT_FALSE(outcome.portFailed);
    EXPECT_FALSE(link.PortFailed());
    EXPECT_NE(outcome.problem.find("the query could not be sent"), std::string::npos)
        << outcome.problem;
    EXPECT_NE(outcome.problem.find("a write timed out"), std::string::npos) << outcome.problem;
    // The DTR log stays empty too, since no switch happened.
    EXPECT_FALSE(state.currentNext);  // no switch: the amplifier never got the query
    EXPECT_EQ(line->dtrLog, "");

    line->writesTimeOut = false;
    EXPECT_TRUE(Measure().Valid());
}

TEST_F(SerialLinkTest, SilentAmplifierCostsOneTimeOutPerReply) {
    const int before = clock.Milliseconds();
    EXPECT_EQ(Read(), "");
    // 300 ms is one byte read time-out.
    EXPECT_EQ(clock.Milliseconds() - before, 300);
}

// Each byte of a command is its own write call, in order, and nothing is added: no line feed
// after the carriage return, no NUL.
TEST_F(SerialLinkTest, CommandsGoOutByteByByteWithoutLineFeed) {
    EXPECT_EQ(link.WriteString("LOCL 1\r"), SerialWrite::Written);
    EXPECT_EQ(line->writeCalls, (std::vector<std::string>{"L", "O", "C", "L", " ", "1", "\r"}));
    EXPECT_EQ(line->wire, "LOCL 1\r");

    // A reading's two queries go out the same way.
    line->writeCalls.clear();
    line->responder = Amplifier("1.000", "-12.5", "0.5", "-40.25");
    EXPECT_TRUE(Measure().Valid());
    std::vector<std::string> expected;
    // Each character of both queries is expected as its own one-byte write.
    for (const char c : std::string("OUTP ? 3\rOUTP ? 4\r")) expected.emplace_back(1, c);
    EXPECT_EQ(line->writeCalls, expected);
}

TEST_F(SerialLinkTest, ReadingsAlternateScaleAndSwitchDtr) {
    line->responder = Amplifier("1.000", "-12.5", "0.5", "-40.25");
    readings.voltage = 9.0;
    state.startTime = 1.0;
    // The start time is 1 s and the clock stands at 91 s, so the reading's elapsed time is 90 s.
    clock.Advance(91000);

    ReadingOutcome first = Measure();
    EXPECT_TRUE(first.Valid()) << first.problem;
    // A voltage reply of 1.000 lands as 0.1; the preset 9.0 is overwritten.
    EXPECT_DOUBLE_EQ(readings.voltage, 0.1);
    EXPECT_DOUBLE_EQ(readings.voltagePhase, -12.5);
    // A voltage reading leaves current untouched.
    EXPECT_DOUBLE_EQ(readings.current, 0.0);
    EXPECT_DOUBLE_EQ(readings.elapsedSeconds, 90.0);
    EXPECT_TRUE(state.currentNext);
    // DTR goes high once after the voltage reading, as the selector moves to current.
    EXPECT_EQ(line->dtrLog, "H");

    ReadingOutcome second = Measure();
    EXPECT_TRUE(second.Valid()) << second.problem;
    // A current reply of 0.5 lands as 0.5 × 0.0001, and DTR drops again afterwards.
    EXPECT_DOUBLE_EQ(readings.current, 0.5 * 0.0001);
    EXPECT_DOUBLE_EQ(readings.currentPhase, -40.25);
    EXPECT_DOUBLE_EQ(readings.voltage, 0.1);
    EXPECT_FALSE(state.currentNext);
    EXPECT_EQ(line->dtrLog, "HL");
    EXPECT_EQ(line->wire, "OUTP ? 3\rOUTP ? 4\rOUTP ? 3\rOUTP ? 4\r");
}

TEST_F(SerialLinkTest, ReplyWithoutAFiniteNumberChangesNothingAndIsReported) {
    struct Case {
        std::string amplitudeReply;  // as the amplifier sends it
        std::string phaseReply;
        bool amplitudeValid;
        const char* problemMentions;
    };
    // Each failure shows in the problem text: no finite number, no reply, a reply cut short, or
    // one over 100 bytes; the last two cases have a good amplitude and a bad phase.
    const Case cases[] = {
        {"ERR?\r", "3.0\r", false, "holds no finite number"},
        {"nan\r", "3.0\r", false, "holds no finite number"},
        {"inf\r", "-inf\r", false, "holds no finite number"},
        {"1e999\r", "3.0\r", false, "holds no finite number"},
        {"", "3.0\r", false, "no reply came"},
        {"2.5", "3.0\r", false, "broke off"},
        {std::string(150, '1') + "\r", "3.0\r", false, "ran past 100 bytes"},
        {"2.0\r", "", true, "no valid voltage phase: no reply came"},
        {"2.0\r", "nan\r", true, "no valid voltage phase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amplitudeReply + " / " + c.phaseReply);
        // Known values are preset so any write to the records from a failed reading would show.
        readings.voltage = 0.7;
        readings.voltagePhase = 7.0;
        readings.elapsedSeconds = 3.0;
        state.currentNext = false;
        line->dtrLog.clear();
        line->wire.clear();
        line->input.clear();
        line->responder = [&](const std::string& command, bool) -> std::string {
            return command == "OUTP ? 3\r" ? c.amplitudeReply : c.phaseReply;
        };
        const ReadingOutcome outcome = Measure();
        EXPECT_EQ(outcome.amplitudeValid, c.amplitudeValid);
        EXPECT_FALSE(outcome.phaseValid);
        EXPECT_FALSE(outcome.Valid());
        EXPECT_NE(outcome.problem.find(c.problemMentions), std::string::npos) << outcome.problem;
        // Nothing of a failed reading is kept: no second scaling, no made-up phase or time.
        EXPECT_DOUBLE_EQ(readings.voltage, 0.7);
        EXPECT_DOUBLE_EQ(readings.voltagePhase, 7.0);
        EXPECT_DOUBLE_EQ(readings.elapsedSeconds, 3.0);
        // A failed amplitude stops before the phase query and keeps the selector; once both
        // queries went out, the selector moves on as after any reading.
        EXPECT_EQ(line->wire, c.amplitudeValid ? "OUTP ? 3\rOUTP ? 4\r" : "OUTP ? 3\r");
        // The selector moves only when the amplitude was valid, because then both queries reached
        // the amplifier.
        EXPECT_EQ(state.currentNext, c.amplitudeValid);
        EXPECT_EQ(line->dtrLog, c.amplitudeValid ? "H" : "");
    }
}

TEST_F(SerialLinkTest, ReplyTooLateForItsQueryIsNeverReadAsTheNextAnswer) {
    // The amplitude reply comes only after the read has timed out.
    line->responder = [&](const std::string& command, bool) -> std::string {
        // An empty reply means the amplitude read times out.
        if (command == "OUTP ? 3\r") return "";
        return "-33.0\r";
    };
    ReadingOutcome outcome = Measure();
    EXPECT_FALSE(outcome.Valid());
    EXPECT_EQ(line->wire, "OUTP ? 3\r");
    // This line waits in the input when the next reading's query goes out.
    line->Inject("1.234\r");  // the late amplitude, waiting when the next reading begins

    line->responder = Amplifier("2.0", "-33.0", "0", "0");
    outcome = Measure();
    EXPECT_TRUE(outcome.Valid()) << outcome.problem;
    // 0.2 comes from the fresh "2.0", so the waiting 1.234 line was dropped and not read as this
    // answer.
    EXPECT_DOUBLE_EQ(readings.voltage, 0.2);
    EXPECT_DOUBLE_EQ(readings.voltagePhase, -33.0);
}

TEST_F(SerialLinkTest, PortThatVanishesReportsFailureWithoutSwitching) {
    line->responder = Amplifier("1.0", "0", "1.0", "0");
    // After three one-byte writes the port disappears, so only "OUT" reaches the wire.
    line->vanishAfterWrites = 3;
    const ReadingOutcome outcome = Measure();
    EXPECT_TRUE(outcome.portFailed);
    EXPECT_FALSE(outcome.Valid());
    EXPECT_NE(outcome.problem.find("no longer there"), std::string::npos);
    EXPECT_EQ(line->wire, "OUT");  // stops writing at the first failure
    // A vanished port moves neither the selector nor DTR, and the link remembers the failure.
    EXPECT_FALSE(state.currentNext);
    EXPECT_EQ(line->dtrLog, "");
    EXPECT_TRUE(link.PortFailed());
}

TEST_F(SerialLinkTest, DtrRefusedByAPseudoTerminalIsNoFailure) {
    // The refused DTR changes are ignored: both readings stay valid and the port is not marked
    // failed.
    line->dtrRefused = true;
    line->responder = Amplifier("1.0", "0", "1.0", "0");
    EXPECT_TRUE(Measure().Valid());
    EXPECT_TRUE(Measure().Valid());
    EXPECT_FALSE(link.PortFailed());
}

TEST_F(SerialLinkTest, DiscardInputDropsWhatIsWaiting) {
    // Two whole lines wait, and both go.
    line->Inject("junk\r1.0\r");
    link.DiscardInput();
    EXPECT_TRUE(line->input.empty());
}

TEST_F(SerialLinkTest, WaitSleepsInsteadOfSpinning) {
    const int before = clock.Slept();
    // Time passed in sleep, not in polling the clock, must account for the whole wait.
    link.WaitMilliseconds(300);
    EXPECT_EQ(clock.Slept() - before, 300);
}

TEST(ReplyNumber, ReadsWhatPercentLfReads) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.000\r", true, 1.0},  {"  -12.5\r", true, -12.5}, {"+3e-2\r", true, 0.03},
        {"\t7\r", true, 7.0},    {"0.5V\r", true, 0.5},      {".25\r", true, 0.25},
        {"1E3\r", true, 1000.0}, {"abc\r", false, 0},        {"\r", false, 0},
        {"", false, 0},          {"-\r", false, 0},          {"+-1\r", false, 0},
        {"nan\r", false, 0},     {"-inf\r", false, 0},       {"infinity\r", false, 0},
        {"1e400\r", false, 0},
    };
    // The cases show leading blanks skipped, trailing text such as a unit ignored, and NaN,
    // infinities and overflow refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The sentinel shows a failed parse leaves the output untouched.
        double value = -999.0;
        EXPECT_EQ(ParseReplyNumber(c.text, &value), c.ok);
        EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -999.0);
    }
}

}  // namespace
