/*
 * Hands the core's UTF-8 file names to the system's file calls. On Windows each name becomes
 * UTF-16 for the wide-character calls, and failures are described in the system's own message
 * text. Elsewhere the names go straight to the C library.
 */
#include "FileSystem.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <thread>
#endif

#ifdef _WIN32
std::wstring WideName(const std::string& path) {
    // An empty name returns at once. Otherwise the first call measures the UTF-16 length and the
    // second fills a string of that size.
    if (path.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), n);
    return wide;
}

std::string SystemMessage(unsigned long error) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide = n > 0 && text ? std::wstring(text, n) : std::wstring();
    if (text) LocalFree(text);
    // Trailing line ends, periods and spaces are dropped so the text can follow "path: " within
    // one sentence.
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.' ||
                             wide.back() == L' ')) {
        wide.pop_back();
    }
    // When the system gives no text, the message still names the error code.
    if (wide.empty()) return "system error " + std::to_string(error);
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

std::FILE* OpenPath(const std::string& path, const char* mode) {
    return _wfopen(WideName(path).c_str(), WideName(mode).c_str());
}

int RemovePath(const std::string& path) { return _wremove(WideName(path).c_str()); }

bool ReplaceByRename(const std::string& from, const std::string& to, std::string* error) {
    const std::wstring source = WideName(from), target = WideName(to);
    // A reader that opened the old file without sharing its deletion (most do) holds it
    // until it closes it: a few tries over a fifth of a second let a quick reader finish.
    constexpr int kTries = 5;
    DWORD failure = ERROR_SUCCESS;
    // Five tries with 50 ms pauses between them wait at most 200 ms. Any error other than access
    // denied or a sharing violation stops the loop at once.
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (MoveFileExW(source.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        failure = GetLastError();
        if (failure != ERROR_ACCESS_DENIED && failure != ERROR_SHARING_VIOLATION) break;
    }
    *error = to + ": " + SystemMessage(failure);
    return false;
}
#else
std::FILE* OpenPath(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

int RemovePath(const std::string& path) { return std::remove(path.c_str()); }

bool ReplaceByRename(const std::string& from, const std::string& to, std::string* error) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    *error = to + ": " + std::strerror(errno);
    return false;
}
#endif

std::filesystem::path PathOf(const std::string& path) {
    // Built from a u8string so the bytes are read as UTF-8, not in the process's narrow encoding.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}
