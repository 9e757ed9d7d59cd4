// CVarkelView on a fake clock and a scripted port: the Start sequence with its cancels and
// failures, Start/Stop enabled states, ticks, the run's status message, the paint, and
// ending the run when the view goes away.

#include <QImage>
#include <QPaintEvent>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ViewFixture.h"

#include <nlohmann/json.hpp>
#include "view/VarkelView.h"

namespace {

// Counts paint events so a test can tell that an action led to a repaint; the constructors are
// inherited, so it is built with the same arguments as the view itself.
class CountingView : public CVarkelView {
public:
    using CVarkelView::CVarkelView;
    // Tests compare this against a value saved just before the action, never against an absolute
    // number, because showing the window paints an unknown number of times.
    int paints = 0;

protected:
    // The count goes up before the view's own paint runs, so every paint is counted, including one
    // that returns early.
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        CVarkelView::paintEvent(event);
    }
};

// Pixels in rect that are not white.
int InkIn(const QImage& image, const QRect& rect) {
    // QRect's right() and bottom() are inclusive, so QRect(0, 0, 640, 40) covers columns 0 to 639
    // and rows 0 to 39; both loops use <= for that reason.
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // The mask drops the alpha byte of the QRgb, so a pixel counts as ink as soon as any
            // of red, green or blue is below 255.
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++ink;
        }
    }
    return ink;
}

}  // namespace

// QtTest runs each private slot as a separate test, in the order declared; each builds its own
// ViewFixture, so no state passes from one to the next.
class VarkelViewTest : public QObject {
    Q_OBJECT
private slots:
    void aStartThatEndsEarlyLeavesEverythingAsItWas();
    void successfulStartRunsFromANewTimeZeroAndRepaints();
    void startWhileRunningDoesNothing();
    void ticksTakeReadingsAndStopEndsTheRun();
    void statusMessageFollowsTheRun();
    void paintShowsTextThenCharts();
    void aLostDeviceIsShownInTheStatusBarAndTheRunGoesOn();
    void linesOfAnEndedRunAreRetriedAndKeepTheirFileToThemselves();
    void destroyingTheViewEndsTheRun();
};

