#pragma once
// A real mosquitto broker for a test, on a free loopback port, its configuration, password
// file, certificates and stored sessions all in a folder of the test's own; and a small
// subscriber that records every message it gets. POSIX (the broker is a child process).

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ChildProcess;
struct mosquitto;

class MqttBroker {
public:
    struct Options {
        std::string passwordFile;  // set: logins only, checked against it
        std::string caFile;        // all three set: TLS only, with this certificate and key
        std::string certFile;
        std::string keyFile;
    };

    // folder: an existing folder of the test's own.
    explicit MqttBroker(std::string folder);
    ~MqttBroker();
    MqttBroker(const MqttBroker&) = delete;
    MqttBroker& operator=(const MqttBroker&) = delete;

    // Starts the broker and waits until it takes connections; a restart keeps the port and
    // the stored sessions. False with Error() set when it did not come up.
    bool Start(const Options& options = {});
    // Stops it with SIGTERM (it stores its sessions) and waits for its end.
    void Stop();
    int Port() const { return m_port; }
    const std::string& Error() const { return m_error; }

private:
    std::string m_folder;
    Options m_options;
    int m_port = 0;
    std::unique_ptr<ChildProcess> m_pProcess;
    std::string m_error;
};

// A free TCP port on 127.0.0.1 as the system chose it a moment ago.
int FreeLoopbackPort();

// Writes a password file for user with password (mosquitto_passwd); false on failure.
bool WritePasswordFile(const std::string& path, const std::string& user,
                       const std::string& password);

// Makes caKey/caCert (a CA) and, signed by it, key/cert for 127.0.0.1 and localhost
// (openssl); false on failure.
bool MakeCertificates(const std::string& folder, const std::string& name);

class MqttSubscriber {
public:
    struct Message {
        std::string topic;
        std::string payload;
        bool retained = false;
        std::chrono::system_clock::time_point arrived;
    };
    struct Login {
        std::string user;
        std::string password;
        std::string caFile;
        // A session the broker keeps while the subscriber is away (or restarted): nothing
        // published meanwhile is missed. Empty: a clean session.
        std::string clientId;
    };

    // Subscribes to filter at QoS 1 and keeps reconnecting until destroyed.
    MqttSubscriber(int port, std::string filter, Login login = {});
    ~MqttSubscriber();
    MqttSubscriber(const MqttSubscriber&) = delete;
    MqttSubscriber& operator=(const MqttSubscriber&) = delete;

    // True once subscribed (within a generous limit).
    bool WaitSubscribed();
    std::vector<Message> Messages() const;
    // The messages on topic, in arrival order.
    std::vector<Message> On(const std::string& topic) const;
    // True once a message on topic satisfies wanted (within a generous limit).
    bool WaitFor(const std::string& topic, const std::function<bool(const Message&)>& wanted);

    struct State;

private:
    std::shared_ptr<State> m_state;
    mosquitto* m_mosq = nullptr;
    std::thread m_thread;
};
