/*
 * Keeps the bounded deque of waiting messages. Push drops from the front when full, and Requeue
 * puts unacknowledged messages first.
 */
#include "OutgoingQueue.h"

#include <iterator>

void OutgoingQueue::Push(OutgoingMessage message) {
    while (m_capacity > 0 && m_messages.size() >= m_capacity) {
        m_messages.pop_front();
        ++m_nDropped;
    }
    // With capacity 0 every pushed message is dropped and counted.
    if (m_capacity == 0) {
        ++m_nDropped;
        return;
    }
    m_messages.push_back(std::move(message));
}

void OutgoingQueue::Requeue(std::vector<OutgoingMessage> messages) {
    m_messages.insert(m_messages.begin(), std::make_move_iterator(messages.begin()),
                      std::make_move_iterator(messages.end()));
}

// The queue must not be empty, since front() on an empty deque is undefined.
OutgoingMessage OutgoingQueue::TakeFront() {
    OutgoingMessage front = std::move(m_messages.front());
    m_messages.pop_front();
    return front;
}
