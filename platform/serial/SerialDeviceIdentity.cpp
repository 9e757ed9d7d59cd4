/*
 * Matches a serial device to what the system knows of it by comparing canonical paths: the device,
 * each by-id entry and each listed device are resolved through their links, and an entry counts as
 * the same device when its resolved path equals the device's. IdentifySerialDevice resolves the
 * device first, takes the by-id name from ByIdNameFor and copies the first matching list entry's
 * details; on Windows both overloads return an empty identity.
 */
#include "SerialDeviceIdentity.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// The file path names once every link is followed; empty when it does not exist.
std::string Resolved(const fs::path& path) {
    std::error_code error;
    // The error_code overload of canonical does not throw: a missing file or a broken link sets
    // error, and the empty string then stands for "not there".
    const fs::path resolved = fs::canonical(path, error);
    return error ? std::string() : resolved.string();
}
}  // namespace

std::string ByIdNameFor(const std::string& device, const std::string& byIdFolder) {
    const std::string target = Resolved(device);
    if (target.empty()) return {};
    std::vector<std::string> names;
    std::error_code error;
    // A folder that is missing or cannot be read sets error at construction, so the loop never
    // runs and the result is empty.
    for (fs::directory_iterator entry(byIdFolder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (Resolved(entry->path()) == target) names.push_back(entry->path().filename().string());
    }
    // The smallest name wins, so the answer does not depend on the directory's listing order when
    // several links lead to one device.
    return names.empty() ? std::string() : *std::min_element(names.begin(), names.end());
}

#ifdef _WIN32
DeviceIdentity IdentifySerialDevice(const std::string&, const std::vector<SerialDeviceInfo>&,
                                    const std::string&) {
    return {};
}

DeviceIdentity IdentifySerialDevice(const std::string&) { return {}; }
#else
DeviceIdentity IdentifySerialDevice(const std::string& device,
                                    const std::vector<SerialDeviceInfo>& devices,
                                    const std::string& byIdFolder) {
    DeviceIdentity identity;
    const std::string target = Resolved(device);
    if (target.empty()) return identity;
    identity.byIdLink = ByIdNameFor(target, byIdFolder);
    const auto listed =
        std::find_if(devices.begin(), devices.end(),
                     [&](const SerialDeviceInfo& info) { return Resolved(info.device) == target; });
    if (listed != devices.end()) {
        identity.serialNumber = listed->serialNumber;
        identity.vendorProduct = listed->usbId;
        identity.description = listed->description;
    }
    return identity;
}

DeviceIdentity IdentifySerialDevice(const std::string& device) {
    return IdentifySerialDevice(device, ListSerialDevices(), kSerialByIdFolder);
}
#endif
