// The queue of lines waiting for their data files, with no file at all: an append that
// fails or succeeds per file as each case says.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "measure/PendingLines.h"

namespace {
// Files that refuse every append, and what each file got, in order.
struct Files {
    // Any path listed here fails each append with the text "<path>: disk full", and that call adds
    // nothing to got.
    std::set<std::string> refusing;
    std::map<std::string, std::vector<std::string>> got;
    // Counts every call, refused ones too, so a case can check that consecutive lines of one file
    // went out in a single call.
    int appends = 0;

    PendingLines::Append Append() {
        // The callback captures this object, so the Files must outlive each WriteThrough given it.
        // Success carries an empty error text.
        return [this](const std::string& path, const std::string* lines, std::size_t n) {
            ++appends;
            if (refusing.count(path)) return PendingLines::Appended{false, path + ": disk full"};
            for (std::size_t i = 0; i < n; ++i) got[path].push_back(lines[i]);
            return PendingLines::Appended{true, {}};
        };
    }
};
}  // namespace

TEST(PendingLines, EachFileKeepsItsOrderAndOneFailingFileHoldsBackNoOther) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> queued;  // file, line
        std::set<std::string> refusing;
        std::map<std::string, std::vector<std::string>> written;
        std::vector<std::string> waitingFor;  // the files of the lines still waiting, in order
        // In "all written", a1 and a2 are consecutive lines of one file and share one call, and b3
        // takes a second call: 2 appends.
        int appends;                          // consecutive lines of a file go in one
    } const cases[] = {
        {"all written",
         {{"a", "1"}, {"a", "2"}, {"b", "3"}},
         {},
         {{"a", {"1", "2"}}, {"b", {"3"}}},
         {},
         2},
        {"a failing file's later lines wait too",
         {{"a", "1"}, {"b", "2"}, {"a", "3"}, {"b", "4"}},
         {"a"},
         {{"b", {"2", "4"}}},
         {"a", "a"},
         3},
        {"nothing written", {{"a", "1"}, {"a", "2"}}, {"a"}, {}, {"a", "a"}, 1},
        {"nothing queued", {}, {}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        PendingLines pending;
        for (const auto& [path, text] : c.queued) pending.Push(path, text);
        Files files;
        files.refusing = c.refusing;
        const PendingLines::Outcome outcome = pending.WriteThrough(files.Append());
        EXPECT_EQ(files.got, c.written) << c.name;
        EXPECT_EQ(files.appends, c.appends) << c.name;
        EXPECT_EQ(pending.Count(), c.waitingFor.size()) << c.name;
        // In these cases the outcome's error is empty exactly when no file refuses.
        EXPECT_EQ(outcome.error.empty(), c.refusing.empty()) << c.name;
        std::size_t writtenCount = 0;
        // Each written entry pairs a path with its line count. The counts must equal what the
        // callback actually stored, file by file and in total.
        for (const auto& [path, n] : outcome.written) {
            EXPECT_EQ(n, c.written.at(path).size()) << c.name << " " << path;
            writtenCount += n;
        }
        std::size_t expectedWritten = 0;
        for (const auto& [path, lines] : c.written) expectedWritten += lines.size();
        EXPECT_EQ(writtenCount, expectedWritten) << c.name;
        // In every case here, the waiting lines all belong to one file, so CountFor on the oldest
        // path equals the number still waiting.
        if (!c.waitingFor.empty()) {
            EXPECT_EQ(pending.OldestPath(), c.waitingFor.front()) << c.name;
            EXPECT_EQ(pending.CountFor(c.waitingFor.front()), c.waitingFor.size()) << c.name;
        }
    }
}

TEST(PendingLines, LinesThatWaitedGoOutInTheirOrderOnceTheFileTakesThem) {
    PendingLines pending;
    Files files;
    files.refusing = {"run.txt"};
    pending.Push("run.txt", "1");
    pending.Push("run.txt", "2");
    pending.WriteThrough(files.Append());
    pending.Push("run.txt", "3");
    EXPECT_EQ(pending.WriteThrough(files.Append()).error, "run.txt: disk full");
    EXPECT_EQ(pending.Count(), 3u);

    files.refusing.clear();
    // With nothing refusing, all three waiting lines go out in one call and in their order.
    const PendingLines::Outcome outcome = pending.WriteThrough(files.Append());
    EXPECT_EQ(files.got["run.txt"], (std::vector<std::string>{"1", "2", "3"}));
    ASSERT_EQ(outcome.written.size(), 1u);
    EXPECT_EQ(outcome.written[0].second, 3u);
    EXPECT_EQ(pending.Count(), 0u);
    // An empty queue names no oldest path.
    EXPECT_EQ(pending.OldestPath(), "");
}
