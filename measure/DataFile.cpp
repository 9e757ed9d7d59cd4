#include "DataFile.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_set>
#include <vector>

#include "DataFileAppend.h"
#include "DataLine.h"
#include "FileSync.h"
#include "FileSystem.h"
#include "NumberFormat.h"

DataFile::~DataFile() { Untrack(); }

// Appends lines to path in one open: all of them reach the disk, or the file is cut back to
// the length it had and none of them counts as written. While guarding the run's own file,
// what each system needs to keep it (DataFileAppend*.cpp) happens on either side of the write.
DataFileResult DataFile::AppendLines(const std::string& path, const std::string* lines,
                                     std::size_t n) {
    const bool guarded = m_bGuarding && path == m_strCreatedPath;
    std::FILE* file = OpenForAppend(path, guarded);
    if (!file) return {false, FileFailure(path, errno)};
    const int fd = DescriptorOf(file);
    // Half a line left by an earlier attempt that could not be cut back goes first; until it
    // is gone nothing more is written, or that half would run into the next line.
    if (const auto half = m_cutBackTo.find(path); half != m_cutBackTo.end()) {
        std::fseek(file, 0, SEEK_END);
        if (PositionOf(file) > half->second && !CutDescriptor(fd, half->second)) {
            const int cutError = errno;
            std::fclose(file);
            return {false, FileFailure(path, cutError) + "; half a line stays at its end"};
        }
        m_cutBackTo.erase(half);
    }
    int error = 0;
    bool ok = !guarded || RestoreIfReplaced(file, &error);
    std::fseek(file, 0, SEEK_END);
    // A 64-bit position: a long run's file may outgrow what a 32-bit long holds.
    const std::int64_t before = PositionOf(file);
    for (std::size_t i = 0; ok && i < n; ++i) ok = std::fputs(lines[i].c_str(), file) >= 0;
    ok = ok && std::fflush(file) == 0;
    ok = ok && SyncDescriptor(fd);
    if (!ok && error == 0) error = errno;
    bool halfLineLeft = false;
    if (!ok && before >= 0) {
        // Drop what did get through, so a retry never leaves half a line behind. Should the
        // cut fail too, the next attempt makes it before writing anything.
        std::clearerr(file);
        if (!CutDescriptor(fd, before)) {
            m_cutBackTo[path] = before;
            halfLineLeft = true;
        }
    }
    if (ok && guarded) KeepAfterWrite(file);
    const bool closed = std::fclose(file) == 0;
    if (!ok) {
        std::string why = FileFailure(path, error);
        if (halfLineLeft) why += "; what did get written could not be cut back yet";
        return {false, why};
    }
    if (!closed) return {false, FileFailure(path, errno)};
    return {true, {}};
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

std::size_t DataFile::PendingFor(const std::string& path) const { return m_pending.CountFor(path); }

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
    return AppendLine(path, {elapsedSeconds, voltage, voltagePhase, current, currentPhase,
                             impedance, impedancePhase});
}

DataFile::Status DataFile::AppendLine(const char* path, const DataLine& line) {
    m_pending.Push(path, line.Text());
    return WritePending();
}

DataFile::Status DataFile::Flush() { return WritePending(); }

// Writes pending lines in order. Consecutive lines for one file go in one open; once a file
// fails, its later lines wait too, so each file keeps its order. Lines of an earlier run's
// file are still written when that file becomes writable again.
DataFile::Status DataFile::WritePending() {
    const PendingLines::Outcome outcome = m_pending.WriteThrough(
        [this](const std::string& path, const std::string* lines, std::size_t n) {
            const DataFileResult result = AppendLines(path, lines, n);
            return PendingLines::Appended{result.ok, result.error};
        });
    for (const auto& [path, n] : outcome.written) {
        m_linesWritten[path] += static_cast<std::int64_t>(n);
    }
    Status status;
    status.error = outcome.error;
    status.pending = m_pending.Count();
    status.wroteAll = status.pending == 0;
    return status;
}
