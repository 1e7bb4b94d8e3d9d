#pragma once

#include "core/OrivexMessage.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace Orivex {

// Keyed collection of one manager's messages, replaceable by the host.
// Used only from the event-loop thread; callers await each operation.
class OrivexMessageStore {
public:
    virtual ~OrivexMessageStore() = default;

    virtual QCoro::Task<std::optional<OrivexMessage>> message(QString withId) = 0;
    // Both store the message under its responseId, replacing what was there.
    virtual QCoro::Task<> save(OrivexMessage message) = 0;
    virtual QCoro::Task<> update(OrivexMessage message) = 0;
    // Sorted by timestamp ascending (stable).
    virtual QCoro::Task<QList<OrivexMessage>> allMessages() = 0;
    virtual QCoro::Task<> clear() = 0;
};

using OrivexMessageStorePtr = std::shared_ptr<OrivexMessageStore>;

// Messages in memory only, hashed by responseId: a lookup, save or update
// costs the same however long the conversation is. Never fails.
class InMemoryMessageStore : public OrivexMessageStore {
public:
    InMemoryMessageStore() = default;

    QCoro::Task<std::optional<OrivexMessage>> message(QString withId) override;
    QCoro::Task<> save(OrivexMessage message) override;
    QCoro::Task<> update(OrivexMessage message) override;
    QCoro::Task<QList<OrivexMessage>> allMessages() override;
    QCoro::Task<> clear() override;
    QCoro::Task<qsizetype> count();

    // Synchronous forms of the operations above, for callers that are not
    // coroutines (the asynchronous ones complete without suspending).
    std::optional<OrivexMessage> messageNow(const QString& withId) const;
    void store(OrivexMessage message);
    QList<OrivexMessage> sortedMessages() const;
    qsizetype size() const { return m_messages.size(); }

private:
    QHash<QString, OrivexMessage> m_messages;
};

} // namespace Orivex
