// Any bytes typed or piped in as the note of an event mark, checked both ways: what is kept is
// one line of valid UTF-8 of at most 200 code points that checks again to itself, and the run
// record carrying it is JSON that reads back to the very same note.

#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "measure/EventNote.h"
#include "measure/RunRecord.h"

namespace {
void CheckKept(const EventNoteCheck& check) {
    if (!check.ok) {
        if (check.problem.empty()) std::abort();
        return;
    }
    if (CountCodePoints(check.text) > kMaxEventNoteChars) std::abort();
    for (const char c : check.text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    }
    // Kept text is a fixed point of the strictest check.
    const EventNoteCheck again = CheckEventNote(check.text, NoteLineBreaks::Refuse);
    if (!again.ok || again.text != check.text) std::abort();

    RunRecord record;
    record.events.push_back({1.5, 0, check.text});
    const nlohmann::json json = nlohmann::json::parse(FormatRunRecord(record));
    if (json["events"][0]["text"].get<std::string>() != check.text) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    CheckKept(CheckEventNote(raw, NoteLineBreaks::Refuse));
    CheckKept(CheckEventNote(raw, NoteLineBreaks::Fold));
    return 0;
}
