/*
 * Turns a chart query into a bounded ChartRequest, and a request into PNG bytes. Query text goes
 * through ChartRequestFrom, then DrawableRequest fits it to what the snapshot can show. ChartPng
 * then takes the picture from the snapshot's own chart cache, or renders it from that snapshot's
 * samples, latest reading and marks.
 */
#include "WebCharts.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <charconv>
#include <string>

#include "WebSnapshot.h"
#include "view/MeasurementImage.h"
#include "view/RecordedRun.h"

namespace {
int SideFrom(const std::string& text, int fallback, int low, int high) {
    int value = fallback;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        value = fallback;
    value = std::clamp(value, low, high);
    // Rounds to the nearest step, then clamps again. Asked 1234 gives 1200, 1250 gives 1300 and
    // 99999 gives 2400, while text such as "12px" falls back to the default.
    return std::clamp((value + kChartStep / 2) / kChartStep * kChartStep, low, high);
}
}  // namespace

ChartRequest ChartRequestFrom(const std::string& width, const std::string& height,
                              const std::string& log, const std::string& clock) {
    ChartRequest request;
    request.width = SideFrom(width, 1200, kChartMinWidth, kChartMaxWidth);
    request.height = SideFrom(height, 800, kChartMinHeight, kChartMaxHeight);
    request.logImpedance = log == "1" || log == "true";
    request.clockTime = clock == "1" || clock == "true";
    return request;
}

ChartRequest DrawableRequest(const WebSnapshot& snapshot, ChartRequest request) {
    if (snapshot.clockStartUtcMs < 0) request.clockTime = false;
    return request;
}

QByteArray ChartPng(const WebSnapshot& snapshot, const ChartRequest& request) {
    return snapshot.charts.Get(request, [&]() {
        QImage image(request.width, request.height, QImage::Format_RGB32);
        // An image that cannot be allocated yields an empty array, which the caller must treat as
        // no picture.
        if (image.isNull()) return QByteArray();
        ChartViews views;
        views.logImpedance = request.logImpedance;
        if (request.clockTime && snapshot.clockStartUtcMs >= 0) {
            views.clockTime = true;
            views.clockStartUtcMs = snapshot.clockStartUtcMs;
        }
        RenderMeasurement(image, snapshot.latest, SeriesOf(*snapshot.samples), views, nullptr,
                          &snapshot.marks);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    });
}
