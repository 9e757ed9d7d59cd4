/*
 * Holds the chart's setup side. The constructor keeps the surface, rectangle and pixel ratio,
 * fills the accessor table that AddSeries indexes by type code, then calls Init to reset the
 * settings. AddSeries fills the next free record of the fixed series array and checks only the
 * type codes, the transforms and the count. PixelRatio guards the ratio that LogicalToDevice
 * scales every logical length by.
 */
#include "graph/CGraph.h"

#include <cmath>
#include <utility>

CGraph::CGraph(CDC* pDC, const CRect& rect, double dPixelRatio)
    : m_pDC(pDC),
      m_rect(rect),
      m_dPixelRatio(dPixelRatio),
      m_pfnAccessor{GetFloat, GetDouble, GetLongDouble, GetChar,  GetUChar, GetShort, GetUShort,
                    GetInt,   GetUInt,   GetLong,       GetULong, GetIndex, GetIndex} {
    Init();
}

void CGraph::Init() {
    m_nXMarginDiv = 40;
    m_nYMarginDiv = 40;
    m_bPlotted = FALSE;
    m_dXMin = 0.0;
    m_dXMax = 1.0;
    m_dYMin = 0.0;
    m_dYMax = 1.0;
    m_nSeries = 0;
    m_strXTitle.clear();
    m_strYTitle.clear();
    m_crForeground = RGB(0, 0, 0);
    m_crFill = RGB(255, 255, 255);
    m_crBackground = RGB(255, 255, 255);
    m_dScale = 1.0;
    m_xLabelling = AxisLabelling();
    m_yLabelling = AxisLabelling();
}

void CGraph::AddSeries(int nCount, const void* pXData, const void* pYData, int nStyle, int nXType,
                       int nYType, int nXStride, int nYStride, GraphTransform pfnXTransform,
                       GraphTransform pfnYTransform) {
    // The lower bound matters because m_nSeries is public and could be set negative.
    if (m_nSeries < 0 || m_nSeries >= kMaxSeries) return;
    m_bPlotted = FALSE;
    // A new series returns the chart to automatic ranges, so fixed ranges must be written after
    // the last AddSeries.
    m_bFixedRange = FALSE;

    GraphSeries& series = m_series[m_nSeries];
    // A negative count would still reach point 0 in the drawing pass; no points is meant.
    series.nCount = nCount < 0 ? 0 : nCount;
    series.pXData = pXData;
    series.pYData = pYData;
    series.nStyle = nStyle;
    // For example, code 13 or -1 reads unsigned char.
    series.pfnGetX = (nXType >= 0 && nXType < kGraphTypeCodes) ? m_pfnAccessor[nXType] : GetUChar;
    series.pfnGetY = (nYType >= 0 && nYType < kGraphTypeCodes) ? m_pfnAccessor[nYType] : GetUChar;
    series.nXStride = nXStride;
    series.nYStride = nYStride;
    series.pfnXTransform = pfnXTransform ? pfnXTransform : Identity;
    series.pfnYTransform = pfnYTransform ? pfnYTransform : Identity;
    series.pSummary = nullptr;
    ++m_nSeries;
}

void CGraph::SetSeriesSummary(int nSeries, const SeriesSummary* pSummary) {
    if (nSeries < 0 || nSeries >= m_nSeries || nSeries >= kMaxSeries) return;
    m_series[nSeries].pSummary = pSummary;
}

void CGraph::SetTitles(std::string strXTitle, std::string strYTitle) {
    m_strXTitle = std::move(strXTitle);
    m_strYTitle = std::move(strYTitle);
}

double CGraph::PixelRatio() const {
    // A ratio from a caller's arithmetic gone wrong must not blow the layout up or away.
    constexpr double kMinRatio = 1.0 / 16, kMaxRatio = 16.0;
    // NaN fails both tests and gives 1, as do 20 and 0.05 (below 0.0625).
    return m_dPixelRatio >= kMinRatio && m_dPixelRatio <= kMaxRatio ? m_dPixelRatio : 1.0;
}

// For example, 6 logical pixels at ratio 1.25 gives 7.5, which lround takes to 8.
int CGraph::LogicalToDevice(int n) const { return static_cast<int>(std::lround(n * PixelRatio())); }
