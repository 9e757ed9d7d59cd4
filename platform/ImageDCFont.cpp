/*
 * Turns a LOGFONT request into a Qt font plus the metrics and cell layout text drawing needs, with
 * a per-thread cache. ResolveImageDCFont keys the cache on the request's fields; on a miss,
 * MakeFont picks the family, style, weight and pixel size, and the ImageDCFont constructor places
 * the glyphs inside the requested cell. The cache is emptied all at once when it reaches 256
 * entries.
 */
#include "ImageDCFont.h"

#include <QFontInfo>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

// ascent and height read metrics, which is declared before them and so is already built. Example:
// cell 12, ascent 9 plus descent 2 gives 11, so ascent becomes 10 and height 12. A cell of 0 (a
// negative lfHeight) keeps the font's own ascent and height.
ImageDCFont::ImageDCFont(const QFont& f, int escapementTenths, int cellHeight)
    : font(f),
      metrics(f),
      ascent(metrics.ascent() + std::max(0, cellHeight - (metrics.ascent() + metrics.descent()))),
      height(std::max(cellHeight, metrics.ascent() + metrics.descent())),
      escapement(escapementTenths) {}

namespace {

using FontKey = std::tuple<int, int, int, int, int, int, std::string>;

std::string FaceName(const LOGFONT& request) {
    // strnlen stops at the array's end, so a face name with no terminator is cut there.
    const char* face = request.lfFaceName;
    return std::string(face, strnlen(face, sizeof request.lfFaceName));
}

bool WantsSansSerif(const LOGFONT& request, const std::string& face) {
    // The high four bits of lfPitchAndFamily hold the family.
    return face.empty() || face == "Swiss" || (request.lfPitchAndFamily & 0xF0) == FF_SWISS;
}

int CellHeight(const QFont& font, int pixelSize) {
    QFont sized(font);
    sized.setPixelSize(pixelSize);
    const QFontMetrics metrics(sized);
    return metrics.ascent() + metrics.descent();
}

// The largest pixel size whose cell is no taller than `cell` (at least 1).
int PixelSizeForCell(const QFont& font, int cell) {
    // The first guess scales cell by how much a font sized at cell overshoots it. The loops then
    // step down while the size is too tall, and up while the next size still fits.
    int size = std::max(1, cell * cell / std::max(1, CellHeight(font, cell)));
    while (size > 1 && CellHeight(font, size) > cell) --size;
    while (CellHeight(font, size + 1) <= cell) ++size;
    return size;
}

// Heights are bounded so an absurd request cannot ask the font engine for a huge glyph.
constexpr int kMaxHeight = 2000;

// The cell height a request asks for, or 0 when it asks for a character height instead.
int RequestedCell(const LOGFONT& request) {
    if (request.lfHeight < 0) return 0;
    // lfHeight 0 means the default cell of 12; any cell is capped at kMaxHeight.
    return std::min(request.lfHeight == 0 ? kDefaultFontCellHeight : request.lfHeight, kMaxHeight);
}

QFont MakeFont(const LOGFONT& request) {
    const std::string face = FaceName(request);
    QFont font;
    if (WantsSansSerif(request, face)) {
        font.setFamilies(QStringList{QStringLiteral("Sans Serif")});
        font.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
    } else {
        font.setFamilies(QStringList{QString::fromLatin1(face.c_str())});
        font.setStyleStrategy(QFont::NoAntialias);
    }
    const int weight = request.lfWeight <= 0 ? 400 : std::clamp(request.lfWeight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(request.lfItalic != 0);
    font.setUnderline(request.lfUnderline != 0);
    font.setStrikeOut(request.lfStrikeOut != 0);
    // Negating in long long keeps the most negative int from overflowing.
    if (request.lfHeight < 0)
        font.setPixelSize(std::clamp(-static_cast<long long>(request.lfHeight), 1LL,
                                     static_cast<long long>(kMaxHeight)));
    else
        font.setPixelSize(PixelSizeForCell(font, RequestedCell(request)));
    return font;
}

}  // namespace

std::shared_ptr<const ImageDCFont> ResolveImageDCFont(const LOGFONT& request) {
    thread_local std::map<FontKey, std::shared_ptr<const ImageDCFont>> cache;
    // Reducing the escapement makes 3600 + a and a share one cache entry. The remainder keeps the
    // sign, so -900 stays -900.
    const int escapement = request.lfEscapement % 3600;
    const FontKey key{request.lfHeight,
                      escapement,
                      request.lfWeight,
                      request.lfItalic,
                      request.lfUnderline * 2 + request.lfStrikeOut,
                      request.lfPitchAndFamily,
                      FaceName(request)};
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    auto font =
        std::make_shared<const ImageDCFont>(MakeFont(request), escapement, RequestedCell(request));
    constexpr std::size_t kMaxCached = 256;  // a program uses a handful; never grow unbounded
    // Callers keep their own shared_ptr, so fonts already handed out survive the clear.
    if (cache.size() >= kMaxCached) cache.clear();
    cache.emplace(key, font);
    return font;
}
