// The status bar's run message: progress, the device's absence and return, and the warnings
// that stay until their cause is gone.

#include <QtTest>

#include <cstdlib>
#include <ctime>

#include "measure/MeasurementRun.h"
#include "view/RunStatusText.h"

namespace {
// Calendar instants of 2026-12-11 (UTC; the test runs in UTC).
constexpr long long k031209 = 1796958000000 + (12 * 60 + 9) * 1000LL;
// This instant is 15 min 21 s after the same base, 192 s after k031209. The outage test expects
// that gap as "3 min 12 s".
constexpr long long k031521 = 1796958000000 + (15 * 60 + 21) * 1000LL;
}  // namespace

// QtTest runs initTestCase before the other slots, so the time zone is set before any text is
// formatted.
class RunStatusTextTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void formats_data();
    void formats();
    void alertKeepsWhatLastsAndDropsTheRest();
    void warningsFollowTheTicks();
    void aDeviceBackAndGoneAgainInOneTickTellsTheOutageThatEnded();
    void linesOfAnEndedRunStayInSight();
};

void RunStatusTextTest::initTestCase() {
    // Times of day are shown in local time: make local time UTC for exact texts.
    qputenv("TZ", "UTC");
    // tzset makes the C library read TZ again after qputenv. Without it, local time could keep the
    // zone the process started with.
    tzset();
}

void RunStatusTextTest::formats_data() {
    // Each newRow below must give its values in this column order.
    QTest::addColumn<int>("readings");
    QTest::addColumn<QString>("noValidReply");
    QTest::addColumn<bool>("storeFull");
    QTest::addColumn<int>("pending");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<QString>("lastOutage");
    QTest::addColumn<QString>("recordProblem");
    QTest::addColumn<QString>("expected");
    // Seven readings attempted, the amplifier answered six of them.
    const QString head =
        "Measuring: 6 of 7 readings answered, 6 lines written, next in 2 s, data file run.txt";
    // The waiting lines are named by the base name of their own file, not the run's data file.
    const QString pending = " | 3 lines waiting to be written to earlier.txt: disk full";
    // formats sets answered and written to readings - 1. So 7 readings give "6 of 7", and the data
    // file path is shown as its base name.
    QTest::newRow("plain") << 7 << "" << false << 0 << false << ""
                           << "" << head;
    // One reading takes the singular "reading", while "0 lines" stays plural.
    QTest::newRow("one reading")
        << 1 << "" << false << 0 << false << ""
        << ""
        << "Measuring: 0 of 1 reading answered, 0 lines written, next in 2 s, data file run.txt";
    // With no reading the counts are replaced by "no reading yet". This happens even though
    // readings - 1 is then -1.
    QTest::newRow("none yet") << 0 << "" << false << 0 << false << ""
                              << ""
                              << "Measuring: no reading yet, next in 2 s, data file run.txt";
    QTest::newRow("no reply") << 7 << "no reply to OUTP ? 3" << false << 0 << false << ""
                              << ""
                              << head +
                                     " | No valid reply from the amplifier: no reply to OUTP ? 3";
    QTest::newRow("store full")
        << 7 << "" << true << 0 << false << ""
        << "" << head + " | Sample store full: the charts stop growing, the data file goes on";
    QTest::newRow("pending, named by their own file") << 7 << "" << false << 3 << false << ""
                                                      << "" << head + pending;
    // Waiting replaces the progress head. It shows the port label, the time of waitingSinceUtcMs
    // in local time (UTC here) and the 41 missed readings.
    QTest::newRow("waiting") << 7 << "" << false << 0 << true << ""
                             << ""
                             << "Waiting for COM2 (/dev/ttyUSB0) since 03:12:09; 41 readings "
                                "missed, data file run.txt";
    QTest::newRow("back") << 7 << "" << false << 0 << false << "The device was gone from 1 to 2"
                          << "" << head + " | The device was gone from 1 to 2";
    QTest::newRow("record") << 7 << "" << false << 0 << false << ""
                            << "run.txt.json.tmp: Read-only file system"
                            << head +
                                   " | The run record could not be written: run.txt.json.tmp: "
                                   "Read-only file system";
    // Parts always follow this order, each after " | ": the missing reply, the last outage, store
    // full, waiting lines, and the record problem.
    QTest::newRow("all") << 7 << "x" << true << 3 << false << "y"
                         << "z"
                         << head +
                                " | No valid reply from the amplifier: x | y | Sample store "
                                "full: the charts stop growing, the data file goes on" +
                                pending + " | The run record could not be written: z";
}

void RunStatusTextTest::formats() {
    QFETCH(int, readings);
    QFETCH(QString, noValidReply);
    QFETCH(bool, storeFull);
    QFETCH(int, pending);
    QFETCH(bool, waiting);
    QFETCH(QString, lastOutage);
    QFETCH(QString, recordProblem);
    QFETCH(QString, expected);
    RunState run;
    run.readingsTaken = readings;
    run.readingsAnswered = readings - 1;
    run.linesWritten = readings - 1;
    run.secondsToNextReading = 2;
    run.dataFile = "/data/today/run.txt";
    run.portLabel = "COM2 (/dev/ttyUSB0)";
    run.waitingForDevice = waiting;
    run.waitingSinceUtcMs = k031209;
    run.missedReadings = 41;
    run.storeFull = storeFull;
    run.pendingLines = static_cast<std::size_t>(pending);
    run.pendingFile = "/data/yesterday/earlier.txt";
    run.pendingReason = "disk full";
    run.recordProblem = recordProblem.toStdString();
    RunWarnings warnings;
    warnings.noValidReply = noValidReply.toStdString();
    warnings.lastOutage = lastOutage.toStdString();
    QCOMPARE(QString::fromStdString(FormatRunProgress(run, warnings)), expected);
}

