#pragma once
// A chart's series read from a sample store through the store's summaries: time against
// impedance (linear or its logarithm) or phase. The logarithm is taken of a few points per
// pixel column, never of every sample: it keeps the order of positive values, so their
// extremes are the extremes of the logarithms. Plain C++.

#include "graph/SeriesSummary.h"
#include "measure/SampleColumn.h"

struct SampleStore;
class SampleSummary;

enum class StoreQuantity { Impedance, LogImpedance, Phase };

class StoreSeriesSummary final : public SeriesSummary {
public:
    // The first count samples of store, which must outlive this and gain no samples
    // meanwhile.
    StoreSeriesSummary(const SampleStore& store, int count, StoreQuantity quantity);

    double X(int i) const override { return m_times[i]; }
    double Y(int i) const override;
    bool Summarised() const override { return m_bSummarised; }
    Span SpanOf(int first, int end) const override;
    bool FiniteExtremes(double& dXMin, double& dXMax, double& dYMin, double& dYMax) const override;

private:
    bool ScannedExtremes(double& dXMin, double& dXMax, double& dYMin, double& dYMax) const;

    SampleColumn m_times;
    SampleColumn m_values;
    const SampleSummary& m_summary;
    int m_nCount;
    bool m_bLog;
    bool m_bCounted;     // the summary describes every sample the store holds
    bool m_bSummarised;  // ... and the times are sorted
};
