// varkel --record --mqtt against varkel-sim on a pseudo-terminal and a real mosquitto broker
// on a free loopback port: what a subscriber sees of the run, across a kill, a broker that
// goes away for ten seconds, a login and TLS, and a note piped in as an event mark.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "ChildProcess.h"
#include "MqttBroker.h"
#include "SimProcess.h"
#include "TempDir.h"
#include "measure/DataLine.h"
#include "measure/IsoTime.h"

namespace {
// Every topic hangs under the prefix passed with --mqtt-topic in RecordArgs, with one subtopic
// each for readings, state and events.
const std::string kPrefix = "lab/bench-7";
const std::string kReadingTopic = kPrefix + "/reading";
const std::string kStateTopic = kPrefix + "/state";
const std::string kEventTopic = kPrefix + "/event";

// A payload that is not JSON makes parse throw, which fails the test that reads it.
nlohmann::json Json(const MqttSubscriber::Message& message) {
    return nlohmann::json::parse(message.payload);
}

std::int64_t LineOf(const MqttSubscriber::Message& message) {
    return Json(message)["line"].get<std::int64_t>();
}

// Milliseconds since 1970 of "2026-12-13T07:40:02.123Z".
long long UtcMs(const std::string& text) {
    // Only the date and time fields are filled; the rest stay zero. Milliseconds are read with %d,
    // so the text must carry exactly three fractional digits.
    std::tm parts{};
    int ms = 0;
    std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d.%dZ", &parts.tm_year, &parts.tm_mon,
                &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &ms);
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    // timegm reads the fields as UTC, unlike mktime. For example, "1970-01-02T00:00:00.250Z" gives
    // 86400 * 1000 + 250 = 86400250.
    return static_cast<long long>(timegm(&parts)) * 1000 + ms;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search restarts one character after each hit, so overlapping occurrences count: "aa" is
    // found twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Every line of the data file was published once at least, new lines in file order, and a
// line seen again only as the very same message (QoS 1: at least once). The values are
// those the line's text parses to.
void ExpectReadingsAreTheFile(const std::vector<MqttSubscriber::Message>& readings,
                              const std::vector<std::string>& lines) {
    // seen maps each line number to the first payload received for it. last is the highest line
    // number accepted so far.
    std::map<std::int64_t, std::string> seen;
    std::int64_t last = 0;
    for (const MqttSubscriber::Message& message : readings) {
        const std::int64_t line = LineOf(message);
        // A repeated line is accepted only as a byte-identical copy, which is how QoS 1 redelivery
        // shows up.
        if (const auto earlier = seen.find(line); earlier != seen.end()) {
            EXPECT_EQ(message.payload, earlier->second) << "a copy that differs, line " << line;
            continue;
        }
        // A new line must be exactly one past the previous one, starting at 1. A gap or a swap
        // fails here.
        EXPECT_EQ(line, last + 1) << "out of order: " << message.payload;
        last = line;
        seen[line] = message.payload;
    }
    ASSERT_EQ(seen.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        DataRow row{};
        // Each line of the file is parsed with the program's own parser. Its columns must match
        // the message exactly, with NaN columns sent as JSON null.
        ASSERT_EQ(ParseDataLine(lines[i], &row), "") << lines[i];
        const auto message = nlohmann::json::parse(seen[static_cast<std::int64_t>(i + 1)]);
        for (int c = 0; c < kDataColumns; ++c) {
            const auto& value = message[kDataColumnLayout[c].name];
            if (std::isnan(row[c])) {
                EXPECT_TRUE(value.is_null()) << lines[i];
            } else {
                EXPECT_EQ(value.get<double>(), row[c]) << lines[i] << " column " << c;
            }
        }
    }
}

class MqttEndToEnd : public ::testing::Test {
protected:
    // The simulator is started for every test. The broker is started only by the tests that need
    // one, some of them with options.
    void SetUp() override {
        std::filesystem::create_directories(m_brokerDir);
        ASSERT_TRUE(m_sim.Start()) << m_sim.Error();
    }

