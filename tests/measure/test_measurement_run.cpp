#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "DefaultDevices.h"
#include "OpenFiles.h"
#include "ScriptedRun.h"

namespace {

class RunTest : public ::testing::Test, protected ScriptedRun {
protected:
    RunTest() {
        line->responder = Amplifier("1.000", "-12.5", "0.5", "-40.25");
        run.SetRepaintRequest([this] { ++repaints; });
        clock.Advance(10000);
    }
    bool Begin(int interval = 2) {
        EXPECT_TRUE(run.ChooseDataFile(path).ok);
        return run.BeginMeasurement(1, interval);
    }

    int repaints = 0;
};

TEST_F(RunTest, BeginOpensSettlesDiscardsAndSendsLocl1) {
    line->Inject("stale bytes from before\r");
    store.count = 17;
    state.currentNext = true;  // as a previous run with an odd number of readings leaves it
    const int sleptBefore = clock.Slept();
    ASSERT_TRUE(Begin(5));
    EXPECT_EQ(factory.lastDevice, kCom2Device);  // nPort 1 is COM2
    EXPECT_EQ(clock.Slept() - sleptBefore, 300);
    EXPECT_TRUE(line->input.empty());
    EXPECT_EQ(line->wire, "LOCL 1\r");
    EXPECT_EQ(store.count, 0);
    EXPECT_EQ(state.measuring, 1);
    EXPECT_EQ(state.ticksPerReading, 5);
    EXPECT_EQ(state.tickCount, 0);
    EXPECT_FALSE(state.currentNext);
    EXPECT_DOUBLE_EQ(state.startTime, clock.Milliseconds() * 0.001);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(RunTest, StartThatFailsChangesNothingOfThePreviousRun) {
    struct Case {
        const char* name;
        void (*breakLine)(FakeLine&);
        MeasurementRun::BeginFailure failure;
        std::string errorMentions;
    };
    const Case cases[] = {
        {"port cannot be opened", [](FakeLine& l) { l.openFails = true; },
         MeasurementRun::BeginFailure::PortNotOpened, "/dev/fake: Permission denied"},
        {"LOCL 1 cannot be sent", [](FakeLine& l) { l.writesTimeOut = true; },
         MeasurementRun::BeginFailure::AmplifierNotReached,
         "\"LOCL 1\" could not be sent: " + std::string(kCom2Device) + ": a write timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *line = FakeLine();
        line->clock = &clock;
        line->responder = Amplifier("1.000", "-12.5", "0.5", "-40.25");
        // A previous run: three readings at 5 s, one tick into the next interval.
        ASSERT_TRUE(Begin(5));
        TickUntilReading();
        TickUntilReading();
        TickUntilReading();
        clock.Advance(1000);
        run.OnTimer();
        run.StopMeasurement();
        const Readings before = readings;
        const int closes = line->closes;

        c.breakLine(*line);
        EXPECT_FALSE(Begin(2));
        EXPECT_EQ(run.BeginError(), c.failure);
        EXPECT_NE(run.OpenError().find(c.errorMentions), std::string::npos) << run.OpenError();
        EXPECT_EQ(state.measuring, 0);
        EXPECT_EQ(state.port, nullptr);
        EXPECT_EQ(line->closes - closes,
                  c.failure == MeasurementRun::BeginFailure::PortNotOpened ? 0 : 1);
        EXPECT_EQ(store.count, 3);
        EXPECT_EQ(state.ticksPerReading, 5);
        EXPECT_EQ(state.tickCount, 1);
        EXPECT_EQ(run.ReadingsTaken(), 3);
        EXPECT_TRUE(state.currentNext);  // as the previous run left it
        EXPECT_DOUBLE_EQ(readings.voltage, before.voltage);
        EXPECT_DOUBLE_EQ(readings.impedance, before.impedance);
    }
}

TEST_F(RunTest, ReadingComesEveryIntervalTicks) {
    for (int interval : {2, 3, 600}) {
        SCOPED_TRACE(interval);
        ASSERT_TRUE(Begin(interval));
        EXPECT_EQ(TickUntilReading(), interval);
        EXPECT_EQ(TickUntilReading(), interval);
        EXPECT_EQ(run.ReadingsTaken(), 2);
        run.StopMeasurement();
    }
}

TEST_F(RunTest, IdleTicksDoNothing) {
    EXPECT_FALSE(run.OnTimer().readingDue);
    EXPECT_EQ(state.tickCount, 0);
    EXPECT_EQ(repaints, 0);
    EXPECT_EQ(line->wire, "");
}

TEST_F(RunTest, EachReadingStoresASampleAndAppendsALine) {
    ASSERT_TRUE(Begin(2));
    // First reading: the voltage; no current has been measured yet, so it and the impedance
    // are unknown, not a current invented at the floor.
    clock.Advance(88000);  // the reading starts 90 s after the time zero
    TickReport first;
    TickUntilReading(&first);
    // Answered, stored and written: nothing else to tell.
    EXPECT_EQ(Kinds(first), std::vector<RunEventKind>{RunEventKind::ReadingAnswered});
    EXPECT_EQ(first.events[0].reading.quantity, Quantity::Voltage);
    EXPECT_DOUBLE_EQ(readings.elapsedSeconds, 90.0);
    EXPECT_DOUBLE_EQ(readings.voltage, 0.1);
    EXPECT_TRUE(std::isnan(readings.current));
    EXPECT_TRUE(std::isnan(readings.impedance));
    EXPECT_TRUE(std::isnan(readings.impedancePhase));
    ASSERT_EQ(store.count, 1);
    EXPECT_DOUBLE_EQ(store.timeMinutes[0], 1.5);
    EXPECT_TRUE(std::isnan(store.impedance[0]));
    EXPECT_TRUE(std::isnan(store.phase[0]));

    // Second reading: the current, combined with the voltage from before.
    TickUntilReading();
    EXPECT_DOUBLE_EQ(readings.current, 5e-5);
    EXPECT_DOUBLE_EQ(readings.impedance, 0.1 / 5e-5);
    EXPECT_DOUBLE_EQ(readings.impedancePhase, -12.5 - -40.25);
    EXPECT_EQ(store.count, 2);
    EXPECT_EQ(repaints, 2);
    EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"90 0.1 -12.5 nan nan nan nan",
                                                         "92 0.1 -12.5 5e-05 -40.25 2000 27.75"}));
    EXPECT_EQ(line->wire, "LOCL 1\rOUTP ? 3\rOUTP ? 4\rOUTP ? 3\rOUTP ? 4\r");
    EXPECT_EQ(line->dtrLog, "HL");
}

