// varkel-bench-chart: how long one paint of the measurement window takes on the image
// surface, at 1000, 10000 and 65536 samples per chart, on a 1920 x 1080 image; the same
// window zoomed into the middle tenth of the time axis at 65536 samples; at 65536 samples
// with 100 event marks (notes shortened to fit) and 10 outage bands; and a live run's sample
// store of 1,000,000 and 10,000,000 samples, whole, zoomed and with the impedance axis
// logarithmic.
//
//   varkel-bench-chart [--reference] [--png FILE] [--paints N] [--only
//   N|zoomed|marked|live|live-zoomed|live-log]
//
// Prints one line per workload: "chart N=<n> median_ms=<m> min_ms=<m>", then "chart zoomed
// N=65536 median_ms=<m> min_ms=<m>", "chart marked N=65536 ...", then "chart live N=<n> ...",
// "chart live zoomed N=10000000 ...", "chart live log N=10000000 ...", and "store N=10000000
// ..." with the cost of adding a sample early and late in that run and the memory it took. A
// paint is what the window does for its back buffer: erase the image to white through a new
// surface, then the view's own painter (status text, two charts), then the surface's end (all
// pixels in the image). --reference draws with the surface's shortcuts off (every pixel of
// every call written); --png writes the last image drawn; --only runs one workload (for a
// profiler).

#include "ChartSamples.h"
#include "measure/MeasurementState.h"
#include "platform/ImageDC.h"
#include "view/MeasurementPainter.h"
#include "view/RunMarks.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kWarmUpPaints = 3;

// Status values of the kind a run shows after its last sample.
Readings LastReadings(const ChartSamples& samples) {
    Readings readings;
    if (samples.timeMinutes.empty()) return readings;
    readings.elapsedSeconds = samples.timeMinutes.back() * 60.0;
    readings.voltage = 0.05;
    readings.voltagePhase = -12.5;
    readings.current = readings.voltage / samples.impedance.back();
    readings.currentPhase = -12.5 - samples.phase.back();
    readings.impedance = samples.impedance.back();
    readings.impedancePhase = samples.phase.back();
    return readings;
}

