// CVarkelView on a screen scaled 2x (QT_SCALE_FACTOR=2, offscreen): its picture has the
// screen's device pixels, the status text and labels drawn in them rather than doubled, and
// how the charts came out is given in the widget's logical pixels, where the pointer is.

#include <QtTest>

#include "ViewFixture.h"
#include "view/RecordedRun.h"
#include "view/VarkelView.h"

namespace {

bool IsInk(QRgb pixel) { return qGray(pixel) < 128; }

// Aligned 2x2 blocks of area holding ink, and those of them not all ink: none in a picture
// doubled from one at half the size.
QPair<int, int> InkedAndMixedBlocks(const QImage& image, const QRect& area) {
    int inked = 0, mixed = 0;
    for (int y = area.top(); y + 1 <= area.bottom(); y += 2) {
        for (int x = area.left(); x + 1 <= area.right(); x += 2) {
            const int ink = IsInk(image.pixel(x, y)) + IsInk(image.pixel(x + 1, y)) +
                            IsInk(image.pixel(x, y + 1)) + IsInk(image.pixel(x + 1, y + 1));
            if (ink > 0) ++inked;
            if (ink > 0 && ink < 4) ++mixed;
        }
    }
    return {inked, mixed};
}

std::shared_ptr<const RecordedRun> Run() {
    std::vector<DataRow> rows;
    for (int i = 0; i < 200; ++i) {
        rows.push_back({30.0 * i, 0.05, -12.5, 2e-6, -40.25, 1000.0 + 10 * i, -30.0 + i % 10});
    }
    return std::make_shared<const RecordedRun>(RecordedRunFromRows(rows));
}

}  // namespace

class ViewHighDpiTest : public QObject {
    Q_OBJECT
private slots:
    void paintsInDevicePixelsAndMapsInLogicalOnes();
};

void ViewHighDpiTest::paintsInDevicePixelsAndMapsInLogicalOnes() {
    ViewFixture f;
    CVarkelView view(*f.run, f.readings, *f.store, f.prompts);
    view.ShowRecordedRun(Run());
    view.resize(800, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.devicePixelRatioF(), 2.0);

    const QImage picture = view.grab().toImage();
    QCOMPARE(picture.size(), QSize(1600, 1000));
    // The status text's two lines (12 logical pixels each) at the top.
    const auto [inked, mixed] = InkedAndMixedBlocks(picture, QRect(0, 0, 1600, 48));
    QVERIFY(inked > 50);
    QVERIFY2(mixed * 3 > inked, qPrintable(QString("%1 of %2").arg(mixed).arg(inked)));

    // Logical pixels: the charts 45 down, side by side within the 800 of the widget.
    const ChartMappings& drawn = view.DrawnCharts();
    QVERIFY(drawn.impedance.drawn && drawn.phase.drawn);
    QCOMPARE(drawn.impedance.plot.top, 45);
    QVERIFY(drawn.impedance.plot.right < 400);
    QVERIFY(drawn.phase.plot.left > 400);
    QVERIFY(drawn.phase.plot.right <= 800);
    // The frame's corner is ink in the picture at twice its logical position.
    const CRect& plot = drawn.impedance.plot;
    QVERIFY(IsInk(picture.pixel(2 * plot.left + 1, 2 * plot.top)));
    QVERIFY(IsInk(picture.pixel(2 * plot.right, 2 * plot.bottom)));
}

QTEST_MAIN(ViewHighDpiTest)
#include "test_view_high_dpi.moc"
