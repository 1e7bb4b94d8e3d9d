#pragma once

#include "agentservice/OrivexError.h"
#include "agentservice/OrivexEvent.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace OrivexService {

// A set of signal connections that ends together: one subscription to a
// publisher. Cancelling (or destroying) it disconnects every connection.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(QList<QMetaObject::Connection> connections)
        : m_connections(std::move(connections)) {}
    Subscription(Subscription&& other) noexcept
        : m_connections(std::exchange(other.m_connections, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            m_connections = std::exchange(other.m_connections, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        for (const auto& connection : std::as_const(m_connections))
            QObject::disconnect(connection);
        m_connections.clear();
    }
    bool isActive() const { return !m_connections.isEmpty(); }
    const QList<QMetaObject::Connection>& connections() const { return m_connections; }

private:
    QList<QMetaObject::Connection> m_connections;
};

// The service's event stream: a subject that sends events in order and ends
// at most once, with a failure or normally. A stream that has ended stays
// ended: later sends are dropped. Lives on the thread of the event loop.
class EventPublisher : public QObject {
    Q_OBJECT
public:
    explicit EventPublisher(QObject* parent = nullptr)
        : QObject(parent) {}

    // Sends one event to every subscriber, unless the stream has ended.
    void send(const OrivexEvent& event);
    // Ends the stream with a failure; ignored when it has already ended.
    void fail(const OrivexError& error);
    // Ends the stream normally; ignored when it has already ended.
    void finish();

    bool isCompleted() const { return m_completed; }
    const std::optional<OrivexError>& completionError() const { return m_error; }

    // Subscribes through `context` (which must outlive nothing: its
    // destruction drops the connections). A subscriber that comes after the
    // stream has ended gets the ending at once, synchronously, inside this
    // call, and an inactive subscription.
    Subscription subscribe(QObject* context, std::function<void(const OrivexEvent&)> onEvent,
                           std::function<void(const OrivexError&)> onFailure = {},
                           std::function<void()> onFinished = {});

Q_SIGNALS:
    void event(const OrivexService::OrivexEvent& event);
    void failed(const OrivexService::OrivexError& error);
    void finished();

private:
    bool m_completed = false;
    std::optional<OrivexError> m_error;
};

// A view of another publisher that passes on only the events `accepts`
// keeps, and its ending.
class FilteredEventPublisher : public EventPublisher {
    Q_OBJECT
public:
    FilteredEventPublisher(EventPublisher* source, std::function<bool(const OrivexEvent&)> accepts,
                           QObject* parent = nullptr);

    EventPublisher* source() const { return m_source; }

private:
    QPointer<EventPublisher> m_source;
    Subscription m_subscription;
};

// Audio levels of the live voice mode, 0.0 to 1.0.
class VoiceLevelPublisher : public QObject {
    Q_OBJECT
public:
    explicit VoiceLevelPublisher(QObject* parent = nullptr)
        : QObject(parent) {}
    void send(float level) { Q_EMIT levelChanged(level); }

Q_SIGNALS:
    void levelChanged(float level);
};

} // namespace OrivexService
