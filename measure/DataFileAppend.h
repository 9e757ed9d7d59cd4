#pragma once
// The file calls the data file's append needs, each system's own spelled once
// (DataFileAppendPosix.cpp, DataFileAppendWin.cpp).

#include <cstdint>
#include <cstdio>

int DescriptorOf(std::FILE* file);
// The stream's position in 64 bits (a long run's file may outgrow a 32-bit long); -1 when
// unknown.
std::int64_t PositionOf(std::FILE* file);
// Flushes the descriptor's file to the disk (fsync; FlushFileBuffers on Windows).
bool SyncDescriptor(int fd);
// Cuts the descriptor's file to length bytes.
bool CutDescriptor(int fd, std::int64_t length);
