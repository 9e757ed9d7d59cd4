#include <algorithm>
#include <climits>
#include <cmath>

#include "graph/AxisTicks.h"
#include "graph/CGraph.h"
#include "graph/ChartText.h"
#include "graph/ClockTicks.h"
#include "graph/LogOhmTicks.h"

namespace {

constexpr int kMinDataArea = 10;  // logical pixels, each way
constexpr double kOneThird = 1.0 / 3.0;
// How much sparser a crowded axis may get before it settles for what it has.
constexpr int kMaxThinning = 40;
// A logarithmic axis over one value shows a fifth of a decade around it.
constexpr double kEmptyLogHalfWidth = 0.1;

int TitleLength(const std::string& str) {
    return static_cast<int>(std::min<std::size_t>(str.size(), INT_MAX));
}

bool ListTicks(const AxisLabelling& labelling, double dMin, double dMax, int level,
               TickList& ticks) {
    if (labelling.kind == AxisKind::Clock) return ClockTicks(dMin, dMax, labelling, level, ticks);
    return LogOhmTicks(dMin, dMax, level, ticks);
}

// The n-th of 1, 2, 5, 10, 20, 50...
double EveryNth(int n) {
    static constexpr double kMantissas[] = {1, 2, 5};
    return kMantissas[n % 3] * std::pow(10.0, n / 3);
}

// Tick pixels round to the nearest pixel, where data points truncate.
int TickX(const CGraph& g, double v) {
    return TruncToPixel((v - g.m_dXMin) * g.m_dXFactor + g.m_nOriginX + 0.5);
}
int TickY(const CGraph& g, double v) {
    return TruncToPixel(g.m_nOriginY - (v - g.m_dYMin) * g.m_dYFactor + 0.5);
}

}  // namespace

int CGraph::CalcLabelledAxis(int chAxis, const AxisLabelling& labelling, double& dMin,
                             double& dMax) {
    if (labelling.kind == AxisKind::LogOhm && dMin == dMax && std::fabs(dMin) < 300) {
        dMin -= kEmptyLogHalfWidth;
        dMax += kEmptyLogHalfWidth;
    }
    MakeSteppableRange(dMin, dMax, 3);
    TickList ticks;
    ListTicks(labelling, dMin, dMax, 0, ticks);
    int nRoom = 0;
    for (int i = 0; i < ticks.count; ++i) {
        const CSize size = MeasureText(m_pDC, ticks.label[i], ticks.length[i]);
        nRoom = std::max(nRoom, chAxis == 'x' ? size.cy : size.cx);
    }
    return nRoom + 6;
}

void CGraph::ChooseDrawnTicks(int chAxis, double dFirst, double dLast, double dStep, int nGap,
                              TickList& ticks) {
    const AxisLabelling& labelling = chAxis == 'x' ? m_xLabelling : m_yLabelling;
    const bool bLinear = labelling.kind == AxisKind::Linear;
    TickList candidate;
    for (int level = 0; level < kMaxThinning; ++level) {
        candidate.count = 0;
        if (bLinear) {
            // The walk of the ticks CalcAxisTicks chose, keeping those on multiples of a
            // larger step; the body runs at least once and never more than kMaxTicks times.
            const double every = EveryNth(level);
            char szLabel[kTickLabelSize];
            double v = dFirst;
            int n = 0;
            do {
                if (std::fmod(std::round(v / dStep), every) == 0) {
                    FormatTickLabel(szLabel, v, dStep);
                    if (!candidate.Add(v, szLabel)) break;
                }
                v += dStep;
            } while (++n < kMaxTicks && v < dLast + dStep * kOneThird);
            if (candidate.count == 0) break;
        } else if (!ListTicks(labelling, chAxis == 'x' ? m_dXMin : m_dYMin,
                              chAxis == 'x' ? m_dXMax : m_dYMax, level, candidate)) {
            break;
        }
        ticks = candidate;
        // Each label's extent along the axis, in order along it, must leave nGap to the next.
        bool bFits = true;
        int nPrevEnd = 0;
        for (int i = 0; i < ticks.count && bFits; ++i) {
            const CSize size = MeasureText(m_pDC, ticks.label[i], ticks.length[i]);
            int nLow = 0, nHigh = 0;
            if (chAxis == 'x') {
                const int px = TickX(*this, ticks.value[i]);
                nLow = px - size.cx / 2;
                nHigh = nLow + size.cx;
            } else {
                // Upwards along the axis: pixel rows run the other way.
                const int py = TickY(*this, ticks.value[i]);
                nLow = -(py - size.cy / 2 + size.cy);
                nHigh = nLow + size.cy;
            }
            if (i > 0 && nLow < nPrevEnd + nGap) bFits = false;
            nPrevEnd = nHigh;
        }
        if (bFits) return;
    }
}

