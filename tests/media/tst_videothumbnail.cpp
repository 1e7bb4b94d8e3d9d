// The video thumbnail loader: a download counts only with a 2xx status, the
// frame is taken off the UI thread, one frame is kept per source, and the
// bytes go to a file of the loader's own that is removed afterwards. The
// recording extractor wraps the default one and is fed images; what matters
// there is what reaches it. The default extractor's video path is checked
// with real clips: a committed H.264 MP4 (with AAC sound), read from bytes
// and, after a failed download, from its URL on 127.0.0.1 by the media
// backend itself. These need the backend's H.264 decoder: without it they
// fail.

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

enum class Urls { read, notRead };

// Records what reaches the extractor and hands it to the kit's own; with
// Urls::notRead a remote URL is only recorded (no frame), for tests about
// what the loader itself hands on.
VideoThumbnailLoader::FrameExtractor recordingExtractor(std::shared_ptr<ExtractorLog> log, QThread* uiThread,
                                                        Urls urls = Urls::read) {
    return [log, uiThread, urls](const QUrl& location, QSize maxSize) {
        // Runs on a pool thread; the log is read only after the load.
        log->locations.append(location);
        log->onUiThread.append(QThread::currentThread() == uiThread);
        if (location.isLocalFile()) {
            log->names.append(QFileInfo(location.toLocalFile()).fileName());
            log->permissions.append(QFile(location.toLocalFile()).permissions());
        } else if (urls == Urls::notRead) {
            return QImage();
        }
        return VideoThumbnailLoader::defaultFrameExtractor(location, maxSize);
    };
}

// The committed clip: 2 s of 160 x 120 H.264 at 10 frames a second with AAC
// sound, every frame green (20, 180, 40) on its left half and blue (32, 64,
// 192) on its right half.
QByteArray h264Clip() {
    return readFixture(u"fixtures/clip-h264.mp4"_s);
}

// Whether `frame` is the clip's picture: green on the left, blue on the right.
bool isTheClipsFrame(const QImage& frame) {
    if (frame.isNull())
        return false;
    const QColor left = frame.pixelColor(frame.width() / 4, frame.height() / 2);
    const QColor right = frame.pixelColor(frame.width() * 3 / 4, frame.height() / 2);
    return left.green() > 140 && left.red() < 70 && left.blue() < 90 && right.blue() > 150 &&
           right.green() < 110 && right.red() < 80;
}

// Loads a row of the framing table makes: `quick` in the default run (each
// load the media backend reads takes a second or more);
// ORIVEX_THUMBNAIL_LOADS=40 makes the rounds that show a rare race on a busy
// machine.
int framingLoads(int quick) {
    const int asked = qEnvironmentVariableIntValue("ORIVEX_THUMBNAIL_LOADS");
    return asked > 0 ? asked : quick;
}

QString describe(const QImage& frame) {
    if (frame.isNull())
        return u"no frame"_s;
    const QColor left = frame.pixelColor(frame.width() / 4, frame.height() / 2);
    const QColor right = frame.pixelColor(frame.width() * 3 / 4, frame.height() / 2);
    return u"%1 x %2, left %3, right %4"_s.arg(frame.width())
        .arg(frame.height())
        .arg(left.name(), right.name());
}

} // namespace

class TestVideoThumbnail : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bytesGoThroughAFileOfOurOwnOffTheUiThread();
    void downloadNeedsASuccessStatus_data();
    void downloadNeedsASuccessStatus();
    void noNetworkOrNoUrlLoadsNothing();
    void defaultExtractorTakesTheFirstVideoFrame_data();
    void defaultExtractorTakesTheFirstVideoFrame();
    void stillImagesAreDecodedWithinBounds_data();
    void stillImagesAreDecodedWithinBounds();
    void downloadsAreBounded_data();
    void downloadsAreBounded();
    void cutDownloadGivesNoFrame_data();
    void cutDownloadGivesNoFrame();
    void failedDownloadFallsBackToTheUrl();
    void backendReadsTheUrlAfterAFailedDownload_data();
    void backendReadsTheUrlAfterAFailedDownload();
    void backendReadOfAUrlIsBoundInTime();
    void cutClipGivesNoFrameFromAnyRead_data();
    void cutClipGivesNoFrameFromAnyRead();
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

