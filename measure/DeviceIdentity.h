#pragma once
// DeviceIdentity: what tells one serial device from another beyond its path, as the system
// reports it when the device is opened. A run notes it at Start and, after a dropout,
// resumes only on a device the comparison below takes for the same one: a USB hub that
// resets can bring its adapters back under each other's paths.

#include <string>

struct DeviceIdentity {
    // The file name under /dev/serial/by-id that points at the device; empty if none.
    std::string byIdLink;
    // The USB serial number; empty if none.
    std::string serialNumber;
    // "0403:6001" (USB vendor:product in hex); empty if unknown.
    std::string vendorProduct;
    // The system's description ("FT232R USB UART"), for a person only: never compared.
    std::string description;

    // A serial number or a by-id link: the device can be told from an identical one. A
    // vendor:product alone cannot (identical adapters share it).
    bool Identifies() const { return !serialNumber.empty() || !byIdLink.empty(); }
    // For a person, whatever is known: "FT232R USB UART, serial number A50285BI
    // (0403:6001)", "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", or "a device without
    // a serial number or by-id link" when nothing is.
    std::string Describe() const;

    bool operator==(const DeviceIdentity&) const = default;
};

// Whether found (the device now at the run's path) is the run's own device, noted at
// Start. A different vendor:product (both known) is a different device. Beyond that, where
// nothing identifies the noted device (a built-in UART, a pseudo-terminal, the simulator)
// the path alone decides: the same. Otherwise serial numbers must agree where both have
// one, and by-id names where both have one (the ports of a multi-port adapter share a
// serial number); a found device that offers neither of what identified the noted one is
// not taken for it. When they differ, *why (if given) says for a person which device was
// found instead and why it is not the run's, as one sentence; when the same, *why is
// cleared.
bool IsSameDevice(const DeviceIdentity& noted, const DeviceIdentity& found, std::string* why);
