/*
 * Counts the waiting lines for one file, and writes the queue front to back as batches of
 * consecutive lines for one file, each batch handed to append in a single call. Lines that cannot
 * be written are moved into a second deque in queue order, and it becomes the queue when the pass
 * ends.
 */
#include "PendingLines.h"

#include <unordered_set>

std::size_t PendingLines::CountFor(const std::string& path) const {
    std::size_t n = 0;
    for (const Line& line : m_lines) n += line.path == path ? 1 : 0;
    return n;
}

PendingLines::Outcome PendingLines::WriteThrough(const Append& append) {
    Outcome outcome;
    std::unordered_set<std::string> failed;
    std::deque<Line> kept;
    std::vector<std::string> batch;
    while (!m_lines.empty()) {
        const std::string path = m_lines.front().path;
        batch.clear();
        while (!m_lines.empty() && m_lines.front().path == path) {
            batch.push_back(std::move(m_lines.front().text));
            m_lines.pop_front();
        }
        Appended result;
        // Once a file has failed in this pass, its later batches skip append. result keeps its
        // defaults (ok false, error empty), so those batches are kept behind the earlier ones and
        // the reported error is not overwritten.
        if (!failed.count(path)) result = append(path, batch.data(), batch.size());
        if (result.ok) {
            auto counted = outcome.written.begin();
            while (counted != outcome.written.end() && counted->first != path) ++counted;
            if (counted == outcome.written.end()) {
                outcome.written.emplace_back(path, batch.size());
            } else {
                counted->second += batch.size();
            }
            continue;
        }
        if (!result.error.empty()) outcome.error = result.error;
        failed.insert(path);
        for (std::string& text : batch) kept.push_back({path, std::move(text)});
    }
    // kept holds only lines of files that failed, in their old order. m_lines is empty by now, so
    // nothing is lost.
    m_lines = std::move(kept);
    return outcome;
}
