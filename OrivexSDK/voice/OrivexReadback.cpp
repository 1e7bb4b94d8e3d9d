#include "OrivexReadback.h"

#include <QTextToSpeech>
#include <QTimer>
#include <algorithm>

namespace Orivex {

OrivexReadbackHandler::~OrivexReadbackHandler() = default;
ReadbackActionInfoProviding::~ReadbackActionInfoProviding() = default;

TextToSpeechReadbackHandler::TextToSpeechReadbackHandler(const QString& engine, QObject* parent)
    : QObject(parent)
    , m_speech(engine.isEmpty() ? new QTextToSpeech(this) : new QTextToSpeech(engine, this)) {
    connect(m_speech, &QTextToSpeech::stateChanged, this,
            [this](QTextToSpeech::State state) { onState(int(state)); });
}

TextToSpeechReadbackHandler::~TextToSpeechReadbackHandler() = default;

OrivexReadbackStatePublisherPtr TextToSpeechReadbackHandler::startSpeaking(const QString& message,
                                                                           const QString& messageId) {
    m_active = std::make_shared<OrivexReadbackStatePublisher>();
    m_activeId = messageId;
    m_hasSpoken = false;
    m_speech->say(message);
    return m_active;
}

void TextToSpeechReadbackHandler::stopSpeaking(const QString& messageId) {
    if (messageId != m_activeId || !m_active)
        return;
    m_speech->stop();
}

void TextToSpeechReadbackHandler::pauseSpeaking(const QString& messageId) {
    if (messageId == m_activeId)
        m_speech->pause();
}

void TextToSpeechReadbackHandler::resumeSpeaking(const QString& messageId) {
    if (messageId == m_activeId)
        m_speech->resume();
}

void TextToSpeechReadbackHandler::onState(int state) {
    if (!m_active)
        return;
    const OrivexReadbackStatePublisherPtr active = m_active;
    switch (QTextToSpeech::State(state)) {
    case QTextToSpeech::Speaking:
        m_hasSpoken = true;
        active->publish(OrivexReadbackHandlerState::Speaking);
        break;
    case QTextToSpeech::Paused:
        active->publish(OrivexReadbackHandlerState::Paused);
        break;
    case QTextToSpeech::Ready:
        active->publish(m_hasSpoken ? OrivexReadbackHandlerState::Finished
                                    : OrivexReadbackHandlerState::Ready);
        break;
    default:
        active->publish(OrivexReadbackHandlerState::Finished);
        break;
    }
}

OrivexReadbackViewModel::OrivexReadbackViewModel(QString messageId, OrivexReadbackHandlerPtr ttsProvider,
                                                 QObject* parent)
    : QObject(parent)
    , m_provider(std::move(ttsProvider))
    , m_id(std::move(messageId)) {}

void OrivexReadbackViewModel::setDelegate(ReadbackActionInfoProviding* delegate, QObject* lifetime) {
    m_delegate = delegate;
    m_delegateLifetime = lifetime;
}

void OrivexReadbackViewModel::setMessageText(const QString& text) {
    m_text = text;
    Q_EMIT changed();
}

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
    QTimer::singleShot(0, this, [this] {
        m_isPartial = false;
        m_isReadbackActive = bool(m_provider);
        Q_EMIT changed();
    });
}

void OrivexReadbackViewModel::toggleReadback() {
    switch (m_state) {
    case State::idle: {
        if (m_delegate && m_delegateLifetime)
            m_delegate->setActiveReadback(m_id);
        if (!m_provider)
            return;
        const OrivexReadbackStatePublisherPtr publisher = m_provider->startSpeaking(m_text, m_id);
        if (!publisher)
            return;
        connect(publisher.get(), &OrivexReadbackStatePublisher::stateChanged, this,
                &OrivexReadbackViewModel::onHandlerState, Qt::QueuedConnection);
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
    if (m_voiceProvider)
        m_voiceProvider->stopSpeaking(m_activeMessageId.value_or(QString()));
    m_activeMessageId = messageId;
}

} // namespace Orivex
