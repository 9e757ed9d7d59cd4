#pragma once
// SimulatedPort: a SerialPort wired straight to a SimulatedAmplifier in the same process.
// The amplifier sees DTR directly. Its replies reach an input queue, each byte from the
// moment the amplifier sends it; reads wait on the Clock it is given, so with a fake clock a
// silent amplifier costs the configured time-out per read without any real waiting. Only the
// device name "sim" opens.
//
// Of the settings, the port applies the byte time-outs and the input queue's size: a byte
// that arrives while the queue holds inputQueueBytes unread bytes is lost, as a driver's
// overrun loses it. The amplifier takes each written byte at once, so the output queue never
// holds one, and reads take one byte, so no gap between bytes of one read can occur: the
// output queue's size and the interval time-out have nothing to act on here.

#include <deque>
#include <memory>
#include <string>

#include "SimulatedAmplifier.h"
#include "measure/SerialPort.h"

class Clock;

class SimulatedPort final : public SerialPort {
public:
    static constexpr const char* kDeviceName = "sim";

    // clock must outlive the port. The amplifier's selector follows DTR.
    SimulatedPort(Clock& clock, AmplifierFault fault = {}, std::uint64_t seed = 1,
                  const SampleParameters& sample = {});

    bool Open(const std::string& device) override;
    bool Configure(const SerialSettings& settings) override;
    int BytesWaiting() override;
    SerialRead ReadByte(int maxWaitMs = kConfiguredTimeout) override;
    SerialWrite WriteByte(unsigned char byte) override;
    bool SetDtr(bool raised) override;
    void Close() override;
    bool IsOpen() const override { return m_bOpen; }
    std::string ErrorText() const override { return m_strError; }

    // The instrument behind the port, for tests: its byte log, selector and readings.
    const SimulatedAmplifier& Amplifier() const { return m_amplifier; }
    bool Dtr() const { return m_bDtr; }
    const SerialSettings& Settings() const { return m_settings; }

private:
    struct PendingByte {
        unsigned char byte;
        long long availableAtMs;  // on m_clock
    };

    // False, with the reason kept, when the port is closed or the device has vanished.
    bool Usable();
    double SampleSeconds();
    // Moves the bytes sent by now from the wire into the input queue, dropping those that
    // find it full.
    void Receive(long long nowMs);

    Clock& m_clock;
    SimulatedAmplifier m_amplifier;
    SerialSettings m_settings;
    std::deque<PendingByte> m_wire;     // sent by the amplifier, not arrived yet
    std::deque<unsigned char> m_input;  // arrived, not read yet
    bool m_bOpen = false;
    bool m_bDtr = false;
    long long m_nOpenedAtMs = 0;
    std::string m_strError;
};
