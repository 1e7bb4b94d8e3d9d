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

// What the handlers hand back to the grab. The sink's handler runs on
// whatever thread the backend delivers frames on, possibly after the grab
// has returned, so it only touches this shared, locked state, never the
// grab's own stack. The player's handlers run on the grab's thread.
struct GrabState {
    QMutex mutex;
    QVideoFrame frame; // the first valid frame (shared, not yet converted)
    std::atomic<bool> hasFrame{false};
    // The read reported an error, or the media turned out invalid.
    std::atomic<bool> failed{false};
    // The backend holds the rest of the stream, or a full buffer of it, or
    // played it to its end; set only in the order the backend reports, so
    // an error reported before it is always seen first.
    std::atomic<bool> settled{false};
    std::atomic<bool> ended{false}; // the media played to its end
};

} // namespace

QImage grabVideoFrame(const QUrl& location, QSize maxSize, int timeoutMs) {
    if (location.isEmpty())
        return {};
    // A read over the network may end short of what its framing promised
    // (a Content-Length not reached, a chunked body without its last chunk).
    // The backend reports that as an error, but it may have decoded a frame
    // from the cut bytes before it does: such a read's frame counts only
    // once the read has settled with no error reported before.
    const bool network = !location.isLocalFile();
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
            if (!videoFrame.isValid() || state->hasFrame.load())
                return;
            QMutexLocker lock(&state->mutex);
            if (!state->frame.isValid())
                state->frame = videoFrame;
            state->hasFrame.store(true);
        },
        Qt::DirectConnection);
    QObject::connect(player.get(), &QMediaPlayer::errorOccurred, player.get(),
                     [state] { state->failed.store(true); });
    QObject::connect(player.get(), &QMediaPlayer::mediaStatusChanged, player.get(),
                     [state](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::InvalidMedia) {
                             state->failed.store(true);
                         } else if (status == QMediaPlayer::EndOfMedia) {
                             state->ended.store(true);
                             state->settled.store(true);
                         }
                     });
    // The buffer is full once the stream's end has arrived, or once the
    // backend holds as much as it reads ahead; a read cut inside that span
    // reports its error before. (The media status is no such mark: it may
    // say loaded and buffered before the error of a cut read.)
    QObject::connect(player.get(), &QMediaPlayer::bufferProgressChanged, player.get(),
                     [state](float progress) {
                         if (progress >= 1.0f)
                             state->settled.store(true);
                     });
    const auto finished = [&] {
        if (state->failed.load())
            return true;
        if (network)
            return state->hasFrame.load() && state->settled.load();
        return state->hasFrame.load() || state->ended.load();
    };
    player->setSource(location);
    player->play();
    // Polled against a deadline rather than ended by a timer: on a pool
    // thread while the application winds down, a timer of a local event
    // loop may never fire, and the grab must never hold its thread.
    const QDeadlineTimer deadline(timeoutMs);
    while (!finished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!finished())
            QThread::msleep(5);
    }
    QObject::disconnect(frames);
    QVideoFrame frame;
    if (!state->failed.load() && (!network || state->settled.load())) {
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
