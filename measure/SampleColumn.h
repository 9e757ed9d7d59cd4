#pragma once
// Read access to one quantity of a run's samples, wherever they lie: one contiguous array
// or the blocks of a sample store. Plain values; the samples belong to their owner and the
// column is valid until the owner gains or loses samples.

// A store's blocks hold this many samples each (a power of two, so an index splits into
// block and offset by shifts).
constexpr int kSampleBlockShift = 16;
constexpr int kSampleBlockSize = 1 << kSampleBlockShift;

class SampleColumn {
public:
    SampleColumn() = default;
    // One array: element i is sample i. Implicit, so an array passes as a column.
    SampleColumn(const double* contiguous) : m_pContiguous(contiguous) {}
    // Blocks of kSampleBlockSize samples: sample i is blocks[i / size][i % size].
    static SampleColumn OfBlocks(const double* const* blocks) {
        SampleColumn column;
        column.m_ppBlocks = blocks;
        return column;
    }

    double operator[](int i) const {
        if (m_pContiguous) return m_pContiguous[i];
        return m_ppBlocks[i >> kSampleBlockShift][i & (kSampleBlockSize - 1)];
    }
    explicit operator bool() const { return m_pContiguous || m_ppBlocks; }

    // The samples 0 .. count-1 as one array, or null when they do not lie in one.
    const double* Contiguous(int count) const {
        if (m_pContiguous) return m_pContiguous;
        if (m_ppBlocks && count <= kSampleBlockSize) return m_ppBlocks[0];
        return nullptr;
    }

private:
    const double* m_pContiguous = nullptr;
    const double* const* m_ppBlocks = nullptr;
};