TEST_F(RunTest, ElapsedTimeKeepsCountingPastWhatAnIntOfMillisecondsHolds) {
    ASSERT_TRUE(Begin(600));
    clock.Advance(30LL * 24 * 3600 * 1000);  // 30 days into the run
    TickUntilReading();
    EXPECT_DOUBLE_EQ(readings.elapsedSeconds, 30.0 * 24 * 3600 + 600);
    EXPECT_DOUBLE_EQ(store.timeMinutes[0], (30.0 * 24 * 3600 + 600) * 0.016666666666666666);
}

// The fourth field of a data line: the current as the file holds it.
std::string CurrentColumn(const std::string& line) {
    std::istringstream fields(line);
    std::string field;
    for (int n = 0; n < 4; ++n) fields >> field;
    return field;
}

TEST_F(RunTest, CurrentBelowTheFloorIsRaisedToExactlyTheFloor) {
    // Current replies are in units of 0.1 mA. Near the floor, the replies are picked for the
    // double they scale to: "0.0099999999999999967" gives the double just below 1e-6,
    // "0.0099999999999999985" gives 1e-6 itself, and "0.01" the double just above it.
    struct Case {
        const char* currentReply;
        bool raised;         // true: stored as exactly 1e-6; false: kept, above the floor
        double stored;       // A
        const char* column;  // column 4 of the data file
        double impedance;    // ohm, for 0.1 V
    };
    const Case cases[] = {
        {"0.005", true, 1e-6, "1e-06", 1e5},  // 5e-7
        {"0", true, 1e-6, "1e-06", 1e5},
        {"-3", true, 1e-6, "1e-06", 1e5},
        {"0.0099999999999999967", true, 1e-6, "1e-06", 1e5},
        {"0.0099999999999999985", true, 1e-6, "1e-06", 1e5},
        {"0.01", false, 1e-6, "1e-06", 1e5},
        {"0.02", false, 2e-6, "2e-06", 5e4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentReply);
        line->responder = Amplifier("1.0", "0", c.currentReply, "0");
        ASSERT_TRUE(Begin(2));
        TickUntilReading();
        TickUntilReading();
        if (c.raised) {
            EXPECT_EQ(readings.current, 1e-6);  // exactly: not a neighbour of it
        } else {
            EXPECT_GT(readings.current, 1e-6);  // the floor left it alone
            EXPECT_DOUBLE_EQ(readings.current, c.stored);
        }
        EXPECT_DOUBLE_EQ(readings.impedance, c.impedance);
        const std::vector<std::string> lines = ReadLines(path);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(CurrentColumn(lines[1]), c.column);
        run.StopMeasurement();
    }
}

