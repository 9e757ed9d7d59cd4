#pragma once
// Windows only: the run's data file held open from its first line to the end of its run.
// Windows does not delete, rename or overwrite a file while a handle on it does not share
// that, so the held file cannot be taken away under the run; other programs can still read
// it. The run's lines are written through the held handle itself.

#include <cstdio>
#include <string>

// Opens path (UTF-8) for appending, creating it if absent, shared for reading only: a
// descriptor to hold, or -1 with errno set.
int HoldForAppend(const std::string& path);

// A text-mode stream (CR LF line ends) appending through held; closing it leaves the file
// held. Null with errno set when it cannot be made.
std::FILE* AppendThrough(int held);

// Whether held still reaches its file: false once the device holding it has gone.
bool StillReaches(int held);

// Closes held: the file is free for other programs again.
void LetGo(int held);
