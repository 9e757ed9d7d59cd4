/*
 * Keeps an MQTT publisher on a thread of its own: callers on any thread queue messages and a
 * retained state in a mutex-guarded Shared block, and a Supervisor on that thread connects,
 * publishes at QoS 1 and reconnects after a doubling backoff. Each attempt builds a fresh
 * mosquitto client and a Session that the library's callbacks update from inside mosquitto_loop.
 * Messages stay in the session's in-flight list until acknowledged and go back into the queue when
 * the session ends. Notices for a person collect in Shared until TakeNotices takes them. Nothing
 * is sent before Start; Finish sets stopping, lets the thread drain until a deadline and joins it,
 * or detaches it when it overruns, which is why the thread holds its own shared_ptr to Shared.
 */
#include "BrokerConnection.h"

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

using SteadyTime = std::chrono::steady_clock::time_point;
using std::chrono::milliseconds;

// Every field but settings is read and written only under mutex, by the caller's thread and the
// connection's thread alike.
struct BrokerConnection::Shared {
    explicit Shared(MqttSettings s, std::size_t capacity)
        : settings(std::move(s)), queue(capacity) {}

    mutable std::mutex mutex;
    // Wakes the supervisor out of its backoff wait when stopping is set, and Finish when finished
    // is set.
    std::condition_variable wake;
    const MqttSettings settings;
    OutgoingQueue queue;
    std::string stateTopic;
    std::string statePayload;
    std::string willPayload;
    // Set by SetState, by Requeue when the state's publish was never acknowledged, and at connect
    // when a state exists; cleared once the library accepted the state's publish.
    bool stateDirty = false;
    std::vector<Notice> notices;
    bool connected = false;
    // The session's unacknowledged count, the state included, copied here so Waiting can read it
    // without touching the session.
    std::size_t inFlight = 0;
    bool stopping = false;
    // Serve stops waiting for the queue to empty at this moment.
    SteadyTime drainDeadline;
    bool finished = false;
    // Limits Publish to one Dropping notice until the next successful connect resets it.
    bool droppingTold = false;  // since the last connect
};

namespace {
// Seconds of silence after which the library pings the broker.
constexpr int kKeepAliveSeconds = 15;
// How long one turn of the network loop waits for the socket: also how soon a new message
// goes out.
constexpr int kLoopMs = 20;
// Longest wait for the CONNACK once the connect call returned.
constexpr milliseconds kConnackWait{10000};
// The retry delay doubles per failed attempt up to kLongestBackoff, and a session that connected
// resets it, so the waits run 0.5, 1, 2, 4, 8, 8 s.
constexpr milliseconds kFirstBackoff{500};
constexpr milliseconds kLongestBackoff{8000};

using Notice = BrokerConnection::Notice;

// One connection's state, touched only by the connection's thread (the library calls back
// from inside mosquitto_loop on it).
struct Session {
    // Set by OnConnect once the CONNACK arrived; Connect keeps looping until then.
    bool connackSeen = false;
    int connack = 0;
    std::string lastError;  // the library's latest error or warning text
    // The int is the library's message id, or -1 for a publish call that failed; OnPublish removes
    // an entry when its acknowledgement comes, and Requeue returns what remains to the queue.
    std::deque<std::pair<int, OutgoingMessage>> inFlight;  // by message id, in sending order
    // Kept apart from inFlight so the state is never requeued as an ordinary message; a lost one
    // only sets stateDirty again.
    int stateMid = 0;  // the state's message id while it is out, else 0
};

// rc is the CONNACK code: zero means accepted, and Connect turns any other into a Refused notice.
void OnConnect(mosquitto*, void* data, int rc) {
    Session& session = *static_cast<Session*>(data);
    session.connackSeen = true;
    session.connack = rc;
}

// The library calls this once the broker acknowledged a QoS 1 publish; the state's id is checked
// first, and an id found nowhere is ignored.
void OnPublish(mosquitto*, void* data, int mid) {
    Session& session = *static_cast<Session*>(data);
    if (mid == session.stateMid) {
        session.stateMid = 0;
        return;
    }
    auto& out = session.inFlight;
    // A linear search suffices, since SendWhatFits keeps at most kMaxInFlight entries out.
    const auto acked =
        std::find_if(out.begin(), out.end(), [mid](const auto& sent) { return sent.first == mid; });
    if (acked != out.end()) out.erase(acked);
}

// Keeps only the latest error or warning line, which Describe appends to the next failure's text.
void OnLog(mosquitto*, void* data, int level, const char* text) {
    if (!(level & (MOSQ_LOG_ERR | MOSQ_LOG_WARNING)) || !text) return;
    static_cast<Session*>(data)->lastError = text;
}

// Why a library call failed, for a person.
std::string Describe(int rc, int savedErrno, const Session& session) {
    // savedErrno matters only for MOSQ_ERR_ERRNO; for example MOSQ_ERR_CONN_LOST with a logged
    // line X gives "the broker closed the connection (X)", trailing periods trimmed first so the
    // text can sit inside a sentence.
    std::string why;
    switch (rc) {
        case MOSQ_ERR_ERRNO: why = std::strerror(savedErrno); break;
        case MOSQ_ERR_EAI: why = "the host name could not be resolved"; break;
        case MOSQ_ERR_TLS:
        case MOSQ_ERR_TLS_HANDSHAKE: why = "the TLS handshake failed"; break;
        case MOSQ_ERR_CONN_LOST: why = "the broker closed the connection"; break;
        default: why = mosquitto_strerror(rc); break;
    }
    while (!why.empty() && why.back() == '.') why.pop_back();
    if (!session.lastError.empty()) why += " (" + session.lastError + ")";
    return why;
}

// Each notice carries the queue's dropped count at that moment; it takes the lock itself, so it
// must not be called with the lock held.
void Tell(BrokerConnection::Shared& shared, Notice::Kind kind, std::string text) {
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.notices.push_back({kind, std::move(text), shared.queue.Dropped()});
}

// Lives on the connection's thread for its whole life; m_settings refers into the shared block
// that m_shared keeps alive.
class Supervisor {
public:
    explicit Supervisor(std::shared_ptr<BrokerConnection::Shared> shared)
        : m_shared(std::move(shared)), m_settings(m_shared->settings) {}