void VarkelViewTest::aStartThatEndsEarlyLeavesEverythingAsItWas() {
    // Each way a Start can end before the run begins. Whatever it is, no run begins, the
    // last run's samples stay on the charts, a file already at the chosen name keeps its
    // bytes and its record, a new name leaves no file behind, and a person is told why
    // unless they cancelled.
    const std::string kOld = "1 2 3 4 5 6 7\n";
    // One Start that ends early: the setup it finds, the faults scripted on the fake line, and
    // what the person must be asked and shown.
    struct Case {
        const char* name;
        bool fileExists;  // the chosen name holds an earlier run (and its record)
        bool inMissingFolder;
        bool setupAccepted;
        std::function<void(FakeLine&)> line;
        // How many times the Setup dialog is expected to be asked; 0 when the run ends at the file
        // name or at the file.
        int setupAsked;
        // How many opens of the port are expected: 0 where the open itself fails, 1 where it opens
        // and the amplifier then can't be reached.
        int opens;
        std::string text;    // the warning's text; empty: none shown
        std::string detail;  // its detail, after the file's path where it names the file
    } const cases[] = {
        {"cancelled at the file name", false, false, true, {}, 0, 0, "", ""},
        {"the file cannot be created",
         false,
         true,
         true,
         {},
         0,
         0,
         "Can't create file",
         ": No such file or directory"},
        {"cancelled in Setup onto an old file", true, false, false, {}, 1, 0, "", ""},
        {"cancelled in Setup onto a new name", false, false, false, {}, 1, 0, "", ""},
        {"the port cannot be opened", true, false, true,
         [](FakeLine& line) {
             // Without openError, the next case expects the detail "COM2: /dev/fake: Permission
             // denied", so this text replaces the part after the port's name.
             line.openFails = true;
             line.openError = "/dev/ttyS1: Permission denied. Join the group dialout.";
         },
         1, 0, "Can't open serial port",
         "COM2: /dev/ttyS1: Permission denied. Join the group dialout."},
        {"the port cannot be opened, a new name", false, false, true,
         [](FakeLine& line) { line.openFails = true; }, 1, 0, "Can't open serial port",
         "COM2: /dev/fake: Permission denied"},
        {"the amplifier cannot be reached", true, false, true,
         [](FakeLine& line) { line.writesTimeOut = true; }, 1, 1,
         "The serial port opened, but the amplifier could not be reached. The measurement has "
         "not started.",
         "\"LOCL 1\" could not be sent: /dev/ttyS1: a write timed out"},
        {"the line settings are refused", true, false, true,
         [](FakeLine& line) { line.configureFails = true; }, 1, 1,
         "The serial port opened, but the amplifier could not be reached. The measurement has "
         "not started.",
         "the port refused 19,200 bit/s, 8 data bits, no parity, 2 stop bits: /dev/ttyS1: 19200 "
         "bit/s not supported"},
    };
    // A fresh fixture per case keeps the files, prompts and fake line of one case from reaching
    // the next.
    for (const Case& c : cases) {
        ViewFixture f;
        CVarkelView view(*f.run, f.readings, *f.store, f.prompts);
        // Nothing in these paths may clear the store, so the count must still be 3 afterwards.
        f.store->count = 3;  // the last run's samples
        const std::string path =
            c.inMissingFolder ? f.dir.File("no-such-folder/run.txt") : f.dir.File("run.txt");
        // The earlier run's data file and its .json record are written first, so the test can
        // check that both keep their bytes.
        if (c.fileExists) {
            std::ofstream(path) << kOld;
            std::ofstream(path + ".json") << "{}\n";
        }
        // The case is picked by its name: an empty file name stands for cancelling the file
        // dialog.
        f.prompts.dataFileName = c.name == std::string("cancelled at the file name") ? "" : path;
        f.prompts.setupAccepted = c.setupAccepted;
        // A scripted fault, where there is one, is set on the fake line before Start, so the open
        // or the first write meets it.
        if (c.line) c.line(*f.line);

        // Every way of ending early shown here is expected to return 1 from StartMeasurement.
        QVERIFY2(view.StartMeasurement() == 1, c.name);
        QVERIFY2(view.IsStartEnabled() && !view.IsStopEnabled(), c.name);
        QVERIFY2(f.store->count == 3, c.name);
        QVERIFY2(!f.line->open, c.name);
        QVERIFY2(f.prompts.setupAsked == c.setupAsked, c.name);
        QVERIFY2(f.line->opens == c.opens, c.name);
        if (c.fileExists) {
            QVERIFY2(ReadWholeFile(path) == kOld, c.name);
            QVERIFY2(ReadWholeFile(path + ".json") == "{}\n", c.name);
        } else {
            // With no earlier file, the folder must be empty: neither a data file nor a .json
            // record is left, and for the missing-folder case no folder is created either.
            QVERIFY2(std::filesystem::is_empty(f.dir.Path()), c.name);
        }
        // A cancellation shows no warning, and the loop skips the warning checks and the DataFile
        // check for it.
        if (c.text.empty()) {
            QVERIFY2(f.prompts.warnings.empty(), c.name);
            continue;
        }
        QVERIFY2(f.prompts.warnings.size() == 1, c.name);
        const ShownWarning& shown = f.prompts.warnings[0];
        QCOMPARE(shown.caption, std::string("Varkel"));
        QCOMPARE(shown.text, c.text);
        // Only where the file could not be created does the detail begin with the path, e.g.
        // "<dir>/no-such-folder/run.txt: No such file or directory".
        QCOMPARE(shown.detail, (c.inMissingFolder ? path : std::string()) + c.detail);
        // The name chosen is kept, also when the Start failed.
        QCOMPARE(view.DataFile(), path);
    }
}

