/*
 * Runs a button's handler for one tap at a time and signals its state changes to the view. tap()
 * wraps the coroutine of tapAndWait() in a pending action. m_running is set before the handler
 * starts, which turns a second tap away.
 */
#include "messages/MessageActionButton.h"

#include <QPointer>

namespace Orivex {

MessageActionButton::MessageActionButton(Action action, QString selectedTitle, Handler handler,
                                         QObject* parent)
    : QObject(parent)
    , m_action(std::move(action))
    , m_selectedTitle(std::move(selectedTitle))
    , m_handler(std::move(handler)) {}

void MessageActionButton::setDisabled(bool disabled) {
    if (m_disabled == disabled)
        return;
    m_disabled = disabled;
    Q_EMIT disabledChanged();
}

void MessageActionButton::setButtonTapped(bool tapped) {
    if (m_isButtonTapped == tapped)
        return;
    m_isButtonTapped = tapped;
    Q_EMIT isButtonTappedChanged();
}

void MessageActionButton::setRunning(bool running) {
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
}

OrivexPendingAction* MessageActionButton::tap() {
    return OrivexPendingAction::run(tapAndWait(), this);
}

QCoro::Task<> MessageActionButton::tapAndWait() {
    if (m_disabled || m_running || !m_handler)
        co_return;
    // The button may be deleted while the handler is suspended, so afterwards it is touched only
    // through this guard.
    QPointer<MessageActionButton> self(this);
    setRunning(true);
    setButtonTapped(true);
    // The copy lives in the coroutine frame, keeping the handler's captures alive even if the
    // button goes.
    auto handler = m_handler;
    co_await handler();
    if (self)
        self->setRunning(false);
}

} // namespace Orivex
