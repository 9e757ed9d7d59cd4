#pragma once
// The port and interval a run starts with unless a person chooses others, and the
// interval's limits: one place for the Setup dialog, the window's Start command and the
// recorder without a window.

// Seconds between readings: the limits a person may choose from, and the default.
constexpr int kMinInterval = 2;
constexpr int kMaxInterval = 600;
constexpr int kDefaultIntervalSeconds = 2;

// The default port, COM2, as the Setup dialog's list index (0 "COM1" .. 3 "COM4").
constexpr int kDefaultPortIndex = 1;

static_assert(kMinInterval <= kDefaultIntervalSeconds && kDefaultIntervalSeconds <= kMaxInterval);
