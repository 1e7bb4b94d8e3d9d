#pragma once

#include "core/OrivexInstrumentation.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace Orivex {

// The input bar's link to the service and the host: a typing event to the
// agent service for every change of the text that leaves something other
// than white space, and the bar's instrumentation events.
class OrivexInteractionController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int typingEventsSent READ typingEventsSent NOTIFY typingEventSent)

public:
    explicit OrivexInteractionController(QObject* parent = nullptr);

    // Called for every typing event; a host wires the session's service here.
    // Errors are the sender's to swallow.
    void setTypingEventSender(std::function<void()> sender) { m_sender = std::move(sender); }
    void setInstrumentationHandler(OrivexInstrumentationHandlerPtr handler) {
        m_handler = std::move(handler);
    }

    int typingEventsSent() const { return m_sent; }

    // Every change of the text; trimmed-empty text sends nothing.
    Q_INVOKABLE void handleInputTextChange(const QString& text);
    // "user_text_request" and "OrivexInput" of a send.
    Q_INVOKABLE void reportSubmit(bool usingMic, const QString& inputText);
    // "user_click_button" with "voiceOrText" and "buttonLabel".
    Q_INVOKABLE void reportButton(const QString& voiceOrText, const QString& buttonLabel);

Q_SIGNALS:
    void typingEventSent();
    // Every instrumentation event the bar reports, also without a handler.
    void instrumentationReported(const QString& kind, const QString& name, const QVariantMap& properties);

private:
    void sendTypingEvent();
    void report(OrivexInstrumentationEvent::Kind kind, const QString& name, const QVariantMap& properties);

    int m_sent = 0;
    std::function<void()> m_sender;
    OrivexInstrumentationHandlerPtr m_handler;
};

} // namespace Orivex
