#include "StatusTextLayout.h"

#include <vector>

#include "graph/CDC.h"

namespace {
constexpr const char* kSeparator = ", ";
constexpr const char* kCutSign = "...";

int WidthOf(CDC* pDC, const std::string& text) {
    if (text.empty()) return 0;
    return pDC->GetTextExtentPoint(text.c_str(), static_cast<int>(text.size())).cx;
}

// The line split before each ", " that starts a labelled quantity ("Label=..."): the phase
// after a quantity's own ", " stays with it.
std::vector<std::string> Quantities(const std::string& line) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    std::size_t at = line.find(kSeparator);
    while (at != std::string::npos) {
        const std::size_t next = at + 2;
        const std::size_t equals = line.find('=', next);
        const std::size_t comma = line.find(',', next);
        if (equals != std::string::npos && (comma == std::string::npos || equals < comma)) {
            pieces.push_back(line.substr(start, at - start));
            start = next;
        }
        at = line.find(kSeparator, next);
    }
    pieces.push_back(line.substr(start));
    return pieces;
}

// The longest start of the line that fits with "..." after it; the sign alone (or as much
// of it as fits) when not even one character does.
std::string CutToWidth(CDC* pDC, const std::string& line, int width) {
    if (WidthOf(pDC, line) <= width) return line;
    // Widths grow with length: a binary search needs only a dozen measurements.
    std::size_t fits = 0, tooLong = line.size();
    while (tooLong - fits > 1) {
        const std::size_t mid = (fits + tooLong) / 2;
        if (WidthOf(pDC, line.substr(0, mid) + kCutSign) <= width) {
            fits = mid;
        } else {
            tooLong = mid;
        }
    }
    std::string cut = line.substr(0, fits);
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    return cut + kCutSign;
}

void AppendLine(std::string& out, bool& first, const std::string& line) {
    if (!first) out += '\n';
    first = false;
    out += line;
}
}  // namespace

std::string FitStatusText(CDC* pDC, const std::string& text, int width) {
    std::string out;
    bool first = true;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (WidthOf(pDC, line) <= width) {
            AppendLine(out, first, line);
        } else {
            const std::vector<std::string> pieces = Quantities(line);
            std::string current;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const std::string& piece = pieces[i];
                // Room for the comma the line ends in when the next quantity goes below.
                const char* end = i + 1 < pieces.size() ? "," : "";
                if (current.empty()) {
                    current = piece;
                } else if (WidthOf(pDC, current + kSeparator + piece + end) <= width) {
                    current += kSeparator + piece;
                } else {
                    AppendLine(out, first, CutToWidth(pDC, current + ",", width));
                    current = piece;
                }
            }
            AppendLine(out, first, CutToWidth(pDC, current, width));
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}
