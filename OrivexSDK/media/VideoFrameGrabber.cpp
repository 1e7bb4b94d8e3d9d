#include "VideoFrameGrabber.h"

#include "client/BoundedImage.h"
#include "media/SoundlessMovieView.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMediaPlayer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>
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
    QVideoFrame frame;      // the first valid frame (shared, not yet converted)
    qint64 frameStart = -1; // its start time, -1 when the backend gives none
    qint64 frameEnd = -1;   // its end time, likewise
    std::atomic<bool> hasFrame{false};
    // Valid frames delivered, the first one again included.
    std::atomic<int> deliveries{0};
    // The read reported an error, or the media turned out invalid.
    std::atomic<bool> failed{false};
    // The read has gone past the first frame with no error reported before:
    // a later frame arrived, or the stream ended. Never set once `failed` is.
    std::atomic<bool> passed{false};
    std::atomic<bool> ended{false}; // the media played to its end
};

// How fast a clip plays on to a later picture or its end once its first
// picture is in and the backend holds what it has read ahead.
constexpr double kFastRate = 64.0;
// How long the paused player may show nothing new, its read ahead held,
// before it plays on fast: a clip with pictures close together shows its
// next one well within this.
constexpr int kQuietMs = 500;
// How long a failed read must report nothing new before its player is taken
// down, and the least time it is given for that after its error.
constexpr int kSettleMs = 1000;
constexpr int kSettleLeastMs = 2000;

// The local movie as the media backend should read it: without its sound
// tracks when it is a QuickTime or MP4 movie whose first picture would not
// come out in time with them (see soundHiding); none to read the file as it
// is, as fast as before.
std::unique_ptr<EditedFileView> soundlessView(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    SoundHiding hiding = soundHiding(file);
    if (!hiding.needed || hiding.edits.isEmpty())
        return nullptr;
    auto view = std::make_unique<EditedFileView>(path, std::move(hiding.edits));
    return view->open(QIODevice::ReadOnly) ? std::move(view) : nullptr;
}

} // namespace

