// A run longer than a block of the sample store, time-compressed with a fake clock: the
// store grows into its next block, every sample kept, while the data file gets every line.

#include <gtest/gtest.h>

#include <filesystem>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "FakeClock.h"
#include "FakeSerialPort.h"
#include "TempDir.h"
#include "measure/MeasurementRun.h"
#include "measure/PortMap.h"

namespace {
// Memory-backed when the system offers it, so 70,000 synced lines stay quick.
std::filesystem::path QuickTemporaryBase() {
#ifdef _WIN32
    // Under Wine, Linux's memory-backed folder shows through the Z: drive.
    const std::filesystem::path shm = "Z:\\dev\\shm";
    if (std::filesystem::is_directory(shm)) return shm;
#else
    const std::filesystem::path shm = "/dev/shm";
    if (std::filesystem::is_directory(shm) && ::access(shm.c_str(), W_OK | X_OK) == 0) return shm;
#endif
    return std::filesystem::temp_directory_path();
}
}  // namespace

TEST(LongRun, ReadingsBeyondTheFirstBlockAllReachTheStoreAndTheFile) {
    const TempDir dir(QuickTemporaryBase());
    const std::string path = dir.File("long.txt");

    auto line = std::make_shared<FakeLine>();
    line->responder = Amplifier("1.0", "-10", "2.0", "-40");
    FakeClock clock;
    FakePortFactory factory(line, &clock);
    PortMap ports;
    MeasurementState state;
    Readings readings;
    auto store = std::make_unique<SampleStore>();
    MeasurementRun run(state, readings, *store, clock, ports, factory);
    ASSERT_TRUE(run.ChooseDataFile(path).ok);
    ASSERT_TRUE(run.BeginMeasurement(0, 2));

    constexpr int kReadings = SampleStore::kBlockSamples + 4464;  // 70,000
    long refused = 0;
    for (int reading = 0; reading < kReadings; ++reading) {
        TickReport result;
        for (int tick = 0; tick < 2; ++tick) {
            clock.Advance(1000);
            result = run.OnTimer();
        }
        ASSERT_TRUE(result.Has(RunEventKind::ReadingAnswered));
        ASSERT_FALSE(result.Has(RunEventKind::LinesWaiting));
        if (result.Has(RunEventKind::StoreFull)) ++refused;
    }
    run.StopMeasurement();

    EXPECT_EQ(store->count, kReadings);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(store->refused, 0);
    EXPECT_TRUE(store->timeSorted);
    // Reading k is taken 2k s after the time zero, on both sides of the block boundary.
    for (const int k : {1, SampleStore::kBlockSamples, SampleStore::kBlockSamples + 1, kReadings})
        EXPECT_DOUBLE_EQ(store->timeMinutes[k - 1], k * 2 * 0.016666666666666666) << k;
    // The summaries followed the store: every impedance is known but the first (taken before
    // any current was measured).
    EXPECT_EQ(store->impedanceSummary.Count(), kReadings);
    EXPECT_EQ(store->impedanceSummary.Whole().values.finite, kReadings - 1);
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kReadings));
    EXPECT_EQ(lines.back().substr(0, lines.back().find(' ')), "140000");
}