BOOL CGraph::DrawAxes() {
    // Every layout sum below stays far from the int limits only for rectangles in range.
    if (!IsChartRectInRange(m_rect)) return FALSE;

    const CRect& R = m_rect;
    const double s = m_dScale;
    // (int) truncation, kept within the text size limit whatever scale a caller sets.
    const int nLabelHeight =
        std::clamp(TruncToPixel(12 * s + 0.5), -kMaxTextExtent, kMaxTextExtent);
    const int nTitleHeight =
        std::clamp(TruncToPixel(15 * s + 0.5), -kMaxTextExtent, kMaxTextExtent);

    CRect F;
    CRect A = R;
    int nTick = 0;
    double xFirst = 0, xLast = 0, xStep = 1, yFirst = 0, yLast = 0, yStep = 1;
    {
        ScopedFont labelFont(m_pDC, MakeChartFont(nLabelHeight, 0));

        // Bounds beyond kAxisLimit would widen to infinity; CalcAxisTicks clamps and then
        // widens those.
        if (m_dXMax == m_dXMin && std::fabs(m_dXMin) <= kAxisLimit)
            WidenEmptyRange(m_dXMin, m_dXMax);
        // A logarithmic axis widens its own way (CalcLabelledAxis): by a share of a decade.
        if (m_dYMax == m_dYMin && std::fabs(m_dYMin) <= kAxisLimit &&
            m_yLabelling.kind != AxisKind::LogOhm)
            WidenEmptyRange(m_dYMin, m_dYMax);

        if (!m_strXTitle.empty()) A.bottom -= nTitleHeight;
        if (!m_strYTitle.empty()) A.left += nTitleHeight;

        // A zero divisor (the fields are public) means no margin rather than a division by 0.
        const int mx = m_nXMarginDiv != 0 ? (R.right - R.left) / m_nXMarginDiv : 0;
        const int my = m_nYMarginDiv != 0 ? (R.bottom - R.top) / m_nYMarginDiv : 0;

        const bool bXLinear = m_xLabelling.kind == AxisKind::Linear;
        const bool bYLinear = m_yLabelling.kind == AxisKind::Linear;
        const int wy = bYLinear ? CalcAxisTicks('y', 3, m_dYMin, m_dYMax, yFirst, yLast, yStep)
                                : CalcLabelledAxis('y', m_yLabelling, m_dYMin, m_dYMax);
        const int hx = bXLinear ? CalcAxisTicks('x', 3, m_dXMin, m_dXMax, xFirst, xLast, xStep)
                                : CalcLabelledAxis('x', m_xLabelling, m_dXMin, m_dXMax);

        // Only the labels' height is kept under the frame; the label gap of hx is not.
        F = CRect{A.left + wy, R.top, R.right, A.bottom - hx + LogicalToDevice(kLabelGap)};
        m_rectPlot = F;

        const int x0 = F.left + mx;
        int x1 = F.right - mx;
        const int y0 = F.top + my;
        const int y1 = F.bottom - my;

        // Pull the data area's right end in when the last x label, centred under its tick,
        // would pass the chart's right edge.
        char szLabel[kTickLabelSize];
        int nLength = 0;
        if (bXLinear) {
            nLength = FormatGeneral(szLabel, xLast);
        } else {
            TickList natural;
            ListTicks(m_xLabelling, m_dXMin, m_dXMax, 0, natural);
            xLast = natural.count > 0 ? natural.value[natural.count - 1] : m_dXMin;
            nLength = natural.count > 0 ? natural.length[natural.count - 1] : 0;
            std::copy(natural.label[natural.count > 0 ? natural.count - 1 : 0],
                      natural.label[natural.count > 0 ? natural.count - 1 : 0] + kTickLabelSize,
                      szLabel);
        }
        const int cxLast = MeasureText(m_pDC, szLabel, nLength).cx;
        const int p = TruncToPixel((xLast - m_dXMin) * (x1 - x0) / (m_dXMax - m_dXMin) + 0.5);
        const int over = R.right - (x0 + p + cxLast / 2 + 1);
        if (over < 0) x1 += over;

        const int nMinArea = LogicalToDevice(kMinDataArea);
        if (x1 - x0 < nMinArea || y1 - y0 < nMinArea) return FALSE;

        m_dXFactor = (x1 - x0) / (m_dXMax - m_dXMin);
        m_nOriginX = x0;
        m_dYFactor = (y1 - y0) / (m_dYMax - m_dYMin);
        m_nOriginY = y1;

        m_pDC->Rectangle(F.left, F.top, F.right + 1, F.bottom + 1);

        nTick = std::max((R.right - R.left) / 100, LogicalToDevice(3));

        // Labels keep a third of their height apart along x, a pixel along y.
        TickList ticks;
        ChooseDrawnTicks('x', xFirst, xLast, xStep, nLabelHeight / 3, ticks);
        for (int i = 0; i < ticks.count; ++i) {
            const int px = TickX(*this, ticks.value[i]);
            m_pDC->MoveTo(px, F.top);
            m_pDC->LineTo(px, F.top + nTick);
            m_pDC->MoveTo(px, F.bottom);
            m_pDC->LineTo(px, F.bottom - nTick);
            const CSize size = MeasureText(m_pDC, ticks.label[i], ticks.length[i]);
            m_pDC->TextOut(px - size.cx / 2, F.bottom + size.cy / 6, ticks.label[i],
                           ticks.length[i]);
        }

        ChooseDrawnTicks('y', yFirst, yLast, yStep, 1, ticks);
        for (int i = 0; i < ticks.count; ++i) {
            const int py = TickY(*this, ticks.value[i]);
            m_pDC->MoveTo(F.left, py);
            m_pDC->LineTo(F.left + nTick, py);
            m_pDC->MoveTo(F.right, py);
            m_pDC->LineTo(F.right - nTick, py);
            const CSize size = MeasureText(m_pDC, ticks.label[i], ticks.length[i]);
            m_pDC->TextOut((A.left + F.left - size.cx) / 2, py - size.cy / 2, ticks.label[i],
                           ticks.length[i]);
        }
    }

    if (!m_strXTitle.empty()) {
        ScopedFont titleFont(m_pDC, MakeChartFont(nTitleHeight, 0));
        m_pDC->DrawText(m_strXTitle.c_str(), TitleLength(m_strXTitle),
                        CRect{F.left, A.bottom, R.right, R.bottom},
                        DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (!m_strYTitle.empty()) {
        ScopedFont titleFont(m_pDC, MakeChartFont(nTitleHeight, 900));
        const int nLength = TitleLength(m_strYTitle);
        const int cx = MeasureText(m_pDC, m_strYTitle.c_str(), nLength).cx;
        // The text box's top-left corner turned upwards: the title ends at the top.
        m_pDC->TextOut(R.left, (A.top + A.bottom + cx) / 2, m_strYTitle.c_str(), nLength);
    }
    return TRUE;
}
