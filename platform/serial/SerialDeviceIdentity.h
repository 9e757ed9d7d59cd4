#pragma once
// What identifies a serial device as the operating system reports it: its
// /dev/serial/by-id name, and the USB serial number and vendor:product of the device list
// (SerialDeviceList). On Windows the driver binds the COM name to the adapter itself, so
// the name is the identity there and this reports nothing.

#include <string>
#include <vector>

#include "SerialDeviceList.h"
#include "measure/DeviceIdentity.h"

// Where udev keeps one link per serial device, named after its maker, model and serial
// number.
inline constexpr const char* kSerialByIdFolder = "/dev/serial/by-id";

// The name of the entry in byIdFolder that points at the same file as device (links
// followed on both sides, so device may itself be a by-id path or any other link); the
// first in name order if several do, empty if none does or device does not exist.
std::string ByIdNameFor(const std::string& device, const std::string& byIdFolder);

// The identity of device: its by-id name under byIdFolder, and the serial number,
// vendor:product and description of the entry of devices that is the same file. Empty
// where device does not exist or nothing is known of it (a pseudo-terminal, a built-in
// UART), and always on Windows.
DeviceIdentity IdentifySerialDevice(const std::string& device,
                                    const std::vector<SerialDeviceInfo>& devices,
                                    const std::string& byIdFolder);

// The same, with the devices the system lists now and its own by-id folder.
DeviceIdentity IdentifySerialDevice(const std::string& device);
