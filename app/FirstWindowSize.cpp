#include "FirstWindowSize.h"

#include <QRect>

#include <algorithm>

namespace {
// What a window manager typically adds around the client area: borders, and a title bar
// above. The window is sized without them, so they are kept free.
constexpr int kFrameWidth = 20;
constexpr int kFrameHeight = 60;
}  // namespace

QSize FirstWindowSize(const QSize& wanted, const QRect& available) {
    if (!available.isValid()) return wanted;
    return QSize(std::max(1, std::min(wanted.width(), available.width() - kFrameWidth)),
                 std::max(1, std::min(wanted.height(), available.height() - kFrameHeight)));
}
