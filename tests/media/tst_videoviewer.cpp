/*
 * Checks how a video is turned into a private local file for the player, and when that file goes
 * away. The name generator is tested alone first, then the model is driven by setting bytes or a
 * URL and calling appear() and disappear(). Bytes give a result at once, while a URL goes through
 * Loading and needs the event loop to reach Ready or Error. Download tests share one HTTP server,
 * so they register separate paths on it.
 */
#include "media/MediaFiles.h"
#include "media/OrivexVideoViewerModel.h"
#include "support/HttpTestServer.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

class TestVideoViewer : public QObject {
    Q_OBJECT
    HttpTestServer server;

private Q_SLOTS:
    // The expected extension is lower case, and mp4 is also the fallback passed by the test. Only
    // the "plain" row can therefore show that a suggested extension is kept: clip.MOV must give
    // mov.
    void generatedNames_data() {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("extension");
        QTest::newRow("plain") << u"clip.MOV"_s << u"mov"_s;
        QTest::newRow("directory part") << u"../../etc/clip.mp4"_s << u"mp4"_s;
        QTest::newRow("no extension") << u"clip"_s << u"mp4"_s;
        QTest::newRow("dot name") << u".."_s << u"mp4"_s;
        // The suffix here is "m p4;rm", whose space and semicolon must make the generator use the
        // fallback.
        QTest::newRow("odd extension") << u"clip.m p4;rm"_s << u"mp4"_s;
        QTest::newRow("long extension") << u"clip.abcdefghij"_s << u"mp4"_s;
        QTest::newRow("empty") << QString() << u"mp4"_s;
    }
    void generatedNames() {
        QFETCH(QString, suggested);
        QFETCH(QString, extension);
        const QString name = MediaFiles::generatedFileName(suggested, u"mp4"_s);
        QCOMPARE(QFileInfo(name).suffix(), extension);
        QVERIFY(!name.contains(QLatin1Char('/')));
        // Every string starts with the empty string, so an empty suggestion would always fail this
        // check. A control character stands in for it.
        QVERIFY(!name.startsWith(suggested.isEmpty() ? u"\x01"_s : suggested));
        // Equal input must still give a new name on each call, so two viewers of the same clip
        // don't share a file.
        QVERIFY(name != MediaFiles::generatedFileName(suggested, u"mp4"_s));
    }

    void bytesAreWrittenPrivatelyAndRemovedWhenTheScreenGoes() {
        OrivexVideoViewerModel model;
        // Ready means the bytes are on disk, not that they can be played, so plain text is enough.
        model.setVideoData("not really a video");
        model.setFileName(u"../holiday.MP4"_s);
        model.appear();
        QCOMPARE(model.loadingState(), VideoLoadingState::Ready);
        const QString path = model.temporaryFilePath();
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(QFileInfo(path).absolutePath(),
                 QFileInfo(MediaFiles::privateDirectory()).absoluteFilePath());
        QVERIFY(QFileInfo(path).absolutePath() != QFileInfo(QDir::tempPath()).absoluteFilePath());
        QVERIFY(!QFileInfo(path).fileName().contains(u"holiday"_s));
        QCOMPARE(QFileInfo(path).suffix(), u"mp4"_s);
        // Masking leaves just the group and other read bits, so the owner's bits don't affect the
        // result.
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        QCOMPARE(model.playerSource(), QUrl::fromLocalFile(path));
        model.disappear();
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(model.playerSource().isEmpty());
        // Appearing again writes a new file.
        model.appear();
        QVERIFY(QFileInfo::exists(model.temporaryFilePath()));
        // The old path was copied before disappear(), which lets the second name be compared with
        // it.
        QVERIFY(model.temporaryFilePath() != path);
    }

    void noSource() {
        OrivexVideoViewerModel model;
        model.appear();
        QCOMPARE(model.loadingState(), VideoLoadingState::Error);
        QCOMPARE(model.errorText(), u"No video source provided"_s);
    }

    void downloadStates_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ready");
        QTest::newRow("ok") << 200 << QByteArray("video bytes") << true;
        QTest::newRow("error page") << 404 << QByteArray("<html>missing</html>") << false;
        QTest::newRow("empty body") << 200 << QByteArray() << false;
    }
    void downloadStates() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ready);
        // Status and body size keep the rows apart on the shared server: /video-200-11,
        // /video-404-20 and /video-200-0.
        const QString path = u"/video-%1-%2"_s.arg(status).arg(body.size());
        server.on("GET", path, HttpTestServer::Reply{status, body, "video/mp4"});
        OrivexVideoViewerModel model;
        model.setVideoURL(QUrl(server.baseUrl().toString() + path));
        model.appear();
        // No event loop has run since appear(), so the reply can't have been handled yet and
        // Loading is certain to be seen.
        QCOMPARE(model.loadingState(), VideoLoadingState::Loading);
        QTRY_VERIFY(model.loadingState() != VideoLoadingState::Loading);
        if (ready) {
            QCOMPARE(model.loadingState(), VideoLoadingState::Ready);
            QFile file(model.temporaryFilePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), body);
        } else {
            // A 404 with a body and a 200 without one end alike: same state, same text and no file
            // path.
            QCOMPARE(model.loadingState(), VideoLoadingState::Error);
            QCOMPARE(model.errorText(), u"Failed to load video"_s);
            QVERIFY(model.temporaryFilePath().isEmpty());
        }
    }

    // The screen goes before the download ends: nothing is left on disk.
    void downloadEndingAfterTheScreenWentWritesNothing() {
        server.on("GET", u"/late.mp4"_s, HttpTestServer::Reply{200, "late video", "video/mp4", 200});
        // Other files may already be in the directory, so the test compares with this listing
        // instead of expecting it to be empty.
        const QStringList before = QDir(MediaFiles::privateDirectory()).entryList(QDir::Files);
        OrivexVideoViewerModel model;
        model.setVideoURL(QUrl(server.baseUrl().toString() + u"/late.mp4"_s));
        model.appear();
        // Called straight after appear(), before events are processed, so the screen is gone
        // before a reply can arrive.
        model.disappear();
        QSignalSpy state(&model, &OrivexVideoViewerModel::stateChanged);
        // Wait until the server has answered and the reply was handled.
        QTRY_VERIFY(!server.requests().isEmpty());
        QTest::qWait(0);
        QTRY_COMPARE(QDir(MediaFiles::privateDirectory()).entryList(QDir::Files), before);
        QVERIFY(model.temporaryFilePath().isEmpty());
        QVERIFY(model.loadingState() != VideoLoadingState::Ready);
    }
};

QTEST_GUILESS_MAIN(TestVideoViewer)
#include "tst_videoviewer.moc"
