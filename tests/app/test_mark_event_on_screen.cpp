// The mark as a person makes it, from outside the program: the window on the simulated
// amplifier under a virtual X server, Measurement > Start through the keyboard, then Ctrl+M
// during the live run, a note typed and Return. The run record holds the mark, and a grab of
// the window shows it on the charts, in the marks' colour, where no pixel had it before.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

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
    const std::string window =
        Xdotool(dir, {"search", "--sync", "--onlyvisible", "--name", "Varkel"});
    ASSERT_FALSE(window.empty());
    Xdotool(dir, {"windowfocus", "--sync", window});

    // Measurement > Start: the save dialog comes up and takes the name, then Setup's defaults.
    const std::string data = dir.File("salt.txt");
    Xdotool(dir, {"key", "--clearmodifiers", "alt+m", "Return"});
    const std::string save =
        Xdotool(dir, {"search", "--sync", "--onlyvisible", "--name", "^Save As$"});
    Xdotool(dir, {"windowfocus", "--sync", save});
    Xdotool(dir, {"type", "--delay", "20", data});
    Xdotool(dir, {"key", "Return"});
    const std::string setup =
        Xdotool(dir, {"search", "--sync", "--onlyvisible", "--name", "^Setup$"});
    Xdotool(dir, {"windowfocus", "--sync", setup});
    Xdotool(dir, {"key", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return LineCount(data) >= 3; })) << "the run did not start";
    EXPECT_EQ(MarkPixels(dir, window, "before.png"), 0);

    Xdotool(dir, {"windowfocus", "--sync", window});
    Xdotool(dir, {"key", "--clearmodifiers", "ctrl+m"});
    const std::string note =
        Xdotool(dir, {"search", "--sync", "--onlyvisible", "--name", "^Mark Event$"});
    Xdotool(dir, {"windowfocus", "--sync", note});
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
