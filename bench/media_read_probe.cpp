// Asks the video thumbnail loader's default frame extractor for one URL, as
// the loader does after a failed download (the media backend opens the URL
// itself, on a pool thread), and prints one JSON line: whether a frame came,
// the wall time of the read and the process's peak resident size. With
// `reads` above 1, that many reads of the URL run at once, as the loader
// starts a chat's clips together ("frame": every read gave one).
//
//   media_read_probe <url> [timeout-ms] [reads]
//
// Runs offscreen unless QT_QPA_PLATFORM names another platform.

#include "media/VideoThumbnailLoader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

// The peak resident size in KiB: the kernel's high-water mark of this
// process's memory (VmHWM), which starts anew at exec. getrusage's ru_maxrss
// is kept across exec, so under a large parent (the harness) it would show
// the parent's size; it is used only where /proc is missing.
qint64 peakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? qint64(usage.ru_maxrss) : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: media_read_probe <url> [timeout-ms] [reads]\n");
        return 2;
    }
    const QUrl url(args.at(1));
    const int timeoutMs =
        args.size() > 2 ? args.at(2).toInt() : Orivex::VideoThumbnailLoader::kDefaultFrameTimeoutMs;
    const int reads = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 1;
    QThreadPool pool;
    pool.setMaxThreadCount(reads);
    QElapsedTimer clock;
    clock.start();
    QList<QFuture<QImage>> grabs;
    for (int read = 0; read < reads; ++read) {
        grabs.append(QtConcurrent::run(&pool, [url, timeoutMs] {
            return Orivex::VideoThumbnailLoader::defaultFrameExtractor(url, QSize(160, 160), timeoutMs);
        }));
    }
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&grabs] {
        if (std::all_of(grabs.cbegin(), grabs.cend(),
                        [](const QFuture<QImage>& grab) { return grab.isFinished(); }))
            QCoreApplication::quit();
    });
    poll.start(10);
    app.exec();
    const qint64 elapsedMs = clock.elapsed();
    const auto frames = std::count_if(grabs.cbegin(), grabs.cend(),
                                      [](const QFuture<QImage>& grab) { return !grab.result().isNull(); });
    const QJsonObject line{
        {QStringLiteral("url"), url.toString()},    {QStringLiteral("frame"), frames == reads},
        {QStringLiteral("frames"), qint64(frames)}, {QStringLiteral("reads"), reads},
        {QStringLiteral("ms"), elapsedMs},          {QStringLiteral("peak_rss_kib"), peakResidentKiB()},
    };
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return 0;
}
