/*
 * Cleans a note by decoding UTF-8 into code points, replacing ill-formed bytes, folding or
 * refusing control characters, trimming blanks at both ends and limiting the length, then encoding
 * what is kept back into UTF-8. Because it works on code points rather than bytes, the limit is a
 * count of characters and a cut never splits a character.
 */
#include "EventNote.h"

#include <cstdint>
#include <vector>

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Decodes UTF-8, each byte of an ill-formed sequence (overlong, surrogate, beyond U+10FFFF,
// cut short) becoming U+FFFD.
std::vector<char32_t> Decode(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        int length = 0;
        char32_t value = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07;
            least = 0x10000;
        }
        // A byte that starts no sequence (a lone continuation byte, or 0xF8 and above) leaves
        // length 0 and fails here. So does a sequence that runs past the end.
        bool good = length > 0 && i + length <= text.size();
        for (int k = 1; good && k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            good = (next & 0xC0) == 0x80;
            value = (value << 6) | (next & 0x3F);
        }
        // least rejects overlong forms: C0 80 decodes to 0, which needs only one byte and is below
        // 0x80.
        good = good && value >= least && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
        // Only the lead byte is skipped, so the bytes after it are tried on their own: E2 82 41
        // gives U+FFFD, U+FFFD, then 'A'.
        if (!good) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(value);
        i += length;
    }
    return out;
}

void Encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Line and paragraph separators of every kind, and the C0 and C1 controls: none belongs in a
// one-line note.
bool BreaksLine(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

bool IsBlank(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0; }
}  // namespace

int CountCodePoints(std::string_view utf8) {
    int count = 0;
    // Counts every byte that is not a continuation byte (10xxxxxx), so "é" as C3 A9 counts once.
    for (const char c : utf8) count += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
    return count;
}

EventNoteCheck CheckEventNote(std::string_view raw, NoteLineBreaks breaks) {
    EventNoteCheck check;
    // Only Fold drops a trailing carriage return, and it does so before decoding.
    if (breaks == NoteLineBreaks::Fold && !raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::vector<char32_t> chars = Decode(raw);
    for (char32_t& c : chars) {
        if (!BreaksLine(c)) continue;
        // A tab passes Refuse but still becomes a space below, which the trim then treats like any
        // other blank.
        if (breaks == NoteLineBreaks::Refuse && c != '\t') {
            check.problem =
                "A note is one line: it cannot hold a line break or a control character.";
            return check;
        }
        c = ' ';
    }
    std::size_t first = 0;
    std::size_t last = chars.size();
    while (first < last && IsBlank(chars[first])) ++first;
    while (last > first && IsBlank(chars[last - 1])) --last;
    // Trimming comes before the limit, so blanks at the ends never count: 250 characters in Fold
    // keep the 200 that follow the leading blanks.
    std::size_t count = last - first;
    if (count > static_cast<std::size_t>(kMaxEventNoteChars)) {
        if (breaks == NoteLineBreaks::Refuse) {
            check.problem = "The note has " + std::to_string(count) + " characters; at most " +
                            std::to_string(kMaxEventNoteChars) + " fit.";
            return check;
        }
        count = kMaxEventNoteChars;
        check.cut = true;
        // A cut that ends in blanks drops them too, as the end of any note.
        while (count > 0 && IsBlank(chars[first + count - 1])) --count;
    }
    check.text.reserve(count * 2);
    for (std::size_t i = first; i < first + count; ++i) Encode(chars[i], check.text);
    check.ok = true;
    return check;
}
