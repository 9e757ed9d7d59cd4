// The files a run writes, shared with other programs. Others read the data file while the
// run writes it, on every system. On Windows the run holds its data file, so no other
// program can delete, rename or overwrite it under the run (Linux lets the name go and the
// file is written anew: DataFile.AFileDeletedOrEmptiedMidRunComesBackWithEveryLine), and it
// lets go of it when the run ends; a reader holding the run record keeps it from being
// replaced there, which the run reports while the old record stays whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "ScriptedRun.h"
#include "TempDir.h"
#include "measure/DataFile.h"
#include "measure/DataFileReader.h"
#include "measure/RunRecord.h"

namespace fs = std::filesystem;

namespace {

TEST(FileSharing, OtherProgramsReadTheDataFileWhileTheRunWritesIt) {
    TempDir dir;
    const std::string path = dir.File("run.txt");
    DataFile file;
    ASSERT_TRUE(file.Create(path.c_str()).ok);
    ASSERT_TRUE(file.AppendDataLine(path.c_str(), 2, 0, 0, 0, 0, 0, 0).wroteAll);

    std::ifstream reader(path, std::ios::binary);
    ASSERT_TRUE(reader.is_open());
    // The run goes on writing while the reader has the file open, and the reader sees it.
    ASSERT_TRUE(file.AppendDataLine(path.c_str(), 4, 0, 0, 0, 0, 0, 0).wroteAll);
    const std::string seen{std::istreambuf_iterator<char>(reader), {}};
    const DataFileContents contents = ParseDataText(seen);
    ASSERT_TRUE(contents.ok) << contents.error;
    EXPECT_EQ(contents.rows.size(), 2u);
    EXPECT_EQ(ReadDataFile(path).rows.size(), 2u);
}

#ifdef _WIN32
TEST(FileSharing, NoOtherProgramTakesTheDataFileAwayDuringItsRun) {
    TempDir dir;
    const std::string path = dir.File("run.txt");
    const std::string moved = dir.File("moved.txt");
    DataFile file;
    ASSERT_TRUE(file.Create(path.c_str()).ok);
    ASSERT_TRUE(file.AppendDataLine(path.c_str(), 2, 0, 0, 0, 0, 0, 0).wroteAll);

    std::error_code error;
    EXPECT_FALSE(fs::remove(path, error));
    EXPECT_TRUE(error) << "deleted under the run";
    error.clear();
    fs::rename(path, moved, error);
    EXPECT_TRUE(error) << "renamed under the run";
    {
        std::ofstream overwrite(path, std::ios::trunc);
        EXPECT_FALSE(overwrite.is_open()) << "emptied under the run";
    }
    ASSERT_TRUE(file.AppendDataLine(path.c_str(), 4, 0, 0, 0, 0, 0, 0).wroteAll);
    EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"2 0 0 0 0 0 0", "4 0 0 0 0 0 0"}));

    // The run has ended: the file is the user's again.
    file.Release();
    error.clear();
    fs::rename(path, moved, error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_TRUE(fs::remove(moved));
}

class RunHoldTest : public ::testing::Test, protected ScriptedRun {
protected:
    RunHoldTest() { line->responder = Amplifier("1.000", "-12.5", "0.5", "-40.25"); }
};

TEST_F(RunHoldTest, TheRunHoldsItsDataFileFromItsFirstLineToStop) {
    ASSERT_TRUE(run.ChooseDataFile(path).ok);
    ASSERT_TRUE(run.BeginMeasurement(1, 2));
    ASSERT_GT(TickUntilReading(), 0);
    std::error_code error;
    EXPECT_FALSE(fs::remove(path, error));
    EXPECT_TRUE(error);
    run.StopMeasurement();
    EXPECT_EQ(ReadLines(path).size(), 1u);
    EXPECT_TRUE(fs::remove(path));  // a USB stick holding it can be removed now
}

TEST(FileSharing, AReaderHoldingTheRunRecordKeepsItWholeAndTheFailureIsReported) {
    TempDir dir;
    const std::string data = dir.File("run.txt");
    const std::string recordFile = RunRecordPath(data);
    RunRecord record;
    record.port = "COM1";
    std::string error;
    ASSERT_TRUE(WriteRunRecord(data, record, &error)) << error;
    const std::string old = ReadWholeFile(recordFile);

    record.port = "COM3";
    {
        std::ifstream reader(recordFile);  // as most readers open: sharing no deletion
        ASSERT_TRUE(reader.is_open());
        EXPECT_FALSE(WriteRunRecord(data, record, &error));
        EXPECT_EQ(error.rfind(recordFile + ": ", 0), 0u) << error;
        EXPECT_GT(error.size(), recordFile.size() + 2) << "no reason given";
        EXPECT_EQ(ReadWholeFile(recordFile), old);
        EXPECT_FALSE(fs::exists(recordFile + ".tmp"));
    }
    // The reader is gone: the next rewrite gets through.
    ASSERT_TRUE(WriteRunRecord(data, record, &error)) << error;
    EXPECT_NE(ReadWholeFile(recordFile).find("\"COM3\""), std::string::npos);
}
#endif

}  // namespace