    // Waits after every session, connected or not, so a lost connection is retried after 0.5 s; a
    // stop during the wait ends the loop at once, and finished is set under the lock so Finish's
    // wait sees it.
    void Run() {
        milliseconds backoff = kFirstBackoff;
        for (;;) {
            const bool connected = ConnectAndServe();
            if (connected) backoff = kFirstBackoff;
            {
                std::unique_lock<std::mutex> lock(m_shared->mutex);
                // A session ends only by failing or stopping, so connected is cleared here rather
                // than in Serve.
                m_shared->connected = false;
                if (m_shared->stopping) break;
                m_shared->wake.wait_for(lock, backoff, [&] { return m_shared->stopping; });
                if (m_shared->stopping) break;
            }
            if (!connected) backoff = std::min(backoff * 2, kLongestBackoff);
        }
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->finished = true;
        m_shared->wake.notify_all();
    }

private:
    // One session: connect, publish until it fails or the connection is finished. True when
    // the broker accepted the connection.
    bool ConnectAndServe() {
        // The Session's address is the callbacks' user data, so it must outlive mosq, which is
        // destroyed before returning.
        Session session;
        // A null id with clean session on lets the library choose a random client id.
        mosquitto* mosq = mosquitto_new(nullptr, true, &session);
        if (!mosq) {
            Fail(Notice::Kind::Unreachable, "the MQTT library could not start a client");
            return false;
        }
        mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        // Small messages, each waiting for its acknowledgement: Nagle's delay would hold every
        // one back behind the last.
        mosquitto_int_option(mosq, MOSQ_OPT_TCP_NODELAY, 1);
        mosquitto_connect_callback_set(mosq, OnConnect);
        mosquitto_publish_callback_set(mosq, OnPublish);
        mosquitto_log_callback_set(mosq, OnLog);
        // The return value, not how long Serve lasted, decides whether Run resets the backoff.
        const bool accepted = Configure(mosq, session) && Connect(mosq, session);
        if (accepted) Serve(mosq, session);
        mosquitto_destroy(mosq);
        return accepted;
    }