TEST_F(RunTest, NothingCarriedIntoARunIsPresentedAsMeasured) {
    // Whatever the records hold before a run (what the last run measured, the zeros of a
    // program just started, anything below the floor or not a number), the run's first
    // reading, a voltage, pairs with no current: its current and impedance columns are
    // "nan", never the floor or a value copied from before.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    for (const double carried : {nan, -nan, 0.0, -2e-6, 5e-7, -infinity, 4e-6}) {
        SCOPED_TRACE(carried);
        line->responder = Amplifier("1.0", "0", "0.5", "0");
        readings.current = carried;
        readings.currentPhase = 3.0;
        ASSERT_TRUE(Begin(2));
        TickUntilReading();
        EXPECT_TRUE(std::isnan(readings.current));
        EXPECT_TRUE(std::isnan(readings.currentPhase));
        EXPECT_TRUE(std::isnan(readings.impedance));
        const std::vector<std::string> lines = ReadLines(path);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "2 0.1 0 nan nan nan nan");
        run.StopMeasurement();
    }
}

TEST_F(RunTest, ASecondRunStartsWithNothingMeasuredAndSamplesStartAgain) {
    ASSERT_TRUE(Begin(2));
    TickUntilReading();
    TickUntilReading();
    TickUntilReading();  // odd number of readings: the next one would be a current
    run.StopMeasurement();
    EXPECT_EQ(store.count, 3);
    EXPECT_FALSE(std::isnan(readings.current));

    line->responder = Amplifier("3.0", "1", "9", "2");
    ASSERT_TRUE(Begin(2));
    EXPECT_EQ(store.count, 0);
    TickUntilReading();
    // The new run starts with the voltage; the last run's current is not its own.
    EXPECT_DOUBLE_EQ(readings.voltage, 0.3);
    EXPECT_TRUE(std::isnan(readings.current));
    EXPECT_TRUE(std::isnan(readings.impedance));
    TickUntilReading();
    EXPECT_DOUBLE_EQ(readings.current, 9 * 0.0001);
    EXPECT_DOUBLE_EQ(readings.impedance, 0.3 / (9 * 0.0001));
    EXPECT_EQ(store.count, 2);
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(lines[0].find(' ')), " 0.3 1 nan nan nan nan");
}

#ifdef __linux__
TEST_F(RunTest, NothingHoldsTheDataFileOnceTheRunHasEnded) {
    ASSERT_TRUE(Begin(2));
    TickUntilReading();
    EXPECT_EQ(HandlesOn(path), 1);  // kept during the run, so a deleted file comes back whole
    run.StopMeasurement();
    EXPECT_EQ(HandlesOn(path), 0);  // a USB stick holding it can be unmounted now
}
#endif