// The first frame of a real clip from its bytes, fitted into twice the
// thumbnail size (aspect kept); the file written for it is gone afterwards.
void TestVideoThumbnail::defaultExtractorTakesTheFirstVideoFrame_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("tile");
    QTest::addColumn<QSize>("frame");
    QTest::newRow("H.264 MP4 with AAC sound")
        << h264Clip() << u"clip.mp4"_s << QSize(40, 40) << QSize(80, 60);
    QTest::newRow("H.264 MP4, no file name") << h264Clip() << QString() << QSize(16, 16) << QSize(32, 24);
    QTest::newRow("Motion-JPEG AVI") << mjpegAvi(QSize(64, 48), 5, QColor(20, 180, 40)) << u"clip.avi"_s
                                     << QSize(16, 16) << QSize(32, 24);
}

void TestVideoThumbnail::defaultExtractorTakesTheFirstVideoFrame() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QSize, tile);
    QFETCH(QSize, frame);
    QVERIFY(!bytes.isEmpty());
    VideoThumbnailLoader loader;
    // Generous: the first use of the media backend in a process may take a
    // while on a loaded machine.
    loader.setFrameTimeout(30000);
    const std::optional<QString> fileName = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    const QImage image = awaitTask(loader.thumbnailForData(bytes, fileName, tile), 60000);
    QVERIFY2(!image.isNull(), "no frame: the media backend decodes no video here");
    QCOMPARE(image.size(), frame);
    const QColor left = image.pixelColor(frame.width() / 4, frame.height() / 2);
    QVERIFY2(left.green() > 140 && left.red() < 70, qPrintable(describe(image)));
    if (bytes == h264Clip())
        QVERIFY2(isTheClipsFrame(image), qPrintable(describe(image)));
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
// the extractor (here one that reads no URL, so the bytes counted are the
// download's own).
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
    auto log = std::make_shared<ExtractorLog>();
    VideoThumbnailLoader loader;
    loader.setNetworkAllowed(true);
    loader.setDownloadLimits(1024 * 1024, 800);
    loader.setFrameExtractor(recordingExtractor(log, QThread::currentThread(), Urls::notRead));
    QElapsedTimer clock;
    clock.start();
    const QImage image = awaitTask(loader.thumbnailForUrl(peer.url(u"/clip.mp4"_s), QSize(10, 10)));
    QVERIFY(image.isNull());
    QCOMPARE(loader.downloads(), 1);
    QCOMPARE(loader.extractions(), 1);
    QCOMPARE(log->locations, QList<QUrl>{peer.url(u"/clip.mp4"_s)});
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(peer.bytesSent(u"/clip.mp4"_s) < 1024 * 1024 + StreamingHttpPeer::inFlightAllowance(),
             qPrintable(QString::number(peer.bytesSent(u"/clip.mp4"_s))));
}

// A download that breaks off, or ends short of what its framing or its
// compressed stream promised, is never used: the extractor is given the URL
// itself and never the cut bytes (here an extractor that reads no URL, so
// there is no frame and nothing is kept). A JPEG cut short still decodes to a
// whole-sized picture, so only the transfer can tell.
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
        loader.setFrameExtractor(recordingExtractor(log, QThread::currentThread(), Urls::notRead));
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
        // The URL is read again after every failed download but the one cut
        // where only its compressed stream shows it, which a reader of the
        // URL would take as whole.
        const bool cutOnlyInStream = how == BreakingHttpPeer::Break::gzipCloseDelimitedCut;
        QCOMPARE(log->locations, cutOnlyInStream ? QList<QUrl>{} : QList<QUrl>{peer.url(u"/clip.jpg"_s)});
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

// After a failed download the kit's own extractor has the media backend open
// the URL itself: a clip whose download was refused once, or that is over the
// download bound, still gets its first frame (fitted into twice the tile);
// a URL the backend cannot read gives none. User information in the URL
// never goes out as credentials, neither with the download nor with the
// backend's read.
void TestVideoThumbnail::backendReadsTheUrlAfterAFailedDownload_data() {
    QTest::addColumn<int>("firstStatus"); // the download's answer
    QTest::addColumn<int>("laterStatus"); // every later answer (the backend's)
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("userInfo");
    QTest::addColumn<bool>("frame");
    const QByteArray clip = h264Clip();
    QByteArray garbage(64 * 1024, '\0');
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 131 + 7) % 251);
    QTest::newRow("refused once (403)") << 403 << 200 << clip << false << true;
    QTest::newRow("server error once (500)") << 500 << 200 << clip << false << true;
    QTest::newRow("over the download bound") << 200 << 200 << clip << false << true;
    QTest::newRow("not found everywhere") << 404 << 404 << clip << false << false;
    QTest::newRow("bytes that are no video") << 200 << 200 << garbage << false << false;
    QTest::newRow("user information") << 403 << 200 << clip << true << true;
}