void VarkelViewTest::successfulStartRunsFromANewTimeZeroAndRepaints() {
    ViewFixture f;
    CountingView view(*f.run, f.readings, *f.store, f.prompts);
    view.resize(300, 200);
    view.show();
    // Waiting for exposure and then draining events lets the first paints happen before
    // paintsBefore is taken, so a later rise can only come from the Start.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    const int paintsBefore = view.paints;
    QSignalSpy stateChanges(&view, &CVarkelView::commandStateChanged);

    f.store->count = 5;  // the last run's samples: cleared by the new run
    f.prompts.dataFileName = f.dir.File("run.txt");
    // Port index 3 is expected to open /dev/ttyS3, the port the Start shows as COM4.
    f.prompts.setupPort = 3;
    f.prompts.setupInterval = 4;
    // The clock is moved 5 s on so that a start time that is not reset would show; after the
    // settling wait it must be above 5.0 s.
    f.clock.Advance(5000);
    view.OnMeasurementStart();

    QVERIFY(f.prompts.warnings.empty());
    QCOMPARE(f.factory.lastDevice, std::string("/dev/ttyS3"));  // COM4
    QCOMPARE(f.line->wire, std::string("LOCL 1\r"));
    QCOMPARE(f.state.ticksPerReading, 4);
    QCOMPARE(f.store->count, 0);
    // The start time is the fake clock's milliseconds times 0.001, read after Start has returned,
    // so it includes the settling wait.
    QCOMPARE(f.state.startTime, f.clock.Milliseconds() * 0.001);  // after the settling wait
    QVERIFY(f.state.startTime > 5.0);
    QVERIFY(!view.IsStartEnabled());
    QVERIFY(view.IsStopEnabled());
    QVERIFY(stateChanges.count() >= 1);
    // The repaint is queued rather than immediate, so QTRY_VERIFY lets the event loop run until
    // the count rises or the wait runs out.
    QTRY_VERIFY(view.paints > paintsBefore);
}

void VarkelViewTest::startWhileRunningDoesNothing() {
    ViewFixture f;
    CVarkelView view(*f.run, f.readings, *f.store, f.prompts);
    f.prompts.dataFileName = f.dir.File("run.txt");
    view.OnMeasurementStart();
    QVERIFY(view.IsMeasuring());
    // Advancing the clock makes a restarted run visible as a changed start time.
    f.clock.Advance(7000);
    const double zero = f.state.startTime;
    view.OnMeasurementStart();
    // A second Start must not even ask for a file name, open the port again or move time zero.
    QCOMPARE(f.prompts.dataFileAsked, 1);
    QCOMPARE(f.state.startTime, zero);
    QCOMPARE(f.line->opens, 1);
}

void VarkelViewTest::ticksTakeReadingsAndStopEndsTheRun() {
    ViewFixture f;
    CVarkelView view(*f.run, f.readings, *f.store, f.prompts);
    // With no run, a tick sends nothing to the port.
    view.OnTimer();  // idle: nothing
    QCOMPARE(f.line->wire, std::string());

    f.prompts.dataFileName = f.dir.File("run.txt");
    view.OnMeasurementStart();
    for (int tick = 1; tick <= 6; ++tick) {
        f.clock.Advance(1000);
        view.OnTimer();
        // At the default of 2 ticks a reading, tick / 2 gives 0, 1, 1, 2, 2, 3 readings after
        // ticks 1 to 6.
        QCOMPARE(f.store->count, tick / 2);  // a reading every 2nd tick
    }
    QCOMPARE(ReadLines(f.dir.File("run.txt")).size(), std::size_t(3));
    QCOMPARE(f.readings.voltage, 0.05);

    view.OnMeasurementStop();
    // The size is checked first because substr throws std::out_of_range when the wire holds fewer
    // than 7 bytes.
    QVERIFY(f.line->wire.size() >= 7);
    QCOMPARE(f.line->wire.substr(f.line->wire.size() - 7), std::string("LOCL 0\r"));
    QVERIFY(!f.line->open);
    QVERIFY(view.IsStartEnabled());
    QVERIFY(!view.IsStopEnabled());
    // Stop keeps the samples on the charts, and the tick after it takes no reading.
    QCOMPARE(f.store->count, 3);  // the samples stay on the charts
    view.OnTimer();
    QCOMPARE(f.store->count, 3);
}

