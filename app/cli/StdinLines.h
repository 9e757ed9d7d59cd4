#pragma once
// Lines from standard input (or any file descriptor), read without ever blocking: a recording
// polls it between its ticks and takes each whole line as an event mark. The end of the input
// ends nothing but the reading of it.

#include <string>
#include <vector>

class StdinLines {
public:
    explicit StdinLines(int fd = 0) : m_fd(fd) {}

    // The whole lines that have arrived since the last call, without their "\n"; at the end of
    // the input also a last line that had none. Never waits.
    std::vector<std::string> TakeLines();
    // The input has ended (or cannot be read): nothing more will come.
    bool Ended() const { return m_bEnded; }

private:
    int m_fd;
    bool m_bEnded = false;
    std::string m_pending;  // bytes of a line whose "\n" has not come yet
};
