// Clock ticks read through the C library's zone rules, with TZ set for the test: a change to
// and from daylight-saving time inside the range.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "graph/ClockTicks.h"
#include "measure/IsoTime.h"

namespace {

constexpr long long kMinuteMs = 60000;

// Central European time by the POSIX rule (needs no zone database): CET, and CEST from the
// last Sunday of March 02:00 to the last Sunday of October 03:00.
class CentralEuropeanTime : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "the Windows C library reads no POSIX zone rule from TZ";
#else
        const char* old = std::getenv("TZ");
        m_hadTz = old != nullptr;
        if (old) m_oldTz = old;
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
#endif
    }
    void TearDown() override {
#ifndef _WIN32
        if (m_hadTz) {
            setenv("TZ", m_oldTz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
#endif
    }
    bool m_hadTz = false;
    std::string m_oldTz;
};

struct Tick {
    double minutes;
    std::string label;
};

std::vector<Tick> TicksOf(long long startUtcMs, double lo, double hi) {
    TickList ticks;
    ClockTicks(lo, hi, {AxisKind::Clock, startUtcMs, LocalUtcOffsetSeconds}, 0, ticks);
    std::vector<Tick> out;
    for (int i = 0; i < ticks.count; ++i) out.push_back({ticks.value[i], ticks.label[i]});
    return out;
}

void ExpectTicks(const std::vector<Tick>& got, const std::vector<Tick>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].minutes, want[i].minutes, 1e-9) << i;
        EXPECT_EQ(got[i].label, want[i].label) << i;
    }
}

}  // namespace

TEST_F(CentralEuropeanTime, HourlyTicksSkipTheHourTheClockJumpsOver) {
    long long start = 0;  // 2026-03-28 23:30 UTC = 00:30 CET; at 01:00 UTC 02:00 becomes 03:00
    ASSERT_TRUE(ParseUtc("2026-03-28T23:30:00Z", &start));
    ExpectTicks(TicksOf(start, 0, 240),
                {{30, "01:00"}, {90, "03:00"}, {150, "04:00"}, {210, "05:00"}});
}

TEST_F(CentralEuropeanTime, HourlyTicksRepeatTheHourTheClockGoesBackOver) {
    long long start = 0;  // 2026-10-24 23:30 UTC = 01:30 CEST; at 01:00 UTC 03:00 becomes 02:00
    ASSERT_TRUE(ParseUtc("2026-10-24T23:30:00Z", &start));
    ExpectTicks(TicksOf(start, 0, 240),
                {{30, "02:00"}, {90, "02:00"}, {150, "03:00"}, {210, "04:00"}});
}

TEST_F(CentralEuropeanTime, LongerStepsStayOnTheLocalHoursOfTheDay) {
    long long start = 0;  // 2026-03-28 12:00 UTC = 13:00 CET, for 36 hours: 6-hour steps
    ASSERT_TRUE(ParseUtc("2026-03-28T12:00:00Z", &start));
    ExpectTicks(TicksOf(start, 0, 36 * 60), {{300, "18:00"},
                                             {660, "Mar 29"},
                                             {960, "06:00"},
                                             {1320, "12:00"},
                                             {1680, "18:00"},
                                             {2040, "Mar 30"}});
}