void VarkelViewTest::statusMessageFollowsTheRun() {
    ViewFixture f;
    CVarkelView view(*f.run, f.readings, *f.store, f.prompts);
    QSignalSpy messages(&view, &CVarkelView::runStatusChanged);
    QCOMPARE(view.RunStatusMessage(), QString());

    f.prompts.dataFileName = f.dir.File("run.txt");
    view.OnMeasurementStart();
    // At 2 ticks a reading, the first reading is 2 s away at Start and 1 s away after one tick.
    QCOMPARE(view.RunStatusMessage(),
             QString("Measuring: no reading yet, next in 2 s, data file run.txt"));
    view.OnTimer();
    QCOMPARE(messages.last().at(0).toString(),
             QString("Measuring: no reading yet, next in 1 s, data file run.txt"));

    // The second tick asks for a reading and gets an unusable reply: 0 of 1 answered, and the
    // warning follows the status after " | ".
    f.line->responder = Amplifier("garbage", "x", "y", "z");
    view.OnTimer();
    const QString warned = messages.last().at(0).toString();
    QVERIFY2(warned.startsWith("Measuring: 0 of 1 reading answered, 0 lines written, next in 2 "
                               "s, data file run.txt | No valid reply from the amplifier"),
             qPrintable(warned));
    // The failed reply stays in sight while it lasts, whatever else takes the status bar.
    QVERIFY2(view.RunAlertMessage().startsWith("No valid reply from the amplifier"),
             qPrintable(view.RunAlertMessage()));

    f.line->responder = Amplifier("1.0", "0", "0.5", "0");
    // Two more ticks give one good reading, which clears the alert; the Stop summary counts the
    // garbage reply as the 1 missed.
    view.OnTimer();
    view.OnTimer();
    QCOMPARE(view.RunAlertMessage(), QString());
    view.OnMeasurementStop();
    // After Stop the run is summed up, missed readings included.
    QCOMPARE(messages.last().at(0).toString(),
             QString("Stopped: 1 reading answered, 1 line written, 1 missed"));
}

void VarkelViewTest::paintShowsTextThenCharts() {
    ViewFixture f;
    CVarkelView view(*f.run, f.readings, *f.store, f.prompts);
    QImage image(640, 400, QImage::Format_RGB32);
    // The status text lies in rows 0 to 39 and the charts from row 46, so rows 40 to 45 are part
    // of neither check.
    const QRect text(0, 0, 640, 40);
    const QRect charts(0, 46, 640, 354);

    view.Render(image);
    QVERIFY(InkIn(image, text) > 0);
    QCOMPARE(InkIn(image, charts), 0);  // no sample: no chart

    f.prompts.dataFileName = f.dir.File("run.txt");
    view.OnMeasurementStart();
    view.OnTimer();
    view.OnTimer();
    QCOMPARE(f.store->count, 1);
    view.Render(image);
    QVERIFY(InkIn(image, text) > 0);
    // The two chart boxes are 315 pixels wide each, at 0 and 325, leaving columns 315 to 324
    // between them unchecked.
    QVERIFY(InkIn(image, QRect(0, 46, 315, 354)) > 0);    // impedance chart
    QVERIFY(InkIn(image, QRect(325, 46, 315, 354)) > 0);  // phase chart
}

void VarkelViewTest::aLostDeviceIsShownInTheStatusBarAndTheRunGoesOn() {
    ViewFixture f;
    CVarkelView view(*f.run, f.readings, *f.store, f.prompts);
    QSignalSpy messages(&view, &CVarkelView::runStatusChanged);
    f.prompts.dataFileName = f.dir.File("run.txt");
    view.OnMeasurementStart();
    const auto tick = [&] {
        f.clock.Advance(1000);
        view.OnTimer();
    };
    // Two ticks of 1 s make the first reading, so the store holds 1 sample before the unplug.
    tick();
    tick();
    QCOMPARE(f.store->count, 1);

    f.line->Unplug();
    // Four ticks make two reading attempts, both with the device gone, and neither may open a
    // warning box.
    for (int i = 0; i < 4; ++i) tick();  // gone at the 2nd reading, still gone at the 3rd
    QCoreApplication::processEvents();
    QVERIFY(f.prompts.warnings.empty());  // no box interrupts the run
    QVERIFY(view.IsMeasuring());
    QVERIFY(view.IsStopEnabled());
    const QString waiting = messages.last().at(0).toString();
    // The clock times are matched by pattern rather than by value; only the port, the count of
    // missed readings and the file name are fixed.
    QVERIFY2(QRegularExpression("^Waiting for COM2 \\(/dev/ttyS1\\) since \\d\\d:\\d\\d:\\d\\d; "
                                "2 readings missed, data file run.txt$")
                 .match(waiting)
                 .hasMatch(),
             qPrintable(waiting));

    f.line->Plug();
    tick();
    tick();
    QCOMPARE(f.store->count, 2);
    const QString back = messages.last().at(0).toString();
    // After the plug, two ticks bring the 4th attempt, the 2nd one answered; the gap of four 1 s
    // ticks is reported as 4 s.
    QVERIFY2(QRegularExpression(
                 "^Measuring: 2 of 4 readings answered, 2 lines written, next in 2 s, data file "
                 "run.txt \\| The device "
                 "was gone from \\d\\d:\\d\\d:\\d\\d to \\d\\d:\\d\\d:\\d\\d \\(4 s\\); 2 "
                 "readings missed$")
                 .match(back)
                 .hasMatch(),
             qPrintable(back));
    // The missed readings add no lines: the file holds only the two readings that were answered.
    QCOMPARE(ReadLines(f.dir.File("run.txt")).size(), std::size_t(2));
    QVERIFY(f.prompts.warnings.empty());
}

