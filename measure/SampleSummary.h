#pragma once
// Extremes of one quantity of a run, kept as its samples arrive, so that a chart of any
// length reads a few numbers per pixel column instead of every sample: for aligned spans of
// 16, 256, 4096, 65,536 and 1,048,576 samples, and for the whole run. Plain C++.

#include <deque>

#include "SampleColumn.h"

// The extremes of some samples' values. Not finite values (unknown samples) count only as
// samples; the extremes and their indices are over the finite ones.
struct SpanExtremes {
    double min = 0.0;
    double max = 0.0;
    int iMin = -1;  // index of the first sample holding min; -1 without a finite value
    int iMax = -1;
    int finite = 0;    // samples with a finite value
    int positive = 0;  // of which above zero (those that have a logarithm)

    void Add(double value, int index);
    // other covers samples after (higher indices than) these.
    void Merge(const SpanExtremes& other);
};

// The extremes of every sample so far, with the times of the samples that share them:
// what a chart's automatic range needs, without reading the run.
struct RunExtremes {
    SpanExtremes values;
    double minPositive = 0.0;  // the smallest value above zero (when values.positive > 0)
    double timeMinFinite = 0.0, timeMaxFinite = 0.0;      // over samples with a finite value
    double timeMinPositive = 0.0, timeMaxPositive = 0.0;  // over samples above zero

    // A sample whose time is not finite is left out (it cannot be placed on an axis).
    void Add(double time, double value, int index);
};

class SampleSummary {
public:
    static constexpr int kLevels = 5;
    static constexpr int kFirstShift = 4;  // the finest spans hold 2^4 samples
    static constexpr int kShiftStep = 4;   // each level's spans hold 16 of the one below

    // Notes sample Count(), of that time and value: a constant cost, whatever the count.
    void Add(double time, double value);
    void Clear();
    int Count() const { return m_nCount; }
    const RunExtremes& Whole() const { return m_whole; }

    // The extremes of samples first .. end-1 (0 <= first <= end <= Count()), from the
    // largest whole spans that fit and values read from the column where none fits: at most
    // a few hundred steps for any range.
    SpanExtremes Over(const SampleColumn& values, int first, int end) const;

    // Bytes held per sample (for a statement of the memory a run takes).
    static constexpr double kBytesPerSample =
        sizeof(SpanExtremes) * (1.0 / 16 + 1.0 / 256 + 1.0 / 4096 + 1.0 / 65536);

private:
    // A deque grows without moving what it holds: adding a sample never copies the summary.
    std::deque<SpanExtremes> m_levels[kLevels];
    RunExtremes m_whole;
    int m_nCount = 0;
};
