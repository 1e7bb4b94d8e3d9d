/*
 * Records from the default microphone through QAudioSource and passes the sound on in buffers of a
 * fixed size. installTap sets the size and the receiver, and start opens the input and connects it
 * to readAvailable, which collects bytes in m_pending and cuts whole buffers from them. stop ends
 * the recording and drops an incomplete rest.
 */
#include "AudioCaptureEngine.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <stdexcept>

namespace Orivex {

AudioCaptureEngine::~AudioCaptureEngine() = default;

QtAudioCaptureEngine::QtAudioCaptureEngine() = default;

QtAudioCaptureEngine::~QtAudioCaptureEngine() {
    stop();
}

int QtAudioCaptureEngine::inputChannelCount() {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return 0;
    return device.maximumChannelCount();
}

void QtAudioCaptureEngine::reset() {
    stop();
    m_source.reset();
}

void QtAudioCaptureEngine::installTap(int framesPerBuffer, Tap tap) {
    // A mono Int16 frame takes two bytes, so 1024 frames make 2048. The count must be positive, or
    // the loop in readAvailable would not end.
    m_bufferBytes = framesPerBuffer * 2;
    m_tap = std::move(tap);
}

void QtAudioCaptureEngine::removeTap() {
    m_tap = nullptr;
}

void QtAudioCaptureEngine::start() {
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull() || !device.isFormatSupported(format))
        throw std::runtime_error("the audio input does not record 16 kHz mono");
    m_source = std::make_unique<QAudioSource>(device, format);
    m_device = m_source->start();
    if (!m_device)
        throw std::runtime_error("the audio input did not start");
    connect(m_device, &QIODevice::readyRead, this, &QtAudioCaptureEngine::readAvailable);
}

void QtAudioCaptureEngine::readAvailable() {
    if (!m_device)
        return;
    m_pending.append(m_device->readAll());
    // With 2048-byte buffers, 5000 pending bytes yield two buffers and leave 904 for the next
    // read.
    while (m_pending.size() >= m_bufferBytes) {
        const QByteArray buffer = m_pending.left(m_bufferBytes);
        m_pending.remove(0, m_bufferBytes);
        if (m_tap)
            m_tap(buffer);
    }
}

void QtAudioCaptureEngine::stop() {
    if (m_source)
        m_source->stop();
    // The source owns this device, so it is only forgotten here, not deleted.
    m_device = nullptr;
    m_pending.clear();
}

} // namespace Orivex