void VarkelViewTest::linesOfAnEndedRunAreRetriedAndKeepTheirFileToThemselves() {
    ViewFixture f;
    CVarkelView view(*f.run, f.readings, *f.store, f.prompts);
    QSignalSpy messages(&view, &CVarkelView::runStatusChanged);
    const std::filesystem::path folder = f.dir.Path() / "stick";
    std::filesystem::create_directory(folder);
    const std::string first = (folder / "run.txt").string();
    f.prompts.dataFileName = first;
    view.OnMeasurementStart();
    // The folder is removed after Start, so each of the two readings in the next four ticks fails
    // to be written and stays pending.
    std::filesystem::remove_all(folder);  // the stick is pulled with the run going
    for (int i = 0; i < 4; ++i) {
        f.clock.Advance(1000);
        view.OnTimer();
    }
    view.OnMeasurementStop();
    QCOMPARE(f.run->PendingLines(), std::size_t(2));
    QVERIFY2(messages.last().at(0).toString().startsWith(
                 "2 lines waiting to be written to run.txt: " + QString::fromStdString(first) +
                 ": No such file or directory; retrying every second"),
             qPrintable(messages.last().at(0).toString()));

    // Idle ticks keep trying and keep the message in sight.
    const int published = messages.count();
    view.OnTimer();
    QCOMPARE(messages.count(), published + 1);
    QVERIFY(messages.last().at(0).toString().startsWith("2 lines waiting"));

    // A new run on that name is refused; the person picks another one.
    std::filesystem::create_directory(folder);
    const std::string second = f.dir.File("second.txt");
    // The first name offered is the one with waiting lines and is refused; the second is taken for
    // the new run.
    f.prompts.nextDataFileNames = {first, second};
    view.OnMeasurementStart();
    QCOMPARE(f.prompts.warnings.size(), std::size_t(1));
    QCOMPARE(f.prompts.warnings[0].text,
             std::string("Lines of an earlier run are still waiting to be written to this file. "
                         "Choose another name for the new run."));
    QVERIFY(view.IsMeasuring());
    QCOMPARE(view.DataFile(), second);

    f.clock.Advance(1000);
    view.OnTimer();
    f.clock.Advance(1000);
    view.OnTimer();  // the new run's first reading; the old lines go to their own file
    // The two old lines go to the first file and only the new run's reading goes to the second;
    // none of them is left pending.
    QCOMPARE(ReadLines(first).size(), std::size_t(2));
    QCOMPARE(ReadLines(second).size(), std::size_t(1));
    QCOMPARE(ReadLines(first)[0].substr(0, 2), std::string("2 "));
    QCOMPARE(f.run->PendingLines(), std::size_t(0));
}

void VarkelViewTest::destroyingTheViewEndsTheRun() {
    ViewFixture f;
    {
        CVarkelView view(*f.run, f.readings, *f.store, f.prompts);
        f.prompts.dataFileName = f.dir.File("run.txt");
        view.OnMeasurementStart();
        QVERIFY(f.line->open);
    }
    // Destroying the view sends the closing command after the opening one and closes the port
    // exactly once.
    QCOMPARE(f.line->wire, std::string("LOCL 1\rLOCL 0\r"));
    QVERIFY(!f.line->open);
    QCOMPARE(f.line->closes, 1);
    QCOMPARE(f.state.measuring, 0);
    // The run's record sits next to the data file, at its path plus ".json", and names why the run
    // ended.
    const nlohmann::json record = nlohmann::json::parse(ReadWholeFile(f.dir.File("run.txt.json")));
    QCOMPARE(record["end_reason"].get<std::string>(), std::string("window closed"));
}

QTEST_MAIN(VarkelViewTest)
#include "test_varkel_view.moc"