void TestVideoThumbnail::backendReadsTheUrlAfterAFailedDownload() {
    QFETCH(int, firstStatus);
    QFETCH(int, laterStatus);
    QFETCH(QByteArray, body);
    QFETCH(bool, userInfo);
    QFETCH(bool, frame);
    QVERIFY(!body.isEmpty());
    HttpTestServer server;
    int answered = 0;
    server.on("GET", u"/v/clip.mp4"_s, [&](const HttpTestServer::Request&) {
        const int status = answered++ == 0 ? firstStatus : laterStatus;
        return HttpTestServer::Reply{status, status == 200 ? body : QByteArray("refused"), "video/mp4", 0};
    });
    VideoThumbnailLoader loader;
    loader.setNetworkAllowed(true);
    loader.setFrameTimeout(30000);
    // Below the clip's size, so a whole answer is over the bound.
    loader.setDownloadLimits(4096, 30000);
    QUrl url = server.baseUrl();
    url.setPath(u"/v/clip.mp4"_s);
    if (userInfo)
        url.setUserInfo(u"user:secret"_s);

    const QImage image = awaitTask(loader.thumbnailForUrl(url, QSize(40, 40)), 60000);
    QCOMPARE(loader.downloads(), 1);
    QCOMPARE(loader.extractions(), 1);
    // The download, then the backend's own read (or reads: it may ask again
    // for a part of the clip).
    QVERIFY(server.requests().size() >= 2);
    for (const HttpTestServer::Request& request : server.requests()) {
        QCOMPARE(request.path, u"/v/clip.mp4"_s);
        QVERIFY(!request.hasHeader("authorization"));
    }
    if (!frame) {
        QVERIFY2(image.isNull(), qPrintable(describe(image)));
        QCOMPARE(loader.cachedCount(), 0);
        return;
    }
    QCOMPARE(image.size(), QSize(80, 60));
    QVERIFY2(isTheClipsFrame(image), qPrintable(describe(image)));
    // Kept: the same URL again downloads and extracts nothing.
    QCOMPARE(awaitTask(loader.thumbnailForUrl(url, QSize(40, 40))), image);
    QCOMPARE(loader.downloads(), 1);
    QCOMPARE(loader.extractions(), 1);
}

// A URL whose server never answers holds the backend's read no longer than
// the loader's frame time-out.
void TestVideoThumbnail::backendReadOfAUrlIsBoundInTime() {
    BreakingHttpPeer peer;
    peer.on(u"/silent.mp4"_s, BreakingHttpPeer::scripted(BreakingHttpPeer::Break::stalledBeforeStatus, 200,
                                                         h264Clip(), "video/mp4"));
    VideoThumbnailLoader loader;
    loader.setNetworkAllowed(true);
    loader.setDownloadLimits(1024 * 1024, 500);
    loader.setFrameTimeout(1500);
    QElapsedTimer clock;
    clock.start();
    const QImage image = awaitTask(loader.thumbnailForUrl(peer.url(u"/silent.mp4"_s), QSize(40, 40)), 60000);
    QVERIFY(image.isNull());
    QCOMPARE(loader.extractions(), 1);
    QTRY_VERIFY(peer.requests(u"/silent.mp4"_s) >= 2);
    QVERIFY2(clock.elapsed() < 12000, qPrintable(QString::number(clock.elapsed())));
}

