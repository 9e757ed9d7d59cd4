#pragma once
// Lines waiting for their data files, oldest first, and the order they are written in. Plain
// C++ with no file of its own: whoever writes hands it the way to append lines to a file.
//
// Writing goes through the lines in order, consecutive lines for one file in one append. A
// file that fails keeps its lines and every later line for it waiting, so each file keeps
// its order; the lines of other files still go.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class PendingLines {
public:
    // Appends n lines to path, all or none: ok, or why not for a person.
    struct Appended {
        bool ok = false;
        std::string error;
    };
    using Append =
        std::function<Appended(const std::string& path, const std::string* lines, std::size_t n)>;

    struct Outcome {
        std::string error;  // why the last failed append failed; empty when none did
        // Lines written, per file, in the order their files were first written to.
        std::vector<std::pair<std::string, std::size_t>> written;
    };

    void Push(std::string path, std::string text) {
        m_lines.push_back({std::move(path), std::move(text)});
    }
    // Writes what it can through append; what is not written stays, in order.
    Outcome WriteThrough(const Append& append);

    std::size_t Count() const { return m_lines.size(); }
    std::size_t CountFor(const std::string& path) const;
    // The file the oldest waiting line is for; empty when none waits.
    std::string OldestPath() const {
        return m_lines.empty() ? std::string() : m_lines.front().path;
    }

private:
    struct Line {
        std::string path;
        std::string text;
    };
    std::deque<Line> m_lines;
};
