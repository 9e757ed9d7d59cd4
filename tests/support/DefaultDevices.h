#pragma once
// The device each COMn opens when nothing overrides it: the system's own COMn on Windows,
// the n-th built-in serial port /dev/ttyS(n-1) elsewhere.

#ifdef _WIN32
inline constexpr const char* kCom2Device = "COM2";
inline constexpr const char* kCom4Device = "COM4";
#else
inline constexpr const char* kCom2Device = "/dev/ttyS1";
inline constexpr const char* kCom4Device = "/dev/ttyS3";
#endif
