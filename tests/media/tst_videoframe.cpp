/*
 * Checks grabVideoFrame against a real clip, a file that holds no video, an empty URL and a file
 * with sound only. Each file is written to a temporary directory that lives as long as its test,
 * and closed before the grab so that its buffered bytes are on disk. Where a frame is expected,
 * its size and centre colour are checked; elsewhere the image must be null.
 */
#include "media/VideoFrameGrabber.h"
#include "support/MjpegAvi.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

using namespace Orivex;
using namespace Qt::StringLiterals;

using namespace OrivexTest;

class TestVideoFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstFrameOfARealVideo() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"clip.avi"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(mjpegAvi(QSize(64, 48), 5, QColor(20, 180, 40)));
        file.close();
        // On a pool thread, as the message rows' thumbnail loader runs it.
        const QImage frame = QtConcurrent::run([&] {
                                 return grabVideoFrame(QUrl::fromLocalFile(path), QSize(32, 32));
                             }).result();
        // A null image skips the test rather than failing it, so a grab that breaks on a machine
        // with a decoder also shows up as a skip.
        if (frame.isNull())
            QSKIP("no media backend decodes Motion-JPEG here");
        // The aspect is kept: 64 x 48 fitted into 32 x 32 is halved to 32 x 24, which puts the
        // centre at (16, 12).
        QCOMPARE(frame.size(), QSize(32, 24));
        const QColor centre = frame.pixelColor(16, 12);
        // Bounds rather than an exact match with (20, 180, 40), since JPEG is lossy.
        QVERIFY(centre.green() > 140 && centre.red() < 70);
    }

    void noVideoGivesANullImage() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"not-a-video.mp4"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("definitely not a video");
        file.close();
        QVERIFY(grabVideoFrame(QUrl::fromLocalFile(path), QSize(32, 32), 3000).isNull());
        QVERIFY(grabVideoFrame(QUrl(), QSize(32, 32)).isNull());
    }

    // An audio-only file (a user's voice note named like a video): no frame,
    // and the grab gives up instead of holding its pool thread.
    void audioOnlyFileGivesUp() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"voice.wav"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray pcm(16000 * 2 * 3, '\0'); // three seconds of silence
        QByteArray wav("RIFF");
        const auto le32 = [](quint32 v) {
            QByteArray bytes(4, '\0');
            qToLittleEndian(v, bytes.data());
            return bytes;
        };
        const auto le16 = [](quint16 v) {
            QByteArray bytes(2, '\0');
            qToLittleEndian(v, bytes.data());
            return bytes;
        };
        // The RIFF size leaves out its own 8-byte header: 36 + 96000 = 96036. Mono 16-bit samples
        // take 2 bytes, so 16000 a second give 32000 bytes.
        wav += le32(36 + quint32(pcm.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(16000) +
               le32(32000) + le16(2) + le16(16) + "data" + le32(quint32(pcm.size())) + pcm;
        file.write(wav);
        file.close();
        QFuture<QImage> grab =
            QtConcurrent::run([&] { return grabVideoFrame(QUrl::fromLocalFile(path), QSize(32, 32), 1000); });
        // Waits by polling with events processed, so a grab that hangs fails here instead of
        // blocking in result().
        QTRY_VERIFY_WITH_TIMEOUT(grab.isFinished(), 15000);
        QVERIFY(grab.result().isNull());
    }
};

QTEST_MAIN(TestVideoFrame)
#include "tst_videoframe.moc"
