/*
 * Holds the data file through a C runtime descriptor and appends through a duplicate of it, so
 * closing the stream never releases the hold.
 */
#include "HeldFile.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "FileSystem.h"

int HoldForAppend(const std::string& path) {
    int fd = -1;
    // _SH_DENYWR shares reading only: no other program may write, rename or delete it.
    const errno_t failed = _wsopen_s(&fd, WideName(path).c_str(),
                                     _O_WRONLY | _O_APPEND | _O_CREAT | _O_TEXT | _O_NOINHERIT,
                                     _SH_DENYWR, _S_IREAD | _S_IWRITE);
    if (failed != 0) {
        // _wsopen_s reports failure as its return value; it is stored in errno so callers read it
        // as from other opens.
        errno = failed;
        return -1;
    }
    return fd;
}

std::FILE* AppendThrough(int held) {
    const int copy = _dup(held);
    if (copy < 0) return nullptr;
    std::FILE* file = _fdopen(copy, "a");
    if (!file) {
        const int error = errno;
        // Closing the copy keeps a failed stream from leaking a descriptor, and errno from _fdopen
        // is preserved.
        _close(copy);
        errno = error;
    }
    return file;
}

bool StillReaches(int held) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(held));
    BY_HANDLE_FILE_INFORMATION info;
    return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info) != 0;
}

void LetGo(int held) { _close(held); }
