/*
 * Checks the command-line parser and its companions against tables of arguments. Each parser case
 * names the expected mode and, for an error, a part of the message that must appear; the
 * cross-mode test also tries every extra option both before and after the mode's own. Further
 * tests cover the values reaching their fields, the COMn port mapping, the help and version texts,
 * and when a missing display counts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "app/CommandLine.h"
#include "app/DisplayCheck.h"

namespace {
using Mode = CommandLine::Mode;

TEST(CommandLine, ModesAndTheirOptions) {
    // One parser case: the arguments, the expected mode and, for Mode::Error only, a text the
    // message must contain.
    struct Case {
        std::vector<std::string> args;
        Mode mode;
        std::string error;  // part of the message for Mode::Error
    };
    // Arguments the toolkit reads itself, such as "-platform offscreen", must pass through to the
    // window mode instead of being refused.
    const Case cases[] = {
        {{}, Mode::Window, ""},
        {{"notes.vkl"}, Mode::Window, ""},
        {{"--simulate"}, Mode::Window, ""},
        {{"-platform", "offscreen", "--simulate"}, Mode::Window, ""},
        {{"--help"}, Mode::Help, ""},
        {{"-h"}, Mode::Help, ""},
        {{"--list-ports"}, Mode::ListPorts, ""},
        {{"--list-ports", "--simulate", "--com2=/dev/ttyUSB0"}, Mode::ListPorts, ""},
        {{"--record", "a.txt", "--port", "sim", "--interval", "2", "--overwrite"},
         Mode::Record,
         ""},
        {{"--simulate", "--version"}, Mode::Version, ""},
        {{"--record", "a.txt", "--port", "sim", "--interval", "2"}, Mode::Record, ""},
        {{"--record=a.txt", "--port=COM2", "--interval=600", "--readings=3"}, Mode::Record, ""},
        {{"--plot", "a.txt", "--png", "a.png", "--size", "640x480"}, Mode::Plot, ""},
        // The Setup dialog's words, after the option and the value they answer.
        {{"--record", "a.txt", "--port", "sim", "--interval", "1"},
         Mode::Error,
         "--interval 1: Please enter an integer between 2 and 600."},
        {{"--record", "a.txt", "--port", "sim", "--interval", "2s"},
         Mode::Error,
         "--interval 2s: Please enter an integer."},
        // The image is PNG data: its name must say so (in any case).
        {{"--plot", "a.txt", "--png", "b.PNG"}, Mode::Plot, ""},
        {{"--plot", "a.txt", "--png", "b.jpg"},
         Mode::Error,
         "--png b.jpg: the image is written as PNG; give it a name ending in .png, not .jpg."},
        {{"--plot", "a.txt", "--png", "charts"},
         Mode::Error,
         "--png charts: the image is written as PNG; give it a name ending in .png."},
        {{"--plot", "a.txt", "--png", "out.png/charts"}, Mode::Error, "ending in .png."},
        {{"--plot", "a.txt", "--png", ".png"}, Mode::Error, "ending in .png."},
        {{"--record", "a.txt", "--interval", "2"}, Mode::Error, "--port"},
        {{"--record", "a.txt", "--port", "sim"}, Mode::Error, "--interval"},
        {{"--record", "a.txt", "--port", "sim", "--interval", "2", "--readings", "0"},
         Mode::Error,
         "--readings"},
        {{"--record"}, Mode::Error, "needs a value"},
        {{"--plot", "a.txt"}, Mode::Error, "--png"},
        {{"--plot", "a.txt", "--png", "b.png", "--size", "0x10"}, Mode::Error, "--size"},
        {{"--plot", "a.txt", "--png", "b.png", "--size", "99999x10"}, Mode::Error, "--size"},
        {{"--plot", "a.txt", "--png", "b.png", "--record", "c.txt"}, Mode::Error, "together"},
        {{"--interval", "2"}, Mode::Error, "--interval goes with --record"},
        {{"--bogus"}, Mode::Error, "Unknown option --bogus"},
        {{"a", "b"}, Mode::Error, "Only one document"},
        {{"--com5", "/dev/x"}, Mode::Error, "Unknown option"},
        {{"-v"}, Mode::Error, "Unknown option -v"},
        {{"--list-ports", "--plot", "a.txt", "--png", "b.png"}, Mode::Error, "together"},
        {{"--record", "a.txt", "--port", "sim", "--interval", "2", "--list-ports"},
         Mode::Error,
         "--record and --list-ports cannot be used together"},
        // Given twice, a flag given a value, a value left out.
        {{"--record", "a.txt", "--record", "b.txt", "--port", "sim", "--interval", "2"},
         Mode::Error,
         "--record is given twice"},
        {{"--simulate", "--simulate"}, Mode::Error, "--simulate is given twice"},
        {{"--simulate=no"}, Mode::Error, "--simulate takes no value"},
        {{"--record", "a.txt", "--port", "sim", "--interval", "2", "--overwrite=yes"},
         Mode::Error,
         "--overwrite takes no value"},
        {{"--record=", "--port", "sim", "--interval", "2"}, Mode::Error, "--record needs a value"},
        {{"--record", "--port", "sim", "--interval", "2"}, Mode::Error, "--record needs a value"},
        {{"--record", "a.txt", "--port", "sim", "--interval", "2", "--readings", "1099511627777"},
         Mode::Error,
         "--readings"},
        {{"--record", "a.txt", "--port", "sim", "--interval", "2", "--readings", "-3"},
         Mode::Error,
         "--readings"},
        {{"--list-ports", "extra.txt"}, Mode::Error, "Unexpected argument extra.txt"},
        // Publishing: with the window or a recording; the refining options need --mqtt.
        {{"--mqtt", "lab:1884", "--mqtt-topic", "a/b", "--mqtt-user", "u"}, Mode::Window, ""},
        {{"--record", "a.txt", "--port", "sim", "--interval", "2", "--mqtt", "lab"},
         Mode::Record,
         ""},
        {{"--mqtt-user", "u"}, Mode::Error, "--mqtt-user goes with --mqtt HOST[:PORT]"},
        {{"--mqtt", "lab:0"}, Mode::Error, "--mqtt lab:0: the port \"0\" is not a number"},
        {{"--mqtt", "lab", "--mqtt-topic", "a/#"}, Mode::Error, "--mqtt-topic a/#: "},
        {{"--mqtt", "lab", "--mqtt-topic", "/a"}, Mode::Error, "must not begin or end"},
        {{"--mqtt", "--mqtt-user", "u"}, Mode::Error, "--mqtt needs a value"},
    };
    for (const Case& c : cases) {
        std::string joined;
        // The joined arguments label each case in the trace, so a failure names the argument list
        // that caused it.
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.mode, c.mode);
        if (c.mode == Mode::Error) {
            // A substring match, so a case can pin down just the decisive part of a long message.
            EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
        }
    }
}

// COM1 .. COM4 are the port choices; another COMn names none of them. Elsewhere than on
// Windows (where it is the system's own port) it is refused, pointing at --list-ports.
TEST(CommandLine, APortChoiceBeyondCom4IsNamedWithWhereToLook) {
    // COM0 and numbers past 4 name no port choice: refused off Windows, kept as the system's own
    // port name on Windows.
    for (const char* port : {"COM7", "com9", "COM10", "COM0"}) {
        SCOPED_TRACE(port);
        const CommandLine line =
            ParseCommandLine({"--record", "a.txt", "--port", port, "--interval", "2"});
#ifdef _WIN32
        EXPECT_EQ(line.mode, Mode::Record);
        EXPECT_EQ(line.port, port);
#else
        // ASSERT ends the test at the first name that is not refused, before the message is
        // compared.
        ASSERT_EQ(line.mode, Mode::Error);
        EXPECT_EQ(line.error, std::string("--port ") + port +
                                  ": the ports are COM1 to COM4, a device path or sim; "
                                  "--list-ports shows the serial devices found and the COMn "
                                  "that opens each.");
#endif
    }
    // The four choices, in any case, and names that only start like one, are ports.
    for (const char* port : {"COM1", "com4", "COM", "COMX", "COM7a", "/dev/COM7"}) {
        SCOPED_TRACE(port);
        const CommandLine line =
            ParseCommandLine({"--record", "a.txt", "--port", port, "--interval", "2"});
        EXPECT_EQ(line.mode, Mode::Record) << line.error;
        EXPECT_EQ(line.port, port);
    }
}

// Each option given to a mode it has no effect in is refused, naming the option.
TEST(CommandLine, AnOptionOfAnotherModeIsRefusedByName) {
    // A minimal valid recording; each case adds one option of another mode to it.
    const std::vector<std::string> record = {"--record", "a.txt",      "--port",
                                             "sim",      "--interval", "2"};
    const std::vector<std::string> plot = {"--plot", "a.txt", "--png", "b.png"};
    const std::vector<std::string> listPorts = {"--list-ports"};
    // No arguments at all is the window mode.
    const std::vector<std::string> window = {};
    struct Case {
        const std::vector<std::string>* mode;
        std::vector<std::string> extra;
        std::string named;  // the message starts with it
    };
    const Case cases[] = {
        {&record, {"--png", "c.png"}, "--png goes with --plot"},
        {&record, {"--size", "640x480"}, "--size goes with --plot"},
        {&window, {"--clock-time"}, "--clock-time goes with --plot"},
        {&plot, {"--port", "sim"}, "--port goes with --record"},
        {&plot, {"--interval", "2"}, "--interval goes with --record"},
        {&plot, {"--readings", "3"}, "--readings goes with --record"},
        {&plot, {"--overwrite"}, "--overwrite goes with --record"},
        {&plot, {"--simulate"}, "--simulate maps a port"},
        {&plot, {"--com1", "/dev/ttyUSB0"}, "--com1 maps a port"},
        {&listPorts, {"--port", "sim"}, "--port goes with --record"},
        {&listPorts, {"--overwrite"}, "--overwrite goes with --record"},
        {&listPorts, {"--size", "10x10"}, "--size goes with --plot"},
        {&window, {"--overwrite"}, "--overwrite goes with --record"},
        {&window, {"--readings", "3"}, "--readings goes with --record"},
        {&window, {"--png", "b.png"}, "--png goes with --plot"},
        {&plot, {"--mqtt", "lab"}, "--mqtt publishes a run; --plot DATAFILE records none."},
        {&listPorts, {"--mqtt-cafile", "ca.crt"}, "--mqtt-cafile publishes a run"},
    };
    for (const Case& c : cases) {
        // Before and after the mode's own options: the order must not matter.
        for (const bool extraFirst : {false, true}) {
            // args starts with whichever part goes first and the other is appended, giving both
            // orders from one case.
            std::vector<std::string> args = extraFirst ? c.extra : *c.mode;
            const std::vector<std::string>& rest = extraFirst ? *c.mode : c.extra;
            args.insert(args.end(), rest.begin(), rest.end());
            std::string joined;
            for (const auto& a : args) joined += a + " ";
            SCOPED_TRACE(joined);
            const CommandLine line = ParseCommandLine(args);
            ASSERT_EQ(line.mode, Mode::Error);
            // rfind at position 0 succeeds only where the message starts with the expected text.
            EXPECT_EQ(line.error.rfind(c.named, 0), 0u) << line.error;
        }
    }
}

TEST(CommandLine, ValuesReachTheirFields) {
    // The interval " 10 " has spaces around it and is still expected to parse as 10.
    CommandLine record = ParseCommandLine(
        {"--record", "out.txt", "--port", "/dev/ttyUSB0", "--interval", " 10 ", "--readings", "5"});
    EXPECT_EQ(record.recordFile, "out.txt");
    EXPECT_EQ(record.port, "/dev/ttyUSB0");
    EXPECT_EQ(record.interval, 10);
    EXPECT_EQ(record.readings, 5);
    EXPECT_FALSE(record.overwrite);

    // Counts past 32 bits stay exact, up to 2^40.
    const CommandLine many = ParseCommandLine({"--record", "o.txt", "--port", "sim", "--interval",
                                               "2", "--readings", "5000000000", "--overwrite"});
    // 5000000000 is past 32 bits, so readings must be a 64-bit count.
    EXPECT_EQ(many.readings, std::int64_t{5000000000});
    EXPECT_TRUE(many.overwrite);
    // 1099511627776 is 2^40 and is accepted, while 1099511627777 in the first table is an error:
    // 2^40 is the largest count allowed.
    EXPECT_EQ(ParseCommandLine({"--record", "o.txt", "--port", "sim", "--interval", "2",
                                "--readings", "1099511627776"})
                  .readings,
              std::int64_t{1099511627776});

    // An upper-case X between width and height is expected to work too.
    CommandLine plot = ParseCommandLine({"--plot", "in.txt", "--png", "out.png", "--size=800X600"});
    EXPECT_EQ(plot.plotFile, "in.txt");
    EXPECT_EQ(plot.pngFile, "out.png");
    EXPECT_EQ(plot.width, 800);
    EXPECT_EQ(plot.height, 600);
    // Without --size the width defaults to 1200.
    EXPECT_EQ(ParseCommandLine({"--plot", "in.txt", "--png", "o.png"}).width, 1200);
    EXPECT_FALSE(plot.clockTime);
    EXPECT_TRUE(ParseCommandLine({"--plot", "in.txt", "--png", "o.png", "--clock-time"}).clockTime);

    EXPECT_EQ(ParseCommandLine({"run.vkl"}).documentFile, "run.vkl");

    // 1883, or 8883 once TLS is asked for; the password never comes from here.
    const CommandLine plain = ParseCommandLine({"--mqtt", "broker.lab"});
    EXPECT_EQ(plain.mqtt.host, "broker.lab");
    // Without TLS the broker port defaults to 1883 and no topic prefix or CA file is set.
    EXPECT_EQ(plain.mqtt.port, 1883);
    EXPECT_EQ(plain.mqtt.topicPrefix, "");
    EXPECT_EQ(plain.mqtt.caFile, "");
    const CommandLine tls = ParseCommandLine(
        {"--record", "o.txt", "--port", "sim", "--interval", "2", "--mqtt-cafile", "ca.crt",
         "--mqtt", "broker.lab", "--mqtt-topic", "lab/bench 3", "--mqtt-user", "bench"});
    // --mqtt-cafile given before --mqtt still switches the default port to 8883; a topic with a
    // space is kept as given.
    EXPECT_EQ(tls.mqtt.port, 8883);
    EXPECT_EQ(tls.mqtt.caFile, "ca.crt");
    EXPECT_EQ(tls.mqtt.topicPrefix, "lab/bench 3");
    EXPECT_EQ(tls.mqtt.user, "bench");
    EXPECT_EQ(tls.mqtt.password, "");
    // Without --mqtt, publishing stays off.
    EXPECT_FALSE(ParseCommandLine({"--plot", "in.txt", "--png", "o.png"}).mqtt.Enabled());
}

TEST(CommandLine, PortMappingFollowsSimulateThenEachComOption) {
    const PortMap defaults = PortMapFor(ParseCommandLine({}));
    // By default COMn maps to /dev/ttyS with n-1, case-insensitively, and a device path maps to
    // itself.
    EXPECT_EQ(defaults.DeviceFor("COM1"), "/dev/ttyS0");
    EXPECT_EQ(defaults.DeviceFor("com4"), "/dev/ttyS3");
    EXPECT_EQ(defaults.DeviceFor("/dev/ttyACM0"), "/dev/ttyACM0");

    const PortMap mapped =
        PortMapFor(ParseCommandLine({"--simulate", "--com2", "/dev/ttyUSB0", "--com4=sim"}));
    EXPECT_EQ(mapped.DeviceFor("COM1"), "sim");
    EXPECT_EQ(mapped.DeviceFor("COM2"), "/dev/ttyUSB0");
    EXPECT_EQ(mapped.DeviceFor("COM3"), "sim");
    EXPECT_EQ(mapped.DeviceFor("COM4"), "sim");

    const PortMap listed = PortMapFor(ParseCommandLine({"--list-ports", "--com3", "/dev/ttyACM0"}));
    // --com options take effect in the --list-ports mode as well; ports left unmapped keep their
    // defaults.
    EXPECT_EQ(listed.DeviceFor("COM3"), "/dev/ttyACM0");
    EXPECT_EQ(listed.DeviceFor("COM1"), "/dev/ttyS0");
}

TEST(CommandLine, HelpExplainsThePortOptions) {
    // Only substrings are checked, so the help text can be reworded as long as each of these stays
    // in it.
    const std::string help = HelpText("varkel");
    for (const char* needle :
         {"--com1 DEVICE", "--simulate", "/dev/ttyS1", "--record FILE", "--plot DATAFILE", "sim",
          "-h | --help", "--overwrite", "--list-ports", "FILE.json", "Exit status: 0",
          "2 a command-line error", "--mqtt HOST[:PORT]", "VARKEL_MQTT_PASSWORD"}) {
        EXPECT_NE(help.find(needle), std::string::npos) << needle;
    }
}

// The version comes from the project's one version, handed to this test by CMake.
TEST(CommandLine, VersionIsTheProjectVersion) {
    // The expected text is "Varkel ", the version and a newline.
    EXPECT_EQ(VersionText(), std::string("Varkel ") + VARKEL_EXPECTED_VERSION + "\n");
}

TEST(DisplayCheck, OnlyAMissingDisplayWithoutAnExplicitPlatformCounts) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        std::vector<std::string> args;
        // lacks: whether the check should report no display, on systems where it can.
        bool lacks;
    };
    // An empty DISPLAY or WAYLAND_DISPLAY counts as unset, and unrelated arguments change nothing;
    // either variable, QT_QPA_PLATFORM, or a -platform or -display argument means a display is
    // there.
    const Case cases[] = {
        {{}, {}, true},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {}, true},
        {{}, {"--simulate", "notes.vkl"}, true},
        {{{"DISPLAY", ":0"}}, {}, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, {}, false},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {}, false},
        {{}, {"-platform", "offscreen"}, false},
        {{}, {"-display", ":1"}, false},
    };
    for (const Case& c : cases) {
        // Unset names read as empty, the same as a variable set to "", so the first two cases must
        // agree.
        const EnvironmentReader read = [&](const char* name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? std::string() : it->second;
        };
#if defined(_WIN32) || defined(__APPLE__)
        // On Windows and macOS the display is never reported missing, whatever the environment.
        EXPECT_FALSE(LacksDisplay(read, c.args));
#else
        EXPECT_EQ(LacksDisplay(read, c.args), c.lacks);
#endif
    }
    // The message must name both variables and the two modes that need no window, and point to
    // --help.
    const std::string text = NoDisplayText("varkel", NoDisplayReason());
    for (const char* needle :
         {"varkel: ", "DISPLAY", "WAYLAND_DISPLAY", "--record FILE", "--plot DATAFILE", "--help"}) {
        EXPECT_NE(text.find(needle), std::string::npos) << needle;
    }
}
}  // namespace
