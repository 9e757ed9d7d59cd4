// varkel-bench-mqtt: how fast the publisher's connection hands readings to a broker.
//
//   varkel-bench-mqtt HOST:PORT [--readings N] [--backlog N]
//
// Needs a broker that takes anonymous logins (for example "mosquitto -p 1884"). A subscriber
// of this program's own listens on a topic of its own; then
//   latency  N reading messages, one every 20 ms, each from the call that queues it to its
//            arrival at the subscriber: median, 99th percentile and largest, in ms;
//   backlog  N messages queued while the broker is out of reach (as after an outage), then
//            the time until the last of them arrives, and the rate: how soon a queue that
//            waited catches up, with at most BrokerConnection::kMaxInFlight unacknowledged.
// Lines like "latency readings=200 median_ms=..." are the figures; nothing passes or fails.

#include <mosquitto.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/mqtt/BrokerConnection.h"
#include "app/mqtt/MqttMessages.h"
#include "measure/DataLine.h"

namespace {
using Clock = std::chrono::steady_clock;

struct Arrivals {
    std::mutex mutex;
    std::vector<Clock::time_point> at;  // by message number
    std::atomic<int> count{0};
    std::atomic<bool> subscribed{false};
};

void OnMessage(mosquitto*, void* data, const mosquitto_message* message) {
    auto* arrivals = static_cast<Arrivals*>(data);
    const std::string payload(static_cast<const char*>(message->payload),
                              static_cast<std::size_t>(message->payloadlen));
    const std::size_t at = payload.find("\"line\":");
    if (at == std::string::npos) return;
    const auto number = static_cast<std::size_t>(std::atoll(payload.c_str() + at + 7));
    std::lock_guard<std::mutex> lock(arrivals->mutex);
    if (number < arrivals->at.size() && arrivals->at[number] == Clock::time_point()) {
        arrivals->at[number] = Clock::now();
        ++arrivals->count;
    }
}

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: varkel-bench-mqtt HOST:PORT [--readings N] [--backlog N]\n");
        return 2;
    }
    MqttSettings settings;
    if (const std::string error = ParseBrokerAddress(argv[1], false, &settings); !error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 2;
    }
    int readings = 200;
    int backlog = 20000;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--readings")) readings = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--backlog")) backlog = std::max(1, std::atoi(argv[i + 1]));
    }
    settings.topicPrefix = "varkel-bench/" + std::to_string(std::random_device()());
    const std::string topic = ReadingTopic(settings.topicPrefix);

    mosquitto_lib_init();
    Arrivals arrivals;
    arrivals.at.resize(static_cast<std::size_t>(std::max(readings, backlog)) + 1);
    mosquitto* subscriber = mosquitto_new(nullptr, true, &arrivals);
    mosquitto_message_callback_set(subscriber, OnMessage);
    mosquitto_subscribe_callback_set(subscriber, [](mosquitto*, void* data, int, int, const int*) {
        static_cast<Arrivals*>(data)->subscribed = true;
    });
    if (mosquitto_connect(subscriber, settings.host.c_str(), settings.port, 30) !=
        MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "cannot connect to %s\n", argv[1]);
        return 1;
    }
    mosquitto_subscribe(subscriber, nullptr, topic.c_str(), 1);
    mosquitto_loop_start(subscriber);
    WaitFor([&] { return arrivals.subscribed.load(); }, std::chrono::seconds(10));

    DataLine line{2.0, 0.0999961, -0.00248948, 1.16917e-06, 31.7964, 85527.4, -31.7989};
    {
        BrokerConnection connection(settings);
        connection.Start();
        WaitFor([&] { return connection.IsConnected(); }, std::chrono::seconds(10));
        std::vector<Clock::time_point> queued(static_cast<std::size_t>(readings) + 1);
        for (int n = 1; n <= readings; ++n) {
            queued[n] = Clock::now();
            connection.Publish(topic, ReadingMessage(line, n, 0));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        WaitFor([&] { return arrivals.count >= readings; }, std::chrono::seconds(30));
        std::vector<double> latencies;
        {
            std::lock_guard<std::mutex> lock(arrivals.mutex);
            for (int n = 1; n <= readings; ++n) {
                if (arrivals.at[n] != Clock::time_point()) {
                    latencies.push_back(Ms(arrivals.at[n] - queued[n]));
                }
            }
        }
        std::sort(latencies.begin(), latencies.end());
        if (latencies.empty()) {
            std::printf("latency readings=%d arrived=0\n", readings);
        } else {
            std::printf("latency readings=%d arrived=%zu median_ms=%.2f p99_ms=%.2f max_ms=%.2f\n",
                        readings, latencies.size(), latencies[latencies.size() / 2],
                        latencies[latencies.size() * 99 / 100], latencies.back());
        }
        connection.Finish(1000);
    }

    {
        std::lock_guard<std::mutex> lock(arrivals.mutex);
        std::fill(arrivals.at.begin(), arrivals.at.end(), Clock::time_point());
        arrivals.count = 0;
    }
    // Queued before the connection starts: what a broker coming back finds waiting.
    BrokerConnection connection(settings, static_cast<std::size_t>(backlog));
    for (int n = 1; n <= backlog; ++n) connection.Publish(topic, ReadingMessage(line, n, 0));
    const auto start = Clock::now();
    connection.Start();
    const bool all = WaitFor([&] { return arrivals.count >= backlog; }, std::chrono::seconds(120));
    const double ms = Ms(Clock::now() - start);
    std::printf("backlog messages=%d arrived=%d all=%s ms=%.0f per_s=%.0f\n", backlog,
                arrivals.count.load(), all ? "yes" : "no", ms, arrivals.count * 1000.0 / ms);
    connection.Finish(1000);
    mosquitto_loop_stop(subscriber, true);
    mosquitto_destroy(subscriber);
    return 0;
}
