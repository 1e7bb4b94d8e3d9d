/*
 * Implements the chat container's small shared types: state names and debug text for log lines,
 * equality of answer indicators, the toast's properties and a self-deleting timer. The toast
 * setters notify only on a change, and show() calls them so that the toast becomes visible last.
 */
#include "container/ContainerTypes.h"

#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace Orivex {

QString containerStateName(ContainerState state) {
    switch (state) {
    case ContainerState::Stopped:
        return u"stopped"_s;
    case ContainerState::Starting:
        return u"starting"_s;
    case ContainerState::Ready:
        return u"ready"_s;
    case ContainerState::Processing:
        return u"processing"_s;
    case ContainerState::Error:
        return u"error"_s;
    }
    return {};
}

// Payload fields that the case does not use are ignored, so two Neutral states are equal whatever
// their text holds.
bool operator==(const OrivexResponseState& a, const OrivexResponseState& b) {
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case ResponseKind::Loading:
        // A missing text differs from an empty one: loading(nil) and loading("") have different
        // hasText.
        return a.hasText == b.hasText && (!a.hasText || a.text == b.text);
    case ResponseKind::NewMessage:
        return a.text == b.text && a.streaming == b.streaming;
    case ResponseKind::NewMessageFade:
        return a.text == b.text;
    case ResponseKind::Neutral:
    case ResponseKind::UnreadMessage:
        return true;
    }
    return true;
}

QString debugString(const OrivexResponseState& state) {
    switch (state.kind) {
    case ResponseKind::Loading:
        return state.hasText ? u"loading(%1)"_s.arg(state.text) : u"loading(nil)"_s;
    case ResponseKind::NewMessage:
        return u"newMessage(%1, %2)"_s.arg(state.text, state.streaming ? u"true"_s : u"false"_s);
    case ResponseKind::NewMessageFade:
        return u"newMessageFade(%1)"_s.arg(state.text);
    case ResponseKind::Neutral:
        return u"neutral"_s;
    case ResponseKind::UnreadMessage:
        return u"unreadMessage"_s;
    }
    return {};
}

void ContainerToastHandler::setToastPresented(bool value) {
    if (m_presented == value)
        return;
    m_presented = value;
    Q_EMIT toastPresentedChanged();
}

void ContainerToastHandler::setToastStyle(ToastStyle::Style style) {
    if (m_style == style)
        return;
    m_style = style;
    Q_EMIT toastStyleChanged();
}

void ContainerToastHandler::setToastMessage(const QString& message) {
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT toastMessageChanged();
}

void ContainerToastHandler::show(int style, const QString& message) {
    // Info and Warning serve as the lowest and highest style, so a style added outside them would
    // show as Info.
    const bool known = style >= int(ToastStyle::Style::Info) && style <= int(ToastStyle::Style::Warning);
    setToastStyle(known ? ToastStyle::Style(style) : ToastStyle::Style::Info);
    setToastMessage(message);
    setToastPresented(true);
}

QTimer* startOneShotTimer(QObject* owner, int interval, std::function<void()> work) {
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setInterval(std::max(0, interval));
    QObject::connect(timer, &QTimer::timeout, owner, [timer, work = std::move(work)] {
        // Deletion is queued, as the timer is still emitting here, and comes before the work so
        // that it happens however the work ends.
        timer->deleteLater();
        work();
    });
    timer->start();
    return timer;
}

} // namespace Orivex
