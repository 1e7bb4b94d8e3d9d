// The video thumbnail loader: a download counts only with a 2xx status, the
// frame is taken off the UI thread, one frame is kept per source, and the
// bytes go to a file of the loader's own that is removed afterwards. The
// recording extractor wraps the default one and is fed images; what matters
// there is what reaches it. The default extractor's video path is checked
// with real clips: a committed H.264 MP4 (with AAC sound), read from bytes
// and, after a failed download, from its URL on 127.0.0.1 by the media
// backend itself. These need the backend's H.264 decoder: without it they
// fail.

#include "media/SoundlessMovieView.h"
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
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <optional>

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

// Clips with few pictures, each 160 x 120 H.264 as x264 writes it by default
// (with reordered pictures) under 8 kHz AAC sound; the first picture is the
// committed clip's (green left half, blue right half), every later one red:
// a picture every 8 s for 24 s; a picture every 20 s for 22 s (one picture,
// shown for 20 s); one picture of 1 s under 20 s of sound. Made with ffmpeg
// from "color=c=0x14B428:s=160x120:r=RATE,drawbox=x=80:y=0:w=80:h=120:
// color=0x2040C0:t=fill,drawbox=x=0:y=0:w=160:h=120:color=0xC02020:t=fill:
// enable='gte(t,1)'" and "sine=frequency=440:sample_rate=8000", with
// "-c:v libx264 -pix_fmt yuv420p -c:a aac -b:a 8k -ac 1 -movflags +faststart".
QByteArray fixture(const char* name) {
    return readFixture(u"fixtures/"_s + QString::fromLatin1(name));
}

// The clip's bytes as the kit hands them to the media backend without its
// sound (the edits applied).
QByteArray withoutSound(QByteArray clip) {
    QBuffer buffer(&clip);
    buffer.open(QIODevice::ReadOnly);
    const QList<ByteEdit> edits = soundHiding(buffer).edits;
    buffer.close();
    for (const ByteEdit& edit : edits)
        clip.replace(edit.offset, edit.bytes.size(), edit.bytes);
    return edits.isEmpty() ? QByteArray() : clip;
}

// Where the first video sample of an MP4 clip lies in its bytes (offset and
// size), read from the video track's sample tables; {-1, 0} when not found.
std::pair<qint64, qint64> firstVideoSample(const QByteArray& mp4) {
    const auto u32 = [&mp4](qint64 at) {
        return at + 4 <= mp4.size() ? qint64(qFromBigEndian<quint32>(mp4.constData() + at)) : -1;
    };
    // The first box of `type` within [from, to), as {content start, end}.
    const auto find = [&](qint64 from, qint64 to, const char* type) -> std::pair<qint64, qint64> {
        for (qint64 at = from; at + 8 <= to;) {
            const qint64 size = u32(at);
            if (size < 8 || at + size > to)
                break;
            if (mp4.mid(at + 4, 4) == type)
                return {at + 8, at + size};
            at += size;
        }
        return {-1, -1};
    };
    const auto moov = find(0, mp4.size(), "moov");
    for (qint64 at = moov.first; at >= 0 && at + 8 <= moov.second; at += u32(at)) {
        if (u32(at) < 8)
            break;
        if (mp4.mid(at + 4, 4) != "trak")
            continue;
        const auto mdia = find(at + 8, at + u32(at), "mdia");
        const auto hdlr = find(mdia.first, mdia.second, "hdlr");
        if (hdlr.first < 0 || mp4.mid(hdlr.first + 8, 4) != "vide")
            continue;
        const auto minf = find(mdia.first, mdia.second, "minf");
        const auto stbl = find(minf.first, minf.second, "stbl");
        const auto stsz = find(stbl.first, stbl.second, "stsz");
        const auto stco = find(stbl.first, stbl.second, "stco");
        if (stsz.first < 0 || stco.first < 0 || u32(stco.first + 4) < 1)
            return {-1, 0};
        // A common sample size, or the table's first entry.
        const qint64 common = u32(stsz.first + 4);
        return {u32(stco.first + 8), common > 0 ? common : u32(stsz.first + 12)};
    }
    return {-1, 0};
}