    // Builds the common command line: record to data from the simulator's device, every 2 seconds,
    // under kPrefix. The extra arguments, such as --readings or --mqtt, are appended after it.
    std::vector<std::string> RecordArgs(const std::string& data, std::vector<std::string> extra) {
        std::vector<std::string> args = {"--record",   data, "--port",       m_sim.DevicePath(),
                                         "--interval", "2",  "--mqtt-topic", kPrefix};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    // Formatted as host:port, the form --mqtt takes.
    std::string Broker() const { return "127.0.0.1:" + std::to_string(m_broker.Port()); }
    // Each run gets its own "<name>-out" working folder and writes its data to m_dir/name. The
    // result carries the exit status and the error output.
    ProcessResult Record(const std::string& name, std::vector<std::string> extra) {
        const std::string folder = m_dir.File(name + "-out");
        std::filesystem::create_directories(folder);
        return RunProcess(folder, VARKEL_PATH, RecordArgs(m_dir.File(name), std::move(extra)));
    }
    // The state a subscriber arriving now is handed.
    nlohmann::json RetainedState(MqttSubscriber::Login login = {}) {
        // A fresh subscriber gets the retained state from the broker. The wait looks for the
        // retained flag, so a live update is not mistaken for it. If nothing arrives, an empty
        // json is returned.
        MqttSubscriber late(m_broker.Port(), kStateTopic, std::move(login));
        EXPECT_TRUE(late.WaitFor(kStateTopic, [](const auto& m) { return m.retained; }));
        const auto states = late.On(kStateTopic);
        return states.empty() ? nlohmann::json() : Json(states.front());
    }

    // Members are built in declaration order. m_dir must come first because m_data and m_brokerDir
    // are paths inside it, and m_brokerDir must come before m_broker, which is built from it.
    TempDir m_dir;
    std::string m_data = m_dir.File("run.txt");
    std::string m_brokerDir = m_dir.File("broker");
    SimProcess m_sim;
    MqttBroker m_broker{m_brokerDir};
};
}  // namespace

TEST_F(MqttEndToEnd, EveryLineIsPublishedInOrderAndTheStateStaysRetained) {
    ASSERT_TRUE(m_broker.Start()) << m_broker.Error();
    MqttSubscriber watcher(m_broker.Port(), kPrefix + "/#");
    ASSERT_TRUE(watcher.WaitSubscribed());

    // Three readings, then the program exits on its own.
    const ProcessResult run = Record("run.txt", {"--readings", "3", "--mqtt", Broker()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The "Publishing to" message must appear exactly once, not once per reading.
    EXPECT_EQ(Count(run.err, "Publishing to MQTT broker " + Broker()), 1u) << run.err;

    const std::vector<std::string> lines = ReadLines(m_data);
    ASSERT_EQ(lines.size(), 3u);
    // Sent before the program ended: nothing left to wait for.
    const auto readings = watcher.On(kReadingTopic);
    ExpectReadingsAreTheFile(readings, lines);

    // The latency from a reading (its start, as the data line's time says) to its message
    // here, for the record; the amplifier's two replies are part of it.
    for (const auto& message : readings) {
        const nlohmann::json reading = Json(message);
        const long long arrivedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        message.arrived.time_since_epoch())
                                        .count();
        // Latency is the subscriber's arrival time minus the reading's utc field. It can only be
        // non-negative because both clocks are on the same machine.
        const long long latencyMs = arrivedMs - UtcMs(reading["utc"]);
        EXPECT_GE(latencyMs, 0) << message.payload;
        std::cout << "latency of line " << reading["line"]
                  << " from its reading to the subscriber: " << latencyMs << " ms" << std::endl;
    }

    const nlohmann::json state = RetainedState();
    // After a normal end the retained state says "stopped". The counts agree: 3 answered, 3
    // written, none waiting.
    EXPECT_EQ(state["state"], "stopped");
    EXPECT_EQ(state["readings_answered"], 3);
    EXPECT_EQ(state["lines_written"], 3);
    EXPECT_EQ(state["lines_waiting"], 0);
    EXPECT_EQ(state["interval_s"], 2);
    EXPECT_EQ(state["port"], m_sim.DevicePath());
    EXPECT_EQ(state["data_file"], m_data);
}

TEST_F(MqttEndToEnd, AKilledProgramLeavesItsLastWillOffline) {
    ASSERT_TRUE(m_broker.Start()) << m_broker.Error();
    MqttSubscriber watcher(m_broker.Port(), kPrefix + "/#");
    ASSERT_TRUE(watcher.WaitSubscribed());
    const std::string folder = m_dir.File("out");
    std::filesystem::create_directories(folder);
    ChildProcess program(folder);
    // Without --readings the program keeps recording until it is signalled.
    ASSERT_TRUE(program.Start(VARKEL_PATH, RecordArgs(m_data, {"--mqtt", Broker()})));
    ASSERT_TRUE(watcher.WaitFor(kReadingTopic, [](const auto&) { return true; }));
    // SIGKILL leaves the program no chance to publish anything. The "offline" state can only come
    // from the last will the broker already holds.
    program.Signal(SIGKILL);
    program.Wait();

    ASSERT_TRUE(watcher.WaitFor(kStateTopic, [](const auto& m) {
        return nlohmann::json::parse(m.payload)["state"] == "offline";
    }));
    // The will is retained too, and it carries the port and data file of the killed run.
    const nlohmann::json state = RetainedState();
    EXPECT_EQ(state["state"], "offline");
    EXPECT_EQ(state["port"], m_sim.DevicePath());
    EXPECT_EQ(state["data_file"], m_data);
}

TEST_F(MqttEndToEnd, ABrokerGoneTenSecondsMissesNoLine) {
    ASSERT_TRUE(m_broker.Start()) << m_broker.Error();
    // A session the broker keeps over its restart, as a lab's collector would have.
    MqttSubscriber::Login session;
    // A random client id keeps this session apart from the sessions of other runs on the same
    // broker.
    session.clientId = "collector-" + std::to_string(std::random_device()());
    MqttSubscriber watcher(m_broker.Port(), kPrefix + "/#", session);
    ASSERT_TRUE(watcher.WaitSubscribed());
    const std::string folder = m_dir.File("out");
    std::filesystem::create_directories(folder);
    ChildProcess program(folder);
    ASSERT_TRUE(program.Start(VARKEL_PATH, RecordArgs(m_data, {"--mqtt", Broker()})));
    ASSERT_TRUE(watcher.WaitFor(kReadingTopic, [](const auto& m) { return LineOf(m) >= 2; }));

    m_broker.Stop();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    // The file keeps growing while the broker is down. This count marks how far it got.
    const std::size_t linesWhileGone = ReadLines(m_data).size();
    ASSERT_TRUE(m_broker.Start()) << m_broker.Error();
    // Lines taken after the broker came back reach the subscriber too.
    const auto after = static_cast<std::int64_t>(linesWhileGone) + 2;
    ASSERT_TRUE(watcher.WaitFor(kReadingTopic, [&](const auto& m) { return LineOf(m) >= after; }));
    // SIGTERM is a normal end, so the exit status must be 0.
    program.Signal(SIGTERM);
    const ProcessResult run = program.Wait();
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<std::string> lines = ReadLines(m_data);
    ASSERT_GT(lines.size(), linesWhileGone);
    const auto total = static_cast<std::int64_t>(lines.size());
    // The subscriber may still be receiving queued lines after the program has exited, so it waits
    // for the file's last line before checking everything.
    ASSERT_TRUE(watcher.WaitFor(kReadingTopic, [&](const auto& m) { return LineOf(m) == total; }));
    ExpectReadingsAreTheFile(watcher.On(kReadingTopic), lines);

    // Told once each, on the program's error stream and on the event topic.
    EXPECT_EQ(Count(run.err, "Lost the MQTT broker"), 1u) << run.err;
    EXPECT_EQ(Count(run.err, "is back after"), 1u) << run.err;
    std::vector<std::string> events;
    // Exactly the two broker events, in this order, and no others.
    for (const auto& message : watcher.On(kEventTopic)) events.push_back(Json(message)["event"]);
    EXPECT_EQ(events, (std::vector<std::string>{"broker_lost", "broker_back"}));
}

TEST_F(MqttEndToEnd, ABrokerWithLoginsTakesTheRightPasswordAndSaysWhenRefused) {
    // The password file is placed in the broker's folder.
    const std::string passwords = m_brokerDir + "/passwords";
    ASSERT_TRUE(WritePasswordFile(passwords, "bench", "s3cret"));
    MqttBroker::Options options;
    options.passwordFile = passwords;
    ASSERT_TRUE(m_broker.Start(options)) << m_broker.Error();
    MqttSubscriber::Login login;
    login.user = "bench";
    login.password = "s3cret";
    MqttSubscriber watcher(m_broker.Port(), kPrefix + "/#", login);
    ASSERT_TRUE(watcher.WaitSubscribed());

    struct Case {
        const char* password;
        bool accepted;
    };
    for (const Case& c : {Case{"wrong", false}, Case{"s3cret", true}}) {
        ::setenv("VARKEL_MQTT_PASSWORD", c.password, 1);
        // For example, "run-wrong.txt"; each case writes its own data file.
        const std::string name = std::string("run-") + c.password + ".txt";
        const ProcessResult run =
            Record(name, {"--readings", "1", "--mqtt", Broker(), "--mqtt-user", "bench"});
        ::unsetenv("VARKEL_MQTT_PASSWORD");
        // The broker never decides the run: the line is written either way.
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadLines(m_dir.File(name)).size(), 1u);
        if (c.accepted) {
            EXPECT_EQ(Count(run.err, "refused"), 0u) << run.err;
            // The watcher keeps every message it has seen. The refused case runs first and
            // publishes nothing, so the single reading here is this run's.
            EXPECT_EQ(watcher.On(kReadingTopic).size(), 1u);
        } else {
            // The refusal is reported once, names the user, gives the broker's reason, and says
            // the lines were not published.
            EXPECT_EQ(Count(run.err, "refused the login of user bench"), 1u) << run.err;
            EXPECT_NE(run.err.find("not authorised"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("could not be published"), std::string::npos) << run.err;
            EXPECT_EQ(watcher.On(kReadingTopic).size(), 0u);
        }
    }
}

TEST_F(MqttEndToEnd, ATlsBrokerIsTrustedThroughItsCaOnlyAndARefusalSaysWhy) {
    const std::string folder = m_brokerDir;
    // Two independent certificate sets. The stranger's CA signed nothing the broker presents, so
    // verifying the broker with it must fail.
    ASSERT_TRUE(MakeCertificates(folder, "lab"));
    ASSERT_TRUE(MakeCertificates(folder, "stranger"));
    MqttBroker::Options options;
    options.caFile = folder + "/lab-ca.crt";
    options.certFile = folder + "/lab.crt";
    options.keyFile = folder + "/lab.key";
    ASSERT_TRUE(m_broker.Start(options)) << m_broker.Error();
    MqttSubscriber::Login login;
    login.caFile = options.caFile;
    MqttSubscriber watcher(m_broker.Port(), kPrefix + "/#", login);
    ASSERT_TRUE(watcher.WaitSubscribed());

    struct Case {
        const char* ca;
        bool accepted;
    };
    // The refused case again comes first, so a reading count of 1 belongs to the accepted run.
    for (const Case& c : {Case{"stranger-ca.crt", false}, Case{"lab-ca.crt", true}}) {
        const std::string name = std::string("run-") + c.ca + ".txt";
        const ProcessResult run = Record(
            name, {"--readings", "1", "--mqtt", Broker(), "--mqtt-cafile", folder + "/" + c.ca});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadLines(m_dir.File(name)).size(), 1u);
        if (c.accepted) {
            EXPECT_EQ(Count(run.err, "refused"), 0u) << run.err;
            EXPECT_EQ(watcher.On(kReadingTopic).size(), 1u);
        } else {
            EXPECT_EQ(Count(run.err, "refused"), 1u) << run.err;
            EXPECT_NE(run.err.find("certificate verify failed"), std::string::npos) << run.err;
            EXPECT_EQ(watcher.On(kReadingTopic).size(), 0u);
        }
    }
}

TEST_F(MqttEndToEnd, ABrokerUnreachableAtStartIsToldOnceAndTheRunGoesOn) {
    // Nobody listens on this port. Both readings must still be written, and unreachability must be
    // reported only once.
    const std::string nobody = "127.0.0.1:" + std::to_string(FreeLoopbackPort());
    const ProcessResult run = Record("run.txt", {"--readings", "2", "--mqtt", nobody});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadLines(m_data).size(), 2u);
    EXPECT_EQ(Count(run.err, "unreachable"), 1u) << run.err;
    EXPECT_NE(run.err.find("Connection refused"), std::string::npos) << run.err;
}