    // Copies the state topic and will under the lock; the will is retained at QoS 1 on the state
    // topic, and a will given to SetState after this point takes effect only at the next connect.
    bool Configure(mosquitto* mosq, Session& session) {
        std::string stateTopic;
        std::string will;
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            stateTopic = m_shared->stateTopic;
            will = m_shared->willPayload;
        }
        if (!will.empty()) {
            mosquitto_will_set(mosq, stateTopic.c_str(), static_cast<int>(will.size()), will.data(),
                               1, true);
        }
        // The password goes only with a user name, and an empty one is passed as none.
        if (!m_settings.user.empty()) {
            mosquitto_username_pw_set(
                mosq, m_settings.user.c_str(),
                m_settings.password.empty() ? nullptr : m_settings.password.c_str());
        }
        // TLS is used only when a CA file is given.
        if (!m_settings.caFile.empty()) {
            const int rc = mosquitto_tls_set(mosq, m_settings.caFile.c_str(), nullptr, nullptr,
                                             nullptr, nullptr);
            if (rc != MOSQ_ERR_SUCCESS) {
                Fail(Notice::Kind::Refused, "the CA file " + m_settings.caFile +
                                                " could not be read (" +
                                                Describe(rc, errno, session) + ")");
                return false;
            }
        }
        return true;
    }

    // Connects and waits for the broker's answer; true once it accepted.
    bool Connect(mosquitto* mosq, Session& session) {
        // errno is cleared before each library call so Describe sees only what that call set.
        errno = 0;
        int rc =
            mosquitto_connect(mosq, m_settings.host.c_str(), m_settings.port, kKeepAliveSeconds);
        const SteadyTime deadline = std::chrono::steady_clock::now() + kConnackWait;
        // The connect call only sends CONNECT; the CONNACK arrives through OnConnect while
        // mosquitto_loop runs, here with 100 ms turns, so a stop is noticed within about that.
        while (rc == MOSQ_ERR_SUCCESS && !session.connackSeen) {
            if (Stopping()) return false;
            if (std::chrono::steady_clock::now() > deadline) {
                Fail(Notice::Kind::Unreachable, "the broker did not answer the connection");
                return false;
            }
            errno = 0;
            rc = mosquitto_loop(mosq, kLoopMs * 5, 1);
        }
        // A refusal comes as a CONNACK, after which the library ends the connection too.
        if (session.connackSeen && session.connack != 0) {
            std::string who = m_settings.user.empty() ? std::string("an anonymous login")
                                                      : "the login of user " + m_settings.user;
            Fail(Notice::Kind::Refused,
                 "the broker refused " + who + ": " + mosquitto_connack_string(session.connack));
            return false;
        }
        if (rc != MOSQ_ERR_SUCCESS) {
            // A TLS problem may surface as a plain error, so the library's logged text is also
            // checked for "SSL".
            const bool tls = rc == MOSQ_ERR_TLS || rc == MOSQ_ERR_TLS_HANDSHAKE ||
                             session.lastError.find("SSL") != std::string::npos;
            Fail(tls ? Notice::Kind::Refused : Notice::Kind::Unreachable,
                 (tls ? "its certificate or the TLS connection was refused: " : std::string()) +
                     Describe(rc, errno, session));
            return false;
        }
        {
            // connected becomes true only here, after an accepted CONNACK.
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            m_shared->connected = true;
            // A will set before the state was known is replaced at the next connect.
            m_shared->stateDirty = m_shared->stateDirty || !m_shared->statePayload.empty();
            // A new connection may tell of dropping again.
            m_shared->droppingTold = false;
        }
        // Connected is told on the first success; Back only when a failure or loss was told since
        // the last connect.
        if (!m_bEverConnected) {
            Tell(*m_shared, Notice::Kind::Connected, m_settings.Address());
        } else if (m_bToldDown) {
            Tell(*m_shared, Notice::Kind::Back, m_settings.Address());
        }
        m_bEverConnected = true;
        m_bToldDown = false;
        return true;
    }

