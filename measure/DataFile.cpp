#include "DataFile.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_set>
#include <vector>

#include "FileSync.h"
#include "FileSystem.h"
#include "NumberFormat.h"

#ifdef _WIN32
#include <io.h>

#include "HeldFile.h"
#define VARKEL_FILENO _fileno
#define VARKEL_FSYNC _commit  // FlushFileBuffers on the descriptor's handle
#define VARKEL_TRUNCATE _chsize_s
#define VARKEL_TELL _ftelli64
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define VARKEL_FILENO fileno
#define VARKEL_FSYNC fsync
#define VARKEL_TRUNCATE ftruncate
#define VARKEL_TELL ftello
#endif

namespace {
#ifndef _WIN32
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
#endif
}  // namespace

DataFile::~DataFile() { Untrack(); }

// Appends lines to path in one open: all of them reach the disk, or the file is cut back to
// the length it had and none of them counts as written. While guarding the run's own file,
// a file found replaced is first given back every line the tracked one held, and the handle
// kept afterwards is taken from this very open, so no deletion between two lines can slip
// between writing and tracking.
DataFileResult DataFile::AppendLines(const std::string& path, const std::string* lines,
                                     std::size_t n) {
    const bool guarded = m_bGuarding && path == m_strCreatedPath;
#ifdef _WIN32
    // The run's own file is written through the handle that holds it; taken anew by name
    // when there is none yet or its device went away.
    if (guarded && m_nTrackedFd >= 0 && !StillReaches(m_nTrackedFd)) Untrack();
    if (guarded && m_nTrackedFd < 0) m_nTrackedFd = HoldForAppend(path);
    std::FILE* file = !guarded            ? OpenPath(path, "a")
                      : m_nTrackedFd >= 0 ? AppendThrough(m_nTrackedFd)
                                          : nullptr;
#else
    std::FILE* file = OpenPath(path, guarded ? "a+" : "a");
#endif
    if (!file) return {false, FileFailure(path, errno)};
    const int fd = VARKEL_FILENO(file);
    bool ok = true;
    int error = 0;
    // Half a line left by an earlier attempt that could not be cut back goes first; until it
    // is gone nothing more is written, or that half would run into the next line.
    if (const auto half = m_cutBackTo.find(path); half != m_cutBackTo.end()) {
        std::fseek(file, 0, SEEK_END);
        const std::int64_t length = VARKEL_TELL(file);
        if (length > half->second && VARKEL_TRUNCATE(fd, half->second) != 0) {
            const int cutError = errno;
            std::fclose(file);
            return {false, FileFailure(path, cutError) + "; half a line stays at its end"};
        }
        m_cutBackTo.erase(half);
    }
#ifndef _WIN32
    struct stat written {};
    struct stat held {};
    const bool replaced = guarded && m_nTrackedFd >= 0 && fstat(fd, &written) == 0 &&
                          fstat(m_nTrackedFd, &held) == 0 && !SameFile(written, held);
    // A file at least as long as ours in its place is someone else's: it is not overwritten.
    if (replaced && written.st_size < held.st_size) {
        ok = ftruncate(fd, 0) == 0 && CopyInto(m_nTrackedFd, held.st_size, fd);
        if (!ok) error = errno;
    }
#endif
    std::fseek(file, 0, SEEK_END);
    // A 64-bit position: a long run's file may outgrow what a 32-bit long holds.
    const std::int64_t before = VARKEL_TELL(file);
    for (std::size_t i = 0; ok && i < n; ++i) ok = std::fputs(lines[i].c_str(), file) >= 0;
    ok = ok && std::fflush(file) == 0;
    ok = ok && VARKEL_FSYNC(fd) == 0;
    if (!ok && error == 0) error = errno;
    bool halfLineLeft = false;
    if (!ok && before >= 0) {
        // Drop what did get through, so a retry never leaves half a line behind. Should the
        // cut fail too, the next attempt makes it before writing anything.
        std::clearerr(file);
        if (VARKEL_TRUNCATE(fd, before) != 0) {
            m_cutBackTo[path] = before;
            halfLineLeft = true;
        }
    }
#ifndef _WIN32
    if (ok && guarded) {
        struct stat now {};
        const bool sameAsHeld = m_nTrackedFd >= 0 && fstat(fd, &written) == 0 &&
                                fstat(m_nTrackedFd, &now) == 0 && SameFile(written, now);
        if (!sameAsHeld) {
            Untrack();
            m_nTrackedFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        }
    }
#endif
    const bool closed = std::fclose(file) == 0;
    if (!ok) {
        std::string why = FileFailure(path, error);
        if (halfLineLeft) why += "; what did get written could not be cut back yet";
        return {false, why};
    }
    if (!closed) return {false, FileFailure(path, errno)};
    return {true, {}};
}

