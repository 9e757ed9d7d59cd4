/*
 * Runs the simulated serial line on the given Clock. A written byte goes straight to the
 * amplifier, whose reply bytes join m_wire with the time each becomes available; Receive moves the
 * bytes whose time has passed into m_input, as far as inputQueueBytes allows. BytesWaiting and
 * ReadByte call Receive first, so a byte arrives only when the port is next looked at after its
 * time. Usable guards every call after Open and records why one fails.
 */
#include "SimulatedPort.h"

#include "measure/Clock.h"

SimulatedPort::SimulatedPort(Clock& clock, AmplifierFault fault, std::uint64_t seed,
                             const SampleParameters& sample)
    : m_clock(clock), m_amplifier(SampleModel(sample, seed), SelectorDrive::Dtr, fault) {}

bool SimulatedPort::Open(const std::string& device) {
    if (device != kDeviceName) {
        m_strError = device + ": not a simulated device (only \"" + kDeviceName + "\" is)";
        return false;
    }
    // Nothing here clears a hang-up, so after one the port cannot be opened again.
    if (m_amplifier.HungUp()) {
        m_strError = device + ": the simulated amplifier has disconnected";
        return false;
    }
    if (m_bOpen) {
        m_strError = device + ": already open";
        return false;
    }
    m_bOpen = true;
    // Sample time counts from this open, so after a reopen the amplifier sees time start from zero
    // again.
    m_nOpenedAtMs = m_clock.Milliseconds();
    m_strError.clear();
    return true;
}

bool SimulatedPort::Configure(const SerialSettings& settings) {
    if (!Usable()) return false;
    m_settings = settings;
    // Configure also applies settings.dtr, so its result is SetDtr's.
    return SetDtr(settings.dtr);
}

bool SimulatedPort::Usable() {
    if (!m_bOpen) {
        m_strError = std::string(kDeviceName) + ": the port is not open";
        return false;
    }
    if (m_amplifier.HungUp()) {
        m_strError = std::string(kDeviceName) + ": the simulated amplifier has disconnected";
        return false;
    }
    return true;
}

double SimulatedPort::SampleSeconds() { return (m_clock.Milliseconds() - m_nOpenedAtMs) * 0.001; }

void SimulatedPort::Receive(long long nowMs) {
    while (!m_wire.empty() && m_wire.front().availableAtMs <= nowMs) {
        // A full queue loses the byte but still takes it off the wire: with a queue of 4 holding 4
        // unread bytes, a fifth arriving byte is dropped.
        if (static_cast<long long>(m_input.size()) < m_settings.inputQueueBytes) {
            m_input.push_back(m_wire.front().byte);
        }
        m_wire.pop_front();
    }
}

int SimulatedPort::BytesWaiting() {
    if (!Usable()) return -1;
    Receive(m_clock.Milliseconds());
    return static_cast<int>(m_input.size());
}

SerialRead SimulatedPort::ReadByte(int maxWaitMs) {
    if (!Usable()) return {SerialRead::Status::Failed, 0};
    const int timeoutMs = ByteWaitMs(m_settings.ByteReadTimeoutMs(), maxWaitMs);
    const long long deadline = m_clock.Milliseconds() + timeoutMs;
    for (;;) {
        const long long now = m_clock.Milliseconds();
        Receive(now);
        if (!m_input.empty()) {
            const unsigned char byte = m_input.front();
            m_input.pop_front();
            return {SerialRead::Status::Byte, byte};
        }
        // Sleeping to the deadline makes a timed-out read cost the full time-out on the clock, as
        // a real port's would.
        if (m_wire.empty() || m_wire.front().availableAtMs > deadline) {
            // Nothing arrives while we wait: replies come only in answer to writes.
            if (deadline > now) m_clock.Sleep(static_cast<int>(deadline - now));
            return {SerialRead::Status::TimedOut, 0};
        }
        // The next byte arrives in time; it may still find the queue full and be lost.
        m_clock.Sleep(static_cast<int>(m_wire.front().availableAtMs - now));
    }
}

SerialWrite SimulatedPort::WriteByte(unsigned char byte) {
    if (!Usable()) return SerialWrite::Failed;
    const AmplifierReply reply = m_amplifier.Receive(byte, SampleSeconds());
    if (m_amplifier.HungUp()) {
        Usable();  // records why
        return SerialWrite::Failed;
    }
    // A three-byte reply with delayMs 250 and byteGapMs 10, written at 1000 ms, becomes available
    // at 1250, 1260 and 1270 ms.
    long long availableAtMs = m_clock.Milliseconds() + reply.delayMs;
    for (const char c : reply.bytes) {
        m_wire.push_back({static_cast<unsigned char>(c), availableAtMs});
        availableAtMs += reply.byteGapMs;
    }
    return SerialWrite::Written;
}

bool SimulatedPort::SetDtr(bool raised) {
    if (!Usable()) return false;
    m_bDtr = raised;
    m_amplifier.SetDtr(raised);
    return true;
}

void SimulatedPort::Close() {
    // Undelivered and unread bytes are dropped; settings and the DTR state stay as they were.
    m_bOpen = false;
    m_wire.clear();
    m_input.clear();
}
