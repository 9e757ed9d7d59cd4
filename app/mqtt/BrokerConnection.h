#pragma once
// BrokerConnection: a station's link to its MQTT broker, kept by a thread of its own so that
// resolving, connecting, publishing and waiting for the broker never touch the caller's
// thread. The caller only queues messages (OutgoingQueue: bounded, oldest dropped and
// counted) and now and then takes the notices for a person. Plain C++ over libmosquitto.
//
// The thread drives the library's network loop itself (no thread of the library's, which
// ends for good on some errors): on any failure it drops the session, waits (0.5 s, doubling
// to 8 s) and connects anew, with the latest last will. At most kMaxInFlight messages are
// out unacknowledged; one the broker did not acknowledge before a failure goes again, in its
// place, after the reconnect (QoS 1: at least once, so a subscriber may see it twice).

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MqttSettings.h"
#include "OutgoingQueue.h"

class BrokerConnection {
public:
    struct Notice {
        enum class Kind {
            Connected,    // the first connection of this object
            Unreachable,  // could not connect (told once until a connection succeeds)
            Refused,      // the broker refused the login, or TLS refused the certificate
            Lost,         // a working connection failed
            Back,         // connected again after Lost, Unreachable or Refused
            Dropping,     // the queue is full: the oldest messages are being dropped
        };
        Kind kind;
        std::string text;           // for a person: the system's or the broker's reason
        std::uint64_t dropped = 0;  // messages dropped so far
    };

    // Messages out at once, unacknowledged: what the broker takes in a round trip, without
    // handing the library an unbounded queue of its own.
    static constexpr std::size_t kMaxInFlight = 10;

    explicit BrokerConnection(MqttSettings settings,
                              std::size_t queueCapacity = kOutgoingQueueCapacity);
    // Starts the thread, which connects at once (with the last will set so far).
    void Start();
    // Finish(0) unless finished.
    ~BrokerConnection();
    BrokerConnection(const BrokerConnection&) = delete;
    BrokerConnection& operator=(const BrokerConnection&) = delete;

    // Queues a QoS 1 message, after every message queued before it. Never waits for the
    // network.
    void Publish(std::string topic, std::string payload);
    // The retained state at topic: only the latest payload goes out. will is the retained
    // last will the broker sends for us on an unclean end, given at the next (re)connect.
    void SetState(std::string topic, std::string payload, std::string will);
    // Notices since the last call, oldest first.
    std::vector<Notice> TakeNotices();
    bool IsConnected() const;
    // Messages waiting (queued and unacknowledged).
    std::size_t Waiting() const;

    // Ends the connection. While connected, waits up to drainMs for the queue and the state
    // to be acknowledged, then disconnects cleanly (no last will); not connected, ends at
    // once. Returns the messages that did not go out. Never waits much longer than drainMs:
    // a thread still stuck in a connect is left to end by itself.
    std::size_t Finish(int drainMs);

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    bool m_bFinished = false;
};
