// The built program on a real X server (Xvfb, 1600 x 1000) with the screen scaled 2x
// (QT_SCALE_FACTOR=2), looked at from outside as a person would: the first window fits the
// screen, and a screenshot of it shows the status text and the chart labels drawn in the
// screen's own pixels, not doubled into 2x2 blocks.

#include <QImage>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "ChildProcess.h"
#include "TempDir.h"

namespace {

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;
constexpr int kRatio = 2;

// The program of that name on PATH, or empty.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

void SetEnvironment(const char* name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

bool IsInk(QRgb pixel) { return qGray(pixel) < 128; }

struct BlockCount {
    int inked = 0;
    int mixed = 0;  // neither all ink nor all paper: impossible in a doubled picture
};
// Blocks of 2x2 aligned on area's top-left corner (the view's pixels at scale 2 start on
// even device pixels of the window).
BlockCount CountBlocks(const QImage& image, const QRect& area) {
    BlockCount count;
    for (int y = area.top(); y + 1 <= area.bottom(); y += 2) {
        for (int x = area.left(); x + 1 <= area.right(); x += 2) {
            const bool a = IsInk(image.pixel(x, y)), b = IsInk(image.pixel(x + 1, y)),
                       c = IsInk(image.pixel(x, y + 1)), d = IsInk(image.pixel(x + 1, y + 1));
            if (!(a || b || c || d)) continue;
            ++count.inked;
            if (!(a && b && c && d)) ++count.mixed;
        }
    }
    return count;
}

// The chart frame's top edge: the first straight run of ink at least minRun long with
// paper at both of its ends and above it (a window not painted yet, black, has none), and
// where that run starts.
std::optional<QPoint> FrameTopLeft(const QImage& image, const QRect& window, int minRun) {
    for (int y = window.top() + 1; y <= window.bottom(); ++y) {
        int start = window.left() + 1;
        for (int x = window.left() + 1; x < window.right(); ++x) {
            if (!IsInk(image.pixel(x, y))) {
                start = x + 1;
                continue;
            }
            const int run = x - start + 1;
            if (run >= minRun && !IsInk(image.pixel(start - 1, y)) &&
                !IsInk(image.pixel(x + 1, y)) && !IsInk(image.pixel((start + x) / 2, y - 1)))
                return QPoint(start, y);
        }
    }
    return std::nullopt;
}

class HighDpiWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"}) {
            m_tools[tool] = FindProgram(tool);
            if (m_tools[tool].empty()) GTEST_SKIP() << tool << " is not installed";
        }
        // A run of two hours at 2 s: a sine wave on both charts.
        std::ofstream data(m_dir.File("run.txt"));
        for (int i = 0; i < 3600; ++i) {
            const double v = 0.1 + 0.01 * std::sin(i / 50.0);
            const double current = 1e-5 * (1 + 0.1 * std::cos(i / 70.0));
            data << 2.0 * i << ' ' << v << " 12.5 " << current << " -3.2 " << v / current << ' '
                 << 15.7 + std::sin(i / 40.0) << '\n';
        }
    }

    // Runs a tool to its end in its own output folder; its standard output.
    std::string Tool(const std::string& name, const std::vector<std::string>& args) {
        const std::string folder = m_dir.File("tool" + std::to_string(++m_nTools));
        std::filesystem::create_directory(folder);
        return RunProcess(folder, m_tools[name], args).out;
    }

    TempDir m_dir;
    std::map<std::string, std::string> m_tools;
    int m_nTools = 0;
};

