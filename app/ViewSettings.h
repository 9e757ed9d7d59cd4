#pragma once
// How the charts are looked at, kept in the program's profile beside the recent-file list:
// section "Settings".

class QString;

// Key "LogImpedanceAxis" (false when absent).
bool ReadLogImpedanceAxis(const QString& profilePath);
// False when the profile cannot be written.
bool WriteLogImpedanceAxis(const QString& profilePath, bool on);

// Key "ClockTimeAxis" of the same section (false when absent): the time axes as the clock.
bool ReadClockTimeAxis(const QString& profilePath);
bool WriteClockTimeAxis(const QString& profilePath, bool on);
