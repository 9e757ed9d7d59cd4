#pragma once
// The messages waiting for the broker, oldest first, at most a fixed number: past it the
// oldest is dropped and counted, so a broker gone for days costs bounded memory and the
// loss is told, never silent. Not thread-safe: its owner locks. Plain C++.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct OutgoingMessage {
    std::string topic;
    std::string payload;
    bool retain = false;
};

// About 55 hours of readings every 2 s; a reading's message is about 300 bytes, so at most
// some 30 MB wait.
constexpr std::size_t kOutgoingQueueCapacity = 100000;

class OutgoingQueue {
public:
    explicit OutgoingQueue(std::size_t capacity = kOutgoingQueueCapacity) : m_capacity(capacity) {}

    // Appends message; when the queue is full the oldest goes first, counted in Dropped().
    void Push(OutgoingMessage message);
    // Puts messages sent but never acknowledged back at the front, in their order, to go
    // again before anything newer. May exceed the capacity by their number.
    void Requeue(std::vector<OutgoingMessage> messages);
    bool Empty() const { return m_messages.empty(); }
    std::size_t Size() const { return m_messages.size(); }
    std::size_t Capacity() const { return m_capacity; }
    // The oldest message, taken out.
    OutgoingMessage TakeFront();
    // Messages dropped since the queue was made.
    std::uint64_t Dropped() const { return m_nDropped; }

private:
    std::size_t m_capacity;
    std::deque<OutgoingMessage> m_messages;
    std::uint64_t m_nDropped = 0;
};
