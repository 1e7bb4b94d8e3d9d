#pragma once

#include "agentservice/RequestMessages.h"

#include <QList>
#include <optional>

// The conversation's two stores. Both are used only on the conversation's
// thread; every operation completes without suspending, so a drain, a reset
// and an arriving message can interleave only at the conversation's own
// suspension points, never inside a store operation.
namespace Orivex {

// Utterances waiting to be sent, oldest first.
class OrivexUtteranceQueue {
public:
    void enqueue(OrivexService::OrivexUtterance utterance) { m_queue.append(std::move(utterance)); }
    // The oldest utterance, removed; nothing when empty.
    std::optional<OrivexService::OrivexUtterance> dequeue() {
        if (m_queue.isEmpty())
            return std::nullopt;
        return m_queue.takeFirst();
    }
    bool isEmpty() const { return m_queue.isEmpty(); }
    void clear() { m_queue.clear(); }
    const QList<OrivexService::OrivexUtterance>& queue() const { return m_queue; }

private:
    QList<OrivexService::OrivexUtterance> m_queue;
};

// Context variables given before a manager was attached, in the order given,
// duplicates kept. Nothing removes entries.
class PendingContextManager {
public:
    void addContext(const QList<OrivexService::OrivexVariable>& variables) { m_context.append(variables); }
    const QList<OrivexService::OrivexVariable>& context() const { return m_context; }

private:
    QList<OrivexService::OrivexVariable> m_context;
};

} // namespace Orivex
