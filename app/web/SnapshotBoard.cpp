#include "SnapshotBoard.h"

#include "WebSnapshot.h"
#include "view/RecordedRun.h"

std::shared_ptr<const WebSnapshot> EmptySnapshot() {
    auto snapshot = std::make_shared<WebSnapshot>();
    snapshot->samples = std::make_shared<RecordedRun>();
    return snapshot;
}

SnapshotBoard::SnapshotBoard() : m_latest(EmptySnapshot()) {}

void SnapshotBoard::Publish(std::shared_ptr<const WebSnapshot> snapshot) {
    if (!snapshot) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_latest.swap(snapshot);
    // The old snapshot (and its charts) is freed as snapshot goes out of scope, after the
    // lock is released, unless a client still holds it.
}

std::shared_ptr<const WebSnapshot> SnapshotBoard::Latest() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_latest;
}
