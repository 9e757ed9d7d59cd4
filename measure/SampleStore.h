#pragma once
// In-memory samples the charts are drawn from, as many as a run takes: blocks of
// kSampleBlockSize samples, each allocated when the run reaches it and never moved, so
// adding a sample costs the same at the ten-millionth as at the first and never copies the
// run. The first block is there from the start, zeroed.

#include <memory>
#include <vector>

#include "SampleColumn.h"
#include "SampleSummary.h"

// Sample times are minutes: elapsed seconds times this (the double nearest 1/60; a
// multiplication, as every sample is converted).
constexpr double kMinutesPerSecond = 0.016666666666666666;

// One quantity's samples. Movable, not copyable (a run's worth can be gigabytes).
class SampleBlocks {
public:
    SampleBlocks();

    double operator[](int i) const { return Column()[i]; }
    SampleColumn Column() const { return SampleColumn::OfBlocks(m_pointers.data()); }
    // The first block, where samples 0 .. kSampleBlockSize-1 lie one after another.
    const double* data() const { return m_pointers.front(); }

    // Makes room for sample i (allocating the blocks up to its own); false, changing nothing,
    // when the memory is not there.
    bool MakeRoomFor(int i);
    void Set(int i, double value) {
        m_blocks[i >> kSampleBlockShift][i & (kSampleBlockSize - 1)] = value;
    }
    // Frees every block but the first.
    void KeepFirstBlock();

private:
    std::vector<std::unique_ptr<double[]>> m_blocks;
    std::vector<const double*> m_pointers;  // m_blocks' addresses, for SampleColumn
};

struct SampleStore {
    // Samples per block. (Until the store grew, it held this many in all.)
    static constexpr int kBlockSamples = kSampleBlockSize;
    // The most samples a store holds: what an int counts.
    static constexpr int kMaxSamples = 0x7fffffff;

    SampleBlocks timeMinutes;
    SampleBlocks impedance;
    SampleBlocks phase;
    int count = 0;  // entries 0 .. count-1 are valid
    // The most samples this store takes: a run that no chart shows (a recording on the
    // command line) keeps its memory to the first block.
    int capacity = kMaxSamples;
    // Samples refused since the store was last cleared, for want of memory (or beyond
    // kMaxSamples): the charts stop growing, the data file goes on.
    long long refused = 0;
    // Times are finite and never decrease: a look-up by time may bisect, and a chart may
    // draw from the summaries.
    bool timeSorted = true;
    // Kept by AddSample; describe samples 0 .. Count()-1 of their quantity. A count set by
    // hand leaves them behind, and then they are not used.
    SampleSummary impedanceSummary;
    SampleSummary phaseSummary;

    // Whether the summaries describe exactly the samples the store holds.
    bool Summarised() const {
        return impedanceSummary.Count() == count && phaseSummary.Count() == count;
    }
};

// Memory a store takes per sample beyond its first block: three doubles and two summaries.
constexpr double kSampleStoreBytesPerSample =
    3 * sizeof(double) + 2 * SampleSummary::kBytesPerSample;

// Appends one sample at a cost that does not grow with the count. Returns false, storing
// nothing (and counting it in refused), when the memory for it is not there or the store
// holds its capacity: the caller
// keeps recording to the data file and tells the user.
bool AddSample(SampleStore& store, double timeMinutes, double impedance, double phase);

// Empties the store for a new run, giving back the memory of all blocks but the first.
void ClearSamples(SampleStore& store);
