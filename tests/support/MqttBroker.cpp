/*
 * Starts a real mosquitto broker as a child process and runs a libmosquitto subscriber for tests.
 * Start writes a config into the test's folder, spawns the broker through ChildProcess, and polls
 * its port with plain TCP connects until it answers. If the broker does not come up, Start retries
 * on a newly chosen port. The password and certificate helpers run mosquitto_passwd and openssl
 * through the shell. MqttSubscriber drives its client on its own thread; the callbacks share a
 * State through the userdata pointer and append messages under its mutex, and the readers copy
 * that list.
 */
#include "MqttBroker.h"

#include <arpa/inet.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ChildProcess.h"

namespace {
bool CanConnect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

// Wraps text in single quotes so that a path with spaces reaches the shell as one word.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }
}  // namespace

// Binds with port 0 so the system picks a port, then reads it back; returns 0 on any failure. The
// port is only known to be free until the socket closes, which is why Start retries.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

bool WritePasswordFile(const std::string& path, const std::string& user,
                       const std::string& password) {
    // Creates or empties the file first, so after mosquitto_passwd -b adds the entry it holds just
    // this user.
    std::ofstream(path).close();
    return Shell("mosquitto_passwd -b " + Quoted(path) + " " + Quoted(user) + " " +
                 Quoted(password) + " >/dev/null 2>&1") == 0;
}

bool MakeCertificates(const std::string& folder, const std::string& name) {
    const std::string base = folder + "/" + name;
    const std::string quiet = " >/dev/null 2>&1";
    // Four steps chained by &&, stopping at the first failure: a self-signed CA
    // (name-ca.key/.crt), a key and request for localhost, an extension file with the
    // subjectAltName, then the CA-signed name.crt.
    return Shell("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + name +
                 "-ca -keyout " + Quoted(base + "-ca.key") + " -out " + Quoted(base + "-ca.crt") +
                 quiet) == 0 &&
           Shell("openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout " +
                 Quoted(base + ".key") + " -out " + Quoted(base + ".csr") + quiet) == 0 &&
           Shell("printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\n' > " +
                 Quoted(base + ".ext")) == 0 &&
           Shell("openssl x509 -req -days 2 -in " + Quoted(base + ".csr") + " -CA " +
                 Quoted(base + "-ca.crt") + " -CAkey " + Quoted(base + "-ca.key") +
                 " -CAcreateserial -extfile " + Quoted(base + ".ext") + " -out " +
                 Quoted(base + ".crt") + quiet) == 0;
}

MqttBroker::MqttBroker(std::string folder) : m_folder(std::move(folder)) {}

MqttBroker::~MqttBroker() { Stop(); }

bool MqttBroker::Start(const Options& options) {
    // Stop leaves m_port as it was, so a restart binds the same port and reads the same
    // persistence folder.
    Stop();
    m_options = options;
    // A port another program takes between the choice and the broker's bind: choose again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A new port is chosen only on the first start or after a failed attempt reset it to 0.
        if (m_port == 0) m_port = FreeLoopbackPort();
        const std::string config = m_folder + "/mosquitto.conf";
        std::ofstream out(config);
        // Root keeps its rights, so the files a test made stay readable to the broker.
        if (::geteuid() == 0) out << "user root\n";
        // Persistence in the test's folder is what lets sessions survive a Stop and Start.
        out << "listener " << m_port << " 127.0.0.1\n"
            << "persistence true\n"
            << "persistence_location " << m_folder << "/\n"
            << "log_dest file " << m_folder << "/broker.log\n";
        if (m_options.passwordFile.empty()) {
            out << "allow_anonymous true\n";
        } else {
            out << "allow_anonymous false\npassword_file " << m_options.passwordFile << "\n";
        }
        // The TLS lines are written only when certFile is set; caFile and keyFile are written as
        // given.
        if (!m_options.certFile.empty()) {
            out << "cafile " << m_options.caFile << "\ncertfile " << m_options.certFile
                << "\nkeyfile " << m_options.keyFile << "\n";
        }
        out.close();
        // Each attempt gets its own output folder, so an earlier attempt's stderr is not
        // overwritten.
        const std::string output = m_folder + "/process-" + std::to_string(attempt);
        std::filesystem::create_directories(output);
        m_pProcess = std::make_unique<ChildProcess>(output);
        // A spawn failure returns at once; only a broker that started but never answered is
        // retried.
        if (!m_pProcess->Start(MOSQUITTO_PATH, {"-c", config})) {
            m_error = "mosquitto could not be started";
            return false;
        }
        const int port = m_port;
        if (WaitUntil([port] { return CanConnect(port); })) return true;
        // Collects the broker's stderr for the error text, and drops the port so the next attempt
        // picks another.
        const ProcessResult ended = m_pProcess->Wait();
        m_pProcess.reset();
        m_error = "mosquitto did not come up: " + ended.err;
        m_port = 0;
    }
    return false;
}

