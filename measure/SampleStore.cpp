/*
 * Grows three block columns in step and appends or clears samples across them. AddSample also
 * feeds the two summaries while they still match the count. A failed allocation is caught and
 * turned into a refused sample.
 */
#include "SampleStore.h"

#include <cmath>
#include <new>

SampleBlocks::SampleBlocks() {
    // make_unique value-initialises, so the first block starts zeroed. Later blocks from new
    // double[] do not.
    m_blocks.push_back(std::make_unique<double[]>(kSampleBlockSize));
    m_pointers.push_back(m_blocks.back().get());
}

bool SampleBlocks::MakeRoomFor(int i) {
    // Example: i = 65,536 shifts to block 1, so a second block is added when only one exists.
    const std::size_t block = static_cast<std::size_t>(i >> kSampleBlockShift);
    try {
        while (m_blocks.size() <= block) {
            // Both vectors hold a pointer per 65,536 samples: their growth is nothing to copy.
            m_blocks.reserve(m_blocks.size() + 1);
            m_pointers.reserve(m_blocks.size() + 1);
            // Reserving first means neither push_back can throw after new succeeds, so both
            // vectors keep the same length.
            m_blocks.push_back(std::unique_ptr<double[]>(new double[kSampleBlockSize]));
            m_pointers.push_back(m_blocks.back().get());
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void SampleBlocks::KeepFirstBlock() {
    m_blocks.resize(1);
    m_pointers.resize(1);
    m_blocks.shrink_to_fit();
    m_pointers.shrink_to_fit();
}

bool AddSample(SampleStore& store, double timeMinutes, double impedance, double phase) {
    const int i = store.count;
    // The capacity check runs first, so a store held to one block never allocates another.
    if (i < 0 || i >= store.capacity || !store.timeMinutes.MakeRoomFor(i) ||
        !store.impedance.MakeRoomFor(i) || !store.phase.MakeRoomFor(i)) {
        ++store.refused;
        return false;
    }
    // Read before count grows. After one summary Add throws, the summaries stay behind and are
    // never fed again until ClearSamples.
    const bool summarised = store.Summarised();
    store.timeMinutes.Set(i, timeMinutes);
    store.impedance.Set(i, impedance);
    store.phase.Set(i, phase);
    // A non-finite time, or one earlier than the last, clears timeSorted until the store is
    // cleared.
    if (!std::isfinite(timeMinutes) || (i > 0 && timeMinutes < store.timeMinutes[i - 1]))
        store.timeSorted = false;
    if (summarised) {
        // Without the memory for them the summaries fall behind, and charts read every sample.
        try {
            store.impedanceSummary.Add(timeMinutes, impedance);
            store.phaseSummary.Add(timeMinutes, phase);
        } catch (const std::bad_alloc&) {
        }
    }
    ++store.count;
    return true;
}

void ClearSamples(SampleStore& store) {
    store.count = 0;
    store.refused = 0;
    store.timeSorted = true;
    store.impedanceSummary.Clear();
    store.phaseSummary.Clear();
    store.timeMinutes.KeepFirstBlock();
    store.impedance.KeepFirstBlock();
    store.phase.KeepFirstBlock();
}
