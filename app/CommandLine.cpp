/*
 * Turns the program's arguments into one CommandLine, in two passes. The first pass walks the
 * arguments once: help and version return at once, the toolkit's own options are skipped, one bare
 * argument becomes the document file, and every other argument must be an option in kOptions,
 * stored both in a name-to-value map and in an ordered list. The second pass takes the mode from
 * the mode options, checks each given option's mode bits against it, then fills the fields that
 * mode uses. Any problem returns at once as a Mode::Error line from Fail. PortMapFor, HelpText and
 * VersionText serve the caller once parsing is done.
 */
#include "CommandLine.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <map>

#include "VarkelVersion.h"
#include "measure/IntervalInput.h"

namespace {
// Upper bound for each side of --size, handed to ParseCount as its limit.
constexpr int kMaxImageSide = 16384;
// 2^40, the limit --readings is checked against; it fits in std::int64_t with ample room.
constexpr std::int64_t kMaxReadings = std::int64_t{1} << 40;

// The modes an option has an effect in, as bits.
enum ModeBit : unsigned {
    // Each option's modes field is an OR of these bits, and an option is accepted only when it
    // shares a bit with the chosen mode. Misplaced recognises kPortMapping and kPublishing by
    // exact equality, so its tailored message depends on an option's modes being exactly one of
    // these combinations.
    kWindow = 1u << 0,
    kRecord = 1u << 1,
    kPlot = 1u << 2,
    kListPorts = 1u << 3,
    kPortMapping = kWindow | kRecord | kListPorts,
    kPublishing = kWindow | kRecord,
};

// name is matched whole, after any "=value" is cut off; takesValue decides whether the next
// argument or the inline value is consumed.
struct OptionSpec {
    const char* name;
    bool takesValue;
    unsigned modes;
};

// Every long option the parser knows; a name not found here is reported as unknown. The mode
// options themselves carry their own mode bit, so they pass the check against the mode they
// choose.
constexpr OptionSpec kOptions[] = {
    {"--simulate", false, kPortMapping},
    {"--com1", true, kPortMapping},
    {"--com2", true, kPortMapping},
    {"--com3", true, kPortMapping},
    {"--com4", true, kPortMapping},
    {"--record", true, kRecord},
    {"--port", true, kRecord},
    {"--interval", true, kRecord},
    {"--readings", true, kRecord},
    {"--overwrite", false, kRecord},
    {"--plot", true, kPlot},
    {"--png", true, kPlot},
    {"--size", true, kPlot},
    {"--clock-time", false, kPlot},
    {"--list-ports", false, kListPorts},
    {"--mqtt", true, kPublishing},
    {"--mqtt-topic", true, kPublishing},
    {"--mqtt-user", true, kPublishing},
    {"--mqtt-cafile", true, kPublishing},
    {"--serve", true, kWindow | kRecord},
    {"--serve-cert", true, kWindow | kRecord},
    {"--serve-key", true, kWindow | kRecord},
};

// The options that choose a mode other than the window, with how the help names them.
struct ModeOption {
    const char* name;
    unsigned mode;
    const char* usage;
};
// Each mode here is a single distinct bit, which lets UsageOf find a usage by plain equality.
constexpr ModeOption kModeOptions[] = {
    {"--record", kRecord, "--record FILE"},
    {"--plot", kPlot, "--plot DATAFILE"},
    {"--list-ports", kListPorts, "--list-ports"},
};

// Linear search over the static table; the returned pointer refers to the table itself, so it
// stays valid for the program's lifetime.
const OptionSpec* FindOption(const std::string& name) {
    for (const OptionSpec& known : kOptions) {
        if (name == known.name) return &known;
    }
    return nullptr;
}

// Only a single mode bit finds an entry; kWindow or any combination falls through to "the window".
// For example, UsageOf(kPlot) gives "--plot DATAFILE".
const char* UsageOf(unsigned mode) {
    for (const ModeOption& option : kModeOptions) {
        if (option.mode == mode) return option.usage;
    }
    return "the window";
}

// Digits only, so a sign, a space or a leading "+" is refused before from_chars runs; an
// overflowing number fails through from_chars' error code. The range is 1..limit, so "0" is
// refused while "007" gives 7. *value is written only on success.
bool ParseCount(const std::string& text, std::int64_t limit, std::int64_t* value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    std::int64_t parsed = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, parsed);
    if (result.ec != std::errc() || result.ptr != end) return false;
    if (parsed < 1 || parsed > limit) return false;
    *value = parsed;
    return true;
}

