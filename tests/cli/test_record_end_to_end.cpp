// varkel --record against varkel-sim on a pseudo-terminal: the bytes on the wire, the data
// file, the printed status lines, a stop by signal, and each failure's text and status.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "ChildProcess.h"
#include "SimProcess.h"
#include "TempDir.h"
#include "measure/DataFileReader.h"

#include <nlohmann/json.hpp>

namespace {
// The bytes sent for one reading, two queries each ended by a carriage return; the wire checks
// below count repeats of this string.
const std::string kReading = "OUTP ? 3\rOUTP ? 4\r";

// The numbers of a data line, "nan" (a value not measured) included.
std::vector<double> Fields(const std::string& line) {
    // A line that fails to parse gives an empty vector, which the size checks of 7 below then
    // report, with the line, instead of reading rows[0].
    const DataFileContents parsed = ParseDataText(line);
    return parsed.ok ? std::vector<double>(parsed.rows[0].begin(), parsed.rows[0].end())
                     : std::vector<double>();
}

// strtod takes the leading number of a reply and ignores whatever follows it, such as a line end;
// a reply with no number gives 0.
double ReplyValue(const std::string& reply) { return std::strtod(reply.c_str(), nullptr); }

// getline drops each '\n', and a text ending in one yields no empty last element: "a\nb\n" gives
// two lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "%lg" keeps six significant digits.
void ExpectNear6(double actual, double expected, const char* what) {
    // Relative margin of 1e-5 of the expected value, plus 1e-12 so an expected 0 still has some
    // room; e.g. expected 0.1 allows ±1.000001e-6.
    EXPECT_NEAR(actual, expected, std::abs(expected) * 1e-5 + 1e-12) << what;
}

class RecordEndToEnd : public ::testing::Test {
protected:
    // Appends --log to the test's own arguments, so every simulator run writes the wire log that
    // WaitForReceivedBytes, SentReplies and ReceivedBytes read; a failed start records a fatal
    // failure and returns from StartSim.
    void StartSim(std::vector<std::string> args = {}) {
        args.insert(args.end(), {"--log", m_wireLog});
        ASSERT_TRUE(m_sim.Start(args)) << m_sim.Error();
    }

    TempDir m_dir;
    // Built from m_dir, which must stay declared above these members, since members are
    // initialised in declaration order.
    std::string m_data = m_dir.File("run.txt");
    std::string m_wireLog = m_dir.File("wire.log");
    SimProcess m_sim;
};
}  // namespace

