#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QTextToSpeech;

namespace Orivex {

// A small observable wrapper around Qt TextToSpeech that tells observers when
// an utterance has finished: `doneSpeaking` turns true (always on a later turn
// of the UI thread's event loop) and never back to false.
class SpeechSynthesizer : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool doneSpeaking READ doneSpeaking NOTIFY doneSpeakingChanged)
    Q_PROPERTY(bool available READ available CONSTANT)

public:
    // `engine` empty picks Qt's default engine.
    explicit SpeechSynthesizer(QObject* parent = nullptr);
    SpeechSynthesizer(const QString& engine, QObject* parent);
    ~SpeechSynthesizer() override;

    bool doneSpeaking() const { return m_doneSpeaking; }
    // Whether an engine could be created and is not in its error state.
    bool available() const;
    QTextToSpeech* synthesizer() const { return m_synthesizer; }

    Q_INVOKABLE void speak(const QString& text);
    Q_INVOKABLE void stop();

    // The finish callback of an utterance; callable from any thread.
    void didFinishSpeechUtterance();

Q_SIGNALS:
    void doneSpeakingChanged();

private:
    QTextToSpeech* m_synthesizer = nullptr;
    bool m_doneSpeaking = false;
    bool m_speaking = false;
};

} // namespace Orivex
