// The connection's own thread against a real broker, and against none: the queue's bound
// (the oldest dropped, counted and told), order, and what is told when.

#include <gtest/gtest.h>

#include <filesystem>

#include "ChildProcess.h"
#include "MqttBroker.h"
#include "TempDir.h"
#include "app/mqtt/BrokerConnection.h"

namespace {
using Kind = BrokerConnection::Notice::Kind;

// Reduces the notices to their kinds, so a whole sequence can be compared with one EXPECT_EQ.
std::vector<Kind> KindsOf(const std::vector<BrokerConnection::Notice>& notices) {
    std::vector<Kind> kinds;
    for (const auto& notice : notices) kinds.push_back(notice.kind);
    return kinds;
}
}  // namespace

TEST(BrokerConnectionTest, PastItsBoundTheOldestAreDroppedToldAndTheRestGoInOrder) {
    TempDir dir;
    MqttBroker broker(dir.Path().string());
    ASSERT_TRUE(broker.Start()) << broker.Error();
    MqttSubscriber watcher(broker.Port(), "bound/#");
    ASSERT_TRUE(watcher.WaitSubscribed());

    MqttSettings settings;
    settings.host = "127.0.0.1";
    settings.port = broker.Port();
    // The queue holds at most 3 messages.
    BrokerConnection connection(settings, 3);
    // These are published before Start, so nothing is sending yet. Pushing "4" and "5" pushes out
    // "1" and "2", and only "3" to "5" can reach the broker.
    for (const char* payload : {"1", "2", "3", "4", "5"}) connection.Publish("bound/x", payload);
    connection.Start();
    ASSERT_TRUE(watcher.WaitFor("bound/x", [](const auto& m) { return m.payload == "5"; }));
    // Finish's result counts the messages that never went out. It is 0 here because all three
    // queued messages were delivered.
    EXPECT_EQ(connection.Finish(5000), 0u);

    std::vector<std::string> got;
    for (const auto& message : watcher.On("bound/x")) got.push_back(message.payload);
    EXPECT_EQ(got, (std::vector<std::string>{"3", "4", "5"}));
    const auto notices = connection.TakeNotices();
    // Dropping comes first because the drop happened inside Publish, before the thread had
    // connected.
    EXPECT_EQ(KindsOf(notices), (std::vector<Kind>{Kind::Dropping, Kind::Connected}));
    // The count in the notice is 1, not 2, because the notice is made when the first message is
    // dropped.
    EXPECT_EQ(notices.front().dropped, 1u);  // told when dropping began
}

TEST(BrokerConnectionTest, NobodyListeningIsToldOnceAndEverythingStaysCounted) {
    MqttSettings settings;
    settings.host = "127.0.0.1";
    // Nobody listens on this port, so every connection attempt is refused.
    settings.port = FreeLoopbackPort();
    BrokerConnection connection(settings, 100);
    connection.Start();
    connection.Publish("t", "1");
    connection.Publish("t", "2");
    // Told once however often it tries (the program's own test of it runs for seconds).
    std::vector<BrokerConnection::Notice> notices;
    // Notices are gathered across polls. TakeNotices does not hand back a notice twice: the later
    // check still finds a single Unreachable notice in the same vector.
    ASSERT_TRUE(WaitUntil([&] {
        for (auto& notice : connection.TakeNotices()) notices.push_back(std::move(notice));
        return !notices.empty();
    }));
    ASSERT_EQ(KindsOf(notices), std::vector<Kind>{Kind::Unreachable});
    EXPECT_NE(notices[0].text.find("Connection refused"), std::string::npos) << notices[0].text;
    EXPECT_FALSE(connection.IsConnected());
    // Neither message could be delivered, so both stay counted.
    EXPECT_EQ(connection.Finish(5000), 2u);
    // Finishing adds no second Unreachable notice and no other kind of notice.
    for (auto& notice : connection.TakeNotices()) notices.push_back(std::move(notice));
    EXPECT_EQ(KindsOf(notices), std::vector<Kind>{Kind::Unreachable});
}
