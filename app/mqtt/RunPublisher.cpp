/*
 * Turns a measurement run into MQTT messages, and the connection's notices into sentences for a
 * person. RunBegan settles the topic prefix and starts the one BrokerConnection the first time.
 * Ticked publishes readings and device events, and RunEnded publishes the final state. Each state
 * change replaces the retained state and sets its offline twin as the last will. Notices are
 * pulled from the connection after each tick, at the end, on Close and on TakeNotices, and kept
 * until taken.
 */
#include "RunPublisher.h"

#include <cmath>
#include <filesystem>

#include "BrokerConnection.h"
#include "measure/Clock.h"
#include "measure/DataLine.h"
#include "measure/DurationText.h"
#include "measure/MeasurementRun.h"
#include "measure/RunEvent.h"

namespace {
StationState StateOf(const MeasurementRun& run, const char* state) {
    StationState station;
    station.state = state;
    station.port = run.PortName();
    station.device = run.DevicePath();
    std::error_code unknown;
    // The error_code form of absolute() does not throw; on failure the record file name is sent as
    // the run gave it.
    const std::filesystem::path absolute = std::filesystem::absolute(run.RecordFile(), unknown);
    station.dataFile = unknown ? run.RecordFile() : absolute.string();
    station.startedUtcMs = run.Record().startedUtcMs;
    station.intervalSeconds = run.Record().intervalSeconds;
    station.readingsAnswered = run.ReadingsAnswered();
    // Missed readings are derived: 120 taken and 117 answered gives 3 missed.
    station.readingsMissed = run.ReadingsTaken() - run.ReadingsAnswered();
    station.linesWritten = run.LinesWritten();
    station.linesWaiting = run.LinesWaiting();
    return station;
}

// What happens to readings meanwhile; "Readings wait ..." when it begins a sentence.
std::string Queueing(bool sentence = false) {
    // Only the first letter changes, so Queueing(true) can start a new sentence after "Lost the
    // ...: reason. ".
    return std::string(sentence ? "R" : "r") + "eadings wait (up to " +
           std::to_string(kOutgoingQueueCapacity) +
           " messages, then the oldest are dropped and counted) and are published when it is "
           "reachable. The data file is not affected.";
}
}  // namespace

RunPublisher::RunPublisher(MqttSettings settings, Clock& clock)
    : m_settings(std::move(settings)),
      m_clock(clock),
      m_pConnection(std::make_unique<BrokerConnection>(m_settings)) {}

// Ends without waiting for a drain.
RunPublisher::~RunPublisher() { Close(0); }

void RunPublisher::RunBegan(const MeasurementRun& run) {
    // The default prefix needs the run's port name, so it is chosen at the first run. Once set, a
    // prefix is kept for every later run.
    if (m_settings.topicPrefix.empty()) {
        m_settings.topicPrefix = DefaultTopicPrefix(LocalHostName(), run.PortName());
    }
    // The state is set before Start, so the first connect already carries this state's offline
    // twin as its last will.
    PublishState(run, "measuring");
    if (!m_bStarted) {
        m_bStarted = true;
        m_pConnection->Start();
    }
}

void RunPublisher::Ticked(const MeasurementRun& run, const Readings& readings,
                          const TickReport& tick) {
    for (const RunEvent& event : tick.events) {
        switch (event.kind) {
            case RunEventKind::ReadingAnswered: {
                // The line of this reading was handed to the data file in this tick: written or
                // waiting, it is the file's last line.
                const std::int64_t line = run.LinesWritten() + run.LinesWaiting();
                // Calendar time comes from the run's start plus the elapsed time, not the clock: a
                // start of 1,000,000 ms and 2.5 s elapsed give 1,002,500.
                const long long utcMs =
                    run.Record().startedUtcMs + std::llround(readings.elapsedSeconds * 1000.0);
                m_pConnection->Publish(ReadingTopic(m_settings.topicPrefix),
                                       ReadingMessage(DataLine::Of(readings), line, utcMs));
                break;
            }
            case RunEventKind::DeviceLost: PublishEvent("device_lost", event.text); break;
            case RunEventKind::DeviceBack:
                PublishEvent(
                    "device_back",
                    "back after " + FormatDuration(event.outage.backMs - event.outage.lostMs),
                    event.outage.missedReadings);
                break;
            default: break;
        }
    }
    // A tick with no due reading and no event publishes no state; "waiting" is chosen while the
    // run waits for the device.
    if (tick.readingDue || !tick.events.empty()) {
        PublishState(run, run.IsWaitingForDevice() ? "waiting" : "measuring");
    }
    CollectNotices();
}

