#pragma once
// Where a test is about a POSIX-only behaviour, the rule that leaves it out on Windows, named
// here in one place, with the Windows counterpart that is tested instead.
//
// - Pulling the data file's folder away under a run (renaming or deleting it, as a USB stick
//   pulled out) cannot be done on Windows: the run holds its data file open there, and
//   Windows does not move or delete a folder with an open file in it; a device truly pulled
//   cannot be produced under Wine. Instead: FileSharing.* (tests/measure/test_file_sharing.cpp)
//   checks that nothing takes the file away under the run, and that Stop lets go of it.
//   Tests that need it begin with SKIP_WHERE_AN_OPEN_FILE_PINS_ITS_FOLDER().
// - A deleted file's descriptor (the file written anew from it): Windows does not delete a
//   file held open; the same FileSharing tests instead.
// - RLIMIT_FSIZE (a write cut short), /proc/self/fd (handles on a file) and /dev/full (a full
//   disk) are Linux's; the tests guard them with __linux__ or by the device's presence. A
//   full disk cannot be produced under Wine either, so no Windows test claims to cover it.
// - Pseudo-terminals (tests/serial, the simulator program) are not built for Windows.

#ifdef _WIN32
#define SKIP_WHERE_AN_OPEN_FILE_PINS_ITS_FOLDER()                                            \
    GTEST_SKIP() << "Windows does not move or delete a folder holding the run's open file, " \
                    "and a pulled device cannot be produced under Wine"
#else
#define SKIP_WHERE_AN_OPEN_FILE_PINS_ITS_FOLDER() static_cast<void>(0)
#endif
