/*
 * Drives the answer indicator as a small state machine. Each assignment through setResponseState()
 * notifies listeners and then lets responseStateDidChange() start or stop timers for the new
 * state. The timers assign the next state through the same setter, so a finished message moves
 * from new to fading to unread by itself and rests there until settle() or another assignment.
 */
#include "container/OrivexResponseStateViewModel.h"

#include "container/ContainerTypes.h"

namespace Orivex {

OrivexResponseStateViewModel::OrivexResponseStateViewModel(ContainerTimings timings, QObject* parent)
    : QObject(parent)
    , m_timings(timings) {}

void OrivexResponseStateViewModel::setResponseState(OrivexResponseState state) {
    // hasText is compared separately so that a change in it alone also notifies.
    const bool changed = !(m_state == state) || m_state.hasText != state.hasText;
    m_state = std::move(state);
    if (changed)
        Q_EMIT responseStateChanged();
    Q_EMIT responseStateAssigned();
    responseStateDidChange();
}

QVariant OrivexResponseStateViewModel::launcherText() const {
    switch (m_state.kind) {
    case ResponseKind::Loading:
        // An invalid QVariant reaches QML as undefined, which keeps "no text" distinct from an
        // empty text.
        return m_state.hasText ? QVariant(m_state.text) : QVariant();
    case ResponseKind::NewMessage:
    case ResponseKind::NewMessageFade:
        return m_state.text;
    case ResponseKind::Neutral:
    case ResponseKind::UnreadMessage:
        break;
    }
    return {};
}

void OrivexResponseStateViewModel::settle() {
    const auto kind = m_state.kind;
    if (kind == ResponseKind::NewMessageFade || kind == ResponseKind::UnreadMessage)
        setResponseState(OrivexResponseState::neutral());
}

void OrivexResponseStateViewModel::responseStateDidChange() {
    QPointer<OrivexResponseStateViewModel> weak(this);
    switch (m_state.kind) {
    case ResponseKind::NewMessage: {
        // No fade is scheduled while text is still streaming in; the assignment with streaming off
        // starts it.
        if (m_state.streaming)
            return;
        const QString text = m_state.text;
        m_newMessageTimer = startOneShotTimer(this, m_timings.newMessageFade, [weak, text] {
            if (weak)
                weak->setResponseState(OrivexResponseState::newMessageFade(text));
        });
        return;
    }
    case ResponseKind::NewMessageFade:
        if (m_newMessageTimer) {
            // This can run inside that timer's own timeout handler, so it is released with
            // deleteLater() rather than deleted on the spot.
            m_newMessageTimer->stop();
            m_newMessageTimer->deleteLater();
        }
        m_unreadMessageTimer = startOneShotTimer(this, m_timings.unreadMessage, [weak] {
            // A new message does not stop this timer, so the state may have moved on by the time
            // it fires.
            if (weak && weak->m_state.kind == ResponseKind::NewMessageFade)
                weak->setResponseState(OrivexResponseState::unreadMessage());
        });
        return;
    case ResponseKind::Loading:
    case ResponseKind::Neutral:
    case ResponseKind::UnreadMessage:
        for (QTimer* timer : {m_newMessageTimer.data(), m_unreadMessageTimer.data()}) {
            if (timer) {
                timer->stop();
                timer->deleteLater();
            }
        }
        // Deletion is deferred, so the pointers are cleared by hand to make the accessors return
        // null at once.
        m_newMessageTimer.clear();
        m_unreadMessageTimer.clear();
        return;
    }
}

} // namespace Orivex