void RunPublisher::RunEnded(const MeasurementRun& run) {
    PublishState(run, "stopped");
    CollectNotices();
}

void RunPublisher::EventMarked(const MeasurementRun& /*run*/, const RunRecord::Event& mark,
                               std::int64_t line) {
    // Publishing was switched on while the note was typed and no run has begun since: there
    // is no station to tell of it yet.
    if (!m_bStarted) return;
    PublishEventMessage(MarkMessage(mark.tSeconds, mark.utcMs, mark.text, line));
}

void RunPublisher::PublishEvent(const std::string& event, const std::string& text,
                                std::int64_t count) {
    PublishEventMessage(EventMessage(event, m_clock.UtcMilliseconds(), text, count));
}

void RunPublisher::PublishEventMessage(std::string message) {
    m_pConnection->Publish(EventTopic(m_settings.topicPrefix), std::move(message));
}

std::vector<std::string> RunPublisher::TakeNotices() {
    CollectNotices();
    // exchange leaves m_notices empty, so each notice is returned once.
    return std::exchange(m_notices, {});
}

void RunPublisher::Close(int drainMs) {
    if (!m_pConnection) return;
    CollectNotices();
    // Read before Finish ends the link, to tell whether messages were left for lack of time or for
    // lack of a broker.
    const bool connected = m_pConnection->IsConnected();
    const std::size_t unsent = m_pConnection->Finish(drainMs);
    // Without a started connection no count is reported.
    if (m_bStarted && unsent > 0) {
        m_notices.push_back(std::to_string(unsent) + " MQTT messages could not be published to " +
                            m_settings.Address() +
                            (connected ? " in time before the end."
                                       : ": there was no connection to the broker at the end."));
    }
}

void RunPublisher::PublishState(const MeasurementRun& run, const char* state) {
    const long long now = m_clock.UtcMilliseconds();
    StationState station = StateOf(run, state);
    // One StationState gives two payloads with the same time: the current state, and an offline
    // copy the broker publishes as last will if the link ends uncleanly.
    std::string payload = StateMessage(station, now);
    station.state = "offline";
    m_pConnection->SetState(StateTopic(m_settings.topicPrefix), std::move(payload),
                            StateMessage(station, now));
}

void RunPublisher::CollectNotices() {
    using Kind = BrokerConnection::Notice::Kind;
    const std::string broker = "MQTT broker " + m_settings.Address();
    for (const BrokerConnection::Notice& notice : m_pConnection->TakeNotices()) {
        switch (notice.kind) {
            case Kind::Connected:
                // m_bToldDown picks the wording. After an Unreachable, Refused or Lost notice,
                // Connected says the broker is reachable now; otherwise it announces publishing.
                m_notices.push_back((m_bToldDown ? broker + " reachable now: publishing under "
                                                 : "Publishing to " + broker + " under ") +
                                    m_settings.topicPrefix + "/.");
                m_bToldDown = false;
                break;
            case Kind::Unreachable:
                m_notices.push_back(broker + " unreachable: " + notice.text +
                                    ". The run goes on; " + Queueing());
                m_bToldDown = true;
                break;
            case Kind::Refused:
                m_notices.push_back(broker + ": " + notice.text + ". The run goes on; " +
                                    Queueing());
                m_bToldDown = true;
                break;
            case Kind::Lost:
                // The Back notice measures its outage from this time.
                m_nLostUtcMs = m_clock.UtcMilliseconds();
                m_notices.push_back("Lost the " + broker + ": " + notice.text + ". " +
                                    Queueing(true));
                // Goes out when the broker is back, before the readings that waited for it.
                PublishEvent("broker_lost", notice.text);
                m_bToldDown = true;
                break;
            case Kind::Back: {
                const long long now = m_clock.UtcMilliseconds();
                std::string text = broker + " is back after " + FormatDuration(now - m_nLostUtcMs);
                // The dropped count is told to the person only when non-zero, but goes into the
                // broker_back event as "count" even when 0.
                if (notice.dropped > 0) {
                    text += "; " + std::to_string(notice.dropped) + " messages were dropped";
                }
                m_notices.push_back(text + "; the waiting readings are being published.");
                PublishEvent("broker_back", "connection to the broker back",
                             static_cast<std::int64_t>(notice.dropped));
                m_bToldDown = false;
                break;
            }
            case Kind::Dropping:
                m_notices.push_back("The MQTT queue is full (" +
                                    std::to_string(kOutgoingQueueCapacity) +
                                    " messages): the oldest are dropped, " +
                                    std::to_string(notice.dropped) + " so far.");
                break;
        }
    }
}