void DataFile::Untrack() {
#ifdef _WIN32
    if (m_nTrackedFd >= 0) LetGo(m_nTrackedFd);
#else
    if (m_nTrackedFd >= 0) close(m_nTrackedFd);
#endif
    m_nTrackedFd = -1;
}

DataFileResult CheckDataFile(const char* path) {
    // An existing file is opened for writing without being cut or moved; a missing one is
    // created exclusively and removed again, so the check leaves nothing behind.
    std::error_code ignored;
    const bool exists = std::filesystem::exists(PathOf(path), ignored);
    std::FILE* file = OpenPath(path, exists ? "r+" : "wx");
    if (!file) return {false, FileFailure(path, errno)};
    std::fclose(file);
    if (!exists) RemovePath(path);
    return {true, {}};
}

DataFileResult CreateDataFile(const char* path) {
    std::FILE* file = OpenPath(path, "w");
    if (!file) return {false, FileFailure(path, errno)};
    if (std::fclose(file) != 0) return {false, FileFailure(path, errno)};
    SyncFolderOf(path);
    return {true, {}};
}

std::string FormatDataLine(double elapsedSeconds, double voltage, double voltagePhase,
                           double current, double currentPhase, double impedance,
                           double impedancePhase) {
    std::string line;
    line.reserve(96);
    const double values[] = {elapsedSeconds, voltage,   voltagePhase,  current,
                             currentPhase,   impedance, impedancePhase};
    for (double value : values) {
        if (!line.empty()) line += ' ';
        // An unknown value is "nan" whatever its sign bit: the C library would write "-nan"
        // for some, which other programs do not all read.
        if (std::isnan(value)) {
            line += "nan";
        } else {
            AppendGeneral(line, value);
        }
    }
    line += '\n';
    return line;
}

std::size_t DataFile::PendingFor(const std::string& path) const {
    std::size_t n = 0;
    for (const Line& line : m_pending) n += line.path == path ? 1 : 0;
    return n;
}

std::int64_t DataFile::LinesWrittenTo(const std::string& path) const {
    const auto found = m_linesWritten.find(path);
    return found == m_linesWritten.end() ? 0 : found->second;
}

DataFileResult DataFile::RefuseIfWaiting(const char* path) const {
    DataFileResult refused;
    refused.ok = true;
    if (const std::size_t waiting = PendingFor(path); waiting > 0) {
        refused.ok = false;
        refused.error = std::string(path) + ": " + std::to_string(waiting) +
                        (waiting == 1 ? " line of an earlier run still waits"
                                      : " lines of an earlier run still wait") +
                        " to be written to this file";
        refused.linesWaiting = true;
    }
    return refused;
}

DataFileResult DataFile::Check(const char* path) const {
    const DataFileResult free = RefuseIfWaiting(path);
    return free.ok ? CheckDataFile(path) : free;
}

DataFileResult DataFile::Create(const char* path) {
    if (const DataFileResult free = RefuseIfWaiting(path); !free.ok) return free;
    Untrack();
    m_strCreatedPath = path;
    m_linesWritten[path] = 0;
    const DataFileResult created = CreateDataFile(path);
    m_bGuarding = created.ok;
    return created;
}

void DataFile::Release() {
    Untrack();
    m_bGuarding = false;
}

DataFile::Status DataFile::AppendDataLine(const char* path, double elapsedSeconds, double voltage,
                                          double voltagePhase, double current, double currentPhase,
                                          double impedance, double impedancePhase) {
    m_pending.push_back({path, FormatDataLine(elapsedSeconds, voltage, voltagePhase, current,
                                              currentPhase, impedance, impedancePhase)});
    return WritePending();
}

DataFile::Status DataFile::Flush() { return WritePending(); }

// Writes pending lines in order. Consecutive lines for one file go in one open; once a file
// fails, its later lines wait too, so each file keeps its order. Lines of an earlier run's
// file are still written when that file becomes writable again.
DataFile::Status DataFile::WritePending() {
    Status status;
    std::unordered_set<std::string> failed;
    std::deque<Line> kept;
    std::vector<std::string> batch;
    while (!m_pending.empty()) {
        const std::string path = m_pending.front().path;
        batch.clear();
        while (!m_pending.empty() && m_pending.front().path == path) {
            batch.push_back(std::move(m_pending.front().text));
            m_pending.pop_front();
        }
        DataFileResult result{false, {}};
        if (!failed.count(path)) result = AppendLines(path, batch.data(), batch.size());
        if (result.ok) {
            m_linesWritten[path] += static_cast<std::int64_t>(batch.size());
        } else {
            if (!result.error.empty()) status.error = result.error;
            failed.insert(path);
            for (auto& text : batch) kept.push_back({path, std::move(text)});
        }
    }
    m_pending = std::move(kept);
    status.pending = m_pending.size();
    status.wroteAll = m_pending.empty();
    return status;
}