// A clip cut in transfer never becomes the frame, however its body is
// framed: neither through the download's bytes nor through the media
// backend's own read of the URL after the download failed. The backend takes
// a gzip body ended by a close as whole (it gave the clip's frame from the
// cut body on every run), so after a cut that only the compressed stream
// shows it does not read the URL; after any other cut it still does, finds
// the cut itself and reports an error for that read. A frame the backend
// yields before that error is not kept: a peer that holds a cut chunked
// answer open for a while before it closes makes the backend yield the
// clip's first picture every time before it sees the cut. A whole clip gives
// its frame every time: from the download, or, after the download was
// refused, from the backend's read of the whole answer in each framing.
// Loads in a row: the backend's read races the close as the download does,
// and its frame races its error, most of all on a busy machine.
void TestVideoThumbnail::cutClipGivesNoFrameFromAnyRead_data() {
    using Break = BreakingHttpPeer::Break;
    QTest::addColumn<Break>("how");
    QTest::addColumn<int>("holdMs");      // the peer's pause between its last byte and the close
    QTest::addColumn<int>("firstStatus"); // the download's answer; 200: the same as every later one
    QTest::addColumn<int>("loads");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("urlRead"); // by the backend, after the failed download
    const int loads = framingLoads(4);
    const int fewLoads = framingLoads(2);
    QTest::newRow("gzip ended by a close, cut")
        << Break::gzipCloseDelimitedCut << 0 << 200 << 40 << false << false;
    QTest::newRow("Content-Length, plain, cut") << Break::closedEarly << 0 << 200 << loads << false << true;
    QTest::newRow("gzip with Content-Length, cut")
        << Break::gzipClosedEarly << 0 << 200 << loads << false << true;
    QTest::newRow("deflate with Content-Length, cut")
        << Break::deflateClosedEarly << 0 << 200 << loads << false << true;
    QTest::newRow("chunked, cut") << Break::chunkedClosed << 0 << 200 << loads << false << true;
    QTest::newRow("chunked gzip, cut") << Break::chunkedGzipClosed << 0 << 200 << loads << false << true;
    QTest::newRow("chunked, cut, held open before the close")
        << Break::chunkedClosed << 2000 << 200 << fewLoads << false << true;
    QTest::newRow("chunked gzip, cut, held open before the close")
        << Break::chunkedGzipClosed << 2000 << 200 << fewLoads << false << true;
    const std::pair<const char*, Break> wholeFramings[] = {
        {"Content-Length, plain", Break::none},
        {"gzip with Content-Length", Break::gzipped},
        {"gzip ended by a close", Break::gzipCloseDelimited},
        {"deflate with Content-Length", Break::deflated},
        {"chunked", Break::chunked},
        {"chunked gzip", Break::chunkedGzipped},
    };
    for (const auto& [name, how] : wholeFramings) {
        QTest::addRow("%s, whole", name) << how << 0 << 200 << fewLoads << true << false;
        QTest::addRow("%s, whole, download refused", name) << how << 0 << 403 << fewLoads << true << true;
    }
}

void TestVideoThumbnail::cutClipGivesNoFrameFromAnyRead() {
    QFETCH(BreakingHttpPeer::Break, how);
    QFETCH(int, holdMs);
    QFETCH(int, firstStatus);
    QFETCH(int, loads);
    QFETCH(bool, whole);
    QFETCH(bool, urlRead);
    BreakingHttpPeer peer;
    const QString path = u"/clip.mp4"_s;
    BreakingHttpPeer::Script script = BreakingHttpPeer::scripted(how, 200, h264Clip(), "video/mp4");
    script.endAfterMs = holdMs;
    peer.on(path, script);
    int frames = 0;
    int clipsFrames = 0;
    int reads = 0;
    QString wrong; // the last load's outcome that the row does not allow
    for (int load = 0; load < loads; ++load) {
        if (firstStatus != 200) {
            peer.once(path, BreakingHttpPeer::scripted(BreakingHttpPeer::Break::none, firstStatus, "refused",
                                                       "text/plain"));
        }
        VideoThumbnailLoader loader;
        loader.setNetworkAllowed(true);
        loader.setFrameTimeout(30000);
        const int requestsBefore = peer.requests(path);
        const QImage image = awaitTask(loader.thumbnailForUrl(peer.url(path), QSize(40, 40)), 60000);
        QCOMPARE(loader.downloads(), 1);
        // The download, then (when read) the backend's own request or requests.
        if (peer.requests(path) - requestsBefore > 1)
            ++reads;
        frames += image.isNull() ? 0 : 1;
        clipsFrames += isTheClipsFrame(image) ? 1 : 0;
        if (whole ? !isTheClipsFrame(image) : !image.isNull())
            wrong = u"load %1: %2"_s.arg(load).arg(describe(image));
    }
    qInfo("%d of %d loads gave a frame, %d read the URL after the download", frames, loads, reads);
    QVERIFY2(whole ? clipsFrames == loads : frames == 0,
             qPrintable(u"%1 of %2 loads gave a frame (%3 the clip's), the last wrong one %4"_s.arg(frames)
                            .arg(loads)
                            .arg(clipsFrames)
                            .arg(wrong)));
    QCOMPARE(reads, urlRead ? loads : 0);
}

QTEST_MAIN(TestVideoThumbnail)
#include "tst_videothumbnail.moc"
