#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace Orivex {

struct SpeechTranscriptionSegment {
    QString substring;
    double timestamp = 0; // seconds from the start of the recognition
};

struct SpeechTranscription {
    QString formattedString;
    QList<SpeechTranscriptionSegment> segments;
};

struct SpeechRecognitionResult {
    // Best first; `bestTranscription` is the first entry.
    QList<SpeechTranscription> transcriptions;
    bool isFinal = false;
    QString bestText() const {
        return transcriptions.isEmpty() ? QString() : transcriptions.first().formattedString;
    }
};

// Audio for a recognition: 16 kHz mono signed 16-bit little-endian PCM.
class SpeechRecognitionTask {
public:
    virtual ~SpeechRecognitionTask();
    virtual void append(const QByteArray& pcm16kMono) = 0;
    // No more audio: the task delivers its final result.
    virtual void endAudio() = 0;
    // Ends the task; it reports an error to its handler unless finished.
    virtual void cancel() = 0;
};

// A speech recogniser fed with audio buffers.
class SpeechRecognizing {
public:
    using ResultHandler =
        std::function<void(std::optional<SpeechRecognitionResult> result, std::exception_ptr error)>;
    virtual ~SpeechRecognizing();
    virtual bool isAvailable() const = 0;
    virtual bool supportsOnDeviceRecognition() const = 0;
    virtual std::unique_ptr<SpeechRecognitionTask> recognitionTask(ResultHandler handler) = 0;
};

// The kit's default: PocketSphinx with its US English model, offline. Each
// result carries the whole text recognised since the task began as one
// transcription whose first segment starts at 0; PocketSphinx utterances
// are cut at its own silence detection and joined with single spaces.
class PocketSphinxRecognizer : public SpeechRecognizing {
public:
    PocketSphinxRecognizer();
    ~PocketSphinxRecognizer() override;
    bool isAvailable() const override;
    bool supportsOnDeviceRecognition() const override { return true; }
    std::unique_ptr<SpeechRecognitionTask> recognitionTask(ResultHandler handler) override;

    struct Model;

private:
    std::shared_ptr<Model> m_model;
};

} // namespace Orivex
