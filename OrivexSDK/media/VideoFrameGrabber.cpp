#include "VideoFrameGrabber.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

namespace Orivex {

QImage grabVideoFrame(const QUrl& location, QSize maxSize, int timeoutMs) {
    if (location.isEmpty())
        return {};
    QEventLoop loop;
    QMediaPlayer player;
    QAudioOutput output;
    output.setMuted(true);
    player.setAudioOutput(&output);
    QVideoSink sink;
    player.setVideoSink(&sink);
    QImage frame;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, &loop, [&](const QVideoFrame& videoFrame) {
        if (!frame.isNull() || !videoFrame.isValid())
            return;
        frame = videoFrame.toImage();
        if (!frame.isNull())
            loop.quit();
    });
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop, [&] { loop.quit(); });
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop,
                     [&](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::EndOfMedia)
                             loop.quit();
                     });
    QTimer::singleShot(timeoutMs, &loop, [&] { loop.quit(); });
    player.setSource(location);
    player.play();
    loop.exec();
    player.stop();
    if (frame.isNull() || !maxSize.isValid() || maxSize.isEmpty())
        return frame;
    return frame.scaled(maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace Orivex