TEST_F(MqttEndToEnd, ANotePipedIntoARecordingGoesOutAsAMarkBetweenTheReadings) {
    ASSERT_TRUE(m_broker.Start()) << m_broker.Error();
    MqttSubscriber watcher(m_broker.Port(), kPrefix + "/#");
    ASSERT_TRUE(watcher.WaitSubscribed());

    // As a person would give it: once the first reading is in the file, then the input ends
    // and the run goes on to its third reading.
    const std::string note = "added \"salt\" \xE2\x80\x93 NaCl 0,1 mol/l \xE5\x8A\xA0\xE7\x9B\x90";
    const std::string noteFile = m_dir.File("note.txt");
    std::ofstream(noteFile) << note << "\n";
    // (A minute at most: a program that never writes a line fails below, not here.)
    std::string command = "i=0; until [ -s '" + m_data +
                          "' ] || [ $i -ge 1200 ]; do sleep 0.05; i=$((i+1)); done; cat '" +
                          noteFile + "'";
    // The subshell's output is piped into the program. Each argument is single-quoted so paths
    // with spaces stay whole.
    command = "(" + command + ") | '" + VARKEL_PATH + "'";
    for (const std::string& arg : RecordArgs(m_data, {"--readings", "3", "--mqtt", Broker()})) {
        command += " '" + arg + "'";
    }
    const std::string folder = m_dir.File("out");
    std::filesystem::create_directories(folder);
    const ProcessResult run = RunProcess(folder, "/bin/sh", {"-c", command});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(ReadLines(m_data).size(), 3u);

    ASSERT_TRUE(watcher.WaitFor(kEventTopic, [](const auto&) { return true; })) << command << "\n"
                                                                                << run.err;
    const auto events = watcher.On(kEventTopic);
    // Exactly one event: the mark. No broker or device events occur in this run.
    ASSERT_EQ(events.size(), 1u);
    const nlohmann::json mark = Json(events.front());
    EXPECT_EQ(mark["event"], "mark");
    EXPECT_EQ(mark["text"].get<std::string>(), note);
    // The very mark the run record keeps.
    const nlohmann::json record = nlohmann::json::parse(ReadWholeFile(m_data + ".json"));
    ASSERT_EQ(record["events"].size(), 1u) << record.dump();
    EXPECT_EQ(mark["t_s"], record["events"][0]["t_s"]);
    EXPECT_EQ(mark["utc"], record["events"][0]["utc"]);

    // Given after the first line was written, before the program ended: it names a line of
    // the file, and that line's reading reached the subscriber before the mark did.
    ASSERT_TRUE(mark.contains("line")) << events.front().payload;
    const std::int64_t line = mark["line"].get<std::int64_t>();
    EXPECT_GE(line, 1);
    EXPECT_LE(line, 3);
    bool readingFirst = false;
    // Messages are walked in arrival order up to the first event. The reading of the line named in
    // the mark must appear before it.
    for (const auto& message : watcher.Messages()) {
        if (message.topic == kEventTopic) break;
        if (message.topic == kReadingTopic && LineOf(message) == line) readingFirst = true;
    }
    EXPECT_TRUE(readingFirst) << "the mark came before the reading of line " << line;
}
