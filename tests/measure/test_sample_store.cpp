// The sample store past its first block, and the summaries it keeps as samples arrive,
// checked against reading every sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "measure/SampleStore.h"

namespace {

// Values with everything a run can hold: noise, lone extremes, unknown (NaN) runs and
// single ones, zero and negative values (which have no logarithm), ties.
double ValueAt(int k) {
    if ((k >= 1000 && k < 1040) || k % 977 == 0) return std::nan("");
    if (k % 1013 == 5) return 0.0;
    if (k % 1777 == 9) return -3.0 - k % 7;
    if (k % 4099 == 11) return 1e6;
    if (k % 3001 == 2) return 1e-3;
    return 100.0 + (k * 7919LL) % 211;  // repeats: ties between equal values
}

// What a scan of samples first .. end-1 finds.
SpanExtremes Scanned(const SampleStore& store, int first, int end) {
    SpanExtremes e;
    for (int i = first; i < end; ++i) e.Add(store.impedance[i], i);
    return e;
}

}  // namespace

TEST(SampleStore, GrowsBlockByBlockKeepingEverySample) {
    auto store = std::make_unique<SampleStore>();
    const int n = 3 * kSampleBlockSize + 123;
    for (int k = 0; k < n; ++k) ASSERT_TRUE(AddSample(*store, k * 0.5, ValueAt(k), -k));
    ASSERT_EQ(store->count, n);
    EXPECT_EQ(store->refused, 0);
    EXPECT_TRUE(store->timeSorted);
    EXPECT_TRUE(store->Summarised());
    const SampleColumn times = store->timeMinutes.Column();
    for (const int k :
         {0, kSampleBlockSize - 1, kSampleBlockSize, 2 * kSampleBlockSize + 1, n - 1}) {
        EXPECT_EQ(store->timeMinutes[k], k * 0.5) << k;
        EXPECT_EQ(times[k], k * 0.5) << k;
        EXPECT_EQ(store->phase[k], -k) << k;
    }
    // The first block is one array, as the store's whole was before it grew.
    EXPECT_EQ(store->timeMinutes.data()[kSampleBlockSize - 1], (kSampleBlockSize - 1) * 0.5);
    EXPECT_EQ(times.Contiguous(kSampleBlockSize), store->timeMinutes.data());
    EXPECT_EQ(times.Contiguous(kSampleBlockSize + 1), nullptr);

    ClearSamples(*store);
    EXPECT_EQ(store->count, 0);
    EXPECT_EQ(store->impedanceSummary.Count(), 0);
    EXPECT_EQ(store->impedanceSummary.Whole().values.finite, 0);
    ASSERT_TRUE(AddSample(*store, 7.0, 1.0, 2.0));
    EXPECT_EQ(store->timeMinutes[0], 7.0);
}

TEST(SampleStore, AStoreAtItsCapacityRefusesSamplesAndCountsThem) {
    SampleStore store;
    store.capacity = 3;
    for (int k = 0; k < 5; ++k) EXPECT_EQ(AddSample(store, k, 1.0, 1.0), k < 3) << k;
    EXPECT_EQ(store.count, 3);
    EXPECT_EQ(store.refused, 2);
    EXPECT_EQ(store.timeMinutes[2], 2.0);
}

TEST(SampleStore, TimesThatGoBackOrAreNotFiniteAreNoted) {
    const std::vector<std::pair<const char*, std::vector<double>>> cases = {
        {"rising", {0, 1, 1, 2}},
        {"back", {0, 2, 1}},
        {"not finite", {0, std::nan(""), 3}},
        {"infinite", {0, HUGE_VAL}},
    };
    for (const auto& [name, times] : cases) {
        SampleStore store;
        for (const double t : times) AddSample(store, t, 1.0, 1.0);
        EXPECT_EQ(store.timeSorted, std::string(name) == "rising") << name;
    }
}

TEST(SampleSummary, AnySpanHasTheExtremesOfReadingEverySample) {
    auto store = std::make_unique<SampleStore>();
    const int n = 300000;  // past the 65,536-sample spans, short of the 2^20 ones
    for (int k = 0; k < n; ++k) AddSample(*store, k, ValueAt(k), 0.0);
    std::vector<std::pair<int, int>> spans = {
        {0, 0},         {0, 1},          {5, 6},      {0, 16},      {1, 17},       {15, 17},
        {0, 256},       {3, 4099},       {999, 1041}, {1000, 1040}, {4096, 65536}, {1, 65537},
        {65535, 65537}, {12345, 299999}, {0, n},      {262144, n},  {n - 17, n},
    };
    for (int k = 0; k < 200; ++k) {  // and a spread of others
        const int a = (k * 104729) % n;
        const int b = std::min(n, a + (k * k * 7907) % 90000);
        spans.push_back({a, b});
    }
    const SampleColumn values = store->impedance.Column();
    for (const auto& [first, end] : spans) {
        const SpanExtremes fast = store->impedanceSummary.Over(values, first, end);
        const SpanExtremes slow = Scanned(*store, first, end);
        EXPECT_EQ(fast.finite, slow.finite) << first << ".." << end;
        EXPECT_EQ(fast.positive, slow.positive) << first << ".." << end;
        if (slow.finite == 0) continue;
        EXPECT_EQ(fast.min, slow.min) << first << ".." << end;
        EXPECT_EQ(fast.max, slow.max) << first << ".." << end;
        // The first sample holding each extreme, as a scan finds it.
        EXPECT_EQ(fast.iMin, slow.iMin) << first << ".." << end;
        EXPECT_EQ(fast.iMax, slow.iMax) << first << ".." << end;
    }

    // The whole run's extremes, with the times of the samples they are over.
    const RunExtremes& whole = store->impedanceSummary.Whole();
    const SpanExtremes all = Scanned(*store, 0, n);
    EXPECT_EQ(whole.values.min, all.min);
    EXPECT_EQ(whole.values.max, all.max);
    EXPECT_EQ(whole.values.positive, all.positive);
    double minPositive = HUGE_VAL, firstPositive = -1, lastPositive = -1, firstFinite = -1,
           lastFinite = -1;
    for (int k = 0; k < n; ++k) {
        const double v = ValueAt(k);
        if (!std::isfinite(v)) continue;
        if (firstFinite < 0) firstFinite = k;
        lastFinite = k;
        if (v <= 0) continue;
        minPositive = std::min(minPositive, v);
        if (firstPositive < 0) firstPositive = k;
        lastPositive = k;
    }
    EXPECT_EQ(whole.minPositive, minPositive);
    EXPECT_EQ(whole.timeMinFinite, firstFinite);
    EXPECT_EQ(whole.timeMaxFinite, lastFinite);
    EXPECT_EQ(whole.timeMinPositive, firstPositive);
    EXPECT_EQ(whole.timeMaxPositive, lastPositive);
}

TEST(SampleSummary, ACountSetByHandLeavesTheSummariesUnused) {
    SampleStore store;
    AddSample(store, 0.0, 1.0, 1.0);
    store.count = 10;  // as some tests set it
    EXPECT_FALSE(store.Summarised());
    AddSample(store, 1.0, 1.0, 1.0);
    EXPECT_FALSE(store.Summarised());  // stays behind until the store is cleared
    ClearSamples(store);
    AddSample(store, 0.0, 1.0, 1.0);
    EXPECT_TRUE(store.Summarised());
}
