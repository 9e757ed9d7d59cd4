// Event marks: the note a person gives them, their place in the run record (stamped when the
// command is given, kept in time order, written at once) and reading them back.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "ScriptedRun.h"
#include "measure/EventNote.h"
#include "measure/IsoTime.h"
#include "measure/RunRecord.h"
#include "measure/RunRecordReader.h"

namespace {
// The run record sits beside the data file under the same name with .json appended; parse throws
// on text that is not JSON, which fails the test.
nlohmann::json ReadRecord(const std::string& dataFile) {
    return nlohmann::json::parse(ReadWholeFile(dataFile + ".json"));
}

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}
}  // namespace

// Refuse rejects any line break with a problem text, as a dialog does. Fold turns line breaks and
// control characters into blanks, drops a trailing carriage return and cuts an overlong note,
// setting cut. Both replace bytes that are not valid UTF-8, and the limit falls between 200 and
// 201 code points. Worked cut: 99 times "ab" plus "a" is 199 code points and the 200th is a blank,
// so the cut keeps 200 and the trailing blank goes, leaving 199.
TEST(EventNote, KeepsOneLineOfAnyScriptAndRefusesOrFoldsTheRest) {
    const std::string cyrillic200 = Repeat("\xD0\x96", 200);  // 200 characters, 400 bytes
    struct Case {
        const char* name;
        std::string raw;
        NoteLineBreaks breaks;
        bool ok;
        std::string kept;
        bool cut;
    } const cases[] = {
        {"plain", "added salt", NoteLineBreaks::Refuse, true, "added salt", false},
        {"quotes and backslash kept", "the \"big\" cell \\ 2", NoteLineBreaks::Refuse, true,
         "the \"big\" cell \\ 2", false},
        {"accents, CJK and emoji kept",
         "Salz hinzugef\xC3\xBCgt \xE5\x8A\xA0\xE7\x9B\x90 \xF0\x9F\xA7\x82",
         NoteLineBreaks::Refuse, true,
         "Salz hinzugef\xC3\xBCgt \xE5\x8A\xA0\xE7\x9B\x90 \xF0\x9F\xA7\x82", false},
        {"empty: a bare mark", "", NoteLineBreaks::Refuse, true, "", false},
        {"blanks trimmed", "  heater on\t", NoteLineBreaks::Refuse, true, "heater on", false},
        {"newline refused in a dialog", "salt\nheater", NoteLineBreaks::Refuse, false, "", false},
        {"carriage return refused", "salt\rheater", NoteLineBreaks::Refuse, false, "", false},
        {"line separator refused", "salt\xE2\x80\xA8heater", NoteLineBreaks::Refuse, false, "",
         false},
        {"newline folded from a pipe", "salt\nheater", NoteLineBreaks::Fold, true, "salt heater",
         false},
        {"CR LF line end dropped", "added salt\r", NoteLineBreaks::Fold, true, "added salt", false},
        {"escape folded", "a\x1b[31mb", NoteLineBreaks::Fold, true, "a [31mb", false},
        {"200 code points of two bytes fit", cyrillic200, NoteLineBreaks::Refuse, true, cyrillic200,
         false},
        {"201 refused in a dialog", cyrillic200 + "x", NoteLineBreaks::Refuse, false, "", false},
        {"201 cut from a pipe", cyrillic200 + "x", NoteLineBreaks::Fold, true, cyrillic200, true},
        {"a cut ending in a blank loses it", Repeat("ab", 99) + "a xyz", NoteLineBreaks::Fold, true,
         Repeat("ab", 99) + "a", true},
        {"stray byte replaced",
         "ab\xFF"
         "c",
         NoteLineBreaks::Refuse, true,
         "ab\xEF\xBF\xBD"
         "c",
         false},
        {"cut-short sequence replaced", "ab\xE5\x8A", NoteLineBreaks::Fold, true,
         "ab\xEF\xBF\xBD\xEF\xBF\xBD", false},
        {"overlong slash replaced", "\xC0\xAF", NoteLineBreaks::Fold, true,
         "\xEF\xBF\xBD\xEF\xBF\xBD", false},
        {"surrogate replaced", "\xED\xA0\x80", NoteLineBreaks::Fold, true,
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false},
    };
    for (const Case& c : cases) {
        const EventNoteCheck check = CheckEventNote(c.raw, c.breaks);
        EXPECT_EQ(check.ok, c.ok) << c.name;
        // A problem text is given exactly when the note is refused.
        EXPECT_EQ(check.problem.empty(), c.ok) << c.name;
        if (!c.ok) continue;
        EXPECT_EQ(check.text, c.kept) << c.name;
        EXPECT_EQ(check.cut, c.cut) << c.name;
        // Whatever was kept, cut or replaced must still be within the limit, counted in code
        // points rather than bytes.
        EXPECT_LE(CountCodePoints(check.text), kMaxEventNoteChars) << c.name;
    }
}

