#include "SpeechSynthesizer.h"

#include "logging/Logger.h"
#include "theme/EngineLogger.h"

#include <QQmlEngine>

#include <QTextToSpeech>

namespace Orivex {

SpeechSynthesizer::SpeechSynthesizer(QObject* parent)
    : SpeechSynthesizer(QString(), parent) {}

SpeechSynthesizer::SpeechSynthesizer(const QString& engine, QObject* parent)
    : QObject(parent) {
    m_synthesizer = engine.isEmpty() ? new QTextToSpeech(this) : new QTextToSpeech(engine, this);
    // The end of an utterance is the return from Speaking to Ready. Qt 6.4's
    // flite engine passes through Error ("Audio streaming error") when the
    // audio stream drains at the end of every utterance, so an error after
    // speaking started does not cancel the finish; one before it does.
    connect(m_synthesizer, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
        if (state == QTextToSpeech::Speaking) {
            m_speaking = true;
        } else if (state == QTextToSpeech::Ready && m_speaking) {
            m_speaking = false;
            didFinishSpeechUtterance();
        }
    });
}

SpeechSynthesizer::~SpeechSynthesizer() = default;

bool SpeechSynthesizer::available() const {
    return m_synthesizer && m_synthesizer->state() != QTextToSpeech::Error &&
           !m_synthesizer->engine().isEmpty();
}

void SpeechSynthesizer::speak(const QString& text) {
    if (!available()) {
        Kestrin::log(EngineLogger::of(qmlEngine(this)), Kestrin::LogLevel::warning,
                     QStringLiteral("No speech engine; nothing is spoken"), lcOrivexInput());
        return;
    }
    m_synthesizer->say(text);
}

void SpeechSynthesizer::stop() {
    m_synthesizer->stop();
}

void SpeechSynthesizer::didFinishSpeechUtterance() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_doneSpeaking)
                return;
            m_doneSpeaking = true;
            Q_EMIT doneSpeakingChanged();
        },
        Qt::QueuedConnection);
}

} // namespace Orivex