TEST_F(RecordEndToEnd, ATwoReadingRunSendsTheCommandsAndRecordsTheRepliesScaled) {
    StartSim();
    const ProcessResult run = RunProcess(
        m_dir.Path().string(), VARKEL_PATH,
        {"--record", m_data, "--port", m_sim.DevicePath(), "--interval", "2", "--readings", "2"});
    ASSERT_EQ(run.status, 0) << run.err;

    // Once the closing LOCL 0\r has arrived, the whole received text must be LOCL 1, one kReading
    // per reading asked for, then LOCL 0, with nothing in between.
    EXPECT_EQ(WaitForReceivedBytes(m_wireLog, "LOCL 0\r"),
              "LOCL 1\r" + kReading + kReading + "LOCL 0\r");
    const std::vector<std::string> replies = SentReplies(m_wireLog);
    // Two readings of two queries each give four replies, used below in order as voltage, voltage
    // phase, current and current phase.
    ASSERT_EQ(replies.size(), 4u);

    const std::vector<std::string> lines = ReadLines(m_data);
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<double> first = Fields(lines[0]);
    const std::vector<double> second = Fields(lines[1]);
    ASSERT_EQ(first.size(), 7u) << lines[0];
    ASSERT_EQ(second.size(), 7u) << lines[1];
    // Readings come on the 2nd and 4th whole second after the time zero, never earlier.
    EXPECT_GE(first[0], 2.0);
    // A margin of 0.1 s under the 2 s interval between the two readings.
    EXPECT_GE(second[0], first[0] + 1.9);
    // First the voltage (reply × 0.1); no current measured yet: it and the impedance are
    // written "nan", so numpy and pandas read them as missing.
    ExpectNear6(first[1], ReplyValue(replies[0]) * 0.1, "voltage");
    ExpectNear6(first[2], ReplyValue(replies[1]), "voltage phase");
    // From the first " nan" to the end the line must read exactly four missing fields: current,
    // current phase, impedance and impedance phase.
    EXPECT_EQ(lines[0].substr(lines[0].find(" nan")), " nan nan nan nan") << lines[0];
    // Then the current (reply × 0.0001); the voltage carries over.
    EXPECT_EQ(second[1], first[1]);
    EXPECT_EQ(second[2], first[2]);
    ExpectNear6(second[3], ReplyValue(replies[2]) * 0.0001, "current");
    ExpectNear6(second[4], ReplyValue(replies[3]), "current phase");
    // Impedance is voltage over current and its phase is voltage phase minus current phase, both
    // worked from the values as written in the file; e.g. 0.1 V over 2e-6 A gives 50000.
    ExpectNear6(second[5], second[1] / second[3], "impedance");
    ExpectNear6(second[6], second[2] - second[4], "impedance phase");

    const std::vector<std::string> status = Lines(run.out);
    ASSERT_EQ(status.size(), 2u) << run.out;
    // rfind with position 0 can only match at the start, so this checks that the first status line
    // begins with "Time= 2.".
    EXPECT_EQ(status[0].rfind("Time= 2.", 0), 0u) << status[0];
    EXPECT_NE(status[1].find(", Current="), std::string::npos) << status[1];

    // Standard error says where the run records from and sums it up, each line naming the
    // program that wrote it.
    const std::vector<std::string> messages = Lines(run.err);
    ASSERT_EQ(messages.size(), 2u) << run.err;
    EXPECT_EQ(messages[0], "varkel: Recording from " + m_sim.DevicePath() + " every 2 s into " +
                               m_data + "; Ctrl+C stops.");
    EXPECT_EQ(messages[1].rfind("varkel: Run ended: ", 0), 0u) << messages[1];
}

TEST_F(RecordEndToEnd, AmplifiersEndingTheirRepliesWithLineFeedsAreRead) {
    // Each line ending gets its own simulator, wire log and data file; the old log is removed and
    // the simulator stopped so that one round never reads another round's bytes.
    for (const char* ending : {"lf", "crlf"}) {
        SCOPED_TRACE(ending);
        std::filesystem::remove(m_wireLog);
        StartSim({"--line-end", ending});
        const std::string data = m_dir.File(std::string("run-") + ending + ".txt");
        const ProcessResult run = RunProcess(
            m_dir.Path().string(), VARKEL_PATH,
            {"--record", data, "--port", m_sim.DevicePath(), "--interval", "2", "--readings", "3"});
        m_sim.Stop();
        EXPECT_EQ(run.status, 0) << run.err;
        // With either ending, no reading of the three may be reported as "no valid reply".
        EXPECT_EQ(run.err.find("no valid reply"), std::string::npos) << run.err;
        const std::vector<std::string> lines = ReadLines(data);
        ASSERT_EQ(lines.size(), 3u) << run.err;
        for (const std::string& line : lines) {
            const std::vector<double> v = Fields(line);
            ASSERT_EQ(v.size(), 7u) << line;
            EXPECT_NEAR(v[1], 0.1, 1e-3) << line;  // the simulated sample's voltage
        }
    }
}

