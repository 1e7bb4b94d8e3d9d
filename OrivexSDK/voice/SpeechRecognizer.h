#pragma once

#include "AudioCaptureEngine.h"
#include "OrivexDevicePermissionChecker.h"
#include "OrivexSpeechTranscriber.h"
#include "SpeechRecognizing.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

namespace Orivex {

class SpeechRecognizerError : public Kestrin::Error {
public:
    enum class Case { noRecognizerAvailable, micUnavailable };
    explicit SpeechRecognizerError(Case c)
        : m_case(c) {}
    Case errorCase() const { return m_case; }
    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("SpeechRecognizerError"); }
    int code() const override { return int(m_case); }

private:
    Case m_case;
};

// The kit's dictation: microphone buffers of 1024 frames go to the speech
// recogniser; results are cut into utterances and the whole text is handed
// to the delegate. Lives on the UI thread. Each start begins a fresh
// recognition with an empty transcript; results of a recognition that was
// stopped, cancelled or replaced are dropped.
class SpeechRecognizer : public QObject, public OrivexSpeechTranscriber {
    Q_OBJECT
public:
    SpeechRecognizer(Kestrin::LoggerPtr logger, OrivexDevicePermissionCheckingPtr authChecker,
                     std::shared_ptr<SpeechRecognizing> recognizer, QObject* parent = nullptr);
    ~SpeechRecognizer() override;

    void startTranscribing(Completion completion) override;
    void stopTranscribing() override;
    OrivexSpeechTranscriberDelegate* delegate() const override { return m_delegate.lock().get(); }
    void setDelegate(std::weak_ptr<OrivexSpeechTranscriberDelegate> delegate) override {
        m_delegate = std::move(delegate);
    }

    // The microphone; the default opens the system's default input.
    void setAudioEngineFactory(AudioCaptureEngineFactory factory) { m_engineFactory = std::move(factory); }

    // The utterance segmentation, public for tests: replaces the current
    // utterance unless the previous result ended one, then delivers the
    // whole transcript to the delegate.
    void updateTranscript(const QString& text, double timestamp);
    const QStringList& utterances() const { return m_utterances; }
    bool isListening() const { return bool(m_engine); }

private:
    QCoro::Task<> runStart(Completion completion);
    void transcribe(const Completion& completion);
    void handleRecognitionResult(quint64 generation, std::optional<SpeechRecognitionResult> result,
                                 std::exception_ptr error);
    void stopEngine();
    void reset();
    void setDelegateTranscribing(bool transcribing);

    Kestrin::LoggerPtr m_logger;
    OrivexDevicePermissionCheckingPtr m_checker;
    std::shared_ptr<SpeechRecognizing> m_recognizer;
    AudioCaptureEngineFactory m_engineFactory;
    std::unique_ptr<AudioCaptureEngine> m_engine;
    std::unique_ptr<SpeechRecognitionTask> m_task;
    std::weak_ptr<OrivexSpeechTranscriberDelegate> m_delegate;
    QStringList m_utterances;
    bool m_isUtteranceBoundary = false;
    std::optional<double> m_previousUtteranceTimestamp;
    quint64 m_generation = 0;
};

} // namespace Orivex
