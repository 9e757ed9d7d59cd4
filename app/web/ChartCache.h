#pragma once
// The chart pictures of one snapshot, each rendered on first request and kept for the next
// clients: at most kEntries pictures, the oldest dropped first, so no sequence of requests
// can grow it. Safe to use from several threads.

#include <QByteArray>

#include <deque>
#include <functional>
#include <mutex>

struct ChartRequest {
    int width = 1200;
    int height = 800;
    bool logImpedance = false;
    bool clockTime = false;  // the time axis as the local clock, from the run's start

    bool operator==(const ChartRequest&) const = default;
};

class ChartCache {
public:
    static constexpr std::size_t kEntries = 8;

    // The picture for request: the kept one, else render() made now and kept.
    QByteArray Get(const ChartRequest& request, const std::function<QByteArray()>& render);

private:
    struct Entry {
        ChartRequest request;
        QByteArray png;
    };
    std::mutex m_mutex;
    std::deque<Entry> m_entries;
};
