#include "ChartCache.h"

QByteArray ChartCache::Get(const ChartRequest& request, const std::function<QByteArray()>& render) {
    // Rendering holds the lock: two clients asking for the same new picture wait for one
    // rendering instead of both paying for it.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Entry& entry : m_entries) {
        if (entry.request == request) return entry.png;
    }
    QByteArray png = render();
    if (m_entries.size() >= kEntries) m_entries.pop_front();
    m_entries.push_back({request, png});
    return png;
}
