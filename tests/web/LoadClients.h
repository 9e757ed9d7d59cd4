#pragma once
// Clients that load a served page: some fetch status and charts as fast as the server
// answers, over connections they keep open; others (slowloris) hold connections open by
// sending a request head one byte at a time and never finishing it. Each client runs in a
// thread of its own with blocking sockets, so no event loop is needed.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class LoadClients {
public:
    LoadClients() = default;
    ~LoadClients();
    LoadClients(const LoadClients&) = delete;
    LoadClients& operator=(const LoadClients&) = delete;

    // Starts fetchers clients asking port (with the token when not empty) for
    // /api/status and /api/chart.png at a few sizes, in turn, and slowConnections
    // connections trickling a head that never ends.
    void Start(int port, const std::string& token, int fetchers, int slowConnections);
    void Stop();

    std::int64_t Answers() const { return m_answers; }  // 200 answers read whole
    std::int64_t Failures() const { return m_failures; }

private:
    void Fetch(int port, std::string token, int index);
    void Trickle(int port, int connections);

    std::atomic<bool> m_stop{false};
    std::atomic<std::int64_t> m_answers{0};
    std::atomic<std::int64_t> m_failures{0};
    std::vector<std::thread> m_threads;
};