// Splits at the first 'x' or 'X': "1200x800" gives 1200 and 800, "x800" fails on its empty width,
// and "12x3x4" fails because "3x4" holds a non-digit. Neither output is touched unless both sides
// parse.
bool ParseSize(const std::string& text, int* width, int* height) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    std::int64_t w = 0;
    std::int64_t h = 0;
    if (!ParseCount(text.substr(0, x), kMaxImageSide, &w) ||
        !ParseCount(text.substr(x + 1), kMaxImageSide, &h)) {
        return false;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// "COM" and digits (any case) other than COM1 .. COM4: a port choice that does not exist.
// On Windows such a name is the system's own port and opens as a device.
bool IsUnknownComName(const std::string& name) {
#ifdef _WIN32
    (void)name;
    return false;
#else
    // Fewer than four characters can't be "COM" plus a digit; a name ComNumber recognises is a
    // real choice and returns false here.
    if (name.size() < 4 || PortMap::ComNumber(name) != 0) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The first three characters are compared with "COM" ignoring case, and every later one
        // must be a digit: "com7" gives true, "COMX" false.
        if (i < 3 ? std::toupper(c) != "COM"[i] : !std::isdigit(c)) return false;
    }
    return true;
#endif
}

// The extension of a file name ("" when it has none), as typed.
std::string ExtensionOf(const std::string& path) {
    // The extension keeps its dot and its case: "out.PNG" gives ".PNG", and "out" gives "".
    return std::filesystem::path(path).extension().string();
}

bool IsPngName(const std::string& path) {
    std::string extension = ExtensionOf(path);
    // Lowercased before comparing, so "chart.PNG" is accepted.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".png";
}

// Qt's own options for the window (QApplication takes them out of argv itself).
bool IsToolkitOption(const std::string& arg, bool* takesValue) {
    // The value-taking ones tell the caller to skip the next argument as well, so that value is
    // not taken for a document file.
    static const char* const kWithValue[] = {
        "-platform",   "-style",         "-display",      "-geometry",    "-qwindowgeometry",
        "-stylesheet", "-platformtheme", "-qwindowtitle", "-qwindowicon", "-session"};
    static const char* const kFlags[] = {"-reverse", "-nograb", "-dograb", "-sync"};
    for (const char* option : kWithValue) {
        // Assigns true and returns that same value.
        if (arg == option) return *takesValue = true;
    }
    for (const char* option : kFlags) {
        if (arg == option) {
            *takesValue = false;
            return true;
        }
    }
    return false;
}

// --mqtt and the options that only refine it.
std::string ParseMqttOptions(std::map<std::string, std::string>& values, MqttSettings* mqtt) {
    // A refining option without --mqtt is refused before any broker text is parsed.
    for (const char* refining : {"--mqtt-topic", "--mqtt-user", "--mqtt-cafile"}) {
        if (values.count(refining) && !values.count("--mqtt")) {
            return std::string(refining) + " goes with --mqtt HOST[:PORT]; see --help.";
        }
    }
    if (!values.count("--mqtt")) return {};
    // operator[] yields "" for an absent key, so caFile is empty without --mqtt-cafile; its
    // emptiness is what tells ParseBrokerAddress whether TLS is wanted.
    mqtt->caFile = values["--mqtt-cafile"];
    const std::string broker = values["--mqtt"];
    if (const std::string error = ParseBrokerAddress(broker, !mqtt->caFile.empty(), mqtt);
        !error.empty()) {
        // The option and its value lead the message, so the user sees which argument the broker
        // parser objected to.
        return "--mqtt " + broker + ": " + error;
    }
    if (values.count("--mqtt-topic")) {
        mqtt->topicPrefix = values["--mqtt-topic"];
        if (const std::string error = CheckTopicPrefix(mqtt->topicPrefix); !error.empty()) {
            return "--mqtt-topic " + mqtt->topicPrefix + ": " + error;
        }
    }
    // Empty when --mqtt-user was not given, again through operator[].
    mqtt->user = values["--mqtt-user"];
    return {};
}

