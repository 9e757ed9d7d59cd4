/*
 * Runs the simulator's single-threaded loop: one poll waits on the control pipe and, while the
 * terminal is open, on its master end, with a time-out set by the earliest queued reply. Each pass
 * first writes every reply that is due, then handles either the control bytes, through Handle, or
 * the client's bytes, each handed to the amplifier, whose replies are queued with their due times.
 * The queue stays in due order. Handle sets m_bClearReplies so that Run drops the queue after an
 * unplug; a hang-up closes the terminal the same way and clears it directly.
 */
#include "PtyServer.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "DeviceLink.h"
#include "PseudoTerminal.h"
#include "SimulatedAmplifier.h"
#include "WireLog.h"

namespace {
using SteadyTime = std::chrono::steady_clock::time_point;

struct ScheduledReply {
    std::string bytes;
    SteadyTime due;
};

int MillisecondsUntil(SteadyTime due) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        due - std::chrono::steady_clock::now());
    // Truncation would wake poll just short of the due time, so one millisecond is added: 2.4 ms
    // left becomes 2 and then 3; a time already past gives 0, and poll returns at once.
    return left.count() < 0 ? 0 : static_cast<int>(left.count()) + 1;
}
}  // namespace

PtyServer::PtyServer(PseudoTerminal& terminal, SimulatedAmplifier& amplifier, WireLog* log,
                     int controlFd, DeviceLink* link)
    : m_terminal(terminal),
      m_amplifier(amplifier),
      m_pLog(log),
      m_nControlFd(controlFd),
      m_pLink(link) {}

void PtyServer::GoAway() {
    // The link goes first: once the terminal is closed the system may give its number to
    // another pseudo-terminal, and a link still pointing there would lead a client to it.
    if (m_pLink) m_pLink->Remove();
    m_terminal.Close();
}

bool PtyServer::Handle(char request, int* status) {
    switch (static_cast<ServerRequest>(request)) {
        case ServerRequest::Stop: *status = 0; return false;
        case ServerRequest::Unplug:
            // A second Unplug while unplugged, or a Plug while plugged, changes nothing and keeps
            // the server running.
            if (!m_terminal.IsOpen()) return true;
            GoAway();
            // The reply queue lives in Run, so the flag asks Run to empty it right after this
            // request.
            m_bClearReplies = true;
            if (m_pLog) m_pLog->Note("unplugged");
            return true;
        case ServerRequest::Plug:
            if (m_terminal.IsOpen()) return true;
            if (!m_terminal.Open()) {
                std::fprintf(stderr, "varkel-sim: cannot create a pseudo-terminal: %s\n",
                             m_terminal.Error().c_str());
                *status = 1;
                return false;
            }
            if (m_pLink && !m_pLink->PointAt(m_terminal.SlavePath())) {
                std::fprintf(stderr, "varkel-sim: %s\n", m_pLink->Error().c_str());
                *status = 1;
                return false;
            }
            if (m_pLog) m_pLog->Note("plugged in " + m_terminal.SlavePath());
            return true;
    }
    return true;  // an unknown byte asks for nothing
}

int PtyServer::Run() {
    const SteadyTime start = std::chrono::steady_clock::now();
    std::deque<ScheduledReply> replies;

    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        // Every reply whose time has come goes out before the next poll, so none waits behind a
        // blocking wait.
        while (!replies.empty() && replies.front().due <= now) {
            const std::string& bytes = replies.front().bytes;
            // One write per reply; a part that did not go is not retried, and the reply is popped
            // either way.
            const ssize_t written = ::write(m_terminal.MasterFd(), bytes.data(), bytes.size());
            if (m_pLog) {
                if (written == static_cast<ssize_t>(bytes.size())) {
                    m_pLog->Sent(bytes);
                } else {
                    // The client's input buffer is full: a real line loses the bytes too.
                    m_pLog->Note("reply dropped: " + EscapeBytes(bytes));
                }
            }
            replies.pop_front();
        }

        pollfd fds[2] = {{m_nControlFd, POLLIN, 0}, {m_terminal.MasterFd(), POLLIN, 0}};
        // While unplugged or hung up only the control pipe is polled, so the closed master
        // descriptor is never handed to poll.
        const nfds_t count = m_terminal.IsOpen() ? 2 : 1;
        // -1 waits without limit when nothing is queued; otherwise the wait ends when the first
        // reply falls due.
        const int timeoutMs = replies.empty() ? -1 : MillisecondsUntil(replies.front().due);
        if (::poll(fds, count, timeoutMs) < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "varkel-sim: poll: %s\n", std::strerror(errno));
            return 1;
        }
        // After control requests the loop starts over without looking at the terminal, so a Plug
        // or Unplug has taken effect before the master end is read.
        if (fds[0].revents != 0) {
            char requests[16];
            // Up to 16 requests at once: the signal handler may have written several before the
            // loop woke.
            const ssize_t got = ::read(m_nControlFd, requests, sizeof requests);
            if (got <= 0) {
                // A closed write end (end of file) or any read error other than EINTR and EAGAIN
                // ends the server with status 0.
                if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                return 0;  // nobody can ask anything any more
            }
            int status = 0;
            for (ssize_t i = 0; i < got; ++i) {
                if (!Handle(requests[i], &status)) return status;
                // What was on its way went with the device; none of it may reach the next.
                if (m_bClearReplies) replies.clear();
                m_bClearReplies = false;
            }
            continue;
        }
        // revents may hold POLLHUP or POLLERR rather than POLLIN; the read below then reports the
        // condition.
        if (count < 2 || fds[1].revents == 0) continue;

        unsigned char buffer[256];
        const ssize_t got = ::read(m_terminal.MasterFd(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            std::fprintf(stderr, "varkel-sim: read %s: %s\n", m_terminal.SlavePath().c_str(),
                         std::strerror(errno));
            return 1;
        }
        if (got == 0) continue;
        if (m_pLog)
            m_pLog->Received(
                std::string(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(got)));

        // Bytes that follow a hang-up in the same buffer never reach the amplifier.
        for (ssize_t i = 0; i < got && !m_amplifier.HungUp(); ++i) {
            const auto arrived = std::chrono::steady_clock::now();
            // The amplifier's sample time is the real time since Run began.
            const double seconds = std::chrono::duration<double>(arrived - start).count();
            AmplifierReply reply = m_amplifier.Receive(buffer[i], seconds);
            if (reply.bytes.empty()) continue;
            SteadyTime due = arrived + std::chrono::milliseconds(reply.delayMs);
            // A reply never falls due before the one queued ahead of it: a reply delayed 250 ms
            // and queued at 0 ms, then an immediate one at 10 ms, both go out at 250 ms, in that
            // order.
            if (!replies.empty() && replies.back().due > due) due = replies.back().due;
            if (reply.byteGapMs <= 0) {
                replies.push_back({std::move(reply.bytes), due});
                continue;
            }
            // With delayMs 0 and byteGapMs 250, a three-byte reply queued at t goes out at t,
            // t+250 and t+500 ms.
            for (const char byte : reply.bytes) {  // a trickle: each byte on its own
                replies.push_back({std::string(1, byte), due});
                due += std::chrono::milliseconds(reply.byteGapMs);
            }
        }
        // Checked once the buffer is done, so replies queued before the hang-up are dropped along
        // with the rest.
        if (m_amplifier.HungUp()) {
            GoAway();
            replies.clear();
            if (m_pLog) m_pLog->Note("hangup");
        }
    }
}
