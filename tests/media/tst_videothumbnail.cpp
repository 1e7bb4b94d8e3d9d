// The video thumbnail loader: a download counts only with a 2xx status, the
// frame is taken off the UI thread, one frame is kept per source, and the
// bytes go to a file of the loader's own that is removed afterwards. The
// recording extractor wraps the default one and is fed images; what matters
// there is what reaches it. The default extractor's video path is checked
// with a real clip.

#include "media/VideoThumbnailLoader.h"
#include "support/Await.h"
#include "support/BreakingHttpPeer.h"
#include "support/HttpTestServer.h"
#include "support/ImageBytes.h"
#include "support/MjpegAvi.h"
#include "support/StreamingHttpPeer.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageWriter>
#include <QTest>
#include <QThread>
#include <QtEndian>

using namespace Orivex;
using namespace Qt::StringLiterals;
using OrivexTest::mjpegAvi;

namespace {

using TestSupport::pngBytes;

struct ExtractorLog {
    QList<QUrl> locations;
    QList<bool> onUiThread;
    QStringList names;
    QList<QFileDevice::Permissions> permissions;
};

VideoThumbnailLoader::FrameExtractor recordingExtractor(std::shared_ptr<ExtractorLog> log,
                                                        QThread* uiThread) {
    return [log, uiThread](const QUrl& location, QSize maxSize) {
        // Runs on a pool thread; the log is read only after the load.
        log->locations.append(location);
        log->onUiThread.append(QThread::currentThread() == uiThread);
        if (location.isLocalFile()) {
            log->names.append(QFileInfo(location.toLocalFile()).fileName());
            log->permissions.append(QFile(location.toLocalFile()).permissions());
        }
        return VideoThumbnailLoader::defaultFrameExtractor(location, maxSize);
    };
}

} // namespace

class TestVideoThumbnail : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bytesGoThroughAFileOfOurOwnOffTheUiThread();
    void downloadNeedsASuccessStatus_data();
    void downloadNeedsASuccessStatus();
    void noNetworkOrNoUrlLoadsNothing();
    void defaultExtractorTakesTheFirstVideoFrame();
    void stillImagesAreDecodedWithinBounds_data();
    void stillImagesAreDecodedWithinBounds();
    void downloadsAreBounded_data();
    void downloadsAreBounded();
    void cutDownloadGivesNoFrame_data();
    void cutDownloadGivesNoFrame();
    void failedDownloadFallsBackToTheUrl();
};

void TestVideoThumbnail::bytesGoThroughAFileOfOurOwnOffTheUiThread() {
    auto log = std::make_shared<ExtractorLog>();
    VideoThumbnailLoader loader;
    loader.setFrameExtractor(recordingExtractor(log, QThread::currentThread()));
    const QByteArray bytes = pngBytes(Qt::red);
    const QImage image =
        awaitTask(loader.thumbnailForData(bytes, u"../../etc/evil name.png"_s, QSize(10, 10)));
    QVERIFY(!image.isNull());
    QVERIFY(image.width() <= 20 && image.height() <= 20); // twice the tile size at most
    QCOMPARE(log->onUiThread, QList<bool>{false});
    QCOMPARE(log->locations.size(), 1);
    const QString path = log->locations.first().toLocalFile();
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QVERIFY(log->names.first().startsWith(u"orivex-video-"_s));
    QVERIFY(log->names.first().endsWith(u".png"_s));
    QVERIFY(!(log->permissions.first() & (QFileDevice::ReadOther | QFileDevice::ReadGroup)));
    QVERIFY(!QFile::exists(path));
    QVERIFY(loader.pendingFiles().isEmpty());

    // The same bytes again: the kept frame, no second extraction.
    QCOMPARE(awaitTask(loader.thumbnailForData(bytes, std::nullopt, QSize(10, 10))), image);
    QCOMPARE(loader.extractions(), 1);

    // Bytes that are no video leave no frame and no file; two loads of
    // other bytes never share a file.
    const QImage none = awaitTask(loader.thumbnailForData("not a video", std::nullopt, QSize(10, 10)));
    QVERIFY(none.isNull());
    awaitTask(loader.thumbnailForData(pngBytes(Qt::blue), std::nullopt, QSize(10, 10)));
    QCOMPARE(log->names.size(), 3);
    QCOMPARE(QSet<QString>(log->names.cbegin(), log->names.cend()).size(), 3);
    QVERIFY(log->names.at(1).endsWith(u".mp4"_s));
}

void TestVideoThumbnail::downloadNeedsASuccessStatus_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("bodyUsed");
    QTest::newRow("ok") << 200 << true;
    QTest::newRow("not found page") << 404 << false;
    QTest::newRow("server error") << 500 << false;
}