TEST_F(HighDpiWindow, FitsTheScreenAndDrawsTextInDevicePixels) {
    // Xvfb picks a free display and writes its number to its standard output.
    const std::string xvfbDir = m_dir.File("xvfb");
    std::filesystem::create_directory(xvfbDir);
    ChildProcess xvfb(xvfbDir);
    const std::string screen =
        std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
    ASSERT_TRUE(xvfb.Start(m_tools["Xvfb"],
                           {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"}));
    std::string display;
    ASSERT_TRUE(WaitUntil([&] {
        std::istringstream out(ReadWholeFile(xvfbDir + "/stdout.txt"));
        return static_cast<bool>(out >> display);
    })) << ReadWholeFile(xvfbDir + "/stderr.txt");

    SetEnvironment("DISPLAY", ":" + display);
    SetEnvironment("QT_SCALE_FACTOR", std::to_string(kRatio));
    SetEnvironment("QT_QPA_PLATFORM", std::nullopt);
    SetEnvironment("WAYLAND_DISPLAY", std::nullopt);
    // The recent-file list and settings go to the test's own folder.
    SetEnvironment("XDG_CONFIG_HOME", m_dir.File("config"));

    const std::string varkelDir = m_dir.File("varkel");
    std::filesystem::create_directory(varkelDir);
    ChildProcess varkel(varkelDir);
    ASSERT_TRUE(varkel.Start(VARKEL_PATH, {m_dir.File("run.txt")}));

    std::string window;
    ASSERT_TRUE(WaitUntil([&] {
        std::istringstream found(
            Tool("xdotool", {"search", "--onlyvisible", "--name", "run.txt - Varkel"}));
        return static_cast<bool>(found >> window);
    })) << ReadWholeFile(varkelDir + "/stderr.txt");

    // The whole window lies on the screen (no window manager: no frame around it).
    std::map<std::string, int> geometry;
    {
        std::istringstream shell(Tool("xdotool", {"getwindowgeometry", "--shell", window}));
        for (std::string line; std::getline(shell, line);) {
            const auto equals = line.find('=');
            if (equals != std::string::npos)
                geometry[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
        }
    }
    const QRect placed(geometry["X"], geometry["Y"], geometry["WIDTH"], geometry["HEIGHT"]);
    ASSERT_GT(placed.width(), 100);
    EXPECT_TRUE(QRect(0, 0, kScreenWidth, kScreenHeight).contains(placed))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();

    // Screenshots until the charts are there: the impedance chart's frame, a straight line
    // at least 300 device pixels long.
    const std::string shotPath = m_dir.File("screen.png");
    QImage shot;
    std::optional<QPoint> frame;
    ASSERT_TRUE(WaitUntil([&] {
        Tool("import", {"-display", ":" + display, "-window", "root", shotPath});
        shot = QImage(QString::fromStdString(shotPath));
        if (shot.isNull()) return false;
        frame = FrameTopLeft(shot, placed & shot.rect(), 300);
        return frame.has_value();
    }));
    if (const char* keep = std::getenv("VARKEL_KEEP_SCREENSHOT"))
        shot.save(QString::fromUtf8(keep));

    // The charts start 45 logical pixels below the view's top, the status text's two
    // 12-pixel lines at its top; the tick labels of the value axis lie left of the frame.
    const int viewTop = frame->y() - 45 * kRatio;
    const QRect statusText(placed.left(), viewTop, placed.width(), 24 * kRatio);
    const QRect valueLabels(placed.left(), frame->y(), frame->x() - placed.left() - 2,
                            200 * kRatio);
    for (const QRect& area : {statusText, valueLabels}) {
        SCOPED_TRACE(::testing::Message() << "area " << area.x() << "," << area.y() << " "
                                          << area.width() << "x" << area.height());
        const QRect onScreen = area & shot.rect();
        ASSERT_FALSE(onScreen.isEmpty());
        const BlockCount blocks = CountBlocks(shot, onScreen);
        ASSERT_GT(blocks.inked, 50) << "text is there";
        // Doubled text would have none; glyphs drawn in device pixels have their edges
        // anywhere, so most inked blocks are part ink.
        EXPECT_GT(blocks.mixed * 3, blocks.inked);
    }
}

}  // namespace
