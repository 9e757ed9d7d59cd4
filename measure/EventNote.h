#pragma once
// The note of an event mark: one line of at most kMaxEventNoteChars characters (Unicode code
// points) of any script, kept as UTF-8. Plain C++.

#include <string>
#include <string_view>

constexpr int kMaxEventNoteChars = 200;

// What a line break (or another control character) in a note becomes. A dialog refuses it, so
// the user sees what will be kept; a line read from a pipe cannot be asked again, so there
// it becomes a space.
enum class NoteLineBreaks { Refuse, Fold };

struct EventNoteCheck {
    bool ok = false;
    std::string text;     // the note as kept: valid UTF-8, one line, spaces trimmed at both ends
    std::string problem;  // why it was refused, for a person; empty when ok
    bool cut = false;     // Fold only: the note was longer than the limit and lost its end
};

// Checks raw (UTF-8 as typed or read). Bytes that are not UTF-8 become U+FFFD, so a note is
// always valid UTF-8 for the JSON record. A tab becomes a space. With Refuse a line break,
// another control character or a note too long refuses it; with Fold line breaks and control
// characters become spaces, a trailing "\r" (a line ended CR LF) goes, and a note too long keeps
// its first kMaxEventNoteChars characters. Quotes and backslashes are kept as they are.
EventNoteCheck CheckEventNote(std::string_view raw, NoteLineBreaks breaks);

// Code points in valid UTF-8 text.
int CountCodePoints(std::string_view utf8);
