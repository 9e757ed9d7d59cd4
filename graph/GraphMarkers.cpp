/*
 * Draws the marker shapes around a device point, sized from this thread's g_nMarkerSize, and maps
 * a series style to its shape through a table.
 */
#include "graph/GraphMarkers.h"

#include "graph/CDC.h"

thread_local int g_nMarkerSize = 1;

void DrawPixelMarker(CDC* pDC, int x, int y) { pDC->SetPixel(x, y, RGB(0, 0, 0)); }

void DrawCircleMarker(CDC* pDC, int x, int y) {
    const int s = g_nMarkerSize;
    // Ellipse leaves out its right and bottom edge, hence the + 1: with s = 1 the box spans x - 2
    // to x + 2, five pixels.
    pDC->Ellipse(x - 2 * s, y - 2 * s, x + 2 * s + 1, y + 2 * s + 1);
}

void DrawDiamondMarker(CDC* pDC, int x, int y) {
    const int s = g_nMarkerSize;
    pDC->MoveTo(x - 2 * s, y);
    pDC->LineTo(x, y - 2 * s);
    pDC->LineTo(x + 2 * s, y);
    pDC->LineTo(x, y + 2 * s);
    pDC->LineTo(x - 2 * s, y);
    pDC->MoveTo(x, y);
}

void DrawCrossMarker(CDC* pDC, int x, int y) {
    const int s = g_nMarkerSize;
    // One past each far corner, because a line leaves its end pixel unpainted.
    pDC->MoveTo(x - 2 * s, y - 2 * s);
    pDC->LineTo(x + 2 * s + 1, y + 2 * s + 1);
    pDC->MoveTo(x - 2 * s, y + 2 * s);
    pDC->LineTo(x + 2 * s + 1, y - 2 * s - 1);
}

GraphMarkerFn MarkerForStyle(int nStyle) {
    static constexpr GraphMarkerFn kMarkers[8] = {
        DrawPixelMarker, DrawCircleMarker, DrawSquareMarker, DrawDiamondMarker,
        DrawCrossMarker, DrawPixelMarker,  DrawPixelMarker,  DrawPixelMarker,
    };
    // The mask keeps every style, including line styles above 7, inside the table: style 9 picks
    // entry 1, the circle.
    return kMarkers[nStyle & 7];
}
