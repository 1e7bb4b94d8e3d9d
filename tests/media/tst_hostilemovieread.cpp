// The media backend's own read of a URL against bodies that never end and
// break the movie early: the start of a real MP4 clip cut inside its moov,
// then random bytes or zeros for as long as the reader reads, served on
// 127.0.0.1. The backend reports the broken movie while it is still reading
// and building its decoders; the grab must give no frame, give up within its
// bound and leave the process running. Several grabs run side by side on
// pool threads, as the thumbnail loader runs them for a chat's clips; the
// first ones in a process are the likeliest to meet the fault, while the
// backend still loads its decoders.

#include "media/VideoFrameGrabber.h"
#include "support/HttpTestServer.h"
#include "support/StreamingHttpPeer.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

// Loads of each row; ORIVEX_HOSTILE_READS raises it to show a rare race.
int loads() {
    const int asked = qEnvironmentVariableIntValue("ORIVEX_HOSTILE_READS");
    return asked > 0 ? asked : 8;
}

} // namespace

class TestHostileMovieRead : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cutMoovThenEndlessBytes_data() {
        QTest::addColumn<int>("cut");     // bytes of the clip sent, inside its moov (bytes 32-1871)
        QTest::addColumn<bool>("random"); // the endless rest: seeded random bytes, or zeros
        QTest::addColumn<quint32>("seed");
        QTest::newRow("cut at 921, random") << 921 << true << 17u;
        QTest::newRow("cut at 1102, random") << 1102 << true << 40u;
        QTest::newRow("cut at 1295, random") << 1295 << true << 9u;
        QTest::newRow("cut at 1466, zeros") << 1466 << false << 0u;
        QTest::newRow("cut at 1639, random") << 1639 << true << 25u;
        QTest::newRow("cut at 1639, zeros") << 1639 << false << 0u;
    }

    void cutMoovThenEndlessBytes() {
        QFETCH(int, cut);
        QFETCH(bool, random);
        QFETCH(quint32, seed);
        const QByteArray clip = readFixture(u"fixtures/clip-h264.mp4"_s);
        QVERIFY(clip.size() > cut);
        QCOMPARE(clip.mid(36, 4), QByteArray("moov"));
        StreamingHttpPeer peer;
        StreamingHttpPeer::Script script;
        script.contentType = "video/mp4";
        script.bodyBytes = -1;
        script.head = clip.left(cut);
        script.fill = '\0';
        if (random) {
            QByteArray bytes(256 * 1024, Qt::Uninitialized);
            QRandomGenerator generator(seed);
            for (char& byte : bytes)
                byte = char(generator.bounded(256));
            script.fillBytes = bytes;
            script.chunkBytes = int(bytes.size());
        }
        peer.on(u"/movie.mp4"_s, script);
        const QUrl url = peer.url(u"/movie.mp4"_s);

        // All at once, as the loader's pool starts a chat's clips.
        QThreadPool pool;
        pool.setMaxThreadCount(loads());
        QList<QFuture<QImage>> grabs;
        QElapsedTimer clock;
        clock.start();
        for (int load = 0; load < loads(); ++load)
            grabs.append(
                QtConcurrent::run(&pool, [url] { return grabVideoFrame(url, QSize(32, 32), 5000); }));
        // The peer answers on this thread: wait for the grabs while serving.
        for (QFuture<QImage>& grab : grabs) {
            QTRY_VERIFY_WITH_TIMEOUT(grab.isFinished(), 120000);
            QVERIFY(grab.result().isNull());
        }
        QVERIFY(peer.bytesSent(u"/movie.mp4"_s) > qint64(cut) * loads());
        // Each grab gives up within its bound.
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_MAIN(TestHostileMovieRead)
#include "tst_hostilemovieread.moc"
