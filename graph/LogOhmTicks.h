#pragma once
// Ticks of a logarithmic impedance axis: the axis runs in log10 of ohms, the ticks sit at
// round ohm values and read as ohms. Pure functions, no surface.

#include "graph/TickList.h"

// Across a decade or more (hi - lo >= 1): 1, 2 and 5 times the powers of ten, or where that
// gives more than ten ticks, the powers of ten alone, every decade, every 2nd, 5th, 10th...
// Within less than a decade: the ordinary 1-2-5 step of the ohm values between 10^lo and
// 10^hi, at least three intervals. Either way a range of a decade or less holds at least
// three ticks. level 0 is that natural choice; each higher level is sparser (for labels that
// would overlap). Values are log10 of the ohm values. False, ticks empty, when the level
// leaves no tick in the range or lo..hi is not a finite increasing range.
bool LogOhmTicks(double lo, double hi, int level, TickList& ticks);

// An ohm value as a label: below 1000 "%g" ("500", "0.2"), above with a prefix of a power of
// a thousand ("1k", "2.5k", "10M", "1G", "100T"); from 10^15 on "%g" again.
int FormatOhmLabel(char (&szLabel)[kTickLabelSize], double ohms);
