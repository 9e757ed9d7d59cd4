/*
 * Makes the program's ports by device name: the simulated name gets a SimulatedPort on the
 * factory's clock with the current fault and a fresh seed, and any other name gets a Qt serial
 * port. Identify reports an empty identity for the simulated name.
 */
#include "PortFactory.h"

#include "measure/Clock.h"
#include "measure/PortMap.h"
#include "platform/serial/QtSerialPort.h"
#include "platform/serial/SerialDeviceIdentity.h"
#include "sim/SimulatedPort.h"

// m_pOwnClock is declared before m_clock, so the steady clock exists before the reference binds to
// it.
DefaultPortFactory::DefaultPortFactory()
    : m_pOwnClock(std::make_unique<SteadyClock>()), m_clock(*m_pOwnClock) {}

// m_pOwnClock stays null here, and the caller's clock is used instead.
DefaultPortFactory::DefaultPortFactory(Clock& simulatorClock) : m_clock(simulatorClock) {}

DefaultPortFactory::~DefaultPortFactory() = default;

std::unique_ptr<SerialPort> DefaultPortFactory::Create(const std::string& device) {
    if (device == PortMap::kSimulated)
        return std::make_unique<SimulatedPort>(m_clock, m_fault, m_nNextSeed++);
    return std::make_unique<QtSerialPort>();
}

DeviceIdentity DefaultPortFactory::Identify(const std::string& device) {
    if (device == PortMap::kSimulated) return {};
    return IdentifySerialDevice(device);
}
