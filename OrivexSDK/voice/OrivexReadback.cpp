/*
 * Reads messages aloud and tracks the playback state shown for each. A toggle on an idle message
 * goes from its view model to the container, which stops the message started before, then to the
 * speech handler, which returns a publisher for that one utterance. Engine states travel back
 * through the publisher, and they alone move the view model between idle, speaking and paused. The
 * handler holds the publisher only while its message is current, so letting go of it is how a
 * finished or stopped message is cut off from later engine states.
 */
#include "OrivexReadback.h"

#include "core/SharedQObject.h"
#include "logging/Logger.h"

#include <QTextToSpeech>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace Orivex {

OrivexReadbackHandler::~OrivexReadbackHandler() = default;
ReadbackActionInfoProviding::~ReadbackActionInfoProviding() = default;

OrivexReadbackStatePublisherPtr makeReadbackStatePublisher() {
    return shareQObject(new OrivexReadbackStatePublisher());
}

TextToSpeechReadbackHandler::TextToSpeechReadbackHandler(const QString& engine, QObject* parent)
    : QObject(parent)
    , m_speech(engine.isEmpty() ? new QTextToSpeech(this) : new QTextToSpeech(engine, this)) {
    // The state is passed on as an int because the header only forward-declares QTextToSpeech, so
    // its nested State enum cannot be named in the declaration of onState().
    connect(m_speech, &QTextToSpeech::stateChanged, this,
            [this](QTextToSpeech::State state) { onState(int(state)); });
}

TextToSpeechReadbackHandler::~TextToSpeechReadbackHandler() = default;

OrivexReadbackStatePublisherPtr TextToSpeechReadbackHandler::startSpeaking(const QString& message,
                                                                           const QString& messageId) {
    // A message still speaking is cut off by this one and hears nothing more.
    const OrivexReadbackStatePublisherPtr previous = std::exchange(m_active, makeReadbackStatePublisher());
    if (previous)
        previous->publish(OrivexReadbackHandlerState::Ready);
    m_activeId = messageId;
    // Cleared before say(), since a Speaking state raised from within that call must be able to
    // set it again.
    m_hasSpoken = false;
    m_speech->say(message);
    return m_active;
}

// Stopping ends the message at once: the engine reports the stop only after
// the next message may have started, so its late states must not reach (or be
// awaited by) the stopped message.
void TextToSpeechReadbackHandler::stopSpeaking(const QString& messageId) {
    if (messageId != m_activeId || !m_active)
        return;
    // Detached before stop(): a state the engine raises from within stop() then finds no active
    // message in onState() and is dropped, so the listener gets just the Ready below.
    const OrivexReadbackStatePublisherPtr stopped = std::exchange(m_active, nullptr);
    m_speech->stop();
    stopped->publish(OrivexReadbackHandlerState::Ready);
}

// Only passes the request on. The view model shows the pause once the engine reports Paused
// through onState().
void TextToSpeechReadbackHandler::pauseSpeaking(const QString& messageId) {
    if (messageId == m_activeId && m_active)
        m_speech->pause();
}

void TextToSpeechReadbackHandler::resumeSpeaking(const QString& messageId) {
    if (messageId == m_activeId && m_active)
        m_speech->resume();
}

// The end of an utterance is the first return to Ready, or an error, after
// speaking started; the message then hears nothing more. Qt 6.4's flite
// engine passes through Error ("Audio streaming error") while the audio
// stream drains at the end of an utterance before it returns to Ready, so an
// error after speaking started is that end, not a failure. An error before
// anything was spoken is a failure: the message goes back to Ready, never to
// Finished.
void TextToSpeechReadbackHandler::onState(int state) {
    if (!m_active)
        return;
    switch (QTextToSpeech::State(state)) {
    case QTextToSpeech::Speaking:
        m_hasSpoken = true;
        m_active->publish(OrivexReadbackHandlerState::Speaking);
        return;
    case QTextToSpeech::Paused:
        m_active->publish(OrivexReadbackHandlerState::Paused);
        return;
    case QTextToSpeech::Ready:
        // Without the flag, a late Ready from a cut-off message would finish the next one. Start
        // A, it speaks, start B: the flag is false again, so A's late Ready reaches B as Ready,
        // and B finishes at the first Ready after its own Speaking. Clearing m_active before
        // publishing lets a listener start another message from Finished without losing its
        // publisher.
        if (m_hasSpoken)
            std::exchange(m_active, nullptr)->publish(OrivexReadbackHandlerState::Finished);
        else
            m_active->publish(OrivexReadbackHandlerState::Ready);
        return;
    case QTextToSpeech::Error:
        if (m_hasSpoken) {
            Kestrin::log(m_logger, Kestrin::LogLevel::debug,
                         QStringLiteral("Read-back ended with the engine's error: ") +
                             m_speech->errorString(),
                         lcOrivexVoice());
            std::exchange(m_active, nullptr)->publish(OrivexReadbackHandlerState::Finished);
        } else {
            // Stays attached: a stopped utterance's late error can come
            // before this one starts.
            Kestrin::log(m_logger, Kestrin::LogLevel::warning,
                         QStringLiteral("Read-back could not speak: ") + m_speech->errorString(),
                         lcOrivexVoice());
            m_active->publish(OrivexReadbackHandlerState::Ready);
        }
        return;
    }
}