// Where the `index`th frame of a Motion-JPEG AVI lies in its bytes (offset
// and size of its JPEG); {-1, 0} when there is none.
std::pair<qint64, qint64> aviFrame(const QByteArray& avi, int index) {
    qint64 at = avi.indexOf("movi");
    for (int frame = 0; at >= 0; ++frame) {
        at = avi.indexOf("00dc", at + 4);
        if (at < 0 || at + 8 > avi.size())
            break;
        const qint64 size = qFromLittleEndian<quint32>(avi.constData() + at + 4);
        if (frame == index)
            return {at + 8, size};
        at += 8 + size + (size & 1) - 4;
    }
    return {-1, 0};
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

// What the default extractor makes of `location` on a thread of its own, as
// on the loader's pool, and how long it took; none when it has not returned
// within a minute (its own bound is far shorter).
struct Extracted {
    QImage image;
    qint64 elapsedMs = 0;
};
std::optional<Extracted> extractOnAThread(const QUrl& location) {
    Extracted extracted;
    std::unique_ptr<QThread> thread(QThread::create([&extracted, location] {
        QElapsedTimer clock;
        clock.start();
        extracted.image = VideoThumbnailLoader::defaultFrameExtractor(location, QSize(80, 80));
        extracted.elapsedMs = clock.elapsed();
    }));
    thread->start();
    const bool returned = QTest::qWaitFor([&thread] { return thread->isFinished(); }, 60000);
    thread->wait();
    if (!returned)
        return std::nullopt;
    return extracted;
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
    void failureBeforeAnyReplyFallsBackToTheUrl_data();
    void failureBeforeAnyReplyFallsBackToTheUrl();
    void backendReadsTheUrlAfterAFailedDownload_data();
    void backendReadsTheUrlAfterAFailedDownload();
    void backendReadOfAUrlIsBoundInTime();
    void cutClipGivesNoFrameFromAnyRead_data();
    void cutClipGivesNoFrameFromAnyRead();
    void wholeClipOnASlowLinkGivesItsFrame_data();
    void wholeClipOnASlowLinkGivesItsFrame();
    void backendReadCutInsideTheFirstFrameGivesNone_data();
    void backendReadCutInsideTheFirstFrameGivesNone();
    void clipWithFewPicturesFromAFile_data();
    void clipWithFewPicturesFromAFile();
    void clipWithFewPicturesAtAUrl_data();
    void clipWithFewPicturesAtAUrl();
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
// compressed stream promised, is never used, and after such a cut no
// extractor is handed the URL: another read of the same answer may not see
// the cut (the media backend takes a chunked body ended at a chunk boundary
// as whole and makes a picture of the part it got). Here the extractor is
// the kit's own, which would read the URL. A body that does not decode with
// its declared coding is no cut: its URL is read as after any other failed
// download. A JPEG cut short still decodes to a whole-sized picture, so only
// the transfer can tell.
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
    const bool cut = !whole && how != BreakingHttpPeer::Break::badCompression;
    const int runs = BreakingHttpPeer::runsFor(how);
    int frames = 0;
    int handedOn = 0;
    for (int run = 0; run < runs; ++run) {
        auto log = std::make_shared<ExtractorLog>();
        VideoThumbnailLoader loader;
        loader.setNetworkAllowed(true);
        loader.setFrameExtractor(recordingExtractor(log, QThread::currentThread()));
        const QImage image =
            awaitTask(loader.thumbnailForUrl(peer.url(u"/clip.jpg"_s), QSize(32, 32)), 60000);
        QCOMPARE(loader.downloads(), 1);
        QVERIFY(loader.pendingFiles().isEmpty());
        if (whole) {
            QCOMPARE(image.size(), QSize(64, 64));
            QCOMPARE(loader.cachedCount(), 1);
            QCOMPARE(log->locations.size(), 1);
            QVERIFY(log->locations.first().isLocalFile());
        } else if (!cut) {
            QCOMPARE(log->locations, QList<QUrl>{peer.url(u"/clip.jpg"_s)});
        } else {
            frames += image.isNull() ? 0 : 1;
            handedOn += log->locations.isEmpty() ? 0 : 1;
        }
    }
    if (cut) {
        qInfo("%d of %d loads gave a frame, %d handed the URL on", frames, runs, handedOn);
        QCOMPARE(frames, 0);
        QCOMPARE(handedOn, 0);
    }
}

// After a download that throws other than by a cut (refused, over its size
// bound, past its deadline), an extractor that can read the URL itself still
// gives the frame; after a cut it is never handed the URL.
void TestVideoThumbnail::failedDownloadFallsBackToTheUrl() {
    StreamingHttpPeer peer;
    StreamingHttpPeer::Script overBound;
    overBound.bodyBytes = 64 * 1024;
    overBound.declaredLength = overBound.bodyBytes;
    peer.on(u"/large.mp4"_s, overBound);
    StreamingHttpPeer::Script trickle;
    trickle.bodyBytes = 4096;
    trickle.declaredLength = trickle.bodyBytes;
    trickle.chunkBytes = 16;
    trickle.intervalMs = 100;
    peer.on(u"/slow.mp4"_s, trickle);
    BreakingHttpPeer breaking;
    breaking.on(u"/cut.mp4"_s, BreakingHttpPeer::scripted(BreakingHttpPeer::Break::chunkedClosedAtBoundary,
                                                          200, h264Clip(), "video/mp4"));
    const QUrl refused(u"http://127.0.0.1:9/clip.mp4"_s);
    const QList<QUrl> readable{refused, peer.url(u"/large.mp4"_s), peer.url(u"/slow.mp4"_s)};
    const QUrl cut = breaking.url(u"/cut.mp4"_s);
    auto given = std::make_shared<QList<QUrl>>();
    VideoThumbnailLoader loader;
    loader.setNetworkAllowed(true);
    loader.setDownloadLimits(32 * 1024, 1000);
    loader.setFrameExtractor([readable, cut, given](const QUrl& location, QSize maxSize) {
        // A host's extractor that reads these locations on its own; the log
        // is read only after each load.
        given->append(location);
        if (!readable.contains(location) && location != cut)
            return QImage();
        QImage frame(maxSize, QImage::Format_RGB32);
        frame.fill(Qt::magenta);
        return frame;
    });
    for (const QUrl& url : readable) {
        const QImage image = awaitTask(loader.thumbnailForUrl(url, QSize(12, 10)));
        QCOMPARE(image.size(), QSize(24, 20));
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::magenta));
    }
    QCOMPARE(*given, readable);
    QVERIFY(awaitTask(loader.thumbnailForUrl(cut, QSize(12, 10))).isNull());
    QCOMPARE(*given, readable);
    QCOMPARE(loader.downloads(), 4);
    QCOMPARE(loader.extractions(), 3);
}