void TestVideoThumbnail::downloadNeedsASuccessStatus() {
    QFETCH(int, status);
    QFETCH(bool, bodyUsed);
    HttpTestServer server;
    // An error page that happens to be an image must not become the frame.
    server.on("GET", u"/clip.mp4"_s, HttpTestServer::Reply{status, pngBytes(Qt::green), "video/mp4", 0});
    auto log = std::make_shared<ExtractorLog>();
    VideoThumbnailLoader loader;
    loader.setNetworkAllowed(true);
    loader.setFrameExtractor(recordingExtractor(log, QThread::currentThread()));
    QUrl url = server.baseUrl();
    url.setPath(u"/clip.mp4"_s);

    const QImage image = awaitTask(loader.thumbnailForUrl(url, QSize(10, 10)));
    QCOMPARE(loader.downloads(), 1);
    QCOMPARE(!image.isNull(), bodyUsed);
    QCOMPARE(log->locations.size(), 1);
    // A failed download falls back to the URL itself, never to the body.
    QCOMPARE(log->locations.first().isLocalFile(), bodyUsed);
    if (bodyUsed) {
        QCOMPARE(awaitTask(loader.thumbnailForUrl(url, QSize(10, 10))), image);
        QCOMPARE(loader.downloads(), 1);
        QCOMPARE(server.requests().size(), 1);
    }
}

void TestVideoThumbnail::noNetworkOrNoUrlLoadsNothing() {
    VideoThumbnailLoader loader;
    QVERIFY(awaitTask(loader.thumbnailForUrl(std::nullopt, QSize(10, 10))).isNull());
    QVERIFY(awaitTask(loader.thumbnailForUrl(QUrl(u"https://127.0.0.1:9/x.mp4"_s), QSize(10, 10))).isNull());
    QCOMPARE(loader.downloads(), 0);
    QCOMPARE(loader.extractions(), 0);
}

void TestVideoThumbnail::defaultExtractorTakesTheFirstVideoFrame() {
    VideoThumbnailLoader loader;
    const QImage frame = awaitTask(loader.thumbnailForData(mjpegAvi(QSize(64, 48), 5, QColor(20, 180, 40)),
                                                           u"clip.avi"_s, QSize(16, 16)));
    if (frame.isNull())
        QSKIP("no media backend decodes Motion-JPEG here");
    // Fitted into twice the thumbnail size, aspect kept.
    QCOMPARE(frame.size(), QSize(32, 24));
    const QColor centre = frame.pixelColor(16, 12);
    QVERIFY(centre.green() > 140 && centre.red() < 70);
    QVERIFY(loader.pendingFiles().isEmpty());
}

// Still images are decoded by the loader itself, header first: one that
// claims a huge canvas gives no frame (and is never handed to the media
// backend); an ordinary one is fitted as a video frame would be.
void TestVideoThumbnail::stillImagesAreDecodedWithinBounds_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("frame"); // invalid: no frame
    const QByteArray bomb = TestSupport::pngClaimingSize(QSize(100000, 100000));
    QTest::newRow("huge header, named as a picture") << bomb << u"bomb.png"_s << QSize();
    QTest::newRow("huge header, named as a video") << bomb << u"clip.mp4"_s << QSize();
    QTest::newRow("wide header over the bound")
        << TestSupport::pngClaimingSize(QSize(1000000, 40)) << u"wide.png"_s << QSize();
    QTest::newRow("ordinary picture")
        << pngBytes(Qt::green, QSize(40, 20)) << u"still.png"_s << QSize(32, 16);
}

void TestVideoThumbnail::stillImagesAreDecodedWithinBounds() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QSize, frame);
    VideoThumbnailLoader loader;
    auto log = std::make_shared<ExtractorLog>();
    loader.setFrameExtractor(recordingExtractor(log, QThread::currentThread()));
    QElapsedTimer clock;
    clock.start();
    const QImage image = awaitTask(loader.thumbnailForData(bytes, name, QSize(16, 16)));
    QCOMPARE(log->locations.size(), 1);
    QCOMPARE(image.isNull(), !frame.isValid());
    if (frame.isValid())
        QCOMPARE(image.size(), frame);
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(loader.pendingFiles().isEmpty());
}

// A video download is counted while it arrives and has a deadline: a body
// with no end, or one that trickles in, is never used; only the URL reaches
// the extractor, and the kit's own gives no frame for it.
void TestVideoThumbnail::downloadsAreBounded_data() {
    QTest::addColumn<qint64>("bodyBytes"); // -1: never ends
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("chunkBytes");
    QTest::newRow("endless body") << qint64(-1) << 0 << 64 * 1024;
    QTest::newRow("over the size bound") << qint64(2 * 1024 * 1024) << 0 << 64 * 1024;
    QTest::newRow("one byte at a time") << qint64(100000) << 100 << 1;
}

