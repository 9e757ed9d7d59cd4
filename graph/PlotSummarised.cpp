// Plot of a series read through its SeriesSummary.
//
// Where the points' x never decreases, the points are taken a pixel column at a time (the
// points whose x maps to that column). Drawn one by one, such a run of points inks, in its
// column, every pixel between its lowest and highest point (each line between two of them
// is vertical there), and its markers reach as far as those of its lowest and highest
// point. So the run is drawn as its first, lowest, highest and last point, in their order:
// the same top and bottom pixel in every column, the same lines into and out of the run.
// A run holding an unknown point is split until the pieces are whole (or all unknown, a
// gap) or small enough to draw point by point, so a gap stays a gap. With fixed ranges, a
// run is summarised only when all of it lies within them (then clipping changes none of
// its lines); runs at the edges are split, and points beyond the x range, but the one on
// each side whose line reaches in, are not visited at all.

#include <algorithm>
#include <cmath>

#include "graph/CGraph.h"
#include "graph/SeriesSummary.h"

namespace {

// Runs of up to this many points are drawn point by point.
constexpr int kPointByPoint = 4;
// A run that cannot be drawn from its extremes is split in two down to this many points,
// then drawn point by point: where unknown samples are dense, a paint costs about what
// drawing every sample costs, never a query per point.
constexpr int kSplitAbove = 64;

// The first index in [first, end) whose x is not below dX (in plotted x, never decreasing).
int FirstAtOrAbove(const SeriesSummary& s, int first, int end, double dX) {
    while (first < end) {
        const int mid = first + (end - first) / 2;
        if (s.X(mid) < dX)
            first = mid + 1;
        else
            end = mid;
    }
    return first;
}

// The first index in [first, end) whose x lies beyond dX.
int FirstAbove(const SeriesSummary& s, int first, int end, double dX) {
    while (first < end) {
        const int mid = first + (end - first) / 2;
        if (s.X(mid) <= dX)
            first = mid + 1;
        else
            end = mid;
    }
    return first;
}

// The first index in [lo, hi) whose x maps beyond pixel column nColumn (hi when none does),
// x never decreasing: searched outward from guess in growing steps, then bisected.
int FirstBeyondColumn(const SeriesSummary& s, const GraphMapping& map, int nColumn, int lo, int hi,
                      int guess) {
    if (lo >= hi) return hi;
    const auto beyond = [&](int k) { return map.X(s.X(k)) > nColumn; };
    const int g = std::clamp(guess, lo, hi - 1);
    if (beyond(g)) {
        hi = g;
        for (int step = 1; g - step >= lo; step *= 2) {
            if (!beyond(g - step)) {
                lo = g - step + 1;
                break;
            }
            hi = g - step;
        }
    } else {
        lo = g + 1;
        for (int step = 1; g + step < hi; step *= 2) {
            if (beyond(g + step)) {
                hi = g + step;
                break;
            }
            lo = g + step + 1;
        }
    }
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (beyond(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

}  // namespace

void CGraph::PlotSeriesSummarised(const GraphSeries& series) {
    const SeriesSummary& s = *series.pSummary;
    const int n = series.nCount;
    const bool bLines = series.nStyle > 7;
    const bool bMoveBack = series.nStyle != 0;
    const bool bClipped = m_bFixedRange != FALSE;
    CDC* const pDC = m_pDC;
    const GraphMarkerFn pfnMarker = m_pfnMarker;
    const GraphMapping map = Mapping();

    bool bLineStart = true;
    bool bDrawn = false;
    double dLastX = 0, dLastY = 0;
    int nLastPixX = 0, nLastPixY = 0;

    // The per-point drawing of PlotSeries and PlotSeriesClipped, for one point.
    const auto point = [&](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) {
            bLineStart = true;
            return;
        }
        int nPixX, nPixY;
        map.Point(x, y, nPixX, nPixY);
        if (!bClipped) {
            if (bLineStart) pDC->MoveTo(nPixX, nPixY);
            if (bLines) pDC->LineTo(nPixX, nPixY);
            pfnMarker(pDC, nPixX, nPixY);
            bLineStart = false;
            if (bMoveBack) pDC->MoveTo(nPixX, nPixY);
            dLastX = x;
            dLastY = y;
            nLastPixX = nPixX;
            nLastPixY = nPixY;
            bDrawn = true;
            return;
        }
        m_dCurX = x;
        m_dCurY = y;
        m_nCurPixX = nPixX;
        m_nCurPixY = nPixY;
        if (bLineStart) {
            m_dPrevX = x;
            m_dPrevY = y;
            m_bPrevInside = IsInside(x, y);
            if (m_bPrevInside) pDC->MoveTo(m_nCurPixX, m_nCurPixY);
        }
        if (ClipSegment(bLines)) {
            if (bLines) pDC->LineTo(m_nCurPixX, m_nCurPixY);
            if (m_bCurInside) pfnMarker(pDC, m_nCurPixX, m_nCurPixY);
        } else if (bLineStart && bLines && m_bPrevInside) {
            pfnMarker(pDC, m_nCurPixX, m_nCurPixY);
        }
        bLineStart = false;
        if (bMoveBack) pDC->MoveTo(m_nCurPixX, m_nCurPixY);
    };
    const auto pointAt = [&](int i) { point(s.X(i), s.Y(i)); };

    if (!s.Summarised()) {
        for (int i = 0; i < n; ++i) pointAt(i);
    } else {
        // Points first .. end-1, all in one pixel column.
        const auto drawRun = [&](auto& self, int first, int end) -> void {
            if (end - first <= kPointByPoint) {
                for (int i = first; i < end; ++i) pointAt(i);
                return;
            }
            const SeriesSummary::Span span = s.SpanOf(first, end);
            if (span.finite == 0) {
                bLineStart = true;
                return;
            }
            bool bWhole = span.finite == end - first;
            if (bWhole && bClipped) {
                bWhole = s.X(first) >= m_dXMin && s.X(end - 1) <= m_dXMax &&
                         s.Y(span.iMin) >= m_dYMin && s.Y(span.iMax) <= m_dYMax;
            }
            if (!bWhole && end - first <= kSplitAbove) {
                for (int i = first; i < end; ++i) pointAt(i);
                return;
            }
            if (!bWhole) {
                const int mid = first + (end - first) / 2;
                self(self, first, mid);
                self(self, mid, end);
                return;
            }
            int order[4] = {first, std::min(span.iMin, span.iMax), std::max(span.iMin, span.iMax),
                            end - 1};
            int previous = -1;
            for (const int i : order) {
                if (i == previous) continue;
                pointAt(i);
                previous = i;
            }
        };
        int first = 0, end = n;
        if (bClipped) {
            first = std::max(0, FirstAtOrAbove(s, 0, n, m_dXMin) - 1);
            end = std::min(n, FirstAbove(s, first, n, m_dXMax) + 1);
        }
        int i = first;
        int nGuess = 1;
        while (i < end) {
            // The run of points in i's pixel column ends where the previous one's length
            // says, when the points come at a steady pace: a few reads of a long run's
            // memory per column, where a bisection would read some twenty far apart.
            const int nColumn = map.X(s.X(i));
            const int next = FirstBeyondColumn(
                s, map, nColumn, i + 1, end,
                static_cast<int>(std::min<long long>(static_cast<long long>(i) + nGuess, end)));
            nGuess = next - i;
            drawRun(drawRun, i, next);
            i = next;
        }
    }
    if (!bClipped && bDrawn) {
        m_dCurX = dLastX;
        m_dCurY = dLastY;
        m_nCurPixX = nLastPixX;
        m_nCurPixY = nLastPixY;
    }
}