TEST_F(RunTest, StopSendsLocl0AndClosesOnceOnly) {
    ASSERT_TRUE(Begin(2));
    run.StopMeasurement();
    EXPECT_EQ(line->wire, "LOCL 1\rLOCL 0\r");
    EXPECT_EQ(line->closes, 1);
    EXPECT_EQ(state.measuring, 0);
    EXPECT_EQ(state.port, nullptr);
    run.StopMeasurement();
    EXPECT_EQ(line->wire, "LOCL 1\rLOCL 0\r");
    EXPECT_EQ(line->closes, 1);
}

TEST_F(RunTest, InvalidReplyRecordsNothingButTheRunGoesOn) {
    ASSERT_TRUE(Begin(2));
    TickUntilReading();  // a good voltage reading
    line->responder = Amplifier("1.0", "0", "ERR", "nan");
    TickReport bad;
    TickUntilReading(&bad);
    ASSERT_EQ(Kinds(bad), std::vector<RunEventKind>{RunEventKind::ReadingFailed});
    EXPECT_NE(bad.events[0].text.find("current amplitude"), std::string::npos);
    EXPECT_EQ(store.count, 1);
    EXPECT_EQ(ReadLines(path).size(), 1u);
    EXPECT_EQ(repaints, 2);  // the window still learns of it
    EXPECT_EQ(state.measuring, 1);
}

