// The data file's append on Windows, where a file held open cannot be deleted or replaced:
// the run's own file is written through the handle that holds it (HeldFile.h), taken anew by
// name when there is none yet or its device went away. Nothing needs restoring.

#include <io.h>

#include "DataFile.h"
#include "DataFileAppend.h"
#include "FileSystem.h"
#include "HeldFile.h"

int DescriptorOf(std::FILE* file) { return _fileno(file); }
std::int64_t PositionOf(std::FILE* file) { return _ftelli64(file); }
// _commit is FlushFileBuffers on the descriptor's handle.
bool SyncDescriptor(int fd) { return _commit(fd) == 0; }
bool CutDescriptor(int fd, std::int64_t length) { return _chsize_s(fd, length) == 0; }

std::FILE* DataFile::OpenForAppend(const std::string& path, bool guarded) {
    if (!guarded) return OpenPath(path, "a");
    if (m_nTrackedFd >= 0 && !StillReaches(m_nTrackedFd)) Untrack();
    if (m_nTrackedFd < 0) m_nTrackedFd = HoldForAppend(path);
    return m_nTrackedFd >= 0 ? AppendThrough(m_nTrackedFd) : nullptr;
}

bool DataFile::RestoreIfReplaced(std::FILE*, int*) { return true; }

void DataFile::KeepAfterWrite(std::FILE*) {}

void DataFile::Untrack() {
    if (m_nTrackedFd >= 0) LetGo(m_nTrackedFd);
    m_nTrackedFd = -1;
}
