#pragma once
// The built program recording from varkel-sim with --serve, for tests that ask its web
// page: where it serves (parsed from what it prints), and plain HTTP/1.1 over real sockets.

#include <QByteArray>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "SimProcess.h"
#include "TempDir.h"

struct HttpAnswer {
    int status = 0;                              // 0: no HTTP answer at all
    std::map<std::string, std::string> headers;  // names in lower case
    QByteArray body;
    QByteArray raw;  // every byte the server sent
};

// Sends bytes as they are to 127.0.0.1:port (over TLS, trusting any certificate, when tls)
// and reads until the server closes, a whole answer (by its Content-Length) is in, or a
// few seconds pass.
HttpAnswer SendRaw(int port, const QByteArray& bytes, bool tls = false);
// GET target with "Connection: close" and the extra header lines.
HttpAnswer Get(int port, const std::string& target, const std::string& headers = {},
               bool tls = false);

class ServedRun {
public:
    // Starts a simulator and `varkel --record run.txt --port SIM --interval 2` with
    // extraArgs, and waits for the line that names the URL. False with the child's error
    // output in *why when it printed none. With pipeInput, Type feeds its standard input.
    bool Start(const std::vector<std::string>& extraArgs, std::string* why, bool pipeInput = false);
    // Types a line into the recording's standard input (a mark with that note).
    bool Type(const std::string& line) { return m_program->WriteInput(line + "\n"); }
    // Stops the recording (SIGINT) and returns how it ended.
    ProcessResult Stop();

    int Port() const { return m_port; }
    const std::string& Url() const { return m_url; }
    const std::string& DataFile() const { return m_data; }
    TempDir& Dir() { return m_dir; }

    // The state as /api/status tells it: waits until at least count samples are in.
    bool WaitForSamples(int count, const std::string& token = {}, bool tls = false);

private:
    TempDir m_dir;
    std::string m_data = m_dir.File("run.txt");
    SimProcess m_sim;
    std::unique_ptr<ChildProcess> m_program;
    int m_port = 0;
    std::string m_url;
};