// Starts from a fresh CommandLine, so nothing parsed before the failure leaks into the error
// result; only mode and error are set.
CommandLine Fail(std::string message) {
    CommandLine line;
    line.mode = CommandLine::Mode::Error;
    line.error = std::move(message);
    return line;
}

// Why the option known has no place in mode.
std::string Misplaced(const OptionSpec& known, unsigned mode) {
    const std::string name = known.name;
    if (known.modes == kPortMapping) {
        return name + " maps a port; " + UsageOf(mode) + " uses none.";
    }
    if (known.modes == kPublishing && name.rfind("--mqtt", 0) == 0) {
        return name + " publishes a run; " + UsageOf(mode) + " records none.";
    }
    std::string text = name + " goes with " +
                       (known.modes == (kWindow | kRecord) ? std::string("the window or --record")
                                                           : std::string(UsageOf(known.modes)));
    // In window mode no mode option was given, so there is nothing to name: "--png" alone gives
    // "--png goes with --plot DATAFILE; see --help."
    if (mode != kWindow) text += std::string(", not with ") + UsageOf(mode);
    return text + "; see --help.";
}
}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    // Each option given, in order, with its value ("" for a flag).
    std::vector<std::pair<const OptionSpec*, std::string>> given;
    // Keyed by option name: used for the duplicate check while parsing and for lookups afterwards.
    std::map<std::string, std::string> values;

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // Help and version win over anything after them, but an argument before them that already
        // failed is reported instead.
        if (arg == "--help" || arg == "-h") {
            line.mode = CommandLine::Mode::Help;
            return line;
        }
        if (arg == "--version") {
            line.mode = CommandLine::Mode::Version;
            return line;
        }
        // A value-taking toolkit option also skips its value; if it is the last argument, the
        // increment simply ends the loop.
        if (bool takesValue = false; IsToolkitOption(arg, &takesValue)) {
            if (takesValue) ++i;
            continue;
        }
        // Anything not starting with "-", and a lone "-", counts as the document file; a
        // single-dash word such as "-x" goes on to FindOption and is reported as unknown.
        if (arg.rfind("-", 0) != 0 || arg == "-") {
            if (!line.documentFile.empty())
                return Fail("Only one document file can be named: " + arg);
            line.documentFile = arg;
            continue;
        }

        std::string value;
        bool inlineValue = false;
        // Only "--" options may carry "=value", split at the first '=': "--png=a=b.png" gives the
        // value "a=b.png".
        if (const std::size_t eq = arg.find('=');
            arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        const OptionSpec* known = FindOption(arg);
        if (!known) return Fail("Unknown option " + arg + "; see --help.");
        // Checked by name after the split, so "--port COM1 --port=COM2" is caught as well.
        if (values.count(arg)) return Fail(arg + " is given twice; give it once.");
        if (!known->takesValue && inlineValue) return Fail(arg + " takes no value; see --help.");
        if (known->takesValue && inlineValue && value.empty())
            return Fail(arg + " needs a value; see --help.");
        // A value may be given as the next argument; one starting with a single dash, such as
        // "-5", is still taken as the value.
        if (known->takesValue && !inlineValue) {
            // An option right after another that wants a value means the value was left out.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                return Fail(arg + " needs a value; see --help.");
            }
            value = args[++i];
        }
        // Kept both ways: the map for lookups, the list for the order the mode checks report in.
        values[arg] = value;
        given.emplace_back(known, value);
    }

    // Without a mode option the mode stays the window. The scan goes in given order, so a conflict
    // names the earlier one first; the duplicate check guarantees two mode options here are
    // different ones.
    unsigned mode = kWindow;
    const char* modeOption = nullptr;
    for (const auto& [known, value] : given) {
        for (const ModeOption& option : kModeOptions) {
            if (std::string(known->name) != option.name) continue;
            if (modeOption) {
                return Fail(std::string(modeOption) + " and " + option.name +
                            " cannot be used together.");
            }
            modeOption = option.name;
            mode = option.mode;
        }
    }
    // The first option, in given order, that has no bit in the chosen mode is the one reported.
    for (const auto& [known, value] : given) {
        if (!(known->modes & mode)) return Fail(Misplaced(*known, mode));
    }
    // A bare document file belongs to the window only.
    if (mode != kWindow && !line.documentFile.empty()) {
        return Fail("Unexpected argument " + line.documentFile + "; see --help.");
    }

    // count does not insert, unlike the operator[] reads below.
    auto has = [&](const char* name) { return values.count(name) > 0; };
    line.simulate = has("--simulate");
    // comDevices is indexed n-1, so COM1 lands at index 0.
    for (int n = 1; n <= PortMap::kPorts; ++n) {
        const std::string name = "--com" + std::to_string(n);
        if (has(name.c_str())) line.comDevices[n - 1] = values[name];
    }

    // Reached in every mode, but the mode check has already refused --mqtt options outside the
    // window and --record.
    if (const std::string error = ParseMqttOptions(values, &line.mqtt); !error.empty()) {
        return Fail(error);
    }
    if (has("--serve")) {
        std::string why;
        if (!ParseServeAddress(values["--serve"], &line.serveAt, &why))
            return Fail("--serve " + values["--serve"] + ": " + why + ".");
        line.serve = true;
    }
    // Cert and key need each other and --serve: "--serve 8443 --serve-cert c.pem" alone is
    // refused.
    if ((has("--serve-cert") || has("--serve-key")) &&
        !(line.serve && has("--serve-cert") && has("--serve-key"))) {
        return Fail("--serve-cert and --serve-key go together, with --serve; see --help.");
    }
    // Both are "" when not given.
    line.serveCert = values["--serve-cert"];
    line.serveKey = values["--serve-key"];

    // Switching on the mode bit; kWindow takes the default branch and keeps Mode::Window.
    switch (mode) {
        case kRecord: {
            line.mode = CommandLine::Mode::Record;
            line.recordFile = values["--record"];
            // Required options are checked in a fixed order: --port first, then --interval.
            if (!has("--port")) return Fail("--record needs --port COM1..COM4, a device or sim.");
            line.port = values["--port"];
            // Off Windows, a name like "COM5" gets this explanation instead of being opened as a
            // device path.
            if (IsUnknownComName(line.port)) {
                return Fail("--port " + line.port +
                            ": the ports are COM1 to COM4, a device path or sim; --list-ports "
                            "shows the serial devices found and the COMn that opens each.");
            }
            if (!has("--interval")) {
                return Fail("--record needs --interval S (" + std::to_string(kMinInterval) +
                            " to " + std::to_string(kMaxInterval) + " seconds).");
            }
            // The Setup dialog's own words, with the option they answer.
            const IntervalCheck check = CheckIntervalText(values["--interval"]);
            if (!check.ok) return Fail("--interval " + values["--interval"] + ": " + check.message);
            line.interval = check.value;
            // Without --readings, readings stays 0, which runs until stopped.
            if (has("--readings") &&
                !ParseCount(values["--readings"], kMaxReadings, &line.readings)) {
                return Fail("--readings needs a whole number of readings, 1 to " +
                            std::to_string(kMaxReadings) + ".");
            }
            line.overwrite = has("--overwrite");
            break;
        }
        case kPlot:
            line.mode = CommandLine::Mode::Plot;
            line.plotFile = values["--plot"];
            // --png is required, and the mode check has already admitted it only with --plot.
            if (!has("--png")) return Fail("--plot needs --png OUT.png.");
            line.pngFile = values["--png"];
            // The image is PNG data whatever its name: a name that says otherwise would
            // mislead every program that opens it by its extension.
            if (!IsPngName(line.pngFile)) {
                // "out.jpg" ends the message with ", not .jpg."; "out" ends it with "give it a
                // name ending in .png."
                const std::string extension = ExtensionOf(line.pngFile);
                return Fail("--png " + line.pngFile +
                            ": the image is written as PNG; give it a name ending in .png" +
                            (extension.empty() ? std::string(".") : ", not " + extension + "."));
            }
            // Without --size, width and height keep the struct's defaults of 1200 and 800.
            if (has("--size") && !ParseSize(values["--size"], &line.width, &line.height)) {
                return Fail("--size needs WIDTHxHEIGHT in pixels, each 1 to " +
                            std::to_string(kMaxImageSide) + ", like 1200x800.");
            }
            line.clockTime = has("--clock-time");
            break;
        // Listing ports needs nothing beyond the port mapping already filled in above.
        case kListPorts: line.mode = CommandLine::Mode::ListPorts; break;
        default: break;
    }
    return line;
}

