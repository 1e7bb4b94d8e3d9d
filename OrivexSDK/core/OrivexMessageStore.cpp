/*
 * Keeps messages in memory under their response id and offers them through coroutine methods.
 * Those methods wrap plain synchronous helpers and never await, so each body runs through without
 * suspending. Saving and updating share one path, so updating an unknown id adds it.
 */
#include "core/OrivexMessageStore.h"

#include <algorithm>

namespace Orivex {

std::optional<OrivexMessage> InMemoryMessageStore::messageNow(const QString& withId) const {
    if (m_messages.isEmpty())
        return std::nullopt;
    const auto found = m_messages.constFind(withId);
    if (found == m_messages.constEnd())
        return std::nullopt;
    return *found;
}

void InMemoryMessageStore::store(OrivexMessage message) {
    // Copied out first: the next line moves the message, and the key must not be read from a
    // moved-from object.
    QString key = message.responseId;
    m_messages.insert(std::move(key), std::move(message));
}

QList<OrivexMessage> InMemoryMessageStore::sortedMessages() const {
    QList<OrivexMessage> result = m_messages.values();
    // Oldest first; messages with equal timestamps keep the order values() returned, which need
    // not be the order they were saved in.
    std::stable_sort(result.begin(), result.end(), [](const OrivexMessage& a, const OrivexMessage& b) {
        return a.timestamp < b.timestamp;
    });
    return result;
}

QCoro::Task<std::optional<OrivexMessage>> InMemoryMessageStore::message(QString withId) {
    co_return messageNow(withId);
}

QCoro::Task<> InMemoryMessageStore::save(OrivexMessage message) {
    store(std::move(message));
    co_return;
}

QCoro::Task<> InMemoryMessageStore::update(OrivexMessage message) {
    store(std::move(message));
    co_return;
}

QCoro::Task<QList<OrivexMessage>> InMemoryMessageStore::allMessages() {
    co_return sortedMessages();
}

QCoro::Task<> InMemoryMessageStore::clear() {
    m_messages.clear();
    co_return;
}

QCoro::Task<qsizetype> InMemoryMessageStore::count() {
    co_return m_messages.size();
}

} // namespace Orivex
