#include "VideoFrameGrabber.h"

#include "client/BoundedImage.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>
#include <atomic>
#include <memory>

namespace Orivex {

namespace {

// What the sink's handler hands back. The handler runs on whatever thread
// the backend delivers frames on, possibly after the grab has returned, so
// it only touches this shared, locked state, never the grab's own stack.
struct GrabState {
    QMutex mutex;
    QVideoFrame frame; // the first valid frame (shared, not yet converted)
    std::atomic<bool> done{false};
};

} // namespace

QImage grabVideoFrame(const QUrl& location, QSize maxSize, int timeoutMs) {
    if (location.isEmpty())
        return {};
    auto state = std::make_shared<GrabState>();
    auto player = std::make_unique<QMediaPlayer>();
    auto output = std::make_unique<QAudioOutput>();
    auto sink = std::make_unique<QVideoSink>();
    output->setMuted(true);
    player->setAudioOutput(output.get());
    player->setVideoSink(sink.get());
    // Direct: runs on the delivering thread and keeps the state alive by
    // itself; a queued call could outlive the sink's thread's loop.
    const QMetaObject::Connection frames = QObject::connect(
        sink.get(), &QVideoSink::videoFrameChanged, sink.get(),
        [state](const QVideoFrame& videoFrame) {
            if (!videoFrame.isValid() || state->done.load())
                return;
            QMutexLocker lock(&state->mutex);
            if (!state->frame.isValid())
                state->frame = videoFrame;
            state->done.store(true);
        },
        Qt::DirectConnection);
    QObject::connect(player.get(), &QMediaPlayer::errorOccurred, player.get(),
                     [state] { state->done.store(true); });
    QObject::connect(player.get(), &QMediaPlayer::mediaStatusChanged, player.get(),
                     [state](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::EndOfMedia)
                             state->done.store(true);
                     });
    player->setSource(location);
    player->play();
    // Polled against a deadline rather than ended by a timer: on a pool
    // thread while the application winds down, a timer of a local event
    // loop may never fire, and the grab must never hold its thread.
    const QDeadlineTimer deadline(timeoutMs);
    while (!state->done.load() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!state->done.load())
            QThread::msleep(5);
    }
    QObject::disconnect(frames);
    QVideoFrame frame;
    {
        QMutexLocker lock(&state->mutex);
        frame = state->frame;
    }
    // A frame's size is checked before it is converted: a stream may claim a
    // canvas far larger than any thumbnail needs. Converted while the player
    // still holds its pipeline.
    QImage image;
    if (frame.isValid() && BoundedImage::fits(frame.size()))
        image = frame.toImage();
    frame = QVideoFrame();
    // Detached before anything is destroyed: no frame reaches a sink that is
    // going away, and the player never outlives what it renders into.
    player->stop();
    player->setVideoSink(nullptr);
    player.reset();
    sink.reset();
    output.reset();
    if (image.isNull() || !maxSize.isValid() || maxSize.isEmpty())
        return image;
    return image.scaled(maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace Orivex
