#pragma once
// The two charts of a snapshot as a PNG picture, drawn by the same call as the window and
// the command line's plot, in the automatic view.

#include <QByteArray>

#include <string>

#include "ChartCache.h"

struct WebSnapshot;

// Picture sizes a client may ask for; asked sizes are clamped to these and rounded to
// kChartStep pixels, so a handful of pictures serve every browser window.
constexpr int kChartMinWidth = 300;
constexpr int kChartMaxWidth = 2400;
constexpr int kChartMinHeight = 200;
constexpr int kChartMaxHeight = 1600;
constexpr int kChartStep = 100;

// The picture asked for by width, height, log ("1" or "true": a logarithmic impedance axis)
// and clock ("1" or "true": the time axis as the local clock), each as text from the query;
// absent or unreadable sizes take 1200 x 800.
ChartRequest ChartRequestFrom(const std::string& width, const std::string& height,
                              const std::string& log, const std::string& clock = {});

// The request as the snapshot can draw it: a clock-time axis only for a run whose start is
// known, elapsed time otherwise (as the window falls back), so both share one picture.
ChartRequest DrawableRequest(const WebSnapshot& snapshot, ChartRequest request);

// The picture, from the snapshot's cache or rendered now, with the run's event marks and
// outage bands.
QByteArray ChartPng(const WebSnapshot& snapshot, const ChartRequest& request);