TEST_F(RunTest, SilentAmplifierCostsOneTimeOutPerReading) {
    line->responder = nullptr;
    ASSERT_TRUE(Begin(2));
    TickUntilReading();
    const int before = clock.Milliseconds();
    TickReport result;
    TickUntilReading(&result);
    // Two seconds of ticks plus the time-out of the amplitude query; no phase query follows.
    EXPECT_EQ(clock.Milliseconds() - before, 2000 + 300);
    EXPECT_EQ(line->wire, "LOCL 1\rOUTP ? 3\rOUTP ? 3\r");
    EXPECT_EQ(Kinds(result), std::vector<RunEventKind>{RunEventKind::ReadingFailed});
    EXPECT_EQ(store.count, 0);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(RunTest, DroppedDeviceIsWaitedForAndTheRunGoesOnWhereItWas) {
    ASSERT_TRUE(Begin(2));
    TickUntilReading();  // voltage at 2 s
    TickUntilReading();  // current at 4 s
    ASSERT_EQ(ReadLines(path).size(), 2u);

    line->Unplug();
    TickReport result;
    TickUntilReading(&result);  // due at 6 s: finds the device gone
    ASSERT_EQ(Kinds(result), std::vector<RunEventKind>{RunEventKind::DeviceLost});
    EXPECT_NE(result.events[0].text.find("no longer there"), std::string::npos)
        << result.events[0].text;
    EXPECT_EQ(result.events[0].outage.missedReadings, 1);
    EXPECT_TRUE(run.IsMeasuring());
    EXPECT_TRUE(run.IsWaitingForDevice());
    EXPECT_EQ(state.port, nullptr);

    const int opensBefore = line->opens;
    for (int missed = 2; missed <= 4; ++missed) {
        TickUntilReading(&result);  // 8, 10, 12 s: the device is still gone
        // Lost is told once, not at every missed reading.
        ASSERT_EQ(Kinds(result), std::vector<RunEventKind>{RunEventKind::ReadingMissed});
        EXPECT_EQ(result.events[0].outage.missedReadings, missed);
        EXPECT_NE(result.events[0].text.find("No such file or directory"), std::string::npos);
    }
    EXPECT_EQ(line->opens, opensBefore);         // every attempt was refused
    EXPECT_EQ(factory.lastDevice, kCom2Device);  // the same port each time
    EXPECT_EQ(ReadLines(path).size(), 2u);

    line->Plug();
    line->wire.clear();
    const long long sleptBefore = clock.Slept();
    TickUntilReading(&result);  // 14 s: back, prepared again, and read 300 ms later
    ASSERT_EQ(Kinds(result),
              (std::vector<RunEventKind>{RunEventKind::DeviceBack, RunEventKind::ReadingAnswered}));
    const Outage ended = result.events[0].outage;
    EXPECT_EQ(ended.missedReadings, 4);
    EXPECT_EQ(ended.backMs - ended.lostMs, 4 * 2000);
    EXPECT_FALSE(run.IsWaitingForDevice());
    EXPECT_EQ(clock.Slept() - sleptBefore, 300);  // the settling wait
    EXPECT_EQ(line->wire, "LOCL 1\rOUTP ? 3\rOUTP ? 4\r");
    EXPECT_EQ(line->dtrLog.back(), 'H');  // the reading was the voltage; the current comes next
    EXPECT_TRUE(state.currentNext);
    EXPECT_EQ(state.ticksPerReading, 2);
    EXPECT_EQ(run.ReadingsTaken(), 7);
    EXPECT_EQ(run.ReadingsAnswered(), 3);
    ASSERT_EQ(run.Outages().size(), 1u);
    EXPECT_EQ(run.Outages()[0].backMs, ended.backMs);
    // The same file and time zero: the time column goes on, with a gap. The current from
    // before the outage is not paired with the voltage after it: the chart shows a gap
    // rather than a line across the outage.
    TickUntilReading();
    EXPECT_EQ(ReadLines(path),
              (std::vector<std::string>{
                  "2 0.1 -12.5 nan nan nan nan", "4 0.1 -12.5 5e-05 -40.25 2000 27.75",
                  "14.3 0.1 -12.5 nan nan nan nan", "16.3 0.1 -12.5 5e-05 -40.25 2000 27.75"}));
    EXPECT_EQ(store.count, 4);
    EXPECT_TRUE(std::isnan(store.impedance[2]));
}

TEST_F(RunTest, AfterADropoutTheRunResumesOnlyOnItsOwnDevice) {
    DeviceIdentity own;
    own.serialNumber = "A50285BI";
    own.vendorProduct = "0403:6001";
    own.description = "FT232R USB UART";
    DeviceIdentity other = own;
    other.serialNumber = "B7";
    factory.SetIdentity(kCom2Device, own);
    ASSERT_TRUE(Begin(2));
    TickUntilReading();
    line->Unplug();
    TickUntilReading();  // lost

    // A hub reset brings another setup's adapter back under the run's path: nothing is sent
    // to it, it is named once, and the run keeps waiting.
    factory.SetIdentity(kCom2Device, other);
    line->Plug();
    line->wire.clear();
    TickReport result;
    TickUntilReading(&result);
    ASSERT_EQ(Kinds(result), (std::vector<RunEventKind>{RunEventKind::ForeignDevice,
                                                        RunEventKind::ReadingMissed}));
    EXPECT_NE(result.events[0].text.find("B7"), std::string::npos) << result.events[0].text;
    EXPECT_EQ(result.events[1].text, result.events[0].text);
    EXPECT_EQ(run.ForeignDevice(), result.events[0].text);
    EXPECT_EQ(line->wire, "");
    EXPECT_FALSE(line->open);
    TickUntilReading(&result);
    EXPECT_EQ(Kinds(result), std::vector<RunEventKind>{RunEventKind::ReadingMissed});

    // A device the system has not described yet is not taken, and not told of either.
    factory.SetIdentity(kCom2Device, DeviceIdentity{});
    TickUntilReading(&result);
    EXPECT_EQ(Kinds(result), std::vector<RunEventKind>{RunEventKind::ReadingMissed});
    EXPECT_EQ(line->wire, "");

    // Its own adapter back: resumed, as after any dropout.
    factory.SetIdentity(kCom2Device, own);
    TickUntilReading(&result);
    EXPECT_EQ(Kinds(result),
              (std::vector<RunEventKind>{RunEventKind::DeviceBack, RunEventKind::ReadingAnswered}));
    EXPECT_EQ(line->wire, "LOCL 1\rOUTP ? 3\rOUTP ? 4\r");
    EXPECT_EQ(run.ForeignDevice(), "");
    EXPECT_EQ(run.Outages().at(0).missedReadings, 4);
    EXPECT_EQ(run.Record().deviceIdentity, "FT232R USB UART, serial number A50285BI (0403:6001)");
}

TEST_F(RunTest, RepeatedDropoutsLoseOnlyTheReadingsWhileTheDeviceIsGone) {
    ASSERT_TRUE(Begin(2));
    // Two good readings, then an outage of 1, 2 and 3 missed readings; each return settles
    // 300 ms before its reading.
    for (int outage = 1; outage <= 3; ++outage) {
        for (int reading = 0; reading < 2; ++reading) {
            TickReport result;
            TickUntilReading(&result);
            ASSERT_TRUE(result.Has(RunEventKind::ReadingAnswered));
        }
        line->Unplug();
        for (int missed = 0; missed < outage; ++missed) TickUntilReading();
        line->Plug();
    }
    TickReport back;
    TickUntilReading(&back);
    EXPECT_TRUE(back.Has(RunEventKind::DeviceBack));

    std::vector<std::string> times;
    for (const std::string& text : ReadLines(path)) times.push_back(text.substr(0, text.find(' ')));
    EXPECT_EQ(times, (std::vector<std::string>{"2", "4", "8.3", "10.3", "16.6", "18.6", "26.9"}));
    ASSERT_EQ(run.Outages().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(run.Outages()[i].missedReadings, i + 1) << i;
        EXPECT_EQ(run.Outages()[i].backMs - run.Outages()[i].lostMs, (i + 1) * 2000) << i;
    }
}

TEST_F(RunTest, ADeviceBackOnlyForAMomentTellsTheOutageThatEndedAndTheNewOne) {
    ASSERT_TRUE(Begin(2));
    TickUntilReading();
    line->Unplug();
    TickUntilReading();  // gone
    TickUntilReading();  // still gone
    line->Plug();
    // It takes "LOCL 1" and is gone again before the reading.
    line->vanishAfterWrites = static_cast<int>(line->wire.size() + std::string("LOCL 1\r").size());
    TickReport result;
    TickUntilReading(&result);
    // Both, in the order they happened.
    ASSERT_EQ(Kinds(result),
              (std::vector<RunEventKind>{RunEventKind::DeviceBack, RunEventKind::DeviceLost}));
    const Outage& ended = result.events[0].outage;
    EXPECT_EQ(ended.missedReadings, 2);
    EXPECT_GE(ended.backMs, ended.lostMs);
    EXPECT_EQ(result.events[1].outage.backMs, -1);
    EXPECT_EQ(result.events[1].outage.missedReadings, 1);
    ASSERT_EQ(run.Outages().size(), 2u);
    EXPECT_EQ(run.Outages()[0].backMs, ended.backMs);
    EXPECT_TRUE(run.IsWaitingForDevice());
}

TEST_F(RunTest, StopWhileWaitingEndsTheRunAtOnce) {
    ASSERT_TRUE(Begin(2));
    TickUntilReading();
    line->Unplug();
    TickUntilReading();
    ASSERT_TRUE(run.IsWaitingForDevice());
    line->wire.clear();
    const long long before = clock.Milliseconds();
    run.StopMeasurement();
    EXPECT_EQ(clock.Milliseconds(), before);
    EXPECT_EQ(line->wire, "");  // there is no device to send "LOCL 0" to
    EXPECT_FALSE(run.IsMeasuring());
    EXPECT_FALSE(run.IsWaitingForDevice());
    ASSERT_EQ(run.Outages().size(), 1u);
    EXPECT_EQ(run.Outages()[0].backMs, -1);  // it never came back during the run
    EXPECT_EQ(ReadLines(path).size(), 1u);
}

TEST_F(RunTest, WriteTimeOutIsAFailedReadingNotALostDevice) {
    ASSERT_TRUE(Begin(2));
    line->writesTimeOut = true;
    TickReport result;
    TickUntilReading(&result);
    ASSERT_EQ(Kinds(result), std::vector<RunEventKind>{RunEventKind::ReadingFailed});
    EXPECT_FALSE(run.IsWaitingForDevice());
    EXPECT_NE(result.events[0].text.find("could not be sent"), std::string::npos);
    line->writesTimeOut = false;
    TickUntilReading(&result);
    EXPECT_EQ(Kinds(result), std::vector<RunEventKind>{RunEventKind::ReadingAnswered});
    EXPECT_EQ(ReadLines(path).size(), 1u);
    EXPECT_TRUE(run.Outages().empty());
}

TEST_F(RunTest, RepaintIsRequestedAlsoWhenTheLineWaits) {
    ASSERT_TRUE(Begin(2));
    run.m_strDataFile = dir.File("missing/run.txt");
    TickReport result;
    TickUntilReading(&result);
    EXPECT_EQ(repaints, 1);
    ASSERT_EQ(Kinds(result), (std::vector<RunEventKind>{RunEventKind::ReadingAnswered,
                                                        RunEventKind::LinesWaiting}));
    EXPECT_EQ(result.events[1].lines, 1u);
    EXPECT_NE(result.events[1].text.find("No such file or directory"), std::string::npos);
    EXPECT_EQ(store.count, 1);
    EXPECT_EQ(run.PendingLines(), 1u);

    std::filesystem::create_directory(dir.Path() / "missing");
    TickUntilReading(&result);
    EXPECT_EQ(Kinds(result), (std::vector<RunEventKind>{RunEventKind::ReadingAnswered,
                                                        RunEventKind::LinesCaughtUp}));
    EXPECT_EQ(run.PendingLines(), 0u);
    EXPECT_EQ(ReadLines(run.m_strDataFile).size(), 2u);
}

TEST_F(RunTest, FullStoreRefusesSamplesWhileTheFileGetsEveryLine) {
    ASSERT_TRUE(Begin(2));
    TickReport result;
    TickUntilReading(&result);
    EXPECT_EQ(Kinds(result), std::vector<RunEventKind>{RunEventKind::ReadingAnswered});
    EXPECT_EQ(store.count, 1);
    // As when the memory has run out: the store takes no more samples.
    store.capacity = 1;
    for (int i = 0; i < 3; ++i) {
        TickUntilReading(&result);
        // The file still gets the line: no lines wait.
        EXPECT_EQ(Kinds(result), (std::vector<RunEventKind>{RunEventKind::ReadingAnswered,
                                                            RunEventKind::StoreFull}));
    }
    EXPECT_EQ(store.count, 1);
    EXPECT_EQ(store.refused, 3);
    EXPECT_EQ(ReadLines(path).size(), 4u);
}

TEST_F(RunTest, DirectPortNameBypassesTheMap) {
    ASSERT_TRUE(run.ChooseDataFile(path).ok);
    EXPECT_TRUE(run.BeginMeasurementOn("/dev/pts/7", 2));
    EXPECT_EQ(factory.lastDevice, "/dev/pts/7");
    ports.SimulateAll();
    run.StopMeasurement();
    EXPECT_TRUE(run.BeginMeasurement(3, 2));
    EXPECT_EQ(factory.lastDevice, "sim");
}

TEST_F(RunTest, ARunWithoutADataFileLeavesNoRecordInTheCurrentFolder) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const bool begun = run.BeginMeasurementOn("/dev/pts/7", 2);
    run.StopMeasurement();
    std::filesystem::current_path(before);
    EXPECT_TRUE(begun);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