QImage grabVideoFrame(const QUrl& location, QSize maxSize, int timeoutMs) {
    if (location.isEmpty())
        return {};
    // A read over the network may end short of what its framing promised
    // (a Content-Length not reached, a chunk cut off). The backend reports
    // that as an error, but it may have decoded a frame from the cut bytes
    // before it does: such a read's frame counts only once the read has gone
    // past it (a later frame decoded, or the stream's end) with no error
    // reported before. Later frames come from bytes after the first frame's,
    // so the first one was read whole.
    const bool network = !location.isLocalFile();
    // A local movie whose pictures are far apart is read without its sound,
    // so that its first picture comes out at once.
    std::unique_ptr<EditedFileView> view = network ? nullptr : soundlessView(location.toLocalFile());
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
            if (!videoFrame.isValid() || state->passed.load())
                return;
            QMutexLocker lock(&state->mutex);
            ++state->deliveries;
            if (!state->frame.isValid()) {
                state->frame = videoFrame;
                state->frameStart = videoFrame.startTime();
                state->frameEnd = videoFrame.endTime();
                state->hasFrame.store(true);
                return;
            }
            // The same picture delivered again (as at a preroll, or cut to
            // where playing resumed after a change of rate: a later start,
            // the same end) is no sign of progress; without times any
            // second frame is.
            const qint64 start = videoFrame.startTime();
            const qint64 end = videoFrame.endTime();
            const bool later = (state->frameStart < 0 || start < 0 || start > state->frameStart) &&
                               (state->frameEnd < 0 || end < 0 || end > state->frameEnd);
            if (later && !state->failed.load())
                state->passed.store(true);
        },
        Qt::DirectConnection);
    // When the backend last reported anything: its state, its buffer, an
    // error (all handled on this thread) or a frame.
    QElapsedTimer sinceNews;
    sinceNews.start();
    QList<QMetaObject::Connection> news;
    const auto restart = [&sinceNews] { sinceNews.restart(); };
    news << QObject::connect(player.get(), &QMediaPlayer::bufferProgressChanged, player.get(), restart)
         << QObject::connect(player.get(), &QMediaPlayer::playbackStateChanged, player.get(), restart)
         << QObject::connect(player.get(), &QMediaPlayer::mediaStatusChanged, player.get(), restart)
         << QObject::connect(player.get(), &QMediaPlayer::errorOccurred, player.get(), restart)
         << QObject::connect(player.get(), &QMediaPlayer::tracksChanged, player.get(), restart)
         << QObject::connect(player.get(), &QMediaPlayer::errorOccurred, player.get(),
                             [state] { state->failed.store(true); })
         << QObject::connect(player.get(), &QMediaPlayer::mediaStatusChanged, player.get(),
                             [state](QMediaPlayer::MediaStatus status) {
                                 if (status == QMediaPlayer::InvalidMedia) {
                                     state->failed.store(true);
                                 } else if (status == QMediaPlayer::EndOfMedia) {
                                     state->ended.store(true);
                                     // Reported in order on this thread: an error
                                     // reported before is seen first.
                                     if (!state->failed.load())
                                         state->passed.store(true);
                                 }
                             });
    // How full the backend's buffer is, or that it says loaded and buffered,
    // tells nothing of where its read stands: neither is waited for.
    const auto finished = [&] {
        if (state->failed.load() || state->passed.load())
            return true;
        return !network && (state->hasFrame.load() || state->ended.load());
    };
    // While the clip plays, a frame that arrives later than its time is
    // dropped unseen, and on a link slower than the clip plays every frame
    // after the first does. So at a URL, once the first frame has been shown
    // again as playing starts, the player pauses: paused, the next frame is
    // shown as soon as it has been read, however late. A clip that ends
    // with its first frame (a single picture) keeps playing to its end,
    // which only playing reports.
    const auto pauseAfterTheFirstFrame = [&] {
        if (!network || state->deliveries.load() < 2)
            return false;
        QMutexLocker lock(&state->mutex);
        const qint64 shownUntil = state->frameEnd >= 0 ? state->frameEnd : state->frameStart;
        return shownUntil >= 0 && player->duration() * 1000 > shownUntil;
    };
    // A clip whose next picture comes late, or that ends with its first
    // one, gives the paused (or playing) player nothing to show for as long
    // as its pictures are apart or it lasts: the backend reads and decodes
    // a picture only as the sound before it plays out. Once the backend
    // holds its read ahead (its buffer full, so the link is not what holds
    // it back) and nothing later has come for a while, the clip plays on
    // fast; the read still goes on in order, and only a later picture or
    // the clip's end with no error before lets the first frame count.
    bool fast = false;
    QElapsedTimer sinceFirstFrame;
    const auto playOnFast = [&] {
        if (!network || fast || !state->hasFrame.load())
            return false;
        if (!sinceFirstFrame.isValid())
            sinceFirstFrame.start();
        return sinceFirstFrame.elapsed() >= kQuietMs && player->bufferProgress() >= 1.0f &&
               player->duration() > 0;
    };
    bool paused = false;
    if (view)
        player->setSourceDevice(view.get(), location);
    else
        player->setSource(location);
    player->play();
    // Polled against a deadline rather than ended by a timer: on a pool
    // thread while the application winds down, a timer of a local event
    // loop may never fire, and the grab must never hold its thread.
    const QDeadlineTimer deadline(timeoutMs);
    while (!finished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (playOnFast()) {
            fast = true;
            player->setPlaybackRate(kFastRate);
            player->play();
        } else if (!paused && !fast && pauseAfterTheFirstFrame()) {
            paused = true;
            player->pause();
        }
        if (!finished())
            QThread::msleep(5);
    }
    // An error may come while the backend still reads and builds its
    // decoders on threads of its own (a movie whose header breaks off into
    // endless bytes is reported broken, then read on). Taken down then, part
    // of its pipeline could go on running while the rest is freed: the
    // process aborted ("Attempt to unlock mutex that was not locked") or
    // crashed now and then. So a failed read's player is taken down only
    // once the backend has reported nothing new for a while; one that keeps
    // reporting, at the grab's own deadline, or a while after an error that
    // came just before it.
    if (state->failed.load()) {
        const QDeadlineTimer settleLimit(std::max<qint64>(deadline.remainingTime(), kSettleLeastMs));
        int seen = state->deliveries.load();
        while (sinceNews.elapsed() < kSettleMs && !settleLimit.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (const int now = state->deliveries.load(); now != seen) {
                seen = now;
                sinceNews.restart();
            }
            QThread::msleep(5);
        }
    }
    QObject::disconnect(frames);
    for (const QMetaObject::Connection& connection : std::as_const(news))
        QObject::disconnect(connection);
    QVideoFrame frame;
    // At a URL an error reported after the read went past the frame leaves
    // the frame whole; one reported before, none.
    if (network ? state->passed.load() : !state->failed.load()) {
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
    // going away, and the player never outlives what it renders into or the
    // view it reads. Its source is dropped first, so the backend takes its
    // pipeline down while the player is whole: a player destroyed while
    // reading a view crashed now and then in Qt 6.4 as its pads went.
    player->stop();
    player->setVideoSink(nullptr);
    player->setSource(QUrl());
    player.reset();
    sink.reset();
    output.reset();
    view.reset();
    if (image.isNull() || !maxSize.isValid() || maxSize.isEmpty())
        return image;
    return image.scaled(maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace Orivex