// ParseUtc takes a zone of Z or an offset, and a fraction of any length. So 04:00:00.3+01:00 is
// 03:00:00.300Z, the same millisecond count as the first row. An impossible date, a blank in place
// of T, a missing zone and an empty text are refused.
TEST(RunRecordReader, ParsesTheCalendarTimesItWrites) {
    struct Case {
        const char* text;
        bool ok;
        long long utcMs;
    } const cases[] = {
        {"2026-12-11T03:00:00.300Z", true, 1796958000300},
        {"2026-12-11T03:00:00Z", true, 1796958000000},
        {"2026-12-11T04:00:00.3+01:00", true, 1796958000300},
        {"1970-01-01T00:00:00.000Z", true, 0},
        {"2026-02-30T00:00:00Z", false, 0},
        {"2026-12-11 03:00:00Z", false, 0},
        {"2026-12-11T03:00:00", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // A sentinel, so a success must really write ms; after a failure ms is not checked.
        long long ms = -7;
        EXPECT_EQ(ParseUtc(c.text, &ms), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(ms, c.utcMs) << c.text;
        }
    }
}

// ScriptedRun supplies the run, its fake clock and line, the data path and the folder used by
// these tests.
class EventMarkTest : public ::testing::Test, protected ScriptedRun {
protected:
    EventMarkTest() { line->responder = Amplifier("1.000", "-12.5", "0.5", "-40.25"); }

    // A failed assertion here returns only from Begin, so the test body goes on and its later
    // checks fail as well.
    void Begin() {
        ASSERT_TRUE(run.ChooseDataFile(path).ok);
        ASSERT_TRUE(run.BeginMeasurement(0, 2));
        run.SetTimeZero();  // as the Start command does, at clock 300 ms
    }
};

// The stamp fixes the mark's time when the command is given, so adding it 20 s later, after the
// run has stopped, still records 3.234 s.
TEST_F(EventMarkTest, AMarkLandsInTheRecordAtTheTimeTheCommandWasGiven) {
    Begin();
    clock.Advance(3234);  // 3.234 s into the run
    const MeasurementRun::EventStamp stamp = run.StampEvent();
    clock.Advance(20000);  // the note takes its time to type; the run goes on and then stops
    TickUntilReading();
    run.StopMeasurement();
    std::string error;
    ASSERT_TRUE(run.AddEvent(stamp, "added \"NaCl\" \xE2\x80\x93 0.1 M", &error)) << error;

    const nlohmann::json record = ReadRecord(path);
    ASSERT_EQ(record["events"].size(), 1u);
    EXPECT_EQ(record["events"][0]["t_s"], 3.234);
    // Worked: time zero was taken at clock 300 ms, so 3.234 s into the run is 3.534 s past the
    // clock's UTC at zero.
    EXPECT_EQ(record["events"][0]["utc"], "2026-12-11T03:00:03.534Z");  // time zero at 0.300
    EXPECT_EQ(record["events"][0]["text"], "added \"NaCl\" \xE2\x80\x93 0.1 M");
    EXPECT_EQ(record["end_reason"], "stopped");  // the rest of the record as the run left it
    // The data file stays seven columns: a mark adds no line.
    const std::string data = ReadWholeFile(path);
    ASSERT_GT(run.ReadingsAnswered(), 0);
    EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), run.ReadingsAnswered());
}

// Worked: with time zero at clock 300, later is stamped at 5.0 s, then the clock steps back 3 s,
// so earlier and same both stamp 2.0 s. Sorting by time puts earlier first and later last, and
// same, equal in time but added after earlier, follows it, so ties keep the order of adding.
TEST_F(EventMarkTest, MarksStayInTimeOrderAndSurviveTheRecordsLaterWrites) {
    Begin();
    clock.Advance(5000);
    const auto later = run.StampEvent();
    clock.Advance(-3000);  // a stamp taken earlier but added second (two dialogs, one slow)
    const auto earlier = run.StampEvent();
    std::string error;
    ASSERT_TRUE(run.AddEvent(later, "later", &error));
    ASSERT_TRUE(run.AddEvent(earlier, "", &error));
    const auto same = run.StampEvent();
    ASSERT_TRUE(run.AddEvent(same, "same time, given after", &error));
    TickUntilReading();
    run.StopMeasurement();  // rewrites the record

    const nlohmann::json events = ReadRecord(path)["events"];
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["text"], "");
    EXPECT_EQ(events[1]["text"], "same time, given after");
    EXPECT_EQ(events[2]["text"], "later");

    RunRecord read;
    ASSERT_TRUE(ReadRunRecord(path, &read, &error)) << error;
    ASSERT_EQ(read.events.size(), 3u);
    // Read back, the UTC keeps the 300 ms offset of time zero: the clock's zero plus 300 ms plus 5
    // s.
    EXPECT_DOUBLE_EQ(read.events[2].tSeconds, 5.0);
    EXPECT_EQ(read.events[2].utcMs, FakeClock::kUtcAtZero + 5300);
    EXPECT_EQ(read.startedUtcMs, FakeClock::kUtcAtZero + 300);
    EXPECT_EQ(read.endReason, "stopped");
}

