#pragma once

#include "agentservice/OrivexService.h"
#include "messages/ChatScreenStates.h"
#include "theme/ToastStyle.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QTimer;

namespace Orivex {

// Log-line name of a state ("processing").
QString containerStateName(ContainerState state);

// The indicator of the latest answer: a case and its payload. `text` is the
// progress text of `Loading` (absent when `hasText` is false) or the message
// text of `NewMessage` and `NewMessageFade`; `streaming` belongs to
// `NewMessage` only.
struct OrivexResponseState {
    ResponseKind kind = ResponseKind::Neutral;
    QString text;
    bool hasText = false;
    bool streaming = false;

    static OrivexResponseState loading(std::optional<QString> text) {
        return {ResponseKind::Loading, text.value_or(QString()), text.has_value(), false};
    }
    static OrivexResponseState newMessage(QString text, bool streaming) {
        return {ResponseKind::NewMessage, std::move(text), true, streaming};
    }
    static OrivexResponseState newMessageFade(QString text) {
        return {ResponseKind::NewMessageFade, std::move(text), true, false};
    }
    static OrivexResponseState neutral() { return {}; }
    static OrivexResponseState unreadMessage() { return {ResponseKind::UnreadMessage, {}, false, false}; }

    bool isLoading() const { return kind == ResponseKind::Loading; }
    // Same case and equal payload of that case.
    friend bool operator==(const OrivexResponseState& a, const OrivexResponseState& b);
};

QString debugString(const OrivexResponseState& state);

// Which service events the chat screen follows and how it shows them. Fixed
// when the view model is made.
struct ContainerEventSettings {
    bool forwardParticipantEvents = false;
    bool forwardEscalationEvents = false;
    bool showSystemMessagesInline = true;
    bool renderTypingIndicators = true;
    bool handleConversationStateAutomatically = true;
    // Milliseconds.
    int temporaryMessageDuration = 3000;
    int typingIndicatorTimeout = 10000;
    bool showTimestamps = false;
    bool showParticipantNames = true;
};

// The intervals of the view model's one-shot timers, in milliseconds.
// Tests shorten them; the product uses the defaults.
struct ContainerTimings {
    int newMessageFade = 1000; // newMessage(finished) -> newMessageFade
    int unreadMessage = 3000;  // newMessageFade -> unreadMessage
    int queueStatus = 5000;    // an estimated-wait text is cleared after this
};

// The toast of one chat screen (or card). Whoever shows a toast sets the
// style and the message and then sets `toastPresented`; the view clears it.
// The style is the one of the kit's toast (SharedUIToast), all five of them.
class ContainerToastHandler : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool toastPresented READ toastPresented WRITE setToastPresented NOTIFY toastPresentedChanged)
    Q_PROPERTY(
        Orivex::ToastStyle::Style toastStyle READ toastStyle WRITE setToastStyle NOTIFY toastStyleChanged)
    Q_PROPERTY(QString toastMessage READ toastMessage WRITE setToastMessage NOTIFY toastMessageChanged)

public:
    explicit ContainerToastHandler(QObject* parent = nullptr)
        : QObject(parent) {}

    bool toastPresented() const { return m_presented; }
    void setToastPresented(bool value);
    ToastStyle::Style toastStyle() const { return m_style; }
    void setToastStyle(ToastStyle::Style style);
    QString toastMessage() const { return m_message; }
    void setToastMessage(const QString& message);

    // Style, message, then presented. A value outside the toast's styles
    // shows as info.
    Q_INVOKABLE void show(int style, const QString& message);
    void show(ToastStyle::Style style, const QString& message) { show(int(style), message); }

Q_SIGNALS:
    void toastPresentedChanged();
    void toastStyleChanged();
    void toastMessageChanged();

private:
    bool m_presented = false;
    ToastStyle::Style m_style = ToastStyle::Style::Success;
    QString m_message;
};

// Runs `work` once after `interval` ms (negative counts as 0) on a timer
// owned by `owner`, which deletes itself after firing; the timer dies with
// its owner, so `work` never runs after the owner is gone.
QTimer* startOneShotTimer(QObject* owner, int interval, std::function<void()> work);

} // namespace Orivex
