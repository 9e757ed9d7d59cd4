/*
 * Reads a chart series out of a sample store. X is the time column and Y is the phase or impedance
 * column, taken as log10 for LogImpedance. When the store's summary covers exactly the first count
 * samples, the whole series' extremes come from that summary; otherwise every sample is scanned.
 * Spans go to the summary's Over.
 */
#include "StoreSeriesSummary.h"

#include <cmath>

#include "measure/SampleStore.h"

// LogImpedance and Impedance both read the impedance column and its summary; only Phase picks the
// phase ones.
StoreSeriesSummary::StoreSeriesSummary(const SampleStore& store, int count, StoreQuantity quantity)
    : m_times(store.timeMinutes.Column()),
      m_values(quantity == StoreQuantity::Phase ? store.phase.Column() : store.impedance.Column()),
      m_summary(quantity == StoreQuantity::Phase ? store.phaseSummary : store.impedanceSummary),
      m_nCount(count),
      m_bLog(quantity == StoreQuantity::LogImpedance),
      m_bCounted(store.Summarised() && count == store.count),
      m_bSummarised(store.timeSorted && m_bCounted) {}

// Only where the store's count was set by hand past its summaries: every sample read.
bool StoreSeriesSummary::ScannedExtremes(double& dXMin, double& dXMax, double& dYMin,
                                         double& dYMax) const {
    bool bFound = false;
    for (int i = 0; i < m_nCount; ++i) {
        const double x = X(i), y = Y(i);
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        // The first point with both coordinates finite seeds all four bounds. For example, (1,5),
        // (2,NaN), (3,2) give x from 1 to 3 and y from 2 to 5.
        if (!bFound) {
            dXMin = dXMax = x;
            dYMin = dYMax = y;
            bFound = true;
            continue;
        }
        dXMin = std::fmin(dXMin, x);
        dXMax = std::fmax(dXMax, x);
        dYMin = std::fmin(dYMin, y);
        dYMax = std::fmax(dYMax, y);
    }
    return bFound;
}

// A non-positive value has no logarithm: -inf or NaN, a point not drawn.
double StoreSeriesSummary::Y(int i) const { return m_bLog ? std::log10(m_values[i]) : m_values[i]; }

SeriesSummary::Span StoreSeriesSummary::SpanOf(int first, int end) const {
    const SpanExtremes extremes = m_summary.Over(m_values, first, end);
    Span span;
    // On the log axis only positive values have a finite logarithm, so their count stands for the
    // finite count.
    span.finite = m_bLog ? extremes.positive : extremes.finite;
    span.iMin = extremes.iMin;
    span.iMax = extremes.iMax;
    return span;
}

bool StoreSeriesSummary::FiniteExtremes(double& dXMin, double& dXMax, double& dYMin,
                                        double& dYMax) const {
    if (!m_bCounted) return ScannedExtremes(dXMin, dXMax, dYMin, dYMax);
    const RunExtremes& whole = m_summary.Whole();
    if (m_bLog) {
        // Only positive samples are counted here, so their times and minPositive bound the log
        // series; values.max is positive whenever any value is.
        if (whole.values.positive == 0) return false;
        dXMin = whole.timeMinPositive;
        dXMax = whole.timeMaxPositive;
        dYMin = std::log10(whole.minPositive);
        dYMax = std::log10(whole.values.max);
        return true;
    }
    if (whole.values.finite == 0) return false;
    dXMin = whole.timeMinFinite;
    dXMax = whole.timeMaxFinite;
    dYMin = whole.values.min;
    dYMax = whole.values.max;
    return true;
}
