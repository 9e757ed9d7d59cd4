/*
 * Converts between the window's logical pixels and the screen's device pixels: the widget size is
 * scaled up for painting, and the chart mappings recorded while painting are scaled back down so
 * pointer positions are read against them. A ratio that is 1, or not a positive finite number,
 * leaves both untouched.
 */
#include "DevicePixels.h"

#include <cmath>

namespace {
bool IsScaling(double ratio) { return std::isfinite(ratio) && ratio > 0 && ratio != 1.0; }

int Floor(int device, double ratio) { return static_cast<int>(std::floor(device / ratio)); }

ChartMapping InLogicalPixels(ChartMapping mapping, double ratio) {
    mapping.xFactor /= ratio;
    mapping.yFactor /= ratio;
    mapping.originX = static_cast<int>(std::lround(mapping.originX / ratio));
    mapping.originY = static_cast<int>(std::lround(mapping.originY / ratio));
    // A device pixel lies in the logical pixel its coordinate falls into.
    const CRect& plot = mapping.plot;
    mapping.plot = CRect{Floor(plot.left, ratio), Floor(plot.top, ratio), Floor(plot.right, ratio),
                         Floor(plot.bottom, ratio)};
    return mapping;
}
}  // namespace

QSize DevicePixelSize(const QSize& size, double ratio) {
    if (!IsScaling(ratio)) return size;
    // The tiny subtraction keeps floating error that lands just above a whole product from adding
    // one more device pixel.
    return QSize(static_cast<int>(std::ceil(size.width() * ratio - 1e-9)),
                 static_cast<int>(std::ceil(size.height() * ratio - 1e-9)));
}

ChartMappings InLogicalPixels(const ChartMappings& drawn, double ratio) {
    if (!IsScaling(ratio)) return drawn;
    return {InLogicalPixels(drawn.impedance, ratio), InLogicalPixels(drawn.phase, ratio)};
}