void MqttBroker::Stop() {
    if (!m_pProcess) return;
    // SIGTERM gives mosquitto the chance to write its stored sessions before it exits.
    m_pProcess->Signal(SIGTERM);
    m_pProcess->Wait();
    m_pProcess.reset();
}

// Reached from the libmosquitto callbacks through a raw userdata pointer; the two flags are atomic
// because the loop thread and the test thread both touch them.
struct MqttSubscriber::State {
    mutable std::mutex mutex;
    std::vector<Message> messages;
    std::string filter;
    std::atomic<bool> subscribed{false};
    std::atomic<bool> stop{false};
};

namespace {
// Subscribes again on every successful connect, reconnects included, at QoS 1.
void OnConnect(mosquitto* mosq, void* data, int rc) {
    auto* state = static_cast<MqttSubscriber::State*>(data);
    if (rc == 0) mosquitto_subscribe(mosq, nullptr, state->filter.c_str(), 1);
}

// Any SUBACK counts as subscribed; the granted QoS is not checked.
void OnSubscribe(mosquitto*, void* data, int, int, const int*) {
    static_cast<MqttSubscriber::State*>(data)->subscribed = true;
}

void OnMessage(mosquitto*, void* data, const mosquitto_message* message) {
    auto* state = static_cast<MqttSubscriber::State*>(data);
    MqttSubscriber::Message got;
    got.topic = message->topic;
    // The payload is copied by its length, since it is not null-terminated.
    got.payload.assign(static_cast<const char*>(message->payload),
                       static_cast<std::size_t>(message->payloadlen));
    got.retained = message->retain;
    got.arrived = std::chrono::system_clock::now();
    std::lock_guard<std::mutex> lock(state->mutex);
    state->messages.push_back(std::move(got));
}
}  // namespace

MqttSubscriber::MqttSubscriber(int port, std::string filter, Login login)
    : m_state(std::make_shared<State>()) {
    mosquitto_lib_init();
    m_state->filter = std::move(filter);
    // A non-empty clientId turns off clean_session so the broker keeps the session; an empty one
    // lets the library choose an id with a clean session.
    const bool persistent = !login.clientId.empty();
    m_mosq =
        mosquitto_new(persistent ? login.clientId.c_str() : nullptr, !persistent, m_state.get());
    mosquitto_connect_callback_set(m_mosq, OnConnect);
    mosquitto_subscribe_callback_set(m_mosq, OnSubscribe);
    mosquitto_message_callback_set(m_mosq, OnMessage);
    if (!login.user.empty()) {
        mosquitto_username_pw_set(m_mosq, login.user.c_str(), login.password.c_str());
    }
    if (!login.caFile.empty()) {
        mosquitto_tls_set(m_mosq, login.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
    }
    // Connects once with a 10 s keepalive, then loops in 50 ms slices; any failure waits 100 ms
    // and reconnects. The stop flag is rechecked between slices.
    m_thread = std::thread([this, port] {
        bool connected = mosquitto_connect(m_mosq, "127.0.0.1", port, 10) == MOSQ_ERR_SUCCESS;
        while (!m_state->stop) {
            if (connected && mosquitto_loop(m_mosq, 50, 1) == MOSQ_ERR_SUCCESS) continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            connected = mosquitto_reconnect(m_mosq) == MOSQ_ERR_SUCCESS;
        }
        // One more loop pass after the disconnect, so the DISCONNECT packet is actually sent.
        mosquitto_disconnect(m_mosq);
        mosquitto_loop(m_mosq, 50, 1);
    });
}

MqttSubscriber::~MqttSubscriber() {
    m_state->stop = true;
    // The thread is joined before mosquitto_destroy, so the thread never uses a freed handle.
    m_thread.join();
    mosquitto_destroy(m_mosq);
}

bool MqttSubscriber::WaitSubscribed() {
    return WaitUntil([this] { return m_state->subscribed.load(); });
}

// Returns a copy made under the lock, so callers iterate without holding the mutex.
std::vector<MqttSubscriber::Message> MqttSubscriber::Messages() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->messages;
}

std::vector<MqttSubscriber::Message> MqttSubscriber::On(const std::string& topic) const {
    std::vector<Message> on;
    for (Message& message : Messages()) {
        if (message.topic == topic) on.push_back(std::move(message));
    }
    return on;
}

bool MqttSubscriber::WaitFor(const std::string& topic,
                             const std::function<bool(const Message&)>& wanted) {
    // Each poll copies the full message list and filters it again.
    return WaitUntil([&] {
        for (const Message& message : On(topic)) {
            if (wanted(message)) return true;
        }
        return false;
    });
}