    // Publishes until the connection fails or is finished.
    void Serve(mosquitto* mosq, Session& session) {
        // Each turn hands queued messages and the state to the library under the lock, then runs
        // one 20 ms network turn outside it so callers are not blocked while the socket waits.
        for (;;) {
            bool done = false;
            {
                std::lock_guard<std::mutex> lock(m_shared->mutex);
                SendWhatFits(mosq, session);
                m_shared->inFlight = session.inFlight.size() + (session.stateMid ? 1 : 0);
                if (m_shared->stopping) {
                    // When stopping, the session ends once queue, in-flight messages and state are
                    // all acknowledged, or at drainDeadline, whichever comes first; with drainMs 0
                    // the deadline has passed at the first check.
                    const bool drained = m_shared->queue.Empty() && session.inFlight.empty() &&
                                         !m_shared->stateDirty && session.stateMid == 0;
                    done = drained || std::chrono::steady_clock::now() >= m_shared->drainDeadline;
                }
            }
            if (done) {
                Disconnect(mosq, session);
                return;
            }
            errno = 0;
            const int rc = mosquitto_loop(mosq, kLoopMs, 1);
            // Any failure ends the session; unacknowledged messages go back into the queue for the
            // next one.
            if (rc != MOSQ_ERR_SUCCESS) {
                const std::string why = Describe(rc, errno, session);
                Requeue(session);
                Tell(*m_shared, Notice::Kind::Lost, why);
                // Marks the loss as told, so the next successful connect tells Back and failures
                // before it stay silent.
                m_bToldDown = true;
                return;
            }
        }
    }

    // Called with the lock held.
    void SendWhatFits(mosquitto* mosq, Session& session) {
        // Keeps at most kMaxInFlight messages out; a message taken off the queue always enters
        // inFlight, so the session's end requeues it whether or not its send succeeded.
        while (session.inFlight.size() < BrokerConnection::kMaxInFlight &&
               !m_shared->queue.Empty()) {
            OutgoingMessage message = m_shared->queue.TakeFront();
            int mid = 0;
            const int rc = mosquitto_publish(mosq, &mid, message.topic.c_str(),
                                             static_cast<int>(message.payload.size()),
                                             message.payload.data(), 1, message.retain);
            // Sent or not, it waits in order for its acknowledgement; a failed send is a
            // failed connection, and the loop's next turn says so.
            session.inFlight.emplace_back(rc == MOSQ_ERR_SUCCESS ? mid : -1, std::move(message));
            if (rc != MOSQ_ERR_SUCCESS) break;
        }
        // After the messages before it, so the counts it tells are never ahead of them.
        if (m_shared->stateDirty && session.stateMid == 0) {
            // Only one state publish is out at a time; a SetState meanwhile keeps stateDirty set,
            // and the newer payload goes once the earlier one is acknowledged.
            const std::string& payload = m_shared->statePayload;
            int mid = 0;
            // If this call fails, stateDirty stays set and the next turn tries again.
            if (mosquitto_publish(mosq, &mid, m_shared->stateTopic.c_str(),
                                  static_cast<int>(payload.size()), payload.data(), 1,
                                  true) == MOSQ_ERR_SUCCESS) {
                session.stateMid = mid;
                m_shared->stateDirty = false;
            }
        }
    }

    // Messages never acknowledged go again first; the state too unless a newer one waits.
    void Requeue(Session& session) {
        // Entries move in sending order, the -1 ones included; a state still awaiting
        // acknowledgement only sets stateDirty, so whatever statePayload holds by then is sent,
        // not the old one.
        std::vector<OutgoingMessage> again;
        for (auto& sent : session.inFlight) again.push_back(std::move(sent.second));
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->queue.Requeue(std::move(again));
        if (session.stateMid != 0) m_shared->stateDirty = true;
        // Nothing is out once the session is gone, so Waiting counts the requeued messages only
        // once.
        m_shared->inFlight = 0;
    }

    // At most 10 turns, about 200 ms, stopping at the first error; whatever is still
    // unacknowledged is requeued so Finish counts it as unsent.
    void Disconnect(mosquitto* mosq, Session& session) {
        mosquitto_disconnect(mosq);
        // The DISCONNECT packet leaves in the loop's next turns.
        for (int turn = 0; turn < 10; ++turn) {
            if (mosquitto_loop(mosq, kLoopMs, 1) != MOSQ_ERR_SUCCESS) break;
        }
        Requeue(session);
    }

    // Checked during the CONNACK wait, so Finish need not wait out its 10 s.
    bool Stopping() const {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        return m_shared->stopping;
    }

