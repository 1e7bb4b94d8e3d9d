// The still frame that a user's video preview shows: a real clip gives a PNG
// data URL of its first frame, fitted to twice the thumbnail size; bytes that
// hold no video leave it empty; new bytes replace an older load that ends
// later.

#include "media/VideoPreviewThumbnail.h"
#include "media/VideoThumbnailLoader.h"
#include "support/ImageBytes.h"
#include "support/MjpegAvi.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;
using OrivexTest::mjpegAvi;

namespace {

QImage decode(const QUrl& url) {
    const QString text = url.toString();
    const qsizetype comma = text.indexOf(u',');
    if (!text.startsWith(u"data:image/png;base64,"_s) || comma < 0)
        return {};
    return QImage::fromData(QByteArray::fromBase64(text.mid(comma + 1).toLatin1()), "PNG");
}

} // namespace

class TestVideoPreviewThumbnail : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clipGivesItsFirstFrame();
    void bytesWithoutVideoGiveNothing();
    void newBytesReplaceAnOlderLoad();
    void urlGivesItsFrameAndBytesWin();
};

void TestVideoPreviewThumbnail::clipGivesItsFirstFrame() {
    VideoPreviewThumbnail preview;
    preview.classBegin();
    preview.setProperty("thumbnailSize", QSize(20, 20));
    preview.setProperty("fileName", u"clip.avi"_s);
    preview.setVideoData(mjpegAvi(QSize(64, 48), 5, QColor(20, 180, 40)));
    // Nothing starts before the component is complete.
    QVERIFY(!preview.loading());
    preview.componentComplete();
    QVERIFY(preview.loading());
    QTRY_VERIFY_WITH_TIMEOUT(!preview.loading(), 20000);
    if (preview.source().isEmpty())
        QSKIP("no media backend decodes Motion-JPEG here");
    const QImage frame = decode(preview.source());
    QCOMPARE(frame.size(), QSize(40, 30));
    const QColor centre = frame.pixelColor(20, 15);
    QVERIFY(centre.green() > 140 && centre.red() < 70);
}

void TestVideoPreviewThumbnail::bytesWithoutVideoGiveNothing() {
    VideoPreviewThumbnail preview;
    QSignalSpy sources(&preview, &VideoPreviewThumbnail::sourceChanged);
    preview.componentComplete();
    QVERIFY(!preview.loading());
    preview.setVideoData(QByteArray("RIFF....WAVEfmt no video here"));
    QTRY_VERIFY_WITH_TIMEOUT(!preview.loading(), 20000);
    QVERIFY(preview.source().isEmpty());
    QCOMPARE(sources.count(), 0);
}

void TestVideoPreviewThumbnail::newBytesReplaceAnOlderLoad() {
    // Stills stand in for clips here: the default extractor reads them as
    // they are.
    const auto& loader = VideoPreviewThumbnail::sharedLoader();
    const int before = loader.extractions();
    const auto png = [](QColor color) { return TestSupport::pngBytes(color); };
    VideoPreviewThumbnail preview;
    preview.setProperty("fileName", u"still.png"_s);
    preview.componentComplete();
    preview.setVideoData(png(Qt::red));
    preview.setVideoData(png(Qt::blue));
    QTRY_VERIFY_WITH_TIMEOUT(!preview.loading(), 20000);
    const QImage frame = decode(preview.source());
    QVERIFY(!frame.isNull());
    QCOMPARE(frame.pixelColor(frame.width() / 2, frame.height() / 2), QColor(Qt::blue));
    // Once both loads have ended, the replaced red one has changed nothing.
    QTRY_COMPARE_WITH_TIMEOUT(loader.extractions(), before + 2, 20000);
    QCOMPARE(decode(preview.source()).pixelColor(0, 0), QColor(Qt::blue));
}

// A URL source is read through the loader's URL path; bytes, when given,
// are used instead of the URL.
void TestVideoPreviewThumbnail::urlGivesItsFrameAndBytesWin() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(u"green-still.png"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(TestSupport::pngBytes(Qt::green));
    file.close();
    VideoPreviewThumbnail preview;
    preview.componentComplete();
    // A local still may be read before setUrl returns, so the loading state
    // is followed through its signal rather than sampled once.
    QList<bool> loadingStates;
    QObject::connect(&preview, &VideoPreviewThumbnail::loadingChanged, &preview,
                     [&] { loadingStates.append(preview.loading()); });
    preview.setUrl(QUrl::fromLocalFile(file.fileName()));
    QTRY_VERIFY_WITH_TIMEOUT(!preview.loading(), 20000);
    QCOMPARE(loadingStates, QList<bool>({true, false}));
    QImage frame = decode(preview.source());
    QVERIFY(!frame.isNull());
    QCOMPARE(frame.pixelColor(frame.width() / 2, frame.height() / 2), QColor(Qt::green));
    QCOMPARE(preview.image().pixelColor(0, 0), QColor(Qt::green));

    preview.setProperty("fileName", u"still.png"_s);
    preview.setVideoData(TestSupport::pngBytes(Qt::red));
    QTRY_VERIFY_WITH_TIMEOUT(!preview.loading(), 20000);
    frame = decode(preview.source());
    QCOMPARE(frame.pixelColor(frame.width() / 2, frame.height() / 2), QColor(Qt::red));

    // No input: no frame.
    preview.setVideoData({});
    preview.setUrl({});
    QVERIFY(!preview.loading());
    QVERIFY(preview.source().isEmpty());
    QVERIFY(preview.image().isNull());
}

QTEST_MAIN(TestVideoPreviewThumbnail)
#include "tst_videopreviewthumbnail.moc"
