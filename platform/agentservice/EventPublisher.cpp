/*
 * Passes events from a sender to its subscribers over Qt signals and keeps the single ending of a
 * stream. The send, fail and finish methods share the m_completed flag, so the first ending wins
 * and whatever follows it is dropped. A filtered publisher is itself a subscriber of its source
 * and re-sends into its own stream, where the same rule applies again.
 */
#include "agentservice/EventPublisher.h"

namespace OrivexService {

void EventPublisher::send(const OrivexEvent& event) {
    if (m_completed)
        return;
    Q_EMIT this->event(event);
}

void EventPublisher::fail(const OrivexError& error) {
    if (m_completed)
        return;
    // The state is set before the signal goes out, so a slot that subscribes or sends while
    // handling the failure already finds the stream ended.
    m_completed = true;
    m_error = error;
    Q_EMIT failed(error);
}

void EventPublisher::finish() {
    if (m_completed)
        return;
    m_completed = true;
    Q_EMIT finished();
}

Subscription EventPublisher::subscribe(QObject* context, std::function<void(const OrivexEvent&)> onEvent,
                                       std::function<void(const OrivexError&)> onFailure,
                                       std::function<void()> onFinished) {
    if (m_completed) {
        // Only fail sets m_error, so an ended stream without one ended normally.
        if (m_error) {
            if (onFailure)
                onFailure(*m_error);
        } else if (onFinished) {
            onFinished();
        }
        return {};
    }
    QList<QMetaObject::Connection> connections;
    if (onEvent)
        connections.append(connect(this, &EventPublisher::event, context, std::move(onEvent)));
    if (onFailure)
        connections.append(connect(this, &EventPublisher::failed, context, std::move(onFailure)));
    if (onFinished)
        connections.append(connect(this, &EventPublisher::finished, context, std::move(onFinished)));
    return Subscription(std::move(connections));
}

FilteredEventPublisher::FilteredEventPublisher(EventPublisher* source,
                                               std::function<bool(const OrivexEvent&)> accepts,
                                               QObject* parent)
    : EventPublisher(parent)
    , m_source(source) {
    // If the source has already ended, fail or finish runs inside this call, before anyone can
    // connect to the view; later subscribers still get the ending, because subscribe replays it.
    m_subscription = source->subscribe(
        this,
        [this, accepts = std::move(accepts)](const OrivexEvent& event) {
            if (accepts(event))
                send(event);
        },
        [this](const OrivexError& error) { fail(error); }, [this] { finish(); });
}

} // namespace OrivexService
