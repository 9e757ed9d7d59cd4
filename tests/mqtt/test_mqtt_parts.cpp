// The publisher's plain parts: the broker address and topic names, the messages' JSON, and
// the bounded queue.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "app/mqtt/MqttMessages.h"
#include "app/mqtt/MqttSettings.h"
#include "app/mqtt/OutgoingQueue.h"
#include "measure/DataLine.h"

// Without a port, the default is 1883, or 8883 with TLS. IPv6 hosts need brackets. Refused forms
// include an empty host, an empty port, port 0 or above 65535, non-digits, a bare IPv6 address, an
// unclosed bracket and text after the bracket.
TEST(MqttSettingsTest, BrokerAddressesAreReadWithTheirDefaultPorts) {
    struct Case {
        const char* text;
        bool tls;
        const char* host;  // null: refused
        int port;
    };
    const Case cases[] = {
        {"broker.lab", false, "broker.lab", 1883},
        {"broker.lab", true, "broker.lab", 8883},
        {"broker.lab:1884", true, "broker.lab", 1884},
        {"10.0.0.5:65535", false, "10.0.0.5", 65535},
        {"[::1]", false, "::1", 1883},
        {"[::1]:8884", true, "::1", 8884},
        {"", false, nullptr, 0},
        {":1883", false, nullptr, 0},
        {"broker:", false, nullptr, 0},
        {"broker:0", false, nullptr, 0},
        {"broker:65536", false, nullptr, 0},
        {"broker:18x3", false, nullptr, 0},
        {"::1", false, nullptr, 0},
        {"[::1", false, nullptr, 0},
        {"[::1]x", false, nullptr, 0},
    };
    for (const Case& c : cases) {
        MqttSettings settings;
        // An empty error string means the address was accepted.
        const std::string error = ParseBrokerAddress(c.text, c.tls, &settings);
        if (!c.host) {
            EXPECT_FALSE(error.empty()) << c.text;
            // A refused address must leave no host behind in the settings.
            EXPECT_TRUE(settings.host.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(error, "") << c.text;
        EXPECT_EQ(settings.host, c.host) << c.text;
        EXPECT_EQ(settings.port, c.port) << c.text;
    }
}

TEST(MqttSettingsTest, TopicsHoldNoWildcardAndNoExtraLevel) {
    // The prefix is "varkel/", the host, "/" and the port, with '#', '+' and '/' turned into '_'.
    // An empty port becomes "_". This keeps wildcards out and the prefix at exactly three levels.
    EXPECT_EQ(DefaultTopicPrefix("bench-3", "COM2"), "varkel/bench-3/COM2");
    EXPECT_EQ(DefaultTopicPrefix("lab#1", "/dev/ttyUSB0"), "varkel/lab_1/_dev_ttyUSB0");
    EXPECT_EQ(DefaultTopicPrefix("a+b", ""), "varkel/a_b/_");
    // Ports that differ only after the replacements still give different prefixes.
    EXPECT_NE(DefaultTopicPrefix("pc", "/dev/ttyUSB0"), DefaultTopicPrefix("pc", "/dev/ttyUSB1"));

    for (const char* good : {"lab/bench3", "x", "a b/c"})
        EXPECT_EQ(CheckTopicPrefix(good), "") << good;
    // The refused cases are an empty prefix, wildcards, an empty first or last level, and a
    // control character. Spaces are allowed.
    for (const char* bad : {"", "lab/+", "lab/#", "/lab", "lab/", "la\tb"}) {
        EXPECT_NE(CheckTopicPrefix(bad), "") << bad;
    }
}

TEST(MqttMessagesTest, AReadingCarriesTheNumbersItsDataLineHolds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const DataLine lines[] = {
        {2.0, 0.123456789, -12.3456789, nan, nan, nan, nan},
        {4.001, 1e-7, 179.99999, 3.3333333e-5, -0.5, 1234567.89, 1e300},
        {6.0, -0.0, 0.0, 1e-6, 90.0, 0.1, -90.0},
    };
    std::int64_t number = 41;
    for (const DataLine& line : lines) {
        // 86'400'250 ms is one day plus 250 ms after the epoch, hence the utc expected below.
        const auto message = nlohmann::json::parse(ReadingMessage(line, ++number, 86'400'250));
        std::string text = line.Text();
        // Drops the last character of Text(), its line end, so the parser sees the same text as a
        // line read from the file.
        text.pop_back();
        DataRow expected{};
        ASSERT_EQ(ParseDataLine(text, &expected), "") << text;
        EXPECT_EQ(message["line"], number);
        EXPECT_EQ(message["utc"], "1970-01-02T00:00:00.250Z");
        for (int i = 0; i < kDataColumns; ++i) {
            const char* name = kDataColumnLayout[i].name;
            EXPECT_EQ(message["units"][name], kDataColumnLayout[i].unit) << name;
            if (std::isnan(expected[i])) {
                EXPECT_TRUE(message[name].is_null()) << text << " " << name;
            } else {
                // The very double the line's text parses to, not the unrounded value.
                EXPECT_EQ(message[name].get<double>(), expected[i]) << text << " " << name;
            }
        }
    }
}

TEST(MqttMessagesTest, StateAndEventsSayWhatAndWhen) {
    StationState station;
    station.state = "waiting";
    station.port = "COM2";
    station.device = "/dev/ttyUSB0";
    station.dataFile = "/data/run.txt";
    station.startedUtcMs = 0;
    station.intervalSeconds = 10;
    station.readingsAnswered = 7;
    station.readingsMissed = 2;
    station.linesWritten = 6;
    station.linesWaiting = 1;
    // 1000 ms after the epoch gives utc 00:00:01.000, and startedUtcMs 0 gives the epoch itself.
    const auto state = nlohmann::json::parse(StateMessage(station, 1000));
    EXPECT_EQ(state["state"], "waiting");
    EXPECT_EQ(state["utc"], "1970-01-01T00:00:01.000Z");
    EXPECT_EQ(state["started_utc"], "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(state["port"], "COM2");
    EXPECT_EQ(state["device"], "/dev/ttyUSB0");
    EXPECT_EQ(state["data_file"], "/data/run.txt");
    EXPECT_EQ(state["interval_s"], 10);
    EXPECT_EQ(state["readings_answered"], 7);
    EXPECT_EQ(state["readings_missed"], 2);
    EXPECT_EQ(state["lines_written"], 6);
    EXPECT_EQ(state["lines_waiting"], 1);

    station.dataFile = "/data/\xff.txt";  // not UTF-8: still a message
    // The invalid byte must not make the message unparsable JSON.
    EXPECT_NO_THROW(nlohmann::json::parse(StateMessage(station, 0)));

    const auto back = nlohmann::json::parse(EventMessage("device_back", 2000, "after 5 s", 3));
    EXPECT_EQ(back["event"], "device_back");
    EXPECT_EQ(back["text"], "after 5 s");
    EXPECT_EQ(back["count"], 3);
    // With an empty text and no count, both keys are left out instead of sent empty.
    const auto lost = nlohmann::json::parse(EventMessage("broker_lost", 2000, ""));
    EXPECT_FALSE(lost.contains("text"));
    EXPECT_FALSE(lost.contains("count"));
    EXPECT_EQ(ReadingTopic("p/q"), "p/q/reading");
    EXPECT_EQ(StateTopic("p/q"), "p/q/state");
    EXPECT_EQ(EventTopic("p/q"), "p/q/event");
}

TEST(MqttMessagesTest, AMarkCarriesItsTimesItsNoteAsUtf8AndTheLineItCameAfter) {
    struct Case {
        const char* name;
        double tSeconds;
        std::string text;
        std::int64_t line;
        std::string expected;  // the whole message, byte for byte
    } const cases[] = {
        {"note and line", 3.234, "added salt", 2,
         R"({"event":"mark","t_s":3.234,"utc":"2026-12-11T03:00:03.534Z","text":"added salt","line":2})"},
        {"no reading yet: no line", 0.5, "start", 0,
         R"({"event":"mark","t_s":0.5,"utc":"2026-12-11T03:00:03.534Z","text":"start"})"},
        {"a bare mark keeps its empty note", 7200.001, "", 3600,
         R"({"event":"mark","t_s":7200.001,"utc":"2026-12-11T03:00:03.534Z","text":"","line":3600})"},
        {"quotes and any script kept, not escaped to ASCII", 7.0,
         "the \"big\" cell \xE2\x80\x93 Salz hinzugef\xC3\xBCgt \xE5\x8A\xA0\xE7\x9B\x90", 1,
         "{\"event\":\"mark\",\"t_s\":7.0,\"utc\":\"2026-12-11T03:00:03.534Z\",\"text\":"
         "\"the \\\"big\\\" cell \xE2\x80\x93 Salz hinzugef\xC3\xBCgt \xE5\x8A\xA0\xE7\x9B\x90\","
         "\"line\":1}"},
        {"a stray byte cannot spoil the message", 1.0,
         "ab\xFF"
         "c",
         1,
         "{\"event\":\"mark\",\"t_s\":1.0,\"utc\":\"2026-12-11T03:00:03.534Z\",\"text\":"
         "\"ab\xEF\xBF\xBD"
         "c\",\"line\":1}"},
    };
    const long long utcMs = 1796958003534;  // 2026-12-11T03:00:03.534Z
    for (const Case& c : cases) {
        EXPECT_EQ(MarkMessage(c.tSeconds, utcMs, c.text, c.line), c.expected) << c.name;
    }
}

namespace {
// Takes from the front until the queue is empty, so the result shows the queue's order.
std::vector<std::string> Drain(OutgoingQueue& queue) {
    std::vector<std::string> payloads;
    while (!queue.Empty()) payloads.push_back(queue.TakeFront().payload);
    return payloads;
}
}  // namespace

TEST(OutgoingQueueTest, PastItsBoundTheOldestGoAndAreCounted) {
    // With a bound of 3, pushing 5 messages drops "1" and "2". The dropped count is cumulative: a
    // push into the drained queue does not raise it.
    OutgoingQueue queue(3);
    for (const char* payload : {"1", "2", "3", "4", "5"}) queue.Push({"t", payload, false});
    EXPECT_EQ(queue.Size(), 3u);
    EXPECT_EQ(queue.Dropped(), 2u);
    EXPECT_EQ(Drain(queue), (std::vector<std::string>{"3", "4", "5"}));
    queue.Push({"t", "6", false});
    EXPECT_EQ(queue.Dropped(), 2u);
}

TEST(OutgoingQueueTest, UnacknowledgedMessagesGoAgainBeforeNewerOnes) {
    // Requeue puts the taken messages back ahead of everything still queued, in their original
    // order, so "1" and "2" come before "3" to "5". Nothing is dropped, because 5 is under the
    // bound of 10.
    OutgoingQueue queue(10);
    for (const char* payload : {"1", "2", "3", "4"}) queue.Push({"t", payload, false});
    std::vector<OutgoingMessage> sent;
    sent.push_back(queue.TakeFront());
    sent.push_back(queue.TakeFront());
    queue.Push({"t", "5", false});
    queue.Requeue(std::move(sent));
    EXPECT_EQ(Drain(queue), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(queue.Dropped(), 0u);
}