// The alert holds only problems that are still present, so a past outage and a full store alone
// give an empty string.
void RunStatusTextTest::alertKeepsWhatLastsAndDropsTheRest() {
    RunState run;
    run.readingsTaken = 7;
    run.dataFile = "run.txt";
    run.portLabel = "COM2 (/dev/ttyUSB0)";
    run.waitingSinceUtcMs = k031209;
    run.missedReadings = 41;
    run.storeFull = true;  // history and capacity are for the progress line only
    RunWarnings warnings;
    warnings.lastOutage = "The device was gone from 1 to 2";
    QCOMPARE(QString::fromStdString(FormatRunAlert(run, warnings)), QString());

    run.waitingForDevice = true;
    // The foreign device's text follows the waiting sentence, joined by ". ".
    run.foreignDevice = "The device there now is FT232R USB UART, serial number B7.";
    QCOMPARE(QString::fromStdString(FormatRunAlert(run, warnings)),
             QString("Waiting for COM2 (/dev/ttyUSB0) since 03:12:09; 41 readings missed. The "
                     "device there now is FT232R USB UART, serial number B7."));
    run.waitingForDevice = false;
    warnings.noValidReply = "no reply came";
    run.pendingLines = 2;
    run.pendingFile = "/media/stick/run.txt";
    run.recordProblem = "run.txt.json.tmp: Read-only file system";
    // Once the wait ends, the missing reply, the waiting lines and the record problem remain, in
    // that order.
    QCOMPARE(QString::fromStdString(FormatRunAlert(run, warnings)),
             QString("No valid reply from the amplifier: no reply came | 2 lines waiting to be "
                     "written to run.txt | The run record could not be written: "
                     "run.txt.json.tmp: Read-only file system"));
}

// Only ticks with readingDue change noValidReply. A failed reading sets it. A missed reading
// clears it, because the device is known to be gone. An answered reading clears it too.
void RunStatusTextTest::warningsFollowTheTicks() {
    RunWarnings warnings;
    TickReport bad;
    bad.readingDue = true;
    bad.Add(RunEventKind::ReadingFailed, "no reply");
    warnings.Update(bad);
    QCOMPARE(warnings.noValidReply, std::string("no reply"));

    TickReport idleTick;  // no reading: nothing changes
    warnings.Update(idleTick);
    QCOMPARE(warnings.noValidReply, std::string("no reply"));

    TickReport waiting;  // the device is gone: no reply is expected, the head line says so
    waiting.readingDue = true;
    waiting.Add(RunEventKind::ReadingMissed, "/dev/ttyUSB0: No such file or directory");
    warnings.Update(waiting);
    QCOMPARE(warnings.noValidReply, std::string());

    warnings.Update(bad);
    TickReport good;
    good.readingDue = true;
    good.Add(RunEventKind::ReadingAnswered);
    warnings.Update(good);
    QCOMPARE(warnings.noValidReply, std::string());
    // lastOutage was never set here, and an answered reading leaves it empty.
    QCOMPARE(warnings.lastOutage, std::string());
}

void RunStatusTextTest::aDeviceBackAndGoneAgainInOneTickTellsTheOutageThatEnded() {
    RunWarnings warnings;
    warnings.noValidReply = "no reply";
    TickReport tick;
    tick.readingDue = true;
    // Add returns a reference to the new event, so its outage is filled in place before Update
    // reads it.
    Outage& ended = tick.Add(RunEventKind::DeviceBack).outage;
    ended.lostMs = 1000;
    ended.backMs = 1000 + 192000;
    ended.lostUtcMs = k031209;
    ended.backUtcMs = k031521;
    ended.missedReadings = 42;
    // The reading right after the return found it gone again.
    Outage& again = tick.Add(RunEventKind::DeviceLost, "/dev/ttyUSB0: the device hung up").outage;
    again.lostUtcMs = k031521;
    again.missedReadings = 1;
    warnings.Update(tick);
    // The two UTC instants appear as times of day. Both the millisecond pair and the UTC pair span
    // 192 s, shown as 3 min 12 s.
    QCOMPARE(warnings.lastOutage, std::string("The device was gone from 03:12:09 to 03:15:21 "
                                              "(3 min 12 s); 42 readings missed"));
    QCOMPARE(warnings.noValidReply, std::string());
}

// FormatWaitingLines serves a run that has ended. It needs only the pending fields and always ends
// with the retry notice.
void RunStatusTextTest::linesOfAnEndedRunStayInSight() {
    RunState run;
    run.pendingLines = 1;
    run.pendingFile = "/media/stick/run.txt";
    QCOMPARE(QString::fromStdString(FormatWaitingLines(run)),
             QString("1 line waiting to be written to run.txt; retrying every second"));
    run.pendingLines = 12;
    // A reason, once set, follows the file's base name after ": ".
    run.pendingReason = "/media/stick/run.txt: Read-only file system";
    QCOMPARE(QString::fromStdString(FormatWaitingLines(run)),
             QString("12 lines waiting to be written to run.txt: /media/stick/run.txt: "
                     "Read-only file system; retrying every second"));
}

QTEST_MAIN(RunStatusTextTest)
#include "test_run_status_text.moc"
