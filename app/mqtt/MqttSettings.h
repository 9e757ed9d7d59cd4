#pragma once
// Where and as whom a station publishes: the broker, the topic prefix, the login and the CA
// for TLS. Plain C++; the command line and the window's dialog fill it, the connection
// applies it.

#include <string>

constexpr int kMqttPort = 1883;     // plain MQTT
constexpr int kMqttTlsPort = 8883;  // MQTT over TLS (a CA file given)

// The environment variable the password is read from; never an option, so it does not show
// in the process list or the shell's history.
constexpr const char* kMqttPasswordVariable = "VARKEL_MQTT_PASSWORD";

struct MqttSettings {
    std::string host;         // empty: nothing is published
    int port = kMqttPort;     // 1 .. 65535
    std::string topicPrefix;  // no '+', '#', nor a '/' at either end
    std::string user;         // empty: no login
    std::string password;     // with user only
    std::string caFile;       // empty: plain TCP; else TLS checked against this CA

    bool Enabled() const { return !host.empty(); }
    // "broker.lab:1883", for messages.
    std::string Address() const { return host + ":" + std::to_string(port); }
};

// Reads "HOST" or "HOST:PORT" ("[v6 address]:PORT" too) into settings->host and ->port; the
// port defaults to 8883 with tls, else 1883. Empty when it could be read, else what is
// wrong, for a person.
std::string ParseBrokerAddress(const std::string& text, bool tls, MqttSettings* settings);

// What is wrong with a topic prefix given by a person (empty when nothing is): no wildcard,
// no empty text, not beginning or ending with '/'.
std::string CheckTopicPrefix(const std::string& prefix);

// One level of a topic made from a name: '+', '#' and '/' (and control characters) become
// '_', an empty name "_", so no name can add a level or a wildcard.
std::string TopicLevel(const std::string& name);

// "varkel/<host name>/<port name>", each name made a single level by TopicLevel, so two
// stations on one computer (two ports) and two computers differ.
std::string DefaultTopicPrefix(const std::string& hostName, const std::string& portName);

// This computer's host name ("localhost" when the system gives none).
std::string LocalHostName();
