#include "VideoFrameGrabber.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>

namespace Orivex {

QImage grabVideoFrame(const QUrl& location, QSize maxSize, int timeoutMs) {
    if (location.isEmpty())
        return {};
    QMediaPlayer player;
    QAudioOutput output;
    output.setMuted(true);
    player.setAudioOutput(&output);
    QVideoSink sink;
    player.setVideoSink(&sink);
    QImage frame;
    bool done = false;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [&](const QVideoFrame& videoFrame) {
        if (!frame.isNull() || !videoFrame.isValid())
            return;
        frame = videoFrame.toImage();
        done = !frame.isNull();
    });
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &player, [&] { done = true; });
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &player,
                     [&](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::EndOfMedia)
                             done = true;
                     });
    player.setSource(location);
    player.play();
    // Polled against a deadline rather than ended by a timer: on a pool
    // thread while the application winds down, a timer of a local event
    // loop may never fire, and the grab must never hold its thread.
    const QDeadlineTimer deadline(timeoutMs);
    while (!done && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!done)
            QThread::msleep(5);
    }
    player.stop();
    if (frame.isNull() || !maxSize.isValid() || maxSize.isEmpty())
        return frame;
    return frame.scaled(maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace Orivex
