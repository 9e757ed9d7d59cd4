#pragma once
// Files by their names as the core holds them: UTF-8 text on every system. On Windows they go
// through the wide-character API, so a name the ANSI code page cannot spell (a user folder
// with an accent or a Greek letter) still reaches its own file.

#include <cstdio>
#include <filesystem>
#include <string>

// std::fopen for a UTF-8 name; null with errno set when it fails.
std::FILE* OpenPath(const std::string& path, const char* mode);

// std::remove for a UTF-8 name: 0 when removed, else -1 with errno set.
int RemovePath(const std::string& path);

// The std::filesystem path of a UTF-8 name.
std::filesystem::path PathOf(const std::string& path);

// Puts from in place of to in one step, replacing to if it exists (rename). On Windows a
// program reading to keeps it from being replaced: the move is tried again for a moment,
// then given up. False, with the system's reason in *error, when it did not happen; to is
// then as it was.
bool ReplaceByRename(const std::string& from, const std::string& to, std::string* error);

#ifdef _WIN32
// The UTF-16 name Windows' file API takes for a UTF-8 name.
std::wstring WideName(const std::string& path);
// The system's text for a Win32 error code, in UTF-8.
std::string SystemMessage(unsigned long error);
#endif
