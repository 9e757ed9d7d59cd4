/*
 * These tests cover the text of one data line and the path checks CheckDataFile and
 * CreateDataFile, which report the system's reason on failure. They then cover DataFile, which
 * appends one line per call by path. A line it cannot write is kept and counted in pending, and it
 * is written before later lines on the next append or Flush that succeeds. Create starts a run and
 * Release ends it. A file deleted or emptied mid-run is rewritten with every line of its run, and
 * a write cut short is trimmed back to the last whole line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include <csignal>
#ifdef __linux__
#include <sys/resource.h>
#endif

#include "OpenFiles.h"
#include "TempDir.h"
#include "WindowsRules.h"
#include "measure/DataFile.h"
#include "measure/DataLine.h"

namespace fs = std::filesystem;

namespace {
// Data files are text files: their lines end as the system's text files do.
#ifdef _WIN32
constexpr const char* kLineEnd = "\r\n";
#else
// Only lines written through AppendDataLine end in kLineEnd. DataLine::Text always ends in a bare
// LF.
constexpr const char* kLineEnd = "\n";
#endif
}  // namespace

TEST(DataFileFormat, SevenGeneralNumbersSeparatedBySpaces) {
    // Each value prints with six significant digits and switches to exponent form outside the
    // fixed range. So 1234567.8 becomes 1.23457e+06, 0.000123456789 stays fixed as 0.000123457,
    // and 123456.5 prints as 123456.
    EXPECT_EQ((DataLine{90, 0.1, -12.5, 1e-6, 0, 100000, -12.5}.Text()),
              "90 0.1 -12.5 1e-06 0 100000 -12.5\n");
    EXPECT_EQ((DataLine{0.000123456789, 1234567.8, 2.5, -0.0, 1e300, 123456.5, 1.0 / 3}.Text()),
              "0.000123457 1.23457e+06 2.5 -0 1e+300 123456 0.333333\n");
    // A value not measured is "nan" whatever its sign bit; 0/0 has it set on x86.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Making zero volatile stops the compiler from folding 0/0, so the division happens at run
    // time and yields the sign bit the hardware gives.
    volatile double zero = 0.0;
    EXPECT_EQ((DataLine{2, 0.1, -12.5, nan, -nan, zero / zero, -nan}.Text()),
              "2 0.1 -12.5 nan nan nan nan\n");
}

TEST(DataFile, CheckSaysWhetherCreateWouldWorkAndChangesNothing) {
    TempDir dir;
    const std::string existing = dir.File("run.txt");
    { std::ofstream(existing, std::ios::binary) << "1 2 3 4 5 6 7\n"; }
    const auto modified = fs::last_write_time(existing);
    // The check must leave an existing file's contents and modification time unchanged. For a new
    // name, it must leave no file behind.
    EXPECT_TRUE(CheckDataFile(existing.c_str()).ok);
    EXPECT_EQ(ReadWholeFile(existing), "1 2 3 4 5 6 7\n");
    EXPECT_EQ(fs::last_write_time(existing), modified);

    const std::string fresh = dir.File("new.txt");
    EXPECT_TRUE(CheckDataFile(fresh.c_str()).ok);
    EXPECT_FALSE(fs::exists(fresh));  // nothing left behind

    struct Case {
        std::string path;
        const char* reason;
    } const refused[] = {
        {dir.File("no/such/folder.txt"), "No such file or directory"},
#ifdef _WIN32
        {dir.Path().string(), "Permission denied"},  // Windows opens no folder as a file
#else
        {dir.Path().string(), "Is a directory"},
#endif
    };
    // The error holds the system's text for the failure. The test searches for it inside the
    // message rather than comparing the whole message.
    for (const Case& c : refused) {
        const DataFileResult checked = CheckDataFile(c.path.c_str());
        EXPECT_FALSE(checked.ok) << c.path;
        EXPECT_NE(checked.error.find(c.reason), std::string::npos) << checked.error;
    }
}

TEST(DataFile, CreateMakesAnEmptyFileAndReplacesAnOldOne) {
    TempDir dir;
    const std::string path = dir.File("run.txt");
    { std::ofstream(path) << "old contents\n"; }
    // An existing file is truncated to zero bytes. A missing folder fails with a message that
    // names both the file and the system's reason.
    EXPECT_TRUE(CreateDataFile(path.c_str()).ok);
    EXPECT_EQ(fs::file_size(path), 0u);

    const DataFileResult missingFolder = CreateDataFile(dir.File("no/such/folder.txt").c_str());
    EXPECT_FALSE(missingFolder.ok);
    EXPECT_NE(missingFolder.error.find("No such file or directory"), std::string::npos);
    EXPECT_NE(missingFolder.error.find("folder.txt"), std::string::npos);
}

TEST(DataFile, AppendsOneLinePerCall) {
    TempDir dir;
    const std::string path = dir.File("run.txt");
    DataFile file;
    // With no Create, the first append makes the file. Each call adds exactly one line ending in
    // the system's line end.
    EXPECT_TRUE(file.AppendDataLine(path.c_str(), 2, 0.1, 0, 1e-6, 0, 100000, 0).wroteAll);
    EXPECT_TRUE(file.AppendDataLine(path.c_str(), 4, 0.1, 0, 2e-6, 5, 50000, -5).wroteAll);
    EXPECT_EQ(ReadWholeFile(path), std::string("2 0.1 0 1e-06 0 100000 0") + kLineEnd +
                                       "4 0.1 0 2e-06 5 50000 -5" + kLineEnd);
}

TEST(DataFile, AFileDeletedOrEmptiedMidRunComesBackWithEveryLine) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows does not delete a file held open; FileSharing tests that instead";
#endif
    TempDir dir;
    const std::string path = dir.File("run.txt");
    DataFile file;
    ASSERT_TRUE(file.Create(path.c_str()).ok);
    ASSERT_TRUE(file.AppendDataLine(path.c_str(), 2, 0, 0, 0, 0, 0, 0).wroteAll);
    ASSERT_TRUE(file.AppendDataLine(path.c_str(), 4, 0, 0, 0, 0, 0, 0).wroteAll);

    fs::remove(path);
    EXPECT_TRUE(file.AppendDataLine(path.c_str(), 6, 0, 0, 0, 0, 0, 0).wroteAll);
    EXPECT_EQ(ReadLines(path),
              (std::vector<std::string>{"2 0 0 0 0 0 0", "4 0 0 0 0 0 0", "6 0 0 0 0 0 0"}));

    // Replaced by an empty file of the same name.
    fs::remove(path);
    { std::ofstream recreated(path); }
    EXPECT_TRUE(file.AppendDataLine(path.c_str(), 8, 0, 0, 0, 0, 0, 0).wroteAll);
    EXPECT_EQ(ReadLines(path).size(), 4u);

    // A new run on the same name starts empty, whatever was deleted before.
    fs::remove(path);
    ASSERT_TRUE(file.Create(path.c_str()).ok);
    EXPECT_TRUE(file.AppendDataLine(path.c_str(), 2, 1, 1, 1, 1, 1, 1).wroteAll);
    EXPECT_EQ(ReadLines(path), std::vector<std::string>{"2 1 1 1 1 1 1"});
}

TEST(DataFile, LinesThatCannotBeWrittenWaitAndFollowInOrder) {
    TempDir dir;
    const fs::path folder = dir.Path() / "data";
    fs::create_directory(folder);
    const std::string path = (folder / "run.txt").string();
    DataFile file;
    ASSERT_TRUE(file.AppendDataLine(path.c_str(), 1, 0, 0, 0, 0, 0, 0).wroteAll);

    // The folder is replaced by a plain file: nothing can be opened there.
    fs::rename(folder, dir.Path() / "moved");
    { std::ofstream(folder.string()) << "in the way"; }
    // With a plain file where the folder should be, the open fails. The line is kept, pending
    // counts it, and the error names the file.
    DataFile::Status status = file.AppendDataLine(path.c_str(), 2, 0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(status.wroteAll);
    EXPECT_EQ(status.pending, 1u);
    EXPECT_NE(status.error.find("run.txt"), std::string::npos);
    status = file.AppendDataLine(path.c_str(), 3, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(status.pending, 2u);
    // Flush retries while the path is still blocked, and both lines stay waiting.
    EXPECT_EQ(file.Flush().pending, 2u);

    // The folder comes back: the waiting lines go first, in order.
    fs::remove(folder);
    fs::rename(dir.Path() / "moved", folder);
    status = file.AppendDataLine(path.c_str(), 4, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(status.wroteAll);
    EXPECT_EQ(status.pending, 0u);
    EXPECT_TRUE(status.error.empty());
    EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"1 0 0 0 0 0 0", "2 0 0 0 0 0 0",
                                                         "3 0 0 0 0 0 0", "4 0 0 0 0 0 0"}));
}

TEST(DataFile, LinesOfAnEarlierFileAreNotLostWhenANewFileStarts) {
    TempDir dir;
    const std::string blocked = dir.File("gone/first.txt");
    const std::string second = dir.File("second.txt");
    DataFile file;
    EXPECT_EQ(file.AppendDataLine(blocked.c_str(), 1, 0, 0, 0, 0, 0, 0).pending, 1u);
    // The second file is writable although the first one still is not.
    DataFile::Status status = file.AppendDataLine(second.c_str(), 2, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(status.pending, 1u);
    EXPECT_EQ(ReadLines(second), std::vector<std::string>{"2 0 0 0 0 0 0"});

    fs::create_directory(dir.Path() / "gone");
    // Flush writes lines for any file, not only the last one appended to.
    EXPECT_TRUE(file.Flush().wroteAll);
    EXPECT_EQ(ReadLines(blocked), std::vector<std::string>{"1 0 0 0 0 0 0"});
}

#ifdef __linux__
TEST(DataFile, NothingHoldsTheFileOnceItsRunHasEnded) {
    TempDir dir;
    const std::string path = dir.File("run.txt");
    DataFile file;
    ASSERT_TRUE(file.Create(path.c_str()).ok);
    ASSERT_TRUE(file.AppendDataLine(path.c_str(), 2, 0, 0, 0, 0, 0, 0).wroteAll);
    // During a run, the object holds exactly one handle on the file. Release closes it.
    EXPECT_EQ(HandlesOn(path), 1);  // the guard against deletion, during the run only
    file.Release();
    EXPECT_EQ(HandlesOn(path), 0);
    // Lines written after the run (waiting ones) leave nothing open either.
    ASSERT_TRUE(file.AppendDataLine(path.c_str(), 4, 0, 0, 0, 0, 0, 0).wroteAll);
    EXPECT_EQ(HandlesOn(path), 0);
    EXPECT_EQ(file.LinesWrittenTo(path), 2);
}

TEST(DataFile, AWriteCutShortLeavesNoPartialLine) {
    TempDir dir;
    const std::string path = dir.File("run.txt");
    DataFile file;
    ASSERT_TRUE(file.Create(path.c_str()).ok);
    ASSERT_TRUE(file.AppendDataLine(path.c_str(), 2, 0, 0, 0, 0, 0, 0).wroteAll);
    const std::string firstLine = ReadWholeFile(path);

    // The file may grow by 5 bytes only: the next line gets partly written, then fails.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with EFBIG instead.
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit saved = limit;
    // The cap is the first line plus 5 bytes, so the second line is written partly and then fails.
    limit.rlim_cur = firstLine.size() + 5;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const DataFile::Status status = file.AppendDataLine(path.c_str(), 4, 0.123456, 7, 8, 9, 10, 11);
    // The limit and the signal handler are restored right after the call, so the Flush below and
    // later tests run without the cap.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_FALSE(status.wroteAll);
    EXPECT_EQ(status.pending, 1u);
    EXPECT_NE(status.error.find("File too large"), std::string::npos) << status.error;
    // The partial bytes are cut off, so the file ends on the last whole line and the failed line
    // stays waiting.
    EXPECT_EQ(ReadWholeFile(path), firstLine);  // cut back to the last whole line

    EXPECT_TRUE(file.Flush().wroteAll);
    EXPECT_EQ(ReadWholeFile(path), firstLine + "4 0.123456 7 8 9 10 11\n");
}
#endif

TEST(DataFile, ANewRunCannotTakeAFileWhoseEarlierLinesStillWait) {
    // The folder must be removable while the run holds its file open.
    SKIP_WHERE_AN_OPEN_FILE_PINS_ITS_FOLDER();
    TempDir dir;
    const std::string path = dir.File("gone/run.txt");
    DataFile file;
    fs::create_directory(dir.Path() / "gone");
    ASSERT_TRUE(file.Create(path.c_str()).ok);
    // Removing the folder under the open file makes the next append fail, leaving one line waiting
    // for this path.
    fs::remove_all(dir.Path() / "gone");
    EXPECT_EQ(file.AppendDataLine(path.c_str(), 2, 0, 0, 0, 0, 0, 0).pending, 1u);
    file.Release();

    fs::create_directory(dir.Path() / "gone");
    // Even after the folder returns, Create refuses this path. Creating it empty would drop the
    // waiting line, so it reports linesWaiting and leaves no file.
    const DataFileResult refused = file.Create(path.c_str());
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.linesWaiting);
    EXPECT_EQ(refused.error,
              path + ": 1 line of an earlier run still waits to be written to this file");
    EXPECT_FALSE(fs::exists(path));  // untouched: not created empty over the waiting lines

    // Another name is fine, and the waiting line still reaches its own file.
    const std::string other = dir.File("other.txt");
    // Create on another name succeeds. Appending there also writes the waiting line to its own
    // file, which can now be opened.
    ASSERT_TRUE(file.Create(other.c_str()).ok);
    EXPECT_TRUE(file.AppendDataLine(other.c_str(), 2, 1, 1, 1, 1, 1, 1).wroteAll);
    EXPECT_EQ(ReadLines(path), std::vector<std::string>{"2 0 0 0 0 0 0"});
    EXPECT_EQ(ReadLines(other), std::vector<std::string>{"2 1 1 1 1 1 1"});
    EXPECT_EQ(file.LinesWrittenTo(other), 1);
    EXPECT_EQ(file.LinesWrittenTo(path), 1);  // the earlier run's line, once it got there
}

TEST(DataFile, FullDiskKeepsTheLineAndLeavesNoPartialWrite) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    DataFile file;
    // Opening /dev/full succeeds but every write to it fails for lack of space, so the line stays
    // waiting and the error gives the system's reason.
    const DataFile::Status status = file.AppendDataLine("/dev/full", 1, 2, 3, 4, 5, 6, 7);
    EXPECT_FALSE(status.wroteAll);
    EXPECT_EQ(status.pending, 1u);
    EXPECT_NE(status.error.find("No space left"), std::string::npos) << status.error;
}
