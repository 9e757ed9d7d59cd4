#pragma once
// What a long series can tell Plot about itself, so that a chart of millions of points costs
// about as much as one of a few thousand: where many points fall into one pixel column, Plot
// draws that column from its first, lowest, highest and last point instead of every point.
// The series' owner keeps the summary (graph/ does not know where the points live).
//
// Coordinates are as plotted: after the series' transforms. A point whose x or y is not
// finite is not drawn and breaks the line, as in any series.

class SeriesSummary {
public:
    virtual ~SeriesSummary() = default;

    // Point i's coordinates, 0 <= i < the series' count.
    virtual double X(int i) const = 0;
    virtual double Y(int i) const = 0;

    // Whether every x is finite and none is below the one before it, and SpanOf can be asked:
    // only then may Plot draw a column from its extremes. Otherwise it draws every point.
    virtual bool Summarised() const = 0;

    // Points first .. end-1 (first < end): how many have a finite y, and when all do, the
    // first index of the lowest and of the highest y. Called only when Summarised().
    struct Span {
        int finite = 0;
        int iMin = -1;
        int iMax = -1;
    };
    virtual Span SpanOf(int first, int end) const = 0;

    // The extremes of the points whose x and y are both finite; false without any. What an
    // automatic range is made of, without reading every point.
    virtual bool FiniteExtremes(double& dXMin, double& dXMax, double& dYMin,
                                double& dYMax) const = 0;
};
