#pragma once
// The headless modes of the program: recording without a window, plotting a data file into
// an image, and listing the serial devices. Each returns the process exit status; every
// line each writes to standard error begins with "varkel: ".

struct CommandLine;

int RecordFromCommandLine(const CommandLine& line);
int PlotFromCommandLine(int argc, char** argv, const CommandLine& line);
int ListPortsFromCommandLine(const CommandLine& line);
