// A live run far longer than a block of the sample store (200,001 readings at 2 s, about
// 4.6 days), driven through the window's own timer handler on a fake clock: the charts
// grow with it to the end, and the picture shows the very last sample.

#include <QtTest>

#include <unistd.h>
#include <filesystem>

#include "ViewFixture.h"
#include "measure/SampleStore.h"
#include "view/VarkelView.h"

namespace {

// Memory-backed when the system offers it, so 200,000 synced lines stay quick.
std::filesystem::path QuickTemporaryBase() {
    const std::filesystem::path shm = "/dev/shm";
    if (std::filesystem::is_directory(shm) && ::access(shm.c_str(), W_OK | X_OK) == 0) return shm;
    return std::filesystem::temp_directory_path();
}

int PixelX(const ChartMapping& chart, double x) {
    return static_cast<int>((x - chart.xMin) * chart.xFactor + chart.originX);
}
int PixelY(const ChartMapping& chart, double y) {
    return static_cast<int>(chart.originY - (y - chart.yMin) * chart.yFactor);
}

bool Inked(const QImage& image, int x, int y) { return image.pixel(x, y) != qRgb(255, 255, 255); }

}  // namespace

class LongLiveRunTest : public QObject {
    Q_OBJECT
private slots:
    void theChartsFollowTheRunToItsLastSample();
};

void LongLiveRunTest::theChartsFollowTheRunToItsLastSample() {
    ViewFixture f;
    const TempDir quick(QuickTemporaryBase());
    CVarkelView view(*f.run, f.readings, *f.store, f.prompts);
    view.resize(800, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    f.prompts.dataFileName = quick.File("week.txt");
    view.OnMeasurementStart();
    const auto reading = [&] {
        for (int tick = 0; tick < 2; ++tick) {
            f.clock.Advance(1000);
            view.OnTimer();
        }
    };
    constexpr int kReadings = 200000;
    for (int i = 0; i < kReadings; ++i) reading();
    // The last reading stands out: ten times the voltage, so ten times the impedance.
    f.line->responder = Amplifier("5.0", "-12.5", "0.02", "-40.25");
    reading();
    QCOMPARE(f.store->count, kReadings + 1);
    QCOMPARE(f.store->refused, 0LL);
    const double lastTime = f.store->timeMinutes[kReadings];
    const double lastImpedance = f.store->impedance[kReadings];
    QCOMPARE(lastImpedance, 10 * f.store->impedance[kReadings - 1]);

    view.repaint();
    const QImage picture = view.grab().toImage();
    const ChartMapping chart = view.DrawnCharts().impedance;
    QVERIFY(chart.drawn);
    // The time axis reaches the last sample, and the value axis its impedance.
    QVERIFY(chart.xMax >= lastTime);
    QVERIFY(chart.yMax >= lastImpedance);
    // Its marker is there, the line rises to it in its own column from the level of every
    // sample before it, and a few columns to the left nothing reaches that high.
    const int x = PixelX(chart, lastTime);
    const int y = PixelY(chart, lastImpedance);
    const int before = PixelY(chart, f.store->impedance[kReadings - 1]);
    QVERIFY(before - y > 100);
    // (A hollow square: its outline lies a pixel around the point.)
    QVERIFY(Inked(picture, x - 1, y - 1) && Inked(picture, x + 1, y + 1));
    QVERIFY(!Inked(picture, x - 1, y - 3) && !Inked(picture, x + 1, y - 3));
    for (int row = y + 1; row <= before; ++row)
        QVERIFY2(Inked(picture, x, row) || Inked(picture, x - 1, row),
                 qPrintable(QString::number(row)));
    for (int row = y - 2; row < before - 2; ++row) QVERIFY(!Inked(picture, x - 6, row));
    view.OnMeasurementStop();
}

QTEST_MAIN(LongLiveRunTest)
#include "test_long_live_run.moc"
