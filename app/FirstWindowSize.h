#pragma once
// The size the main window first opens at: the room it wants, never more than the screen
// has to give.

#include <QSize>

class QRect;

// Room for the status text and both charts side by side, logical pixels.
constexpr QSize kWantedWindowSize(1000, 700);

// wanted, each side cut down to what fits in available (the screen's area free of panels,
// logical pixels) together with a window manager's frame and title bar; never below 1.
QSize FirstWindowSize(const QSize& wanted, const QRect& available);
