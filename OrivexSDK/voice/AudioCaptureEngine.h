#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>

class QAudioSource;
class QIODevice;

namespace Orivex {

// The microphone side of dictation: delivers 16 kHz mono 16-bit PCM in
// buffers of `framesPerBuffer` frames to the tap while running.
class AudioCaptureEngine {
public:
    using Tap = std::function<void(const QByteArray& pcm)>;
    virtual ~AudioCaptureEngine();
    // Channels of the input; 0 when no microphone is there.
    virtual int inputChannelCount() = 0;
    virtual void reset() = 0;
    virtual void installTap(int framesPerBuffer, Tap tap) = 0;
    virtual void removeTap() = 0;
    // Throws std::runtime_error when the input cannot start.
    virtual void start() = 0;
    virtual void stop() = 0;
};

using AudioCaptureEngineFactory = std::function<std::unique_ptr<AudioCaptureEngine>()>;

// The default engine over QAudioSource and the default audio input.
class QtAudioCaptureEngine : public QObject, public AudioCaptureEngine {
    Q_OBJECT
public:
    QtAudioCaptureEngine();
    ~QtAudioCaptureEngine() override;
    int inputChannelCount() override;
    void reset() override;
    void installTap(int framesPerBuffer, Tap tap) override;
    void removeTap() override;
    void start() override;
    void stop() override;

private:
    void readAvailable();
    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_device = nullptr;
    Tap m_tap;
    int m_bufferBytes = 2048;
    QByteArray m_pending;
};

} // namespace Orivex