// A download that failed before any answer began (the connection closed or
// reset with no reply) cut no body: the URL is handed to the extractor, once,
// and the kit's own extractor gets the clip's frame from the backend's read.
void TestVideoThumbnail::failureBeforeAnyReplyFallsBackToTheUrl_data() {
    QTest::addColumn<BreakingHttpPeer::Break>("how");
    QTest::newRow("closed with no reply") << BreakingHttpPeer::Break::closedBeforeStatus;
    QTest::newRow("reset with no reply") << BreakingHttpPeer::Break::resetBeforeStatus;
}

void TestVideoThumbnail::failureBeforeAnyReplyFallsBackToTheUrl() {
    QFETCH(BreakingHttpPeer::Break, how);
    BreakingHttpPeer peer;
    const QString path = u"/clip.mp4"_s;
    peer.once(path, BreakingHttpPeer::scripted(how, 200, h264Clip(), "video/mp4"));
    peer.on(path, BreakingHttpPeer::scripted(BreakingHttpPeer::Break::none, 200, h264Clip(), "video/mp4"));
    auto log = std::make_shared<ExtractorLog>();
    VideoThumbnailLoader loader;
    loader.setNetworkAllowed(true);
    loader.setFrameTimeout(30000);
    loader.setFrameExtractor(recordingExtractor(log, QThread::currentThread()));
    const QImage image = awaitTask(loader.thumbnailForUrl(peer.url(path), QSize(40, 40)), 60000);
    QCOMPARE(loader.downloads(), 1);
    QCOMPARE(log->locations, QList<QUrl>{peer.url(path)});
    QVERIFY2(isTheClipsFrame(image), qPrintable(describe(image)));
    QVERIFY(peer.requests(path) >= 2);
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
// framed: not through the download's bytes, and, since the download saw the
// cut, not through any other read of the URL either. The media backend would
// take some cuts as whole (a gzip body ended by a close; a chunked body ended
// at a chunk boundary, where it gave the clip's frame on every run), and may
// yield a frame before it reports the others. Cut answers held open for a
// while before the close are among them. A whole clip gives its frame every
// time: from the download, or, after the download was refused, from the
// backend's read of the whole answer in each framing. Loads in a row: the
// download races the close, and the backend's read races its frames, most of
// all on a busy machine.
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
    QTest::newRow("Content-Length, plain, cut") << Break::closedEarly << 0 << 200 << loads << false << false;
    QTest::newRow("gzip with Content-Length, cut")
        << Break::gzipClosedEarly << 0 << 200 << loads << false << false;
    QTest::newRow("deflate with Content-Length, cut")
        << Break::deflateClosedEarly << 0 << 200 << loads << false << false;
    QTest::newRow("chunked, cut") << Break::chunkedClosed << 0 << 200 << loads << false << false;
    QTest::newRow("chunked gzip, cut") << Break::chunkedGzipClosed << 0 << 200 << loads << false << false;
    QTest::newRow("chunked, closed at a chunk boundary")
        << Break::chunkedClosedAtBoundary << 0 << 200 << loads << false << false;
    QTest::newRow("chunked gzip, closed at a chunk boundary")
        << Break::chunkedGzipClosedAtBoundary << 0 << 200 << loads << false << false;
    QTest::newRow("chunked, cut, held open before the close")
        << Break::chunkedClosed << 2000 << 200 << fewLoads << false << false;
    QTest::newRow("chunked gzip, cut, held open before the close")
        << Break::chunkedGzipClosed << 2000 << 200 << fewLoads << false << false;
    QTest::newRow("chunked, closed at a chunk boundary, held open before the close")
        << Break::chunkedClosedAtBoundary << 2000 << 200 << fewLoads << false << false;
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

// The media backend's own read of a whole clip on a link slower than the
// clip plays: its first frame counts as soon as the read has gone past it,
// within the extractor's bound and before the clip has arrived (a long clip
// arrives long after that bound). Served with its Content-Length, and with
// byte ranges when the backend asks for them. The extractor runs on a
// thread of its own, as the loader runs it.
void TestVideoThumbnail::wholeClipOnASlowLinkGivesItsFrame_data() {
    QTest::addColumn<QByteArray>("clip");
    QTest::addColumn<int>("bytesPerTenth");  // bytes sent every 100 ms
    QTest::addColumn<bool>("theClipsFrame"); // the committed clip's picture
    // 2 s of H.264 and AAC, 9 KB: whole after 9 s at 1 KB/s.
    QTest::newRow("H.264 clip at 1 KB/s") << h264Clip() << 100 << true;
    // 60 s of Motion-JPEG at 10 frames a second, about 580 KB: whole after
    // about five minutes at 2 KB/s.
    QTest::newRow("60 s Motion-JPEG clip at 2 KB/s")
        << mjpegAvi(QSize(160, 120), 600, QColor(20, 180, 40)) << 200 << false;
}

void TestVideoThumbnail::wholeClipOnASlowLinkGivesItsFrame() {
    QFETCH(QByteArray, clip);
    QFETCH(int, bytesPerTenth);
    QFETCH(bool, theClipsFrame);
    QVERIFY(!clip.isEmpty());
    StreamingHttpPeer peer;
    StreamingHttpPeer::Script script;
    script.contentType = "video/mp4";
    script.body = clip;
    script.chunkBytes = bytesPerTenth;
    script.intervalMs = 100;
    peer.on(u"/slow"_s, script);
    const QUrl url = peer.url(u"/slow"_s);
    const std::optional<Extracted> extracted = extractOnAThread(url);
    QVERIFY2(extracted, "the extractor did not return");
    const QImage& image = extracted->image;
    const qint64 elapsed = extracted->elapsedMs;
    const qint64 sent = peer.bytesSent(u"/slow"_s);
    qInfo("%s after %lld ms, %lld of %lld bytes sent, ranges asked: %s", qPrintable(describe(image)), elapsed,
          sent, qint64(clip.size()), peer.ranges(u"/slow"_s).join(", ").constData());
    QVERIFY2(!image.isNull(), "no frame");
    QCOMPARE(image.size(), QSize(80, 60));
    if (theClipsFrame)
        QVERIFY2(isTheClipsFrame(image), qPrintable(describe(image)));
    else
        QVERIFY2(image.pixelColor(40, 30).green() > 140, qPrintable(describe(image)));
    QVERIFY2(elapsed < VideoThumbnailLoader::kDefaultFrameTimeoutMs, qPrintable(QString::number(elapsed)));
    QVERIFY2(sent < clip.size(), qPrintable(QString::number(sent)));
}

// The media backend's own read of a clip that breaks off before the read has
// gone past its first frame, in a framing the backend checks (short of its
// Content-Length, cut inside a chunk), gives no frame, whatever the backend
// made of the bytes it had: cut inside the first frame's bytes, or inside
// the second's, after the backend has shown the first frame.
void TestVideoThumbnail::backendReadCutInsideTheFirstFrameGivesNone_data() {
    QTest::addColumn<QByteArray>("clip");
    QTest::addColumn<qint64>("cutAt"); // bytes sent
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<int>("holdMs"); // the peer's pause between its last byte and the close
    const QByteArray h264 = h264Clip();
    const auto [h264At, h264Size] = firstVideoSample(h264);
    const QByteArray mjpeg = mjpegAvi(QSize(1920, 1080), 20, QColor(20, 180, 40));
    const auto [firstAt, firstSize] = aviFrame(mjpeg, 0);
    const auto [secondAt, secondSize] = aviFrame(mjpeg, 1);
    QVERIFY2(h264At > 0 && h264Size > 16 && firstAt > 0 && secondAt > firstAt + firstSize,
             qPrintable(u"H.264 frame at %1 (%2 bytes); Motion-JPEG frames at %3 and %4"_s.arg(h264At)
                            .arg(h264Size)
                            .arg(firstAt)
                            .arg(secondAt)));
    const struct {
        const char* name;
        QByteArray clip;
        qint64 cutAt;
    } cuts[] = {{"H.264, inside the first frame", h264, h264At + h264Size / 2},
                {"Motion-JPEG, inside the first frame", mjpeg, firstAt + firstSize / 2},
                {"Motion-JPEG, inside the second frame", mjpeg, secondAt + secondSize / 2}};
    // A picture every 20 s: its one picture whole, the sound after it cut
    // halfway; the clip plays on fast once its picture is in, and reaches
    // the cut, never its end.
    const QByteArray sparse = fixture("sparse-every-20s.mp4");
    const auto [sparseAt, sparseSize] = firstVideoSample(sparse);
    QVERIFY(sparseAt > 0 && sparseAt + sparseSize < sparse.size());
    const qint64 afterThePicture = sparseAt + sparseSize + (sparse.size() - sparseAt - sparseSize) / 2;
    for (const auto& cut : cuts) {
        QTest::addRow("%s, short of its Content-Length", cut.name) << cut.clip << cut.cutAt << false << 0;
        QTest::addRow("%s, short of its Content-Length, held open before the close", cut.name)
            << cut.clip << cut.cutAt << false << 2000;
        QTest::addRow("%s, cut inside a chunk", cut.name) << cut.clip << cut.cutAt << true << 0;
        QTest::addRow("%s, cut inside a chunk, held open before the close", cut.name)
            << cut.clip << cut.cutAt << true << 2000;
    }
    QTest::newRow("A picture every 20 s, cut after its picture, short of its Content-Length")
        << sparse << afterThePicture << false << 0;
    QTest::newRow("A picture every 20 s, cut after its picture, short of its Content-Length, held open")
        << sparse << afterThePicture << false << 2000;
    QTest::newRow("A picture every 20 s, cut after its picture, inside a chunk")
        << sparse << afterThePicture << true << 0;
    QTest::newRow("A picture every 20 s, cut after its picture, inside a chunk, held open")
        << sparse << afterThePicture << true << 2000;
}

void TestVideoThumbnail::backendReadCutInsideTheFirstFrameGivesNone() {
    QFETCH(QByteArray, clip);
    QFETCH(qint64, cutAt);
    QFETCH(bool, chunked);
    QFETCH(int, holdMs);
    const QByteArray sent = clip.left(cutAt);
    BreakingHttpPeer::Script script;
    script.head = "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nConnection: close\r\n";
    if (chunked) {
        script.head += "Transfer-Encoding: chunked\r\n";
        script.wire = QByteArray::number(clip.size(), 16) + "\r\n" + sent;
    } else {
        script.head += "Content-Length: " + QByteArray::number(clip.size()) + "\r\n";
        script.wire = sent;
    }
    script.endAfterMs = holdMs;
    BreakingHttpPeer peer;
    peer.on(u"/clip"_s, script);
    const QUrl url = peer.url(u"/clip"_s);
    for (int load = 0; load < framingLoads(2); ++load) {
        const std::optional<Extracted> extracted = extractOnAThread(url);
        QVERIFY2(extracted, "the extractor did not return");
        const QImage& image = extracted->image;
        QVERIFY2(image.isNull(), qPrintable(u"load %1: %2"_s.arg(load).arg(describe(image))));
    }
    QVERIFY(peer.requests(u"/clip"_s) >= 1);
}

// A whole clip whose pictures are far apart, or that has one picture under a
// longer sound, gets its first picture from a file within the extractor's
// bound: the picture a user picked (its bytes) or a file the loader is
// pointed at. The backend reads such a movie without its sound; the file
// itself is never written.
void TestVideoThumbnail::clipWithFewPicturesFromAFile_data() {
    QTest::addColumn<QByteArray>("clip");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fromItsFile"); // else from its bytes
    QTest::addColumn<bool>("pattern");     // the committed clip's picture; else solid green
    const QByteArray every8 = fixture("sparse-every-8s.mp4");
    QTest::newRow("a picture every 8 s") << every8 << u"slides.mp4"_s << false << true;
    QTest::newRow("a picture every 8 s, its own file") << every8 << u"slides.mp4"_s << true << true;
    QTest::newRow("a picture every 20 s")
        << fixture("sparse-every-20s.mp4") << u"slides.mp4"_s << false << true;
    QTest::newRow("one picture under sound")
        << fixture("still-under-sound.mp4") << u"song.mov"_s << false << true;
    QTest::newRow("one picture under sound, its own file")
        << fixture("still-under-sound.mp4") << u"song.mp4"_s << true << true;
    QTest::newRow("Motion-JPEG, one picture under 15 s of sound")
        << mjpegAvi(QSize(160, 120), 1, QColor(20, 180, 40), 15) << u"clip.avi"_s << false << false;
}

void TestVideoThumbnail::clipWithFewPicturesFromAFile() {
    QFETCH(QByteArray, clip);
    QFETCH(QString, name);
    QFETCH(bool, fromItsFile);
    QFETCH(bool, pattern);
    VideoThumbnailLoader loader; // the kit's extractor, its own bound
    QImage image;
    QElapsedTimer clock;
    if (fromItsFile) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(clip), clip.size());
        file.close();
        clock.start();
        image = awaitTask(loader.thumbnailForUrl(QUrl::fromLocalFile(file.fileName()), QSize(40, 40)), 60000);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll() == clip, "the file was changed");
    } else {
        clock.start();
        image = awaitTask(loader.thumbnailForData(clip, name, QSize(40, 40)), 60000);
    }
    qInfo("%s after %lld ms", qPrintable(describe(image)), clock.elapsed());
    QVERIFY2(!image.isNull(), "no frame within the extractor's bound");
    QCOMPARE(image.size(), QSize(80, 60));
    if (pattern)
        QVERIFY2(isTheClipsFrame(image), qPrintable(describe(image)));
    else
        QVERIFY2(image.pixelColor(40, 30).green() > 140, qPrintable(describe(image)));
    QVERIFY(loader.pendingFiles().isEmpty());
}

