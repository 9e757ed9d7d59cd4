// The mark as a person makes it, from outside the program: the window on the simulated
// amplifier under a virtual X server, Measurement > Start through the keyboard, then Ctrl+M
// during the live run, a note typed and Return. The run record holds the mark, and a grab of
// the window shows it on the charts, in the marks' colour, where no pixel had it before.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "ChildProcess.h"
#include "TempDir.h"

namespace {
// A tool of the test's, run to its end; its output without the last line end.
std::string Run(const TempDir& dir, const std::string& program,
                const std::vector<std::string>& args) {
    const std::filesystem::path out = dir.Path() / ("tool-" + std::to_string(std::rand()));
    std::filesystem::create_directory(out);
    ProcessResult result = RunProcess(out.string(), program, args);
    EXPECT_EQ(result.status, 0) << program << ": " << result.err;
    while (!result.out.empty() && result.out.back() == '\n') result.out.pop_back();
    return result.out;
}

std::string Xdotool(const TempDir& dir, const std::vector<std::string>& args) {
    return Run(dir, "/usr/bin/xdotool", args);
}

// The first visible window whose name matches pattern, once there is one within seconds;
// empty when none came.
std::string WaitForWindow(const TempDir& dir, const std::string& pattern, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const std::filesystem::path out = dir.Path() / "search";
    std::filesystem::create_directories(out);
    for (;;) {
        // Without --sync: a search that finds nothing answers at once, with status 1.
        const ProcessResult found = RunProcess(out.string(), "/usr/bin/xdotool",
                                               {"search", "--onlyvisible", "--name", pattern});
        if (found.status == 0 && !found.out.empty())
            return found.out.substr(0, found.out.find('\n'));
        if (std::chrono::steady_clock::now() > deadline) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Gives window the keyboard. Not checked: a window may be gone by now, which the next wait
// for what the keys should bring tells anyway.
void Focus(const TempDir& dir, const std::string& window) {
    const std::filesystem::path out = dir.Path() / "focus";
    std::filesystem::create_directories(out);
    RunProcess(out.string(), "/usr/bin/xdotool", {"windowfocus", "--sync", window});
}

// Keys to the window, again (after Escape) until a window named pattern comes up: a key that
// reaches a menu before it has taken the keyboard is lost, as it can be for a person's too.
std::string PressUntil(const TempDir& dir, const std::string& window,
                       const std::vector<std::string>& keys, const std::string& pattern) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        Focus(dir, window);
        std::vector<std::string> args = {"key", "--clearmodifiers"};
        args.insert(args.end(), keys.begin(), keys.end());
        Xdotool(dir, args);
        const std::string found = WaitForWindow(dir, pattern, 5);
        if (!found.empty()) return found;
        Xdotool(dir, {"key", "Escape"});
    }
    return {};
}

// Pixels of the marks' colour in a grab of the window.
int MarkPixels(const TempDir& dir, const std::string& window, const std::string& name) {
    const std::string png = dir.File(name);
    Run(dir, "/usr/bin/import", {"-window", window, png});
    const QImage shot(QString::fromStdString(png));
    EXPECT_FALSE(shot.isNull()) << png;
    int count = 0;
    const QRgb mark = QColor(208, 96, 0).rgb();
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) count += (shot.pixel(x, y) | 0xFF000000) == mark;
    }
    if (const char* keep = std::getenv("VARKEL_KEEP_SCREENSHOT")) {
        std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
    }
    return count;
}

std::size_t LineCount(const std::string& path) {
    return std::filesystem::exists(path) ? ReadLines(path).size() : 0;
}

class Children {
public:
    ~Children() {
        // The window first, then the X server it draws on.
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
            (*it)->Signal(SIGTERM);
            (*it)->Wait();
        }
    }
    ChildProcess& Add(const std::string& outputDir) {
        std::filesystem::create_directories(outputDir);
        m_children.push_back(std::make_unique<ChildProcess>(outputDir));
        return *m_children.back();
    }

private:
    std::vector<std::unique_ptr<ChildProcess>> m_children;
};
}  // namespace

TEST(MarkEventOnScreen, CtrlMDuringALiveRunPutsATypedNoteOnTheCharts) {
    TempDir dir;
    Children children;
    // Xvfb picks a free display and prints its number.
    ChildProcess& xvfb = children.Add(dir.File("xvfb"));
    ASSERT_TRUE(xvfb.Start(
        "/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}));
    const std::string displayFile = dir.File("xvfb/stdout.txt");
    ASSERT_TRUE(WaitUntil([&] {
        return ReadWholeFile(displayFile).find('\n') != std::string::npos;
    })) << "Xvfb did not start";
    const std::string display = ":" + ReadLines(displayFile).front();
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    // The profile (recent files) goes into the test's folder, not the user's.
    setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);

    ChildProcess& varkel = children.Add(dir.File("varkel"));
    ASSERT_TRUE(varkel.Start(VARKEL_PATH, {"--simulate"}));
    const std::string window = WaitForWindow(dir, " - Varkel$", 30);
    ASSERT_FALSE(window.empty()) << "no main window";

    // Measurement > Start: the save dialog comes up and takes the name, then Setup's defaults.
    const std::string data = dir.File("salt.txt");
    const std::string save = PressUntil(dir, window, {"alt+m", "Return"}, "^Save As$");
    ASSERT_FALSE(save.empty()) << "no file dialog";
    std::string setup;
    for (int attempt = 0; attempt < 5 && setup.empty(); ++attempt) {
        Focus(dir, save);
        Xdotool(dir, {"key", "ctrl+a"});  // whatever an earlier attempt left in the name field
        Xdotool(dir, {"type", "--delay", "20", data});
        Xdotool(dir, {"key", "Return"});
        setup = WaitForWindow(dir, "^Setup$", 5);
    }
    ASSERT_FALSE(setup.empty()) << "no Setup dialog";
    for (int attempt = 0; attempt < 5 && !setup.empty(); ++attempt) {
        Focus(dir, setup);
        Xdotool(dir, {"key", "Return"});
        // Accepted, it goes and the run begins.
        for (int look = 0; look < 50 && !setup.empty(); ++look) {
            setup = WaitForWindow(dir, "^Setup$", 0);
        }
    }
    ASSERT_TRUE(WaitUntil([&] { return LineCount(data) >= 3; })) << "the run did not start";
    EXPECT_EQ(MarkPixels(dir, window, "before.png"), 0);

    const std::string note = PressUntil(dir, window, {"ctrl+m"}, "^Mark Event$");
    ASSERT_FALSE(note.empty()) << "Ctrl+M brought no dialog";
    Focus(dir, note);
    Xdotool(dir, {"type", "--delay", "20", "added salt"});
    Xdotool(dir, {"key", "Return"});

    nlohmann::json events;
    ASSERT_TRUE(WaitUntil([&] {
        const nlohmann::json record =
            nlohmann::json::parse(ReadWholeFile(data + ".json"), nullptr, false);
        if (record.is_discarded() || !record.contains("events")) return false;
        events = record["events"];
        return !events.empty();
    })) << "no mark in the record";
    EXPECT_EQ(events[0]["text"], "added salt");
    EXPECT_GT(events[0]["t_s"].get<double>(), 4.0);  // after the third reading, at 6 s

    // A reading later the window has repainted: the two lines and the note are on screen.
    const std::size_t lines = LineCount(data);
    ASSERT_TRUE(WaitUntil([&] { return LineCount(data) > lines; }));
    EXPECT_GT(MarkPixels(dir, window, "after.png"), 300);
}