OrivexReadbackViewModel::OrivexReadbackViewModel(QString messageId, OrivexReadbackHandlerPtr ttsProvider,
                                                 QObject* parent)
    : QObject(parent)
    , m_provider(std::move(ttsProvider))
    , m_id(std::move(messageId)) {}

// The delegate is a plain interface pointer that cannot tell when its object dies, so `lifetime`
// is watched through a QPointer and toggleReadback() calls the delegate only while both are set.
void OrivexReadbackViewModel::setDelegate(ReadbackActionInfoProviding* delegate, QObject* lifetime) {
    m_delegate = delegate;
    m_delegateLifetime = lifetime;
}

void OrivexReadbackViewModel::setMessageText(const QString& text) {
    m_text = text;
    Q_EMIT changed();
}

// Pieces are told apart by their text alone: "a", "b", "a" collects "ab".
void OrivexReadbackViewModel::appendText(const QString& text, bool isComplete) {
    if (m_appended.contains(text))
        return;
    m_appended.insert(text);
    m_text += text;
    Q_EMIT changed();
    if (isComplete)
        completeMessage();
}

void OrivexReadbackViewModel::appendRecordText(const QString& text, int recordIndex, int totalRecords) {
    const std::pair<QString, int> record{text, recordIndex};
    if (m_records.contains(record))
        return;
    m_records.append(record);
    // With a total of 3, ("b", 1), ("a", 0), ("c", 2) are joined as "abc" when the third arrives.
    // The exact comparison keeps a fourth record from joining them all again.
    if (m_records.size() != totalRecords)
        return;
    QList<std::pair<QString, int>> ordered = m_records;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    QString joined;
    for (const auto& entry : std::as_const(ordered))
        joined += entry.first;
    m_text += joined;
    Q_EMIT changed();
    completeMessage();
}

void OrivexReadbackViewModel::completeMessage() {
    // Runs on the next turn of the event loop, and not at all if the model is destroyed first.
    // Without a provider the message completes but read-back stays inactive.
    QTimer::singleShot(0, this, [this] {
        m_isPartial = false;
        m_isReadbackActive = bool(m_provider);
        Q_EMIT changed();
    });
}

void OrivexReadbackViewModel::toggleReadback() {
    switch (m_state) {
    case State::idle: {
        // Must come before startSpeaking(): the container stops the last active id, and when the
        // same message is played again that is this id, so the reverse order would cut off the new
        // utterance.
        if (m_delegate && m_delegateLifetime)
            m_delegate->setActiveReadback(m_id);
        if (!m_provider)
            return;
        const OrivexReadbackStatePublisherPtr publisher = m_provider->startSpeaking(m_text, m_id);
        if (!publisher)
            return;
        // Queued, so onHandlerState() does not run inside a handler call that publishes a state,
        // such as stopSpeaking().
        connect(publisher.get(), &OrivexReadbackStatePublisher::stateChanged, this,
                &OrivexReadbackViewModel::onHandlerState, Qt::QueuedConnection);
        // Keeps the publisher alive after the handler drops its own reference.
        m_subscriptions.append(publisher);
        return;
    }
    case State::speaking:
        if (m_provider)
            m_provider->pauseSpeaking(m_id);
        return;
    case State::paused:
        if (m_provider)
            m_provider->resumeSpeaking(m_id);
        return;
    }
}

void OrivexReadbackViewModel::onHandlerState(OrivexReadbackHandlerState state) {
    switch (state) {
    case OrivexReadbackHandlerState::Ready:
    case OrivexReadbackHandlerState::Finished:
        m_showPauseIcon = false;
        m_showShadowEffect = false;
        m_state = State::idle;
        break;
    case OrivexReadbackHandlerState::Speaking:
        m_showPauseIcon = true;
        m_showShadowEffect = true;
        m_state = State::speaking;
        break;
    // The shadow effect is left as it was, so a message paused while speaking loses the pause icon
    // but keeps its shadow.
    case OrivexReadbackHandlerState::Paused:
        m_showPauseIcon = false;
        m_state = State::paused;
        break;
    }
    Q_EMIT changed();
}

OrivexReadbackContainerViewModel::OrivexReadbackContainerViewModel(OrivexReadbackHandlerPtr voiceProvider,
                                                                   QObject* parent)
    : QObject(parent)
    , m_voiceProvider(std::move(voiceProvider)) {}

// Models are cached by id and owned by the container as their parent. An empty id gets a model
// without a provider, which can hold text but not speak.
OrivexReadbackViewModel* OrivexReadbackContainerViewModel::readbackViewModel(const QString& messageId) {
    if (OrivexReadbackViewModel* existing = m_models.value(messageId))
        return existing;
    auto* model =
        new OrivexReadbackViewModel(messageId, messageId.isEmpty() ? nullptr : m_voiceProvider, this);
    model->setDelegate(this, this);
    m_models.insert(messageId, model);
    return model;
}

void OrivexReadbackContainerViewModel::setActiveReadback(const QString& messageId) {
    // Before the first read-back this passes an empty id, which TextToSpeechReadbackHandler
    // ignores because it has no active message.
    if (m_voiceProvider)
        m_voiceProvider->stopSpeaking(m_activeMessageId.value_or(QString()));
    m_activeMessageId = messageId;
}

} // namespace Orivex
