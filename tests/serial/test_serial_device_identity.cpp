// What identifies a serial device, read from a /dev/serial/by-id folder and the system's
// device list: here a folder of links to plain files stands in for udev's, and a list of
// values for the system's, so every way a path can lead to a device is tried.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/serial/SerialDeviceIdentity.h"

namespace fs = std::filesystem;

namespace {
const char* const kFtdiName = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
const char* const kProlificName = "usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0";

// dev/ holds the "devices" (plain files), by-id/ the links udev would make: relative ones
// as udev writes them, an absolute one, two names for one device, and one left dangling.
class SerialDeviceIdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_dir.Path() / "dev");
        fs::create_directories(ById());
        for (const char* device : {"ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyS0"})
            std::ofstream(Dev(device)) << "";
        fs::create_symlink("../dev/ttyUSB0", ById() / kFtdiName);
        fs::create_symlink(Dev("ttyUSB1"), ById() / kProlificName);
        fs::create_symlink("../dev/ttyUSB2", ById() / "usb-B_second_name-if00-port0");
        fs::create_symlink("../dev/ttyUSB2", ById() / "usb-A_first_name-if00-port0");
        fs::create_symlink("../dev/ttyUSB9", ById() / "usb-gone-if00-port0");
        // A person's own link to the by-id path, as --com2 might name it.
        fs::create_symlink(ById() / kFtdiName, m_dir.Path() / "amplifier");
    }

    fs::path ById() const { return m_dir.Path() / "by-id"; }
    std::string Dev(const std::string& name) const {
        return (m_dir.Path() / "dev" / name).string();
    }

    TempDir m_dir;
};

TEST_F(SerialDeviceIdentityTest, TheByIdNameIsTheLinkToTheSameFileHoweverTheDeviceIsNamed) {
    const struct {
        std::string device;
        std::string name;
    } cases[] = {
        {Dev("ttyUSB0"), kFtdiName},
        {(ById() / kFtdiName).string(), kFtdiName},
        {m_dir.File("amplifier"), kFtdiName},
        {Dev("ttyUSB1"), kProlificName},
        {Dev("ttyUSB2"), "usb-A_first_name-if00-port0"},
        {Dev("ttyS0"), ""},    // no link points at it
        {Dev("ttyUSB9"), ""},  // gone: the dangling link does not count
        {m_dir.File("no-such-device"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ByIdNameFor(c.device, ById().string()), c.name) << c.device;
    EXPECT_EQ(ByIdNameFor(Dev("ttyUSB0"), m_dir.File("no-by-id-folder")), "");
}

TEST_F(SerialDeviceIdentityTest, TheSystemsListAddsSerialNumberAndVendorProductOfTheSameFile) {
    const std::vector<SerialDeviceInfo> devices = {
        {Dev("ttyS0"), "ttyS0", "", "", "", ""},
        {Dev("ttyUSB0"), "ttyUSB0", "FT232R USB UART", "FTDI", "A50285BI", "0403:6001"},
        {Dev("ttyUSB1"), "ttyUSB1", "USB-Serial Controller", "Prolific", "", "067b:2303"},
    };
    const DeviceIdentity ftdi{kFtdiName, "A50285BI", "0403:6001", "FT232R USB UART"};
    const struct {
        std::string device;
        DeviceIdentity identity;
    } cases[] = {
        {Dev("ttyUSB0"), ftdi},
        {(ById() / kFtdiName).string(), ftdi},
        {m_dir.File("amplifier"), ftdi},
        {Dev("ttyUSB1"), {kProlificName, "", "067b:2303", "USB-Serial Controller"}},
        // Not in the list: the by-id name alone.
        {Dev("ttyUSB2"), {"usb-A_first_name-if00-port0", "", "", ""}},
        // A built-in UART: listed, but nothing identifies it.
        {Dev("ttyS0"), {}},
        {m_dir.File("no-such-device"), {}},
    };
    for (const auto& c : cases) {
        const DeviceIdentity identity = IdentifySerialDevice(c.device, devices, ById().string());
        EXPECT_EQ(identity, c.identity) << c.device << ": " << identity.Describe();
    }
    EXPECT_FALSE(IdentifySerialDevice(Dev("ttyS0"), devices, ById().string()).Identifies());
}
}  // namespace
