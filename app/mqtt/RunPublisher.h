#pragma once
// RunPublisher: publishes a run to an MQTT broker as it goes: every reading when it is taken
// (with the line number it has or will have in the data file), the station's retained state
// and its last will, and the events of the run and of the broker link. It only watches the
// run (RunWatcher) and hands messages to a BrokerConnection, so nothing about the network
// can stop, slow or change the run. Plain C++.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MqttMessages.h"
#include "MqttSettings.h"
#include "measure/RunWatcher.h"

class BrokerConnection;
class Clock;

class RunPublisher final : public RunWatcher {
public:
    // An empty settings.topicPrefix becomes the default for the port of the first run (see
    // DefaultTopicPrefix); clock gives calendar time. Connects at the first run.
    RunPublisher(MqttSettings settings, Clock& clock);
    ~RunPublisher() override;

    void RunBegan(const MeasurementRun& run) override;
    void Ticked(const MeasurementRun& run, const Readings& readings,
                const TickReport& tick) override;
    void RunEnded(const MeasurementRun& run) override;
    // Goes out as a "mark" event at once, between the readings it came between.
    void EventMarked(const MeasurementRun& run, const RunRecord::Event& mark,
                     std::int64_t line) override;

    // The one place an event goes out on PREFIX/event, in order with the readings: the run's
    // and the broker link's events, and any mark a person sets on the run.
    void PublishEvent(const std::string& event, const std::string& text, std::int64_t count = -1);

    // What a person should hear about the broker since the last call (unreachable, refused,
    // lost, back, dropping), oldest first; each told once when it happens.
    std::vector<std::string> TakeNotices() override;

    // Publishes what is queued for at most drainMs while the broker is there, then
    // disconnects cleanly; the notices then say what did not go out. Ends for good.
    void Close(int drainMs);

    const MqttSettings& Settings() const { return m_settings; }

private:
    void PublishState(const MeasurementRun& run, const char* state);
    // Hands an event's message to the connection on PREFIX/event.
    void PublishEventMessage(std::string message);
    // Turns the connection's notices into words and events.
    void CollectNotices();

    MqttSettings m_settings;
    Clock& m_clock;
    std::unique_ptr<BrokerConnection> m_pConnection;
    std::vector<std::string> m_notices;
    bool m_bStarted = false;
    bool m_bToldDown = false;  // unreachable, refused or lost told, back not yet
    long long m_nLostUtcMs = 0;
};