TEST_F(RecordEndToEnd, ASignalMidRunReleasesTheAmplifierAndKeepsEveryLine) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        std::filesystem::remove(m_wireLog);
        std::filesystem::remove(m_data);
        StartSim();
        ChildProcess recorder(m_dir.Path().string());
        ASSERT_TRUE(recorder.Start(
            VARKEL_PATH, {"--record", m_data, "--port", m_sim.DevicePath(), "--interval", "2"}));
        // Waits for the first data line, so the signal arrives mid-run, after at least one reading
        // is on file.
        ASSERT_TRUE(WaitUntil([&] { return !ReadLines(m_data).empty(); }));
        recorder.Signal(signal);
        const ProcessResult run = recorder.Wait();
        m_sim.Stop();

        // A stop by SIGINT or SIGTERM counts as a normal end, with status 0.
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string wire = WaitForReceivedBytes(m_wireLog, "LOCL 0\r");
        // Even though the run was interrupted, the wire opens with LOCL 1 and a reading and closes
        // with LOCL 0.
        EXPECT_TRUE(wire.starts_with("LOCL 1\r" + kReading)) << wire;
        EXPECT_TRUE(wire.ends_with("LOCL 0\r")) << wire;
        // Every reading printed is a line in the file, complete.
        const std::vector<std::string> lines = ReadLines(m_data);
        EXPECT_EQ(lines.size(), Lines(run.out).size()) << run.out;
        for (const std::string& line : lines) EXPECT_EQ(Fields(line).size(), 7u) << line;
        const nlohmann::json record = nlohmann::json::parse(ReadWholeFile(m_data + ".json"));
        EXPECT_EQ(record["end_reason"], "signal");
        // The record's end_reason, line count and end time must agree with what the interrupted
        // run left in the data file.
        EXPECT_EQ(record["lines_written"], lines.size());
        EXPECT_FALSE(record["ended_utc"].is_null());
    }
}