void TestVideoThumbnail::downloadsAreBounded() {
    QFETCH(qint64, bodyBytes);
    QFETCH(int, intervalMs);
    QFETCH(int, chunkBytes);
    StreamingHttpPeer peer;
    StreamingHttpPeer::Script script;
    script.bodyBytes = bodyBytes;
    script.intervalMs = intervalMs;
    script.chunkBytes = chunkBytes;
    peer.on(u"/clip.mp4"_s, script);
    VideoThumbnailLoader loader;
    loader.setNetworkAllowed(true);
    loader.setDownloadLimits(1024 * 1024, 800);
    QElapsedTimer clock;
    clock.start();
    const QImage image = awaitTask(loader.thumbnailForUrl(peer.url(u"/clip.mp4"_s), QSize(10, 10)));
    QVERIFY(image.isNull());
    QCOMPARE(loader.downloads(), 1);
    QCOMPARE(loader.extractions(), 1);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(peer.bytesSent(u"/clip.mp4"_s) < 1024 * 1024 + StreamingHttpPeer::inFlightAllowance(),
             qPrintable(QString::number(peer.bytesSent(u"/clip.mp4"_s))));
}

// A download that breaks off, or ends short of what its framing or its
// compressed stream promised, is never used: the extractor is given the URL
// itself, which the kit's own extractor does not read (no frame, nothing
// kept). A JPEG cut short still decodes to a whole-sized picture, so only the
// transfer can tell.
void TestVideoThumbnail::cutDownloadGivesNoFrame_data() {
    BreakingHttpPeer::addTransferRows();
}

void TestVideoThumbnail::cutDownloadGivesNoFrame() {
    QFETCH(BreakingHttpPeer::Break, how);
    QFETCH(bool, whole);
    const QByteArray jpeg = TestSupport::patternJpegBytes();
    QVERIFY(!jpeg.isEmpty());
    BreakingHttpPeer peer;
    peer.on(u"/clip.jpg"_s, BreakingHttpPeer::scripted(how, 200, jpeg, "image/jpeg"));
    for (int run = 0; run < BreakingHttpPeer::runsFor(how); ++run) {
        auto log = std::make_shared<ExtractorLog>();
        VideoThumbnailLoader loader;
        loader.setNetworkAllowed(true);
        loader.setFrameExtractor(recordingExtractor(log, QThread::currentThread()));
        const QImage image = awaitTask(loader.thumbnailForUrl(peer.url(u"/clip.jpg"_s), QSize(32, 32)));
        QCOMPARE(loader.downloads(), 1);
        QVERIFY(loader.pendingFiles().isEmpty());
        if (whole) {
            QCOMPARE(image.size(), QSize(64, 64));
            QCOMPARE(loader.cachedCount(), 1);
            continue;
        }
        QVERIFY2(image.isNull(),
                 qPrintable(u"run %1: a frame of %2 x %3"_s.arg(run).arg(image.width()).arg(image.height())));
        QCOMPARE(loader.cachedCount(), 0);
        QCOMPARE(log->locations, QList<QUrl>{peer.url(u"/clip.jpg"_s)});
    }
}

// After a download that throws (refused, cut short, over its bounds), an
// extractor that can read the URL itself still gives the frame.
void TestVideoThumbnail::failedDownloadFallsBackToTheUrl() {
    BreakingHttpPeer peer;
    peer.on(u"/clip.jpg"_s, BreakingHttpPeer::scripted(BreakingHttpPeer::Break::gzipClosedEarly, 200,
                                                       TestSupport::patternJpegBytes(), "image/jpeg"));
    QList<QUrl> given;
    VideoThumbnailLoader loader;
    loader.setNetworkAllowed(true);
    const QUrl refused(u"http://127.0.0.1:9/clip.mp4"_s);
    const QUrl cut = peer.url(u"/clip.jpg"_s);
    loader.setFrameExtractor([refused, cut](const QUrl& location, QSize maxSize) {
        // A host's extractor that reads these two locations on its own.
        if (location != refused && location != cut)
            return QImage();
        QImage frame(maxSize, QImage::Format_RGB32);
        frame.fill(Qt::magenta);
        return frame;
    });
    for (const QUrl& url : {refused, cut}) {
        const QImage image = awaitTask(loader.thumbnailForUrl(url, QSize(12, 10)));
        QCOMPARE(image.size(), QSize(24, 20));
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::magenta));
    }
    QCOMPARE(loader.downloads(), 2);
    QCOMPARE(loader.extractions(), 2);
}

QTEST_MAIN(TestVideoThumbnail)
#include "tst_videothumbnail.moc"
