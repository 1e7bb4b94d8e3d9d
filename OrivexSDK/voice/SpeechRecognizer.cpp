/*
 * Turns microphone audio into a growing transcript for a delegate. A start first asks for
 * permissions, then connects a capture engine to a recognition task; results come back through a
 * handler, are cut into utterances and are sent on joined. The completion reports only whether the
 * start worked, and later changes reach the delegate. A generation number ties buffers and results
 * to their recognition, so raising it cuts off whatever is still on its way.
 */
#include "SpeechRecognizer.h"

#include "core/OriVexLocalization.h"
#include "foundation/KestrinError.h"

#include <QPointer>
#include <QTimer>

namespace Orivex {

OrivexSpeechTranscriberDelegate::~OrivexSpeechTranscriberDelegate() = default;
OrivexSpeechTranscriber::~OrivexSpeechTranscriber() = default;

QString SpeechRecognizerError::localizedDescription() const {
    return OriVexLocalization::localized(m_case == Case::noRecognizerAvailable
                                             ? QStringLiteral("QX_SPEECH_RECOGNIZER_UNAVAILABLE")
                                             : QStringLiteral("QX_MICROPHONE_UNAVAILABLE"));
}

// The default checker is built from m_logger, which works because m_logger is declared before
// m_checker and so is initialised first.
SpeechRecognizer::SpeechRecognizer(Kestrin::LoggerPtr logger, OrivexDevicePermissionCheckingPtr authChecker,
                                   std::shared_ptr<SpeechRecognizing> recognizer, QObject* parent)
    : QObject(parent)
    , m_logger(std::move(logger))
    , m_checker(authChecker ? std::move(authChecker)
                            : std::make_shared<OrivexDevicePermissionChecker>(m_logger, nullptr))
    , m_recognizer(std::move(recognizer))
    , m_engineFactory([] { return std::make_unique<QtAudioCaptureEngine>(); }) {
    if (!m_recognizer) {
        if (m_logger)
            m_logger->log(QStringLiteral("init(logger:authChecker:recognizer:), nil recognizer"),
                          Kestrin::LogLevel::error, "orivex.voice");
        m_recognizer = std::make_shared<PocketSphinxRecognizer>();
    }
}

SpeechRecognizer::~SpeechRecognizer() {
    // Raised first because cancel() may call the result handler at once; the old generation makes
    // that call return before it touches the delegate.
    ++m_generation;
    if (m_task)
        m_task->cancel();
    stopEngine();
}

void SpeechRecognizer::startTranscribing(Completion completion) {
    runStart(std::move(completion));
}

QCoro::Task<> SpeechRecognizer::runStart(Completion completion) {
    // The object may be destroyed while a permission request is pending. These locals live in the
    // coroutine, so the checker stays alive and the loss of the object can be detected.
    QPointer<SpeechRecognizer> self(this);
    const OrivexDevicePermissionCheckingPtr checker = m_checker;
    try {
        co_await checker->checkSpeechPermission();
        co_await checker->checkMicPermission();
    } catch (...) {
        completion(std::current_exception());
        co_return;
    }
    // The caller still gets an answer when the object is gone.
    if (!self) {
        completion(std::make_exception_ptr(
            SpeechRecognizerError(SpeechRecognizerError::Case::noRecognizerAvailable)));
        co_return;
    }
    transcribe(completion);
}

void SpeechRecognizer::transcribe(const Completion& completion) {
    // Tested before anything changes, so a refused start leaves a running recognition and its
    // transcript as they were.
    if (!m_recognizer || !m_recognizer->isAvailable()) {
        if (m_logger)
            m_logger->log(QStringLiteral("transcribe(completion:), recognizer unavailable"),
                          Kestrin::LogLevel::info, "orivex.voice");
        completion(std::make_exception_ptr(
            SpeechRecognizerError(SpeechRecognizerError::Case::noRecognizerAvailable)));
        return;
    }
    // A new recognition: whatever an earlier one still delivers is dropped.
    const quint64 generation = ++m_generation;
    m_utterances.clear();
    m_isUtteranceBoundary = false;
    m_previousUtteranceTimestamp.reset();
    try {
        std::unique_ptr<AudioCaptureEngine> engine = m_engineFactory();
        // No input channels means no microphone; the engine gets one reset and a second look
        // before the start fails.
        if (engine->inputChannelCount() == 0) {
            qCInfo(lcOrivexVoice, "==== Mic unavailable, trying again.");
            engine->reset();
            if (engine->inputChannelCount() == 0) {
                qCInfo(lcOrivexVoice, "==== Mic still unavailable, throwing error.");
                throw SpeechRecognizerError(SpeechRecognizerError::Case::micUnavailable);
            }
        }
        QPointer<SpeechRecognizer> self(this);
        m_task = m_recognizer->recognitionTask(
            [self, generation](std::optional<SpeechRecognitionResult> result, std::exception_ptr error) {
                if (self)
                    self->handleRecognitionResult(generation, std::move(result), error);
            });
        if (!m_task)
            throw SpeechRecognizerError(SpeechRecognizerError::Case::noRecognizerAvailable);
        SpeechRecognitionTask* task = m_task.get();
        // The tap holds a plain pointer to the task. Comparing it with m_task before use keeps a
        // late buffer from reaching a task that was destroyed or replaced.
        engine->installTap(1024, [self, generation, task](const QByteArray& pcm) {
            if (self && self->m_generation == generation && self->m_task.get() == task)
                task->append(pcm);
        });
        // Stored before start(), so that if start() throws, reset() can stop the engine and remove
        // its tap.
        m_engine = std::move(engine);
        m_engine->start();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        reset();
        if (m_logger)
            m_logger->log(QStringLiteral("transcribe(completion:), error: ") +
                              Kestrin::describeException(error),
                          Kestrin::LogLevel::error, "orivex.voice");
        completion(error);
        return;
    }
    setDelegateTranscribing(true);
    completion(nullptr);
}

void SpeechRecognizer::handleRecognitionResult(quint64 generation,
                                               std::optional<SpeechRecognitionResult> result,
                                               std::exception_ptr error) {
    if (generation != m_generation)
        return;
    // An error or a final result ends capture even if it carries no text; the check below only
    // decides whether the transcript changes.
    if (error || (result && result->isFinal)) {
        stopEngine();
        setDelegateTranscribing(false);
    }
    if (!result || result->transcriptions.isEmpty() || result->transcriptions.first().segments.isEmpty())
        return;
    updateTranscript(result->bestText(), result->transcriptions.first().segments.first().timestamp);
    if (result->isFinal)
        ++m_generation; // the recognition is over: nothing later belongs to it
}

// A result replaces the last utterance unless the one before it marked a boundary. For "hi" at
// 0.0, "hi there" at 1.2 and "how" at 1.2, the second replaces "hi" and, as its time grew, marks a
// boundary; the third is then appended, giving "hi there how". PocketSphinxRecognizer stamps its
// results 0.0, so its cumulative text keeps replacing a single entry.
void SpeechRecognizer::updateTranscript(const QString& text, double timestamp) {
    const bool grew = timestamp > m_previousUtteranceTimestamp.value_or(0.0);
    const bool hadPrevious = m_previousUtteranceTimestamp.has_value();
    m_previousUtteranceTimestamp = timestamp;
    if (!m_isUtteranceBoundary && !m_utterances.isEmpty())
        m_utterances.last() = text;
    else
        m_utterances.append(text);
    // A first result marks no boundary, even with a time above 0, since there is nothing earlier
    // to compare it with.
    m_isUtteranceBoundary = hadPrevious && grew;
    if (const std::shared_ptr<OrivexSpeechTranscriberDelegate> delegate = m_delegate.lock())
        delegate->setTranscript(m_utterances.join(QLatin1Char(' ')));
}

void SpeechRecognizer::stopEngine() {
    if (!m_engine)
        return;
    m_engine->stop();
    m_engine->removeTap();
}

// Cancels rather than calling endAudio(), so no final result follows.
void SpeechRecognizer::stopTranscribing() {
    reset();
}

void SpeechRecognizer::reset() {
    // The order matters: the new generation silences the error that cancel() may report, and the
    // engine goes before the task that its tap points to. The delegate is told that transcribing
    // ended but is not sent an empty transcript.
    ++m_generation;
    if (m_task)
        m_task->cancel();
    stopEngine();
    m_engine.reset();
    m_task.reset();
    m_utterances.clear();
    setDelegateTranscribing(false);
}

void SpeechRecognizer::setDelegateTranscribing(bool transcribing) {
    // The delegate is held weakly; lock() keeps it alive for the call, and a delegate that is gone
    // is skipped.
    if (const std::shared_ptr<OrivexSpeechTranscriberDelegate> delegate = m_delegate.lock())
        delegate->setIsTranscribing(transcribing);
}

} // namespace Orivex
