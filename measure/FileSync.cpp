#include "FileSync.h"

#include <cstring>
#include <filesystem>

#include "FileSystem.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

bool SyncFolderOf(const std::string& path) {
    std::filesystem::path folder = PathOf(path).parent_path();
    if (folder.empty()) folder = ".";
#ifdef _WIN32
    // A folder opens as such only with backup semantics; flushing takes write access. A
    // file system that cannot flush a folder (FAT) refuses the flush, not the open.
    HANDLE handle = CreateFileW(folder.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    [[maybe_unused]] const BOOL synced = FlushFileBuffers(handle);
    CloseHandle(handle);
#else
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    [[maybe_unused]] const int synced = fsync(fd);
    close(fd);
#endif
    return true;
}

std::string FileFailure(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
}
