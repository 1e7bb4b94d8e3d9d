/*
 * Turns what the user does in the input area into typing events and instrumentation events. Typing
 * goes to a sender callback and a signal; submits and button taps go through report(), which emits
 * a signal and then hands the same event to the handler.
 */
#include "OrivexInteractionController.h"

namespace Orivex {

OrivexInteractionController::OrivexInteractionController(QObject* parent)
    : QObject(parent) {}

void OrivexInteractionController::handleInputTextChange(const QString& text) {
    // Text of spaces or line breaks alone does not count as typing, nor does clearing the field.
    if (text.trimmed().isEmpty())
        return;
    sendTypingEvent();
}

void OrivexInteractionController::sendTypingEvent() {
    // Counting and sending come before the signal, so a directly connected slot sees both done.
    // The count rises even when no sender is set.
    ++m_sent;
    if (m_sender)
        m_sender();
    Q_EMIT typingEventSent();
}

void OrivexInteractionController::reportSubmit(bool usingMic, const QString& inputText) {
    const QString voiceOrText = usingMic ? QStringLiteral("voice") : QStringLiteral("text");
    report(OrivexInstrumentationEvent::Kind::userInteractionEvent, QStringLiteral("user_text_request"),
           {{QStringLiteral("voiceOrText"), voiceOrText}});
    // Only the performance event tells an empty submit apart: without the mic, "" is reported as
    // "text" above and "empty" here. Blanks are not trimmed, so a single space counts as "text".
    const QString perf = usingMic ? QStringLiteral("voice")
                                  : (inputText.isEmpty() ? QStringLiteral("empty") : QStringLiteral("text"));
    report(OrivexInstrumentationEvent::Kind::perfEvent, QStringLiteral("OrivexInput"),
           {{QStringLiteral("voiceOrText"), perf}});
}

void OrivexInteractionController::reportButton(const QString& voiceOrText, const QString& buttonLabel) {
    report(OrivexInstrumentationEvent::Kind::userInteractionEvent, QStringLiteral("user_click_button"),
           {{QStringLiteral("voiceOrText"), voiceOrText}, {QStringLiteral("buttonLabel"), buttonLabel}});
}

void OrivexInteractionController::report(OrivexInstrumentationEvent::Kind kind, const QString& name,
                                         const QVariantMap& properties) {
    Q_EMIT instrumentationReported(kind == OrivexInstrumentationEvent::Kind::perfEvent
                                       ? QStringLiteral("perfEvent")
                                       : QStringLiteral("userInteractionEvent"),
                                   name, properties);
    OrivexInstrumentationEvent event;
    event.kind = kind;
    event.eventInfo.name = name;
    event.eventInfo.properties = properties;
    dispatchInstrumentationEvent(m_handler, std::move(event));
}

} // namespace Orivex