// The stamp carries its run, so adding it after the second run has begun writes to the first run's
// record and leaves the second run's events empty.
TEST_F(EventMarkTest, AMarkOfARunThatEndedBeforeTheNextBeganGoesToItsOwnRecord) {
    Begin();
    clock.Advance(4000);
    const auto stamp = run.StampEvent();
    run.StopMeasurement();
    const std::string first = path;
    path = dir.File("second.txt");
    Begin();
    std::string error;
    ASSERT_TRUE(run.AddEvent(stamp, "belongs to the first run", &error)) << error;
    EXPECT_EQ(ReadRecord(first)["events"][0]["text"], "belongs to the first run");
    EXPECT_TRUE(ReadRecord(path)["events"].empty());
}

// A stamp's line is the count of readings answered so far, the count the data file reaches once
// any lines still waiting are written.
TEST_F(EventMarkTest, AStampKnowsTheDataLineLastTakenAtIt) {
    Begin();
    EXPECT_EQ(run.StampEvent().line, 0);  // nothing taken yet
    for (std::int64_t lines = 1; lines <= 3; ++lines) {
        TickUntilReading();
        ASSERT_EQ(run.ReadingsAnswered(), lines);
        // The same numbering as the lines of the data file, written or still waiting.
        EXPECT_EQ(run.StampEvent().line, lines);
        const std::string data = ReadWholeFile(path);
        EXPECT_EQ(std::count(data.begin(), data.end(), '\n') + run.LinesWaiting(), lines);
    }
}

// With no run begun, there is nothing to stamp against: the stamp is marked invalid and adding it
// fails with a reason.
TEST_F(EventMarkTest, NoRunNoMark) {
    const auto stamp = run.StampEvent();
    EXPECT_FALSE(stamp.valid);
    std::string error;
    EXPECT_FALSE(run.AddEvent(stamp, "x", &error));
    EXPECT_FALSE(error.empty());
}

// The record is written by hand with an extra key; replacing its events must carry that key over
// along with end_reason, and must leave no .json.tmp file behind.
TEST(RunRecordEvents, AnEndedRecordsEventsAreReplacedAndEverythingElseKept) {
    TempDir dir;
    const std::string data = dir.File("run.txt");
    std::ofstream(data + ".json")
        << R"({"format":"varkel-run","started_utc":"2026-12-11T03:00:00.000Z",
        "future_key":[1,2],"events":[],"ended_utc":"2026-12-11T04:00:00.000Z","end_reason":"stopped"})";
    std::string error;
    const std::vector<RunRecord::Event> events = {{60.5, 1796958060500, "heater on"}};
    ASSERT_TRUE(ReplaceRunRecordEvents(data, events, &error)) << error;
    const nlohmann::json record = ReadRecord(data);
    EXPECT_EQ(record["future_key"], nlohmann::json::parse("[1,2]"));
    EXPECT_EQ(record["events"][0]["t_s"], 60.5);
    // 60.5 s after the 03:00:00.000 start is 03:01:00.500, which agrees with the UTC in
    // milliseconds given for the event.
    EXPECT_EQ(record["events"][0]["utc"], "2026-12-11T03:01:00.500Z");
    EXPECT_EQ(record["end_reason"], "stopped");
    EXPECT_FALSE(std::filesystem::exists(data + ".json.tmp"));
}

// A record whose end_reason is running is still being recorded, so it is refused and left exactly
// as written; a data file with no record is refused with an error naming its .json path.
TEST(RunRecordEvents, ARecordStillRunningElsewhereIsNotEdited) {
    TempDir dir;
    const std::string data = dir.File("run.txt");
    const std::string running = R"({"end_reason":"running","events":[]})";
    std::ofstream(data + ".json") << running;
    std::string error;
    EXPECT_FALSE(ReplaceRunRecordEvents(data, {{1.0, 0, "x"}}, &error));
    EXPECT_NE(error.find("still being recorded"), std::string::npos) << error;
    EXPECT_EQ(ReadWholeFile(data + ".json"), running);

    EXPECT_FALSE(ReplaceRunRecordEvents(dir.File("none.txt"), {}, &error));  // no record
    EXPECT_NE(error.find("none.txt.json"), std::string::npos) << error;
}
