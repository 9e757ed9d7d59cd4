#include "EventMarksPainter.h"

#include <algorithm>
#include <cstdint>

#include "graph/CDC.h"
#include "graph/CGraph.h"

namespace {
const std::string kEllipsis = "\xE2\x80\xA6";
constexpr int kGapBeforeNote = 3;  // pixels between a mark's line and its note
constexpr int kGapAfterNote = 4;   // pixels kept free before the next line
constexpr int kNoteTop = 2;        // pixels below the plot's top edge

// Byte offsets where each code point of UTF-8 text begins, and its end.
std::vector<std::size_t> CodePointStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<std::uint8_t>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    starts.push_back(text.size());
    return starts;
}

// The longest beginning of text, in whole code points, that fits room with "…" after it;
// empty when not even one does.
std::string Shortened(const std::string& text, int room,
                      const std::function<int(const std::string&)>& width) {
    const std::vector<std::size_t> starts = CodePointStarts(text);
    // Bisect on the number of code points kept: width grows with it.
    std::size_t lo = 0;                  // fits (keeping none always "fits")
    std::size_t hi = starts.size() - 1;  // the whole text, known not to fit
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (width(text.substr(0, starts[mid]) + kEllipsis) <= room) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo == 0 ? std::string() : text.substr(0, starts[lo]) + kEllipsis;
}

class SelectedPen {
public:
    SelectedPen(CDC* pDC, COLORREF colour)
        : m_pDC(pDC), m_pen(pDC->CreatePen(PS_SOLID, 1, colour)), m_old(pDC->SelectObject(m_pen)) {}
    ~SelectedPen() {
        m_pDC->SelectObject(m_old);
        m_pDC->DeleteObject(m_pen);
    }
    SelectedPen(const SelectedPen&) = delete;
    SelectedPen& operator=(const SelectedPen&) = delete;

private:
    CDC* m_pDC;
    HPEN m_pen;
    HPEN m_old;
};

void DrawBands(CDC* pDC, const CRect& inside, const ChartMapping& chart,
               const std::vector<RunMarks::Band>& bands) {
    if (bands.empty()) return;
    const HBRUSH brush = pDC->CreateSolidBrush(kOutageBandColour);
    const HBRUSH oldBrush = pDC->SelectObject(brush);
    for (const RunMarks::Band& band : bands) {
        int from = std::max(MarkPixel(chart, band.fromMinutes), inside.left);
        // At least a pixel: a short outage on a long run still shows.
        int to = std::min(
            std::max(MarkPixel(chart, band.toMinutes), MarkPixel(chart, band.fromMinutes) + 1),
            inside.right);
        if (from >= to) continue;
        const HRGN region = pDC->CreateRectRgn(from, inside.top, to, inside.bottom);
        pDC->PaintRgn(region);
        pDC->DeleteObject(region);
    }
    pDC->SelectObject(oldBrush);
    pDC->DeleteObject(brush);
}
}  // namespace

int MarkPixel(const ChartMapping& chart, double minutes) {
    return TruncToPixel((minutes - chart.xMin) * chart.xFactor + chart.originX);
}

std::vector<MarkLabel> LayoutMarkLabels(const std::vector<int>& xs,
                                        const std::vector<std::string>& notes, int right,
                                        const std::function<int(const std::string&)>& width) {
    std::vector<MarkLabel> labels(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        labels[i].left = xs[i] + kGapBeforeNote;
        if (notes[i].empty()) continue;
        const int end = i + 1 < xs.size() ? std::min(xs[i + 1] - kGapAfterNote, right) : right;
        const int room = end - labels[i].left;
        if (room <= 0) continue;
        labels[i].text = width(notes[i]) <= room ? notes[i] : Shortened(notes[i], room, width);
    }
    return labels;
}

void DrawRunMarks(CDC* pDC, const ChartMapping& chart, const RunMarks& marks) {
    if (!chart.drawn || marks.Empty()) return;
    // Inside the frame: the frame's own lines stay as the engine drew them.
    const CRect inside{chart.plot.left + 1, chart.plot.top + 1, chart.plot.right - 1,
                       chart.plot.bottom - 1};
    if (inside.Width() <= 0 || inside.Height() <= 0) return;
    DrawBands(pDC, inside, chart, marks.outages);

    std::vector<int> xs;
    std::vector<std::string> notes;
    for (const RunMarks::Event& event : marks.events) {
        const int x = MarkPixel(chart, event.minutes);
        if (x < inside.left || x >= inside.right) continue;
        xs.push_back(x);
        notes.push_back(event.text);
    }
    if (xs.empty()) return;
    {
        SelectedPen pen(pDC, kMarkLineColour);
        for (const int x : xs) {
            pDC->MoveTo(x, inside.top);
            pDC->LineTo(x, inside.bottom);
        }
    }
    const auto width = [pDC](const std::string& text) {
        return pDC->GetTextExtentPoint(text.data(), static_cast<int>(text.size())).cx;
    };
    const std::vector<MarkLabel> labels = LayoutMarkLabels(xs, notes, inside.right, width);
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = pDC->SetTextColor(kMarkLineColour);
    for (const MarkLabel& label : labels) {
        if (label.text.empty()) continue;
        pDC->TextOut(label.left, inside.top + kNoteTop, label.text.data(),
                     static_cast<int>(label.text.size()));
    }
    pDC->SetTextColor(oldColour);
    pDC->SetBkMode(oldMode);
}
