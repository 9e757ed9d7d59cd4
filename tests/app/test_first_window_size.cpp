// The main window's first size against the screen's free area (logical pixels): the wanted
// 1000 x 700 where it fits with room for a frame, else as much as there is.

#include <QRect>

#include <gtest/gtest.h>

#include "app/FirstWindowSize.h"

TEST(FirstWindowSize, FitsTheScreensFreeAreaWithItsFrame) {
    struct Case {
        const char* what;
        QRect available;
        QSize size;
    } const cases[] = {
        {"a large screen", {0, 0, 1920, 1050}, {1000, 700}},
        {"just enough", {0, 0, 1020, 760}, {1000, 700}},
        {"1600 x 1000 scaled 2x", {0, 0, 800, 500}, {780, 440}},
        {"a panel on the left", {64, 0, 736, 600}, {716, 540}},
        {"only the height short", {0, 0, 1280, 720}, {1000, 660}},
        {"a screen smaller than a frame", {0, 0, 10, 10}, {1, 1}},
        {"no screen known", {}, {1000, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FirstWindowSize(kWantedWindowSize, c.available), c.size);
    }
}