    void Fail(Notice::Kind kind, const std::string& why) {
        // Told once until a connection succeeds: a broker that stays away is not news at
        // every retry.
        if (m_bToldDown) return;
        m_bToldDown = true;
        Tell(*m_shared, kind, why);
    }

    // Keeps Shared alive on this thread even after a detached BrokerConnection is gone.
    std::shared_ptr<BrokerConnection::Shared> m_shared;
    // Refers into m_shared's const settings, valid as long as m_shared lives.
    const MqttSettings& m_settings;
    // Chooses between the Connected and Back notices.
    bool m_bEverConnected = false;
    // True from the first failure or loss told until the next successful connect; Fail stays
    // silent meanwhile.
    bool m_bToldDown = false;
};

// call_once lets Start calls on several connections initialise the library only once.
void InitLibraryOnce() {
    // Never cleaned up: a connection's thread may outlive its object (see Finish).
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}
}  // namespace

// Only builds the shared block: no thread runs and nothing is sent before Start.
BrokerConnection::BrokerConnection(MqttSettings settings, std::size_t queueCapacity)
    : m_shared(std::make_shared<Shared>(std::move(settings), queueCapacity)) {}

// Does nothing when the thread already runs or Finish was called, so a finished connection cannot
// start again; the thread captures its own copy of the shared_ptr.
void BrokerConnection::Start() {
    if (m_thread.joinable() || m_bFinished) return;
    InitLibraryOnce();
    m_thread = std::thread([shared = m_shared] { Supervisor(shared).Run(); });
}

// Finish(0) asks for no drain: the session disconnects at its next turn, and the wait for the
// thread lasts at most one second.
BrokerConnection::~BrokerConnection() {
    if (!m_bFinished) Finish(0);
}

// Messages from here are never retained; only the state is. The thread is not woken and picks the
// message up at its next 20 ms turn.
void BrokerConnection::Publish(std::string topic, std::string payload) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->queue.Push({std::move(topic), std::move(payload), false});
    const std::uint64_t dropped = m_shared->queue.Dropped();
    if (dropped > 0 && !m_shared->droppingTold) {
        m_shared->droppingTold = true;
        m_shared->notices.push_back({Notice::Kind::Dropping, {}, dropped});
    }
}

// The newest call wins: its payload replaces any earlier one not yet sent, and its will applies
// from the next connect.
void BrokerConnection::SetState(std::string topic, std::string payload, std::string will) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->stateTopic = std::move(topic);
    m_shared->statePayload = std::move(payload);
    m_shared->willPayload = std::move(will);
    m_shared->stateDirty = true;
}

// Hands over and clears the notices in one locked step, so none is told twice or lost between
// calls.
std::vector<BrokerConnection::Notice> BrokerConnection::TakeNotices() {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return std::exchange(m_shared->notices, {});
}

// True from an accepted CONNACK until the session ends and Run clears it.
bool BrokerConnection::IsConnected() const {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->connected;
}

// The state counts here only while it is out; a state not yet handed to the library is left out,
// unlike in Finish.
std::size_t BrokerConnection::Waiting() const {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->queue.Size() + m_shared->inFlight;
}

// Only the first call does anything, and later ones return 0; without a started thread it returns
// Waiting(), which then counts only the queue.
std::size_t BrokerConnection::Finish(int drainMs) {
    if (m_bFinished) return 0;
    m_bFinished = true;
    if (!m_thread.joinable()) return Waiting();
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->stopping = true;
    m_shared->drainDeadline = std::chrono::steady_clock::now() + milliseconds(drainMs);
    m_shared->wake.notify_all();
    // The drain, the DISCONNECT's own turns, and a margin.
    const bool ended = m_shared->wake.wait_for(lock, milliseconds(drainMs + 1000),
                                               [&] { return m_shared->finished; });
    // Read while still locked; after a timeout it counts whatever the running thread had left at
    // that moment.
    const std::size_t unsent =
        m_shared->queue.Size() + m_shared->inFlight + (m_shared->stateDirty ? 1 : 0);
    lock.unlock();
    if (ended) {
        m_thread.join();
    } else {
        // A thread that did not end in time is let go; its own shared_ptr keeps Shared valid, and
        // the library is never cleaned up for its sake.
        m_thread.detach();
    }
    return unsent;
}
