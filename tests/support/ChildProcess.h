#pragma once
// ChildProcess: the program under test as a child process, its standard output and error
// caught in files, so a test can signal it mid-run and read what it printed.

#include <sys/types.h>
#include <functional>
#include <string>
#include <vector>

struct ProcessResult {
    int status = -1;  // exit status, or -1 when it did not exit normally (or never started)
    std::string out;
    std::string err;
};

class ChildProcess {
public:
    // outputDir: an existing folder where stdout.txt and stderr.txt are written.
    explicit ChildProcess(std::string outputDir);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program with args (without the program name). False when it could not start.
    // With pipeInput its standard input is a pipe that WriteInput feeds, open until the child
    // is waited for; without, it inherits the test's.
    bool Start(const std::string& program, const std::vector<std::string>& args,
               bool pipeInput = false);
    // Writes text whole to the child's standard input; false when it could not.
    bool WriteInput(const std::string& text);
    void Signal(int signal);
    // Waits for the exit; only a hung child is killed, after a limit no healthy run nears.
    ProcessResult Wait();

private:
    std::string m_outPath;
    std::string m_errPath;
    pid_t m_pid = -1;
    int m_input = -1;  // the write end of the child's standard input, -1 for none
};

// Runs program with args to its end.
ProcessResult RunProcess(const std::string& outputDir, const std::string& program,
                         const std::vector<std::string>& args);

// Polls until predicate holds or a generous limit passes; returns the predicate's last value.
bool WaitUntil(const std::function<bool()>& predicate);