double PaintOnce(QImage& image, const Readings& readings, const SampleSeries& series,
                 const ChartViews& views, bool reference, const RunMarks* marks) {
    const auto start = std::chrono::steady_clock::now();
    {
        CImageDC dc(image);
        dc.setShortcutsEnabled(!reference);
        dc.EraseBackground(RGB(255, 255, 255));
        PaintMeasurement(&dc, CRect{0, 0, kWidth, kHeight}, readings, series, views, nullptr,
                         marks);
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void MeasureSeries(const char* label, const SampleSeries& series, const Readings& readings,
                   const ChartViews& views, QImage& image, int paints, bool reference,
                   const RunMarks* marks = nullptr) {
    const int n = series.count;
    for (int i = 0; i < kWarmUpPaints; ++i)
        PaintOnce(image, readings, series, views, reference, marks);
    std::vector<double> times;
    for (int i = 0; i < paints; ++i)
        times.push_back(PaintOnce(image, readings, series, views, reference, marks));
    std::sort(times.begin(), times.end());
    const std::size_t half = times.size() / 2;
    const double median = times.size() % 2 ? times[half] : (times[half - 1] + times[half]) / 2;
    std::printf("%s N=%d median_ms=%.2f min_ms=%.2f\n", label, n, median, times.front());
    std::fflush(stdout);
}

void Measure(const char* label, int n, const ChartViews& views, QImage& image, int paints,
             bool reference, const RunMarks* marks = nullptr) {
    const ChartSamples samples = MakeChartSamples(n);
    MeasureSeries(label, AsSeries(samples), LastReadings(samples), views, image, paints, reference,
                  marks);
}

// Resident memory of this process, KiB (0 where the system does not say).
long ResidentKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atol(line + 6);
    std::fclose(status);
    return kib;
}

// A live run's store of n samples, added one by one as a run adds them; reports the cost
// of AddSample alone over the first and the last 100,000 (their values made beforehand, so
// the generator's cost is not counted) and the memory the store took.
std::unique_ptr<SampleStore> FillLiveStore(int n, bool report) {
    using Clock = std::chrono::steady_clock;
    struct Values {
        double time, impedance, phase;
    };
    constexpr int kWindow = 100000;
    const long before = ResidentKiB();
    auto store = std::make_unique<SampleStore>();
    std::vector<Values> window;
    window.reserve(kWindow);
    double windowNs[2] = {0.0, 0.0};
    const auto addWindow = [&](int which) {
        const auto start = Clock::now();
        for (const Values& v : window) AddSample(*store, v.time, v.impedance, v.phase);
        windowNs[which] = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                          static_cast<double>(window.size());
        window.clear();
    };
    int k = 0;
    GenerateChartSamples(n, [&](double time, double impedance, double phase) {
        const bool first = k < kWindow, last = k >= n - kWindow;
        if (first || last)
            window.push_back({time, impedance, phase});
        else
            AddSample(*store, time, impedance, phase);
        ++k;
        if (k == kWindow || k == n) addWindow(k == n ? 1 : 0);
    });
    if (report && n >= 2 * kWindow) {
        const long after = ResidentKiB();
        std::printf(
            "store N=%d add_ns_first=%.1f add_ns_last=%.1f bytes_per_sample=%.1f "
            "rss_mib=%.0f\n",
            store->count, windowNs[0], windowNs[1], (after - before) * 1024.0 / store->count,
            (after - before) / 1024.0);
        std::fflush(stdout);
    }
    return store;
}

Readings LastReadings(const SampleSeries& series) {
    Readings readings;
    if (series.count < 1) return readings;
    const int last = series.count - 1;
    readings.elapsedSeconds = series.timeMinutes[last] * 60.0;
    readings.voltage = 0.05;
    readings.voltagePhase = -12.5;
    readings.current = readings.voltage / series.impedance[last];
    readings.currentPhase = -12.5 - series.phase[last];
    readings.impedance = series.impedance[last];
    readings.impedancePhase = series.phase[last];
    return readings;
}

// The live workloads at n samples whose name only selects ("" for all).
void MeasureLive(int n, bool all, const std::string& only, QImage& image, int paints,
                 bool reference) {
    const std::unique_ptr<SampleStore> store = FillLiveStore(n, all);
    const SampleSeries series = SeriesOf(*store);
    const Readings readings = LastReadings(series);
    const bool any = only.empty() || only == "live";
    if (any) MeasureSeries("chart live", series, readings, ChartViews{}, image, paints, reference);
    if (!all) return;
    if (any || only == "live-zoomed")
        MeasureSeries("chart live zoomed", series, readings, MiddleTenthViews(series), image,
                      paints, reference);
    ChartViews log;
    log.logImpedance = true;
    if (any || only == "live-log")
        MeasureSeries("chart live log", series, readings, log, image, paints, reference);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: varkel-bench-chart [--reference] [--png FILE] [--paints N] "
                 "[--only N|zoomed|marked|live|live-zoomed|live-log]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool reference = false;
    std::string pngPath;
    int paints = 21;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reference") == 0) {
            reference = true;
        } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            pngPath = argv[++i];
        } else if (std::strcmp(argv[i], "--paints") == 0 && i + 1 < argc) {
            paints = std::max(15, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else {
            return Usage();
        }
    }
    // Needs no display: the image is drawn in memory.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts need the application object

    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (const int n : {1000, 10000, 65536})
        if (only.empty() || only == std::to_string(n))
            Measure("chart", n, ChartViews{}, image, paints, reference);
    constexpr int kZoomed = 65536;
    if (only.empty() || only == "zoomed")
        Measure("chart zoomed", kZoomed, MiddleTenthViews(MakeChartSamples(kZoomed)), image, paints,
                reference);
    if (only.empty() || only == "marked") {
        const ChartSamples samples = MakeChartSamples(kZoomed);
        const double span = samples.timeMinutes.back();
        RunMarks marks;
        for (int i = 0; i < 100; ++i) {
            marks.events.push_back(
                {span * (i + 0.5) / 100, "event note number " + std::to_string(i), 0});
        }
        for (int i = 0; i < 10; ++i) {
            marks.outages.push_back({span * (i + 0.2) / 10, span * (i + 0.25) / 10});
        }
        Measure("chart marked", kZoomed, ChartViews{}, image, paints, reference, &marks);
    }
    if (only.empty() || only == "live") MeasureLive(1000000, false, only, image, paints, reference);
    if (only.empty() || only.rfind("live", 0) == 0)
        MeasureLive(10000000, true, only, image, paints, reference);
    if (!pngPath.empty() && !image.save(QString::fromLocal8Bit(pngPath.c_str()), "PNG")) {
        std::fprintf(stderr, "varkel-bench-chart: cannot write %s\n", pngPath.c_str());
        return 1;
    }
    return 0;
}
