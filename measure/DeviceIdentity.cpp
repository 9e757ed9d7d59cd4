/*
 * Builds the text a person reads for a device identity, and decides whether the device now at a
 * run's path is the one noted at its start. Each mismatch goes through one helper that writes the
 * sentence explaining it.
 */
#include "DeviceIdentity.h"

std::string DeviceIdentity::Describe() const {
    std::string text = description;
    // Puts ", " before each part after the first, as in "FT232R USB UART, serial number A50285BI".
    const auto add = [&text](const std::string& part) {
        if (!text.empty()) text += ", ";
        text += part;
    };
    if (!serialNumber.empty()) {
        add("serial number " + serialNumber);
    } else if (!byIdLink.empty()) {
        add(byIdLink);
    } else if (text.empty()) {
        text = "a device without a serial number or by-id link";
    }
    // The vendor:product comes last, in parentheses and without a comma, after the fallback text
    // too.
    if (!vendorProduct.empty()) text += " (" + vendorProduct + ")";
    return text;
}

namespace {
bool Different(const DeviceIdentity& noted, const DeviceIdentity& found, const std::string& reason,
               std::string* why) {
    if (why) {
        *why = "The device there now is " + found.Describe() + ", not the run's " +
               noted.Describe() + ": " + reason + ".";
    }
    // Always false, so a caller can return the helper's result as its verdict.
    return false;
}
}  // namespace

bool IsSameDevice(const DeviceIdentity& noted, const DeviceIdentity& found, std::string* why) {
    if (why) why->clear();
    if (!noted.vendorProduct.empty() && !found.vendorProduct.empty() &&
        noted.vendorProduct != found.vendorProduct) {
        // This runs before Identifies, so a device with neither serial number nor by-id link is
        // still refused when both vendor:products are known and differ.
        return Different(noted, found, "another kind of device", why);
    }
    if (!noted.Identifies()) return true;  // the path alone decides
    bool compared = false;
    if (!noted.serialNumber.empty() && !found.serialNumber.empty()) {
        if (noted.serialNumber != found.serialNumber)
            return Different(noted, found, "another serial number", why);
        compared = true;
    }
    // Checked even where the serial numbers agree: the ports of a multi-port adapter share
    // its serial number and differ in their by-id names only.
    if (!noted.byIdLink.empty() && !found.byIdLink.empty()) {
        if (noted.byIdLink != found.byIdLink) {
            return Different(
                noted, found,
                "its /dev/serial/by-id name is " + found.byIdLink + ", the run's " + noted.byIdLink,
                why);
        }
        compared = true;
    }
    if (compared) return true;
    if (!noted.serialNumber.empty())
        return Different(noted, found, "it reports no serial number to compare", why);
    // Reached only when the noted device has a by-id name but no serial number, and the found one
    // has no by-id name.
    return Different(noted, found, "it has no /dev/serial/by-id name to compare", why);
}
