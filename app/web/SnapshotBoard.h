#pragma once
// Where the run leaves its latest snapshot and the server picks it up: a shared pointer
// swapped under a mutex, so publishing costs the run one pointer assignment however many
// clients read.

#include <memory>
#include <mutex>

struct WebSnapshot;

class SnapshotBoard {
public:
    SnapshotBoard();

    void Publish(std::shared_ptr<const WebSnapshot> snapshot);
    // Never null: an empty snapshot until the first is published.
    std::shared_ptr<const WebSnapshot> Latest() const;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const WebSnapshot> m_latest;
};