// programName goes in front of each usage line; the text restates the rules that kOptions and
// ParseCommandLine enforce, so a change to an option's modes or limits should be mirrored here.
std::string HelpText(const std::string& programName) {
    const std::string p = programName;
    return "Varkel Impedance meter: records a sample's impedance over time with a lock-in\n"
           "amplifier on a serial port, writes every reading to a text data file and shows\n"
           "two live charts.\n"
           "\n"
           "Usage:\n"
           "  " +
           p +
           " [FILE]                 the window, showing the recorded run in data file FILE\n"
           "  " +
           p +
           " --simulate             the window, every port served by the simulated amplifier\n"
           "  " +
           p +
           " --record FILE --port PORT --interval S [--readings N] [--overwrite]\n"
           "                                 record without a window: one status line per "
           "reading;\n"
           "                                 Ctrl+C or SIGTERM stops cleanly. A FILE that already\n"
           "                                 holds data is refused unless --overwrite is given.\n"
           "                                 Beside FILE the run writes its record, FILE.json.\n"
           "                                 Each line on standard input marks an event with\n"
           "                                 that line as its note.\n"
           "  --mqtt HOST[:PORT] [--mqtt-topic PREFIX] [--mqtt-user NAME] [--mqtt-cafile CA]\n"
           "                                 with the window or --record: publish every reading,\n"
           "                                 the state and events to an MQTT broker (port 1883,\n"
           "                                 8883 with --mqtt-cafile, which turns on TLS). PREFIX\n"
           "                                 defaults to varkel/<host name>/<port name>; the\n"
           "                                 password comes from VARKEL_MQTT_PASSWORD only.\n"
           "  --serve [ADDR:]PORT            with the window or --record: serve a read-only web\n"
           "                                 page of the run (ADDR 127.0.0.1 unless given; PORT 0\n"
           "                                 takes a free one). The URL goes to standard error;\n"
           "                                 on any address but loopback it carries a token.\n"
           "  --serve-cert CERT --serve-key KEY   serve it over HTTPS (PEM files)\n"
           "  " +
           p +
           " --plot DATAFILE --png OUT.png [--size WxH] [--clock-time]\n"
           "                                 draw the two charts of a data file into an image\n"
           "                                 (default 1200x800); --clock-time labels the time\n"
           "                                 axis with the local time of day, from the run\n"
           "                                 record DATAFILE.json\n"
           "  " +
           p +
           " --list-ports           list the serial devices found and the COMn each serves\n"
           "  " +
           p +
           " -h | --help            this text\n"
           "  " +
           p +
           " --version              the program's version\n"
           "\n"
           "Ports:\n"
           "  The Setup dialog offers COM1 to COM4. On Windows they are the system's COMn;\n"
           "  elsewhere COM1 is /dev/ttyS0, COM2 /dev/ttyS1, COM3 /dev/ttyS2, COM4 /dev/ttyS3.\n"
           "  --com1 DEVICE .. --com4 DEVICE   serve that choice by another device, for example\n"
           "                                   --com2 /dev/ttyUSB0; DEVICE sim is the built-in\n"
           "                                   simulated amplifier\n"
           "  --simulate                       serve all four by the simulated amplifier\n"
           "  With --record, PORT is COM1..COM4 (mapped as above), a device path, or sim.\n"
           "  The mapping options work with the window, --record and --list-ports.\n"
           "\n"
           "Data file: one line per reading, seven numbers: elapsed time [s], voltage [V],\n"
           "voltage phase, current [A], current phase, impedance [Ohm], impedance phase.\n"
           "\n"
           "Exit status: 0 done; 1 the data file could not be created or written, or the port\n"
           "could not be opened; 2 a command-line error, a refused overwrite, or no display for\n"
           "the window; 3 (--record) the run ended while the device was gone after a dropout.\n"
           "See man varkel for more.\n";
}

// SimulateAll comes first so that a --comN given alongside --simulate is applied after it; with
// "--simulate --com2 /dev/ttyUSB0", SetDevice for COM2 comes last.
PortMap PortMapFor(const CommandLine& line) {
    PortMap ports;
    if (line.simulate) ports.SimulateAll();
    for (int n = 1; n <= PortMap::kPorts; ++n) {
        if (!line.comDevices[n - 1].empty()) ports.SetDevice(n, line.comDevices[n - 1]);
    }
    return ports;
}

// Ends in a newline, ready to print as it is.
std::string VersionText() { return std::string("Varkel ") + kVarkelVersion + "\n"; }
