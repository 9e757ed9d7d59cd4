#include "MeasurementPainter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "EventMarksPainter.h"
#include "StatusTextLayout.h"
#include "StoreSeriesSummary.h"
#include "graph/CDC.h"
#include "graph/CGraph.h"
#include "measure/IsoTime.h"
#include "measure/MeasurementState.h"
#include "measure/SampleStore.h"
#include "measure/StatusText.h"

namespace {
// Logical pixels.
constexpr int kChartTop = 45;  // below the two text lines, whatever the font
constexpr int kTextGap = 9;    // below text that wraps onto more lines
constexpr int kHalfGap = 5;
constexpr int kLinesWithSquares = 10;
constexpr int kDoubles = 1;

double Log10(double value) { return std::log10(value); }

ChartMapping MappingOf(const CGraph& chart) {
    ChartMapping mapping;
    mapping.drawn = chart.m_bPlotted != FALSE;
    mapping.xMin = chart.m_dXMin;
    mapping.xMax = chart.m_dXMax;
    mapping.yMin = chart.m_dYMin;
    mapping.yMax = chart.m_dYMax;
    mapping.xFactor = chart.m_dXFactor;
    mapping.yFactor = chart.m_dYFactor;
    mapping.originX = chart.m_nOriginX;
    mapping.originY = chart.m_nOriginY;
    mapping.plot = chart.m_rectPlot;
    return mapping;
}

// The time axis's title and how it is ticked.
std::string TimeTitle(const ChartViews& views) {
    std::string title = views.clockTime ? "Local time" : "Time [min]";
    if (views.notFollowing) title += "   (Zoomed: not following the run - Home returns to live)";
    return title;
}

// One chart of samples: y is the column drawn, quantity says which it is.
ChartMapping PlotChart(CDC* pDC, const CRect& rect, double pixelRatio, const SampleSeries& samples,
                       const SampleColumn& y, StoreQuantity quantity, const char* yTitle,
                       const ChartRanges& ranges, const ChartViews& views) {
    CGraph chart(pDC, rect, pixelRatio);
    const bool logValues = quantity == StoreQuantity::LogImpedance;
    const GraphTransform pfnYTransform = logValues ? Log10 : nullptr;
    const double* const xData = samples.timeMinutes.Contiguous(samples.count);
    const double* const yData = y.Contiguous(samples.count);
    // Up to a block of samples, a store's lie in one array each and are drawn one by one,
    // exactly as ever; beyond it, or wherever they do not lie in arrays, the store's
    // summaries draw them.
    std::optional<StoreSeriesSummary> summary;
    if (samples.store && (samples.count > kSampleBlockSize || !xData || !yData))
        summary.emplace(*samples.store, samples.count, quantity);
    else if (!xData || !yData)
        return {};  // columns of blocks without their store: nothing to draw them with
    chart.AddSeries(samples.count, xData, yData, kLinesWithSquares, kDoubles, kDoubles, 1, 1,
                    nullptr, pfnYTransform);
    if (summary) chart.SetSeriesSummary(0, &*summary);
    chart.SetTitles(TimeTitle(views), yTitle);
    if (views.clockTime) {
        chart.m_xLabelling = {AxisKind::Clock, views.clockStartUtcMs, LocalUtcOffsetSeconds};
    }
    if (logValues) chart.m_yLabelling.kind = AxisKind::LogOhm;
    if (ranges.fixed) {
        // After AddSeries, which returns the chart to automatic ranges.
        chart.m_dXMin = ranges.xMin;
        chart.m_dXMax = ranges.xMax;
        chart.m_dYMin = ranges.yMin;
        chart.m_dYMax = ranges.yMax;
        chart.m_bFixedRange = TRUE;
    }
    chart.Plot();
    return MappingOf(chart);
}
}  // namespace

SampleSeries SeriesOf(const SampleStore& store) {
    return {store.timeMinutes.Column(), store.impedance.Column(), store.phase.Column(), store.count,
            &store};
}

ChartLayout LayoutCharts(const CRect& client, double pixelRatio, int textBottom) {
    const auto device = [pixelRatio](int n) {
        return static_cast<int>(std::lround(n * pixelRatio));
    };
    const int top = std::max(client.top + device(kChartTop), textBottom + device(kTextGap));
    const int mid = (client.left + client.right) / 2;
    const int halfGap = device(kHalfGap);
    return {{client.left, top, mid - halfGap, client.bottom},
            {mid + halfGap, top, client.right, client.bottom}};
}

void PaintMeasurement(CDC* pDC, const CRect& client, const Readings& readings,
                      const SampleSeries& samples, const ChartViews& views, ChartMappings* drawn,
                      const RunMarks* marks, double pixelRatio) {
    if (drawn) *drawn = ChartMappings();
    // As the chart engine takes it: a ratio out of all reason is a caller's slip, not a screen.
    if (!(pixelRatio >= 1.0 / 16 && pixelRatio <= 16)) pixelRatio = 1.0;
    const std::string text =
        FitStatusText(pDC, FormatStatusText(readings), client.right - client.left);
    const int textHeight = pDC->DrawText(text.c_str(), -1, client, DT_TOP | DT_LEFT);
    if (samples.count < 1) return;

    const ChartLayout layout = LayoutCharts(client, pixelRatio, client.top + textHeight);
    const ChartMapping impedance = PlotChart(
        pDC, layout.impedance, pixelRatio, samples, samples.impedance,
        views.logImpedance ? StoreQuantity::LogImpedance : StoreQuantity::Impedance,
        views.logImpedance ? "Impedance (Ohm, log)" : "Impedance", views.impedance, views);
    const ChartMapping phase = PlotChart(pDC, layout.phase, pixelRatio, samples, samples.phase,
                                         StoreQuantity::Phase, "Phase", views.phase, views);
    if (marks) {
        DrawRunMarks(pDC, impedance, *marks);
        DrawRunMarks(pDC, phase, *marks);
    }
    if (drawn) *drawn = {impedance, phase};
}
