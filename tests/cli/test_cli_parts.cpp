// The parts of the headless modes: the tick schedule, the reading of a data file that --plot
// draws (every line of it; the picture itself is checked end to end), and the prefix of their
// messages.

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/cli/MessageStream.h"
#include "app/cli/TickSchedule.h"
#include "measure/MeasurementState.h"
#include "view/RecordedRun.h"

TEST(TickSchedule, NextTickIsTheNextWholeSecondOfTheRunAndSkipsMissedOnes) {
    struct Case {
        long long since, next;
    } const cases[] = {
        {0, 1000},
        {1, 1000},
        {999, 1000},
        {1000, 2000},
        {1999, 2000},
        {3750, 4000},  // a tick whose work blocked 2.75 s: the missed ones are dropped
        {-20, 1000},   // a reading before the origin counts as the origin
        {40LL * 24 * 3600 * 1000 + 1, 40LL * 24 * 3600 * 1000 + 1000},  // beyond an int
    };
    for (const Case& c : cases) EXPECT_EQ(NextTickMs(c.since), c.next) << "since " << c.since;
}

TEST(PlotData, RowsBecomeSamplesInMinutesAndTheLastRowTheReadings) {
    TempDir dir;
    const std::string path = dir.File("run.txt");
    { std::ofstream(path) << "90 0.1 1 2e-06 3 50000 -2\n180 0.2 4 4e-06 5 50000 -1\n"; }
    const RecordedRunLoad load = LoadRecordedRun(path);
    ASSERT_TRUE(load.run) << load.error;
    EXPECT_EQ(load.error, "");
    const std::shared_ptr<const RecordedRun> run = load.run;
    ASSERT_EQ(run->Count(), 2);
    EXPECT_EQ(run->timeMinutes[0], 90 * 0.016666666666666666);
    EXPECT_DOUBLE_EQ(run->timeMinutes[1], 3.0);
    EXPECT_EQ(run->impedance[1], 50000);
    EXPECT_EQ(run->phase[0], -2);
    const Readings& readings = run->last;
    EXPECT_EQ(readings.elapsedSeconds, 180);
    EXPECT_EQ(readings.voltage, 0.2);
    EXPECT_EQ(readings.voltagePhase, 4);
    EXPECT_EQ(readings.current, 4e-6);
    EXPECT_EQ(readings.currentPhase, 5);
    EXPECT_EQ(readings.impedance, 50000);
    EXPECT_EQ(readings.impedancePhase, -1);
}

TEST(PlotData, AFileThatIsNotARunIsNamedWithItsFirstBadLine) {
    TempDir dir;
    const std::string path = dir.File("notes.txt");
    { std::ofstream(path) << "1 2 3 4 5 6 7\n1 2 3 4 5 6 7\nnot a number at all 5 6 7\n"; }
    const RecordedRunLoad load = LoadRecordedRun(path);
    EXPECT_FALSE(load.run);
    EXPECT_EQ(load.errorLine, 3);
    EXPECT_EQ(load.error, "line 3: field 1 \"not\" is not a number");
}

// Standard error of the headless modes: the prefix starts every line, however the text is cut
// into writes, and nothing else is added or lost.
TEST(PrefixedLineStream, EveryLineStartsWithThePrefixWhateverTheWrites) {
    struct Case {
        std::vector<std::string> writes;
        std::string expected;
    } const cases[] = {
        {{}, ""},
        {{"one line\n"}, "varkel: one line\n"},
        {{"two\nlines\n"}, "varkel: two\nvarkel: lines\n"},
        {{"a line ", "in ", "three writes\n"}, "varkel: a line in three writes\n"},
        {{"ends\n", "", "then more\n"}, "varkel: ends\nvarkel: then more\n"},
        {{"no line end yet"}, "varkel: no line end yet"},
        {{"\n\n"}, "varkel: \nvarkel: \n"},
    };
    for (const Case& c : cases) {
        std::ostringstream target;
        PrefixedLineStream stream(target);
        for (const std::string& write : c.writes) stream << write;
        stream.flush();
        EXPECT_EQ(target.str(), c.expected);
        EXPECT_TRUE(stream.good());
    }
    // A number and std::endl go through the same way.
    std::ostringstream target;
    PrefixedLineStream stream(target, "p: ");
    stream << 41 << " of " << 43 << std::endl << "x" << std::endl;
    EXPECT_EQ(target.str(), "p: 41 of 43\np: x\n");
}
