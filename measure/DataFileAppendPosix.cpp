// The data file's append where an open file can be deleted or replaced under a run: the run
// keeps a read handle on the very file it last wrote, and a file found in its place that is
// shorter gets back every line the held one had before the new lines go in. A file at least
// as long that took its name is someone else's: it is not overwritten.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "DataFile.h"
#include "DataFileAppend.h"
#include "FileSystem.h"

namespace {
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Copies every byte of from into to, which is open for appending and empty.
bool CopyInto(int from, off_t size, int to) {
    char buffer[64 * 1024];
    for (off_t offset = 0; offset < size;) {
        const ssize_t got = pread(from, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got == 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            done += put;
        }
        offset += got;
    }
    return fsync(to) == 0;
}
}  // namespace

int DescriptorOf(std::FILE* file) { return fileno(file); }
std::int64_t PositionOf(std::FILE* file) { return ftello(file); }
bool SyncDescriptor(int fd) { return fsync(fd) == 0; }
bool CutDescriptor(int fd, std::int64_t length) { return ftruncate(fd, length) == 0; }

std::FILE* DataFile::OpenForAppend(const std::string& path, bool guarded) {
    // The run's own file is opened for reading too: what it held may have to be read back.
    return OpenPath(path, guarded ? "a+" : "a");
}

bool DataFile::RestoreIfReplaced(std::FILE* file, int* error) {
    struct stat written {};
    struct stat held {};
    const int fd = fileno(file);
    const bool replaced = m_nTrackedFd >= 0 && fstat(fd, &written) == 0 &&
                          fstat(m_nTrackedFd, &held) == 0 && !SameFile(written, held);
    if (!replaced || written.st_size >= held.st_size) return true;
    if (ftruncate(fd, 0) == 0 && CopyInto(m_nTrackedFd, held.st_size, fd)) return true;
    *error = errno;
    return false;
}

// The handle kept is taken from this very open, so no deletion between two lines can slip
// between writing and holding.
void DataFile::KeepAfterWrite(std::FILE* file) {
    const int fd = fileno(file);
    struct stat written {};
    struct stat held {};
    const bool sameAsHeld = m_nTrackedFd >= 0 && fstat(fd, &written) == 0 &&
                            fstat(m_nTrackedFd, &held) == 0 && SameFile(written, held);
    if (sameAsHeld) return;
    Untrack();
    m_nTrackedFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

void DataFile::Untrack() {
    if (m_nTrackedFd >= 0) close(m_nTrackedFd);
    m_nTrackedFd = -1;
}
