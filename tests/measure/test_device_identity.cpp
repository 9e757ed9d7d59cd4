// Whether the device found at a run's path after a dropout is the run's own: a table of
// the adapters a lab meets (identical models, multi-port adapters, adapters without serial
// numbers, built-in UARTs and pseudo-terminals), and how each identity reads for a person.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/DeviceIdentity.h"

namespace {
// Each identity lists, in order, the /dev/serial/by-id name, the serial number, vendor:product and
// the description, as the Without calls and the Describe texts below bear out.
const DeviceIdentity kFtdiA{"usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "A50285BI", "0403:6001",
                            "FT232R USB UART"};
// The same model, another unit.
const DeviceIdentity kFtdiB{"usb-FTDI_FT232R_USB_UART_A9XQ71KM-if00-port0", "A9XQ71KM", "0403:6001",
                            "FT232R USB UART"};
// Port 0 and port 1 of one two-port adapter: one serial number.
const DeviceIdentity kDualPort0{"usb-FTDI_Dual_RS232-HS_FT4Z2K9Q-if00-port0", "FT4Z2K9Q",
                                "0403:6010", "Dual RS232-HS"};
// Port 1 differs from port 0 only in the interface part of its by-id name, so the table expects
// that name, not the shared serial number, to tell the two ports apart.
const DeviceIdentity kDualPort1{"usb-FTDI_Dual_RS232-HS_FT4Z2K9Q-if01-port0", "FT4Z2K9Q",
                                "0403:6010", "Dual RS232-HS"};
// Adapters without a serial number: identical units share vendor:product and by-id name.
const DeviceIdentity kCh340{"", "", "1a86:7523", "USB2.0-Serial"};
// With no serial number, the by-id name is what identifies this adapter; Describe shows it with
// vendor:product in parentheses.
const DeviceIdentity kProlificById{"usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0",
                                   "", "067b:2303", ""};
// Only a by-id name is known here, so comparing it with the Prolific entry stripped of
// vendor:product leaves the by-id names as the only thing to decide by.
const DeviceIdentity kOtherById{"usb-Silicon_Labs_CP2102_USB_to_UART_Bridge-if00-port0", "", "",
                                ""};
// A built-in UART, a pseudo-terminal, the simulator: nothing known.
const DeviceIdentity kNothing{};

// The identity is taken by value, so the shared constants above stay as they are; the pointer to
// member picks the field to empty, giving the partial identities the cases need.
DeviceIdentity Without(DeviceIdentity identity, std::string DeviceIdentity::*field) {
    identity.*field = "";
    return identity;
}

// One row of the IsSameDevice table: what was noted for the run, what is found at the path now,
// the expected answer, and, for a false answer, the pieces the reason must contain.
struct SameDeviceCase {
    const char* what;
    DeviceIdentity noted;
    DeviceIdentity found;
    bool same;
    std::vector<std::string> whyHolds;  // for a different device: what the reason names
};

TEST(IsSameDevice, DecidesByWhatIdentifiesTheRunsDevice) {
    // Read together, the rows expect the following. At least one of the serial number and by-id
    // name that the run noted must also be found, and each known on both sides must match.
    // Vendor:product must match where both know it. An identity without serial number or by-id
    // name accepts a device with the same vendor:product, leaving the path to decide. With nothing
    // noted, any device is accepted.
    const std::vector<SameDeviceCase> cases = {
        {"the same adapter back", kFtdiA, kFtdiA, true, {}},
        {"an identical model, another unit",
         kFtdiA,
         kFtdiB,
         false,
         {"serial number A9XQ71KM", "not the run's FT232R USB UART, serial number A50285BI",
          "another serial number"}},
        {"the same serial number on another kind of device",
         kFtdiA,
         DeviceIdentity{"", "A50285BI", "10c4:ea60", "CP2102 USB to UART Bridge Controller"},
         false,
         {"CP2102 USB to UART Bridge Controller, serial number A50285BI (10c4:ea60)",
          "another kind of device"}},
        {"another serial number, neither vendor:product known",
         Without(kFtdiA, &DeviceIdentity::vendorProduct),
         Without(kFtdiB, &DeviceIdentity::vendorProduct),
         false,
         {"another serial number"}},
        {"the other port of the same two-port adapter",
         kDualPort0,
         kDualPort1,
         false,
         {"its /dev/serial/by-id name is usb-FTDI_Dual_RS232-HS_FT4Z2K9Q-if01-port0",
          "the run's usb-FTDI_Dual_RS232-HS_FT4Z2K9Q-if00-port0"}},
        {"the same serial number, the by-id name not made yet",
         kFtdiA,
         Without(kFtdiA, &DeviceIdentity::byIdLink),
         true,
         {}},
        {"the same by-id name, the serial number not reported this time",
         kFtdiA,
         Without(kFtdiA, &DeviceIdentity::serialNumber),
         true,
         {}},
        {"by-id names alone, the same", kProlificById, kProlificById, true, {}},
        {"by-id names alone, different",
         Without(kProlificById, &DeviceIdentity::vendorProduct),
         kOtherById,
         false,
         {"usb-Silicon_Labs_CP2102_USB_to_UART_Bridge-if00-port0",
          "the run's usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0"}},
        {"a serial number noted, nothing found (a built-in UART now at the path)",
         kFtdiA,
         kNothing,
         false,
         {"a device without a serial number or by-id link", "reports no serial number"}},
        {"a serial number noted, only a by-id name found",
         Without(kFtdiA, &DeviceIdentity::byIdLink),
         Without(kFtdiB, &DeviceIdentity::serialNumber),
         false,
         {"usb-FTDI_FT232R_USB_UART_A9XQ71KM-if00-port0", "reports no serial number"}},
        {"a by-id name noted, only a serial number found",
         Without(kFtdiA, &DeviceIdentity::serialNumber),
         Without(kFtdiA, &DeviceIdentity::byIdLink),
         false,
         {"has no /dev/serial/by-id name"}},
        {"a by-id name noted, nothing found",
         kProlificById,
         kNothing,
         false,
         {"has no /dev/serial/by-id name"}},
        {"identical adapters without serial numbers: the path decides", kCh340, kCh340, true, {}},
        {"a vendor:product alone noted, another found",
         kCh340,
         kProlificById,
         false,
         {"usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0 (067b:2303)",
          "not the run's USB2.0-Serial (1a86:7523)", "another kind of device"}},
        {"nothing noted (a pseudo-terminal), nothing found", kNothing, kNothing, true, {}},
        {"nothing noted (a built-in UART), an adapter found", kNothing, kFtdiA, true, {}},
    };
    for (const SameDeviceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Seeded with stale text, so the check below proves that a same-device answer clears the
        // reason rather than leaving it.
        std::string why = "left from before";
        EXPECT_EQ(IsSameDevice(c.noted, c.found, &why), c.same);
        // Asked again with no place for the reason: the answer must not depend on whether a reason
        // is wanted.
        EXPECT_EQ(IsSameDevice(c.noted, c.found, nullptr), c.same);
        if (c.same) {
            EXPECT_EQ(why, "");
            continue;
        }
        // Every reason for a different device is one sentence of this shape; the listed pieces
        // then pin down what it names.
        EXPECT_TRUE(why.starts_with("The device there now is ")) << why;
        EXPECT_TRUE(why.ends_with(".")) << why;
        for (const std::string& part : c.whyHolds)
            EXPECT_NE(why.find(part), std::string::npos) << why;
    }
}

// In these rows the text gives the description and the serial number, or the by-id name when no
// serial number is known, then vendor:product in parentheses. With no description, serial number
// or by-id name, a stock phrase opens it. Identifies is true exactly in the rows that have a
// serial number or a by-id name.
TEST(DeviceIdentity, SaysWhatIsKnownAndWhetherThatIdentifiesTheDevice) {
    const struct {
        DeviceIdentity identity;
        std::string text;
        bool identifies;
    } cases[] = {
        {kFtdiA, "FT232R USB UART, serial number A50285BI (0403:6001)", true},
        {Without(kFtdiA, &DeviceIdentity::description), "serial number A50285BI (0403:6001)", true},
        {DeviceIdentity{"", "12345", "", ""}, "serial number 12345", true},
        {kOtherById, "usb-Silicon_Labs_CP2102_USB_to_UART_Bridge-if00-port0", true},
        {kProlificById, "usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0 (067b:2303)",
         true},
        {kCh340, "USB2.0-Serial (1a86:7523)", false},
        {DeviceIdentity{"", "", "1a86:7523", ""},
         "a device without a serial number or by-id link (1a86:7523)", false},
        {kNothing, "a device without a serial number or by-id link", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.identity.Describe(), c.text);
        // The text doubles as the failure label, so a wrong Identifies flag shows which identity
        // it came from.
        EXPECT_EQ(c.identity.Identifies(), c.identifies) << c.text;
    }
}
}  // namespace