TEST_F(RecordEndToEnd, ADeviceThatNeverComesBackEndsTheRunWithStatus3AndItsLinesKept) {
    // The simulator's hangup after its first reading leaves one line on file; the other two of
    // --readings 3 are reported as missed, and the run ends with status 3, unlike the 1 and 2 of
    // the failure cases below.
    StartSim({"--fault", "hangup", "--fault-after", "1"});
    const ProcessResult run = RunProcess(
        m_dir.Path().string(), VARKEL_PATH,
        {"--record", m_data, "--port", m_sim.DevicePath(), "--interval", "2", "--readings", "3"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("Lost " + m_sim.DevicePath()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("The run ended while " + m_sim.DevicePath() +
                           " was still gone; 2 readings missed since it went."),
              std::string::npos)
        << run.err;
    // Warnings as they come and the summary alike: every line names the program.
    const std::vector<std::string> messages = Lines(run.err);
    EXPECT_GE(messages.size(), 4u) << run.err;
    for (const std::string& message : messages) {
        EXPECT_EQ(message.rfind("varkel: ", 0), 0u) << message;
    }
    EXPECT_EQ(ReadLines(m_data).size(), 1u);
}

TEST_F(RecordEndToEnd, AnAdapterPulledAndPluggedInAgainLosesOnlyTheReadingsInBetween) {
    const std::string device = m_dir.File("amplifier");
    // The recorder opens the path device that --link gives the simulator; SIGUSR1 and SIGUSR2 to
    // the simulator bring on each loss and each return.
    StartSim({"--link", device});
    ChildProcess recorder(m_dir.Path().string());
    ASSERT_TRUE(recorder.Start(VARKEL_PATH, {"--record", m_data, "--port", device, "--interval",
                                             "2", "--readings", "12"}));
    const std::string err = m_dir.File("stderr.txt");
    std::size_t linesBefore = 0;
    // For each of the two dropouts: wait for two new lines, send SIGUSR1 and wait until exactly
    // dropout " Lost " messages are in err, then send SIGUSR2 and wait for a line written after
    // the return.
    for (int dropout = 1; dropout <= 2; ++dropout) {
        SCOPED_TRACE(dropout);
        ASSERT_TRUE(WaitUntil([&] { return ReadLines(m_data).size() >= linesBefore + 2; }))
            << ReadWholeFile(err);
        m_sim.Signal(SIGUSR1);
        ASSERT_TRUE(WaitUntil([&] {
            const std::string text = ReadWholeFile(err);
            std::size_t lost = 0;
            // Steps one character past each match, so every " Lost " is counted once.
            for (std::size_t at = text.find(" Lost "); at != std::string::npos;
                 at = text.find(" Lost ", at + 1))
                ++lost;
            return lost == static_cast<std::size_t>(dropout);
        })) << ReadWholeFile(err);
        linesBefore = ReadLines(m_data).size();
        m_sim.Signal(SIGUSR2);
        ASSERT_TRUE(WaitUntil([&] { return ReadLines(m_data).size() > linesBefore; }))
            << ReadWholeFile(err);
        linesBefore = ReadLines(m_data).size();
    }
    const ProcessResult run = recorder.Wait();
    m_sim.Stop();

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(device + " is back after "), std::string::npos) << run.err;
    // Every reading answered is on file, whole, in order and printed; nothing else is.
    const std::vector<std::string> lines = ReadLines(m_data);
    // 12 readings were attempted and some fell inside the two outages, so between 6 and 11 lines
    // are expected on file.
    EXPECT_GE(lines.size(), 6u);
    EXPECT_LT(lines.size(), 12u);
    EXPECT_EQ(lines.size(), Lines(run.out).size()) << run.out;
    double previous = -1;
    for (const std::string& line : lines) {
        const std::vector<double> v = Fields(line);
        ASSERT_EQ(v.size(), 7u) << line;
        // Elapsed seconds must rise strictly from line to line; none may repeat or go back.
        EXPECT_GT(v[0], previous) << line;
        previous = v[0];
    }
    // After each return the amplifier is put under remote control again, voltage first.
    const std::string wire = ReceivedBytes(m_wireLog);
    std::size_t returns = 0;
    // The search starts at 1 to skip the opening LOCL 1 at position 0, so only the start-ups after
    // a return are counted, one for each dropout.
    for (std::size_t at = wire.find("LOCL 1\r" + kReading, 1); at != std::string::npos;
         at = wire.find("LOCL 1\r" + kReading, at + 1)) {
        ++returns;
    }
    EXPECT_EQ(returns, 2u) << wire;
    EXPECT_TRUE(wire.ends_with("LOCL 0\r")) << wire;

    // The record beside the data file tells both outages and the end.
    const nlohmann::json record = nlohmann::json::parse(ReadWholeFile(m_data + ".json"));
    EXPECT_EQ(record["port"], device);
    EXPECT_EQ(record["end_reason"], "readings done");
    EXPECT_EQ(record["readings_attempted"], 12);
    EXPECT_EQ(record["lines_written"], lines.size());
    ASSERT_EQ(record["outages"].size(), 2u) << record.dump();
    for (const nlohmann::json& outage : record["outages"]) {
        // Both times are UTC strings of one fixed form, so comparing them as text also compares
        // them in time.
        EXPECT_LT(outage["lost_utc"].get<std::string>(), outage["back_utc"].get<std::string>());
    }
}

TEST_F(RecordEndToEnd, EachFailureSaysWhatWentWrongWithAFailingStatus) {
    const std::string noFolder = m_dir.File("missing/run.txt");
    const std::string noPort = m_dir.File("no-such-port");
    // Status 1 is for a file or port that can't be opened; status 2 is for an option value refused
    // before anything is opened.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errStart;
    } const cases[] = {
        {{"--record", noFolder, "--port", "sim", "--interval", "2"},
         1,
         "varkel: Can't create file: " + noFolder + ": No such file or directory\n"},
        {{"--record", m_data, "--port", noPort, "--interval", "2"},
         1,
         "varkel: Can't open serial port: " + noPort + ": "},
        {{"--record", m_data, "--port", "sim", "--interval", "1"},
         2,
         "varkel: --interval 1: Please enter an integer between 2 and 600.\n"},
        {{"--record", m_data, "--port", "sim", "--interval", "2s"},
         2,
         "varkel: --interval 2s: Please enter an integer.\n"},
        // A port choice the program does not have is named, with where to look instead.
        {{"--record", m_data, "--port", "COM7", "--interval", "2"},
         2,
         "varkel: --port COM7: the ports are COM1 to COM4, a device path or sim; --list-ports "
         "shows the serial devices found and the COMn that opens each.\n"},
    };
    for (const Case& c : cases) {
        const ProcessResult run = RunProcess(m_dir.Path().string(), VARKEL_PATH, c.args);
        EXPECT_EQ(run.status, c.status) << c.errStart;
        EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart);
        // A message ending in ": " must go on with the system's reason: more than one character
        // past the expected start.
        if (c.errStart.ends_with(": ")) {
            EXPECT_GT(run.err.size(), c.errStart.size() + 1)
                << "the reason is missing: " << run.err;
        }
        // No failure may print a status line on standard output.
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    // The port failed, so no run began: no file was made for it.
    EXPECT_FALSE(std::filesystem::exists(m_data));
}
