#include "StdinLines.h"

#ifndef _WIN32
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {
// Reads per call at most: a flood of input cannot hold up the run's next tick.
constexpr int kMaxReadsPerCall = 16;
constexpr std::size_t kReadBytes = 4096;
// Bytes of a line kept at most, the rest up to its "\n" dropped: a note keeps only its first
// 200 characters anyway, and memory stays bounded whatever arrives.
constexpr std::size_t kLongestLine = 64 * 1024;
}  // namespace

#ifdef _WIN32
// Standard input cannot be polled this way on Windows: a recording there takes no marks.
std::vector<std::string> StdinLines::TakeLines() {
    m_bEnded = true;
    return {};
}
#else
std::vector<std::string> StdinLines::TakeLines() {
    std::vector<std::string> lines;
    if (m_bEnded) return lines;
    // A recording started in the background of a shell must not be stopped (SIGTTIN) for
    // reading the terminal: it reads the terminal only while it is in the foreground.
    if (isatty(m_fd) && tcgetpgrp(m_fd) != getpgrp()) return lines;
    char buffer[kReadBytes];
    for (int reads = 0; reads < kMaxReadsPerCall; ++reads) {
        pollfd ready{m_fd, POLLIN, 0};
        if (poll(&ready, 1, 0) <= 0) break;
        if ((ready.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) break;
        const ssize_t got = read(m_fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) break;
        if (got <= 0) {
            m_bEnded = true;
            break;
        }
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] == '\n') {
                lines.push_back(std::move(m_pending));
                m_pending.clear();
            } else if (m_pending.size() < kLongestLine) {
                m_pending += buffer[i];
            }
        }
    }
    if (m_bEnded && !m_pending.empty()) {
        lines.push_back(std::move(m_pending));
        m_pending.clear();
    }
    return lines;
}
#endif
