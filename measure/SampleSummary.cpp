/*
 * Keeps the extremes of each aligned span of samples and of the whole run as samples arrive, then
 * answers range queries from them. Add gives each sample to the newest span of every level and to
 * the run totals. Over relies on span k of a level starting at index k shifted left by that
 * level's shift. This only holds because samples arrive in index order, with no gaps.
 */
#include "SampleSummary.h"

#include <cmath>

void SpanExtremes::Add(double value, int index) {
    if (!std::isfinite(value)) return;
    // Before any finite value, finite is 0, so the first one sets both extremes. The strict
    // comparisons keep the earliest index on ties.
    if (finite == 0 || value < min) {
        min = value;
        iMin = index;
    }
    if (finite == 0 || value > max) {
        max = value;
        iMax = index;
    }
    ++finite;
    if (value > 0.0) ++positive;
}

void SpanExtremes::Merge(const SpanExtremes& other) {
    if (other.finite == 0) return;
    // Ties keep the earlier index, as adding the samples one by one does.
    if (finite == 0 || other.min < min) {
        min = other.min;
        iMin = other.iMin;
    }
    if (finite == 0 || other.max > max) {
        max = other.max;
        iMax = other.iMax;
    }
    finite += other.finite;
    positive += other.positive;
}

void RunExtremes::Add(double time, double value, int index) {
    if (!std::isfinite(time) || !std::isfinite(value)) return;
    if (values.finite == 0) {
        timeMinFinite = timeMaxFinite = time;
    } else {
        timeMinFinite = std::fmin(timeMinFinite, time);
        timeMaxFinite = std::fmax(timeMaxFinite, time);
    }
    if (value > 0.0) {
        if (values.positive == 0) {
            minPositive = value;
            timeMinPositive = timeMaxPositive = time;
        } else {
            minPositive = std::fmin(minPositive, value);
            timeMinPositive = std::fmin(timeMinPositive, time);
            timeMaxPositive = std::fmax(timeMaxPositive, time);
        }
    }
    values.Add(value, index);
}

void SampleSummary::Add(double time, double value) {
    const int index = m_nCount;
    for (int level = 0; level < kLevels; ++level) {
        std::deque<SpanExtremes>& spans = m_levels[level];
        const int shift = kFirstShift + level * kShiftStep;
        // A new span opens when the index crosses a boundary. For example, at level 0 the shift is
        // 4, and index 16 >> 4 = 1 equals the size of 1, so a second span is added.
        if (static_cast<int>(spans.size()) <= (index >> shift)) spans.emplace_back();
        spans.back().Add(value, index);
    }
    m_whole.Add(time, value, index);
    ++m_nCount;
}

void SampleSummary::Clear() {
    // Swapping with an empty deque gives back its memory, which clear alone may keep.
    for (std::deque<SpanExtremes>& spans : m_levels) std::deque<SpanExtremes>().swap(spans);
    m_whole = RunExtremes();
    m_nCount = 0;
}

SpanExtremes SampleSummary::Over(const SampleColumn& values, int first, int end) const {
    SpanExtremes extremes;
    int i = first;
    while (i < end) {
        int level = kLevels - 1;
        int size = 0;
        for (; level >= 0; --level) {
            size = 1 << (kFirstShift + level * kShiftStep);
            // This picks the largest span that starts at i and fits before end. For example, with
            // i=16 and end=300, 16&255 is not 0, so level 1 is skipped. Level 0 fits, so span 1 is
            // merged and i becomes 32.
            if ((i & (size - 1)) == 0 && end - i >= size) break;
        }
        // No span fits here, so the raw sample is read from the column.
        if (level < 0) {
            extremes.Add(values[i], i);
            ++i;
            continue;
        }
        extremes.Merge(
            m_levels[level][static_cast<std::size_t>(i >> (kFirstShift + level * kShiftStep))]);
        i += size;
    }
    return extremes;
}
