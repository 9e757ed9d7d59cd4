#pragma once
// Ticks of a clock-time axis: the axis runs in minutes since a calendar start, the ticks sit
// on whole seconds, minutes, hours or days of the local clock and read as the time of day
// ("14:30", "14:30:15") or, at midnight and for steps of days, as the date ("Dec 14"). The
// zone comes as a function, so the rules of daylight-saving time are the caller's (the C
// library's in the program, a fixed table in a test). Pure functions, no surface.

#include "graph/TickList.h"

// Ticks within [loMinutes, hiMinutes] for axis.clockStartUtcMs and axis.pfnZoneOffset.
// Steps run 1, 2, 5, 10, 15, 30 s; 1, 2, 5, 10, 15, 30 min; 1, 2, 3, 6, 12 h; 1, 2 days;
// 1, 2, 4 weeks (from Mondays). level 0 takes the finest step giving at most 7.5 steps over
// the range; each higher level the next coarser. Steps of up to an hour follow the clock
// through a change of offset (a repeated hour is ticked twice, a skipped one not at all);
// longer steps fall on local midnight or whole hours of the local day. Values are minutes
// since the start. False, ticks empty, when the level leaves no tick in the range or the
// range is not finite and increasing.
bool ClockTicks(double loMinutes, double hiMinutes, const AxisLabelling& axis, int level,
                TickList& ticks);

// The label of a clock tick at local clock reading localSeconds (seconds since 1970 as the
// local clock reads them): the date "Dec 14" at midnight or for a step of a day or more,
// else "14:30", with seconds when the step is under a minute.
int FormatClockLabel(char (&szLabel)[kTickLabelSize], long long localSeconds,
                     long long stepSeconds);
