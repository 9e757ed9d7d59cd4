#pragma once
// Between the window's logical pixels (what sizes and the pointer are given in) and the
// screen's device pixels (what the view is painted in): ratio device pixels per logical
// pixel, 2 on a screen scaled 2x, 1.25 at 125 %.

#include <QSize>

#include "ChartMapping.h"

// A widget of size logical pixels covered in device pixels: each side rounded up, so the
// last partial device pixel is painted too.
QSize DevicePixelSize(const QSize& size, double ratio);

// How the charts came out in device pixels, seen in logical pixels: a pointer position
// maps to the same data within half a logical pixel. A ratio of 1 (or one that is not a
// positive finite number) changes nothing.
ChartMappings InLogicalPixels(const ChartMappings& drawn, double ratio);