// The same clips at a URL, served whole at full speed with byte ranges: the
// backend's own read gives the first picture, and it counts once the read
// has gone past it (the clip played on to its end, no error before), within
// the extractor's bound.
void TestVideoThumbnail::clipWithFewPicturesAtAUrl_data() {
    QTest::addColumn<QByteArray>("clip");
    const QByteArray every20 = fixture("sparse-every-20s.mp4");
    QTest::newRow("a picture every 8 s") << fixture("sparse-every-8s.mp4");
    QTest::newRow("a picture every 20 s") << every20;
    QTest::newRow("a picture every 20 s, no sound") << withoutSound(every20);
}

void TestVideoThumbnail::clipWithFewPicturesAtAUrl() {
    QFETCH(QByteArray, clip);
    QVERIFY(!clip.isEmpty());
    StreamingHttpPeer peer;
    StreamingHttpPeer::Script script;
    script.contentType = "video/mp4";
    script.body = clip;
    peer.on(u"/slides.mp4"_s, script);
    const QUrl url = peer.url(u"/slides.mp4"_s);
    const std::optional<Extracted> extracted = extractOnAThread(url);
    QVERIFY2(extracted, "the extractor did not return");
    const QImage& image = extracted->image;
    const qint64 elapsed = extracted->elapsedMs;
    qInfo("%s after %lld ms, ranges asked: %s", qPrintable(describe(image)), elapsed,
          peer.ranges(u"/slides.mp4"_s).join(", ").constData());
    QVERIFY2(isTheClipsFrame(image), qPrintable(describe(image)));
    QCOMPARE(image.size(), QSize(80, 60));
    QVERIFY2(elapsed < VideoThumbnailLoader::kDefaultFrameTimeoutMs, qPrintable(QString::number(elapsed)));
}

QTEST_MAIN(TestVideoThumbnail)
#include "tst_videothumbnail.moc"
