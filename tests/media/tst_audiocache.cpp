/*
 * Exercises audio clips from download through cache to playback, against local HTTP servers and
 * the real media backend. A tile asks the shared manager for its URL; the manager answers from its
 * cache or sends a request, and the tile then shows the duration or an error. Playback hands bytes
 * to the manager, which announces a clip after the backend has loaded it, so those tests wait on
 * state instead of checking at once. Since the manager is shared by all tests, init() has to reset
 * it before each one.
 */
#include "media/AudioAttachmentModel.h"
#include "media/AudioDuration.h"
#include "media/AudioPlayerManager.h"
#include "media/MediaFiles.h"
#include "support/Await.h"
#include "support/BreakingHttpPeer.h"
#include "support/HttpTestServer.h"
#include "support/StreamingHttpPeer.h"

#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {
// A silent 16 kHz mono 16-bit WAVE clip of the given length.
QByteArray wavClip(double seconds) {
    const quint32 rate = 16000;
    // The cast drops any part of a sample before doubling, so the data is a whole number of 2-byte
    // samples. For 1.5 s that is 24000 samples, or 48000 bytes.
    const quint32 dataSize = quint32(seconds * rate) * 2;
    QByteArray out;
    // WAVE fields are little-endian, so numbers are converted explicitly instead of being copied
    // in the byte order of the host.
    auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: of the 44 header bytes 36 remain, plus the
    // data.
    u32(36 + dataSize);
    out.append("WAVEfmt ");
    // The format chunk is 16 bytes long: PCM, one channel, the sample rate, then the bytes per
    // second (16000 * 2 = 32000), the bytes per sample frame and the bits per sample. The order is
    // fixed by the format.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.append("data");
    u32(dataSize);
    // Zero is the silent level for signed 16-bit samples.
    out.append(QByteArray(int(dataSize), '\0'));
    return out;
}
// Runs a download without blocking the caller, so that a test can have several under way. The url
// and id are taken by value because the coroutine goes on after the caller's temporaries are gone;
// out and done must stay alive until it ends. The flag is set last, so once it is true the result
// is in place.
QCoro::Task<> collect(AudioPlayerManager* manager, QUrl url, QString id, std::optional<QByteArray>* out,
                      bool* done) {
    *out = co_await manager->downloadAudio(url, id);
    *done = true;
}
} // namespace

class TestAudioCache : public QObject {
    Q_OBJECT
    HttpTestServer server;
    // One instance serves every test, so its clip, cache and limit would carry over from one test
    // to the next without init().
    AudioPlayerManager* manager = AudioPlayerManager::shared();

    QUrl url(const QString& path) const { return QUrl(server.baseUrl().toString() + path); }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. The limit is restored
    // because cacheIsBoundedOldestFirst() lowers it, and the request log is emptied so that tests
    // can compare absolute counts.
    void init() {
        manager->stop();
        manager->clearCache();
        manager->setCacheLimit(AudioPlayerManager::kDefaultCacheLimitBytes);
        server.clearRequests();
    }

    void formatTime_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << u"0:00"_s;
        QTest::newRow("0.9") << 0.9 << u"0:00"_s;
        // Fractions are dropped, not rounded: 59.99 stays at 0:59 and does not become 1:00.
        QTest::newRow("59.99") << 59.99 << u"0:59"_s;
        QTest::newRow("60") << 60.0 << u"1:00"_s;
        QTest::newRow("65.7") << 65.7 << u"1:05"_s;
        QTest::newRow("754") << 754.0 << u"12:34"_s;
        // Minutes are not carried into hours, so 3600 s is 60:00.
        QTest::newRow("3600") << 3600.0 << u"60:00"_s;
        // Values that are no usable length, negative or not finite, all read as 0:00.
        QTest::newRow("negative") << -1.0 << u"0:00"_s;
        QTest::newRow("infinity") << qInf() << u"0:00"_s;
        QTest::newRow("nan") << qQNaN() << u"0:00"_s;
    }
    void formatTime() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(AudioDuration::formatTime(seconds), text);
    }

    void wavDurationFromHeader() {
        // The length follows from the header: 48000 data bytes at 32000 bytes per second are
        // exactly 1.5 s. The -1 stands in for a missing value, so the comparison fails cleanly
        // instead of reading an empty optional.
        QCOMPARE(AudioDuration::wavDuration(wavClip(1.5)).value_or(-1), 1.5);
        QVERIFY(!AudioDuration::wavDuration("not audio at all").has_value());
        QVERIFY(!AudioDuration::wavDuration(QByteArray()).has_value());
    }

    // Voice notes in the common compressed formats (committed 2 s clips):
    // the tile reports their length, from bytes and from a URL on
    // 127.0.0.1. The media backend's decoders measure them, so without the
    // MP3 or AAC decoder these fail.
    void compressedClipsReportTheirLength_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("mimeType");
        QTest::addColumn<bool>("fromUrl");
        QTest::newRow("MP3 bytes") << u"voice.mp3"_s << QByteArray("audio/mpeg") << false;
        QTest::newRow("MP3 at a URL") << u"voice.mp3"_s << QByteArray("audio/mpeg") << true;
        QTest::newRow("AAC (M4A) bytes") << u"voice-aac.m4a"_s << QByteArray("audio/mp4") << false;
        QTest::newRow("AAC (M4A) at a URL") << u"voice-aac.m4a"_s << QByteArray("audio/mp4") << true;
    }
    void compressedClipsReportTheirLength() {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, mimeType);
        QFETCH(bool, fromUrl);
        const QByteArray clip = readFixture(u"fixtures/"_s + fixture);
        // Stops at once on an empty fixture, which would otherwise show up as a 60 second wait for
        // a duration.
        QVERIFY(!clip.isEmpty());
        AudioAttachmentModel tile;
        tile.setFileName(fixture);
        if (fromUrl) {
            const QString path = u"/notes/"_s + fixture;
            server.on("GET", path, HttpTestServer::Reply{200, clip, mimeType});
            tile.setAudioURL(url(path));
        } else {
            tile.setAudioData(clip);
        }
        // The source must be set before this call, which starts the work; the duration arrives
        // later, through the event loop.
        tile.appear();
        // Real time (the event loop may be slow while the backend struggles).
        QVERIFY(QTest::qWaitFor([&] { return !tile.loading() && tile.audioDuration() > 0; }, 60000));
        QVERIFY(!tile.hasDownloadFailed());
        // A range and not an exact value, because MP3 and AAC encoders pad a clip to whole frames.
        QVERIFY2(tile.audioDuration() > 1.9 && tile.audioDuration() < 2.2,
                 qPrintable(QString::number(tile.audioDuration())));
        QCOMPARE(tile.statusText(), u"0:02"_s);
    }

    void downloadCachesAndSecondCallUsesTheCache() {
        const QByteArray clip = wavClip(0.5);
        server.on("GET", u"/clip.wav"_s, HttpTestServer::Reply{200, clip, "audio/wav"});
        // The manager's counter may include requests of earlier tests, so the difference is what
        // gets checked.
        const int before = manager->networkRequestCount();
        const auto first = awaitTask(manager->downloadAudio(url(u"/clip.wav"_s), u"a"_s));
        QCOMPARE(first.value_or(QByteArray()), clip);
        // Created after the first download, so it records signals of the second call alone.
        QSignalSpy downloads(manager, &AudioPlayerManager::downloadsChanged);
        const auto second = awaitTask(manager->downloadAudio(url(u"/clip.wav"_s), u"a"_s));
        QCOMPARE(second.value_or(QByteArray()), clip);
        QCOMPARE(downloads.count(), 0); // a cache hit touches no download state
        QCOMPARE(manager->networkRequestCount() - before, 1);
        // The manager's own count is checked against what really reached the server.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().method, QByteArray("GET"));
    }

    // Two clips asking for one URL at once share one request; each id is
    // reported as downloading until that request ends.
    void concurrentDownloadsShareOneRequest() {
        const QByteArray clip = wavClip(0.25);
        server.on("GET", u"/slow.wav"_s, HttpTestServer::Reply{200, clip, "audio/wav", 300});
        server.on("GET", u"/other.wav"_s, HttpTestServer::Reply{200, wavClip(0.1), "audio/wav", 0});
        std::optional<QByteArray> a, b;
        bool aDone = false, bDone = false;
        // A QCoro task starts running when it is called and goes on after the returned task is
        // dropped. Both ids are therefore registered before the next line, with no turn of the
        // event loop in between.
        collect(manager, url(u"/slow.wav"_s), u"tile-a"_s, &a, &aDone);
        collect(manager, url(u"/slow.wav"_s), u"tile-b"_s, &b, &bDone);
        QVERIFY(manager->isDownloading(u"tile-a"_s));
        QVERIFY(manager->isDownloading(u"tile-b"_s));
        QVERIFY(!manager->isDownloading(u"tile-c"_s));
        // A different URL ending first clears nothing of the slow one.
        const auto other = awaitTask(manager->downloadAudio(url(u"/other.wav"_s), u"tile-c"_s));
        QVERIFY(other.has_value());
        // The slow reply has to be still pending when the other one ends; if it were already
        // finished, these two checks would fail.
        QVERIFY(manager->isDownloading(u"tile-a"_s));
        QVERIFY(manager->isDownloading(u"tile-b"_s));
        QVERIFY(spinUntil([&] { return aDone && bDone; }));
        QCOMPARE(a.value_or(QByteArray()), clip);
        QCOMPARE(b.value_or(QByteArray()), clip);
        QVERIFY(!manager->isDownloading(u"tile-a"_s));
        QVERIFY(!manager->isDownloadingAny());
        // The log also holds the request for other.wav, so entries are counted by path. Each
        // comparison adds 0 or 1.
        int slowRequests = 0;
        for (const auto& request : server.requests())
            slowRequests += request.path == u"/slow.wav"_s;
        QCOMPARE(slowRequests, 1);
    }

    void failuresAreNeverCached_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // An error reply can carry a body, which must not be mistaken for clip bytes.
        QTest::newRow("404 error page") << 404 << QByteArray("<html>not found</html>");
        QTest::newRow("500") << 500 << QByteArray("boom");
        // A success status is not enough either: an empty body counts as a failed download.
        QTest::newRow("200 empty body") << 200 << QByteArray();
    }
    void failuresAreNeverCached() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // Status and body size go into the path to give each row a URL of its own; the 500 row
        // asks for /fail-500-4.wav.
        const QString path = u"/fail-%1-%2.wav"_s.arg(status).arg(body.size());
        server.on("GET", path, HttpTestServer::Reply{status, body, "text/html"});
        const auto result = awaitTask(manager->downloadAudio(url(path), u"f"_s));
        QVERIFY(!result.has_value());
        QVERIFY(!manager->cachedAudioData(url(path)).has_value());
        QVERIFY(!manager->isDownloading(u"f"_s));
        // A later call goes to the network again.
        const auto again = awaitTask(manager->downloadAudio(url(path), u"f"_s));
        QVERIFY(!again.has_value());
        // Two calls, two requests: the failure itself is not remembered either. The log was
        // emptied by init(), so both belong to this row.
        QCOMPARE(server.requests().size(), 2);
    }

    // A clip body is bounded while it arrives: one that never ends, or is
    // larger than a clip may be, fails without being held whole or cached.
    void oversizedClipFailsWhileRead_data() {
        QTest::addColumn<qint64>("sent"); // -1: never ends
        QTest::newRow("endless body") << qint64(-1);
        // The smallest size that must be refused, which pins the limit to the byte from above.
        QTest::newRow("one byte over the clip limit") << MediaFiles::kAudioClipLimits.maximumBytes + 1;
    }
    void oversizedClipFailsWhileRead() {
        QFETCH(qint64, sent);
        StreamingHttpPeer peer;
        StreamingHttpPeer::Script script;
        script.bodyBytes = sent;
        peer.on(u"/huge.wav"_s, script);
        const QUrl hugeUrl = peer.url(u"/huge.wav"_s);
        const auto result = awaitTask(manager->downloadAudio(hugeUrl, u"huge"_s), 30000);
        QVERIFY(!result.has_value());
        QVERIFY(!manager->cachedAudioData(hugeUrl).has_value());
        QCOMPARE(manager->cachedBytes(), 0);
        QVERIFY(!manager->isDownloadingAny());
        // Checked for the endless body alone, since it can end in no other way than the client
        // leaving. The finite one may have been sent completely before the client gives up.
        if (sent < 0)
            QTRY_COMPARE(peer.abandoned(u"/huge.wav"_s), 1);
        // The peer may have written more than the client read, because data waits in buffers on
        // the way. The allowance covers that part; anything beyond it means that reading went on
        // after the limit.
        QVERIFY2(peer.bytesSent(u"/huge.wav"_s) <
                     MediaFiles::kAudioClipLimits.maximumBytes + StreamingHttpPeer::inFlightAllowance(),
                 qPrintable(QString::number(peer.bytesSent(u"/huge.wav"_s))));
    }

    // A clip whose transfer breaks off is a failed download: nothing is
    // returned or cached, the next call asks the network again, and the tile
    // shows its error. A whole clip is cached.
    void cutClipsAreNeverCached_data() { BreakingHttpPeer::addTransferRows(); }
    void cutClipsAreNeverCached() {
        QFETCH(BreakingHttpPeer::Break, how);
        QFETCH(bool, whole);
        const QByteArray clip = wavClip(0.2);
        BreakingHttpPeer peer;
        peer.on(u"/cut.wav"_s, BreakingHttpPeer::scripted(how, 200, clip, "audio/wav"));
        const QUrl clipUrl = peer.url(u"/cut.wav"_s);
        // Some kinds of break are tried several times. No run may leave anything behind that would
        // change the next one, so the cache is checked each time.
        for (int run = 0; run < BreakingHttpPeer::runsFor(how); ++run) {
            const auto result = awaitTask(manager->downloadAudio(clipUrl, u"cut"_s));
            QVERIFY(!manager->isDownloadingAny());
            // A whole clip needs just one run, as a second would be answered from the cache.
            if (whole) {
                QCOMPARE(result.value_or(QByteArray()), clip);
                QCOMPARE(manager->cachedAudioData(clipUrl).value_or(QByteArray()), clip);
                return;
            }
            QVERIFY2(!result, qPrintable(u"run %1: %2 bytes"_s.arg(run).arg(result ? result->size() : 0)));
            QVERIFY(!manager->cachedAudioData(clipUrl).has_value());
            QCOMPARE(manager->cachedBytes(), 0);
        }
        // Taken before the tile exists, so that any later increase comes from the tile.
        const int asked = peer.requests(u"/cut.wav"_s);

        AudioAttachmentModel tile;
        tile.setAudioURL(clipUrl);
        tile.appear();
        QTRY_VERIFY(tile.hasDownloadFailed());
        // Asked again, not served from the cache. (The session itself may
        // send a GET once more after a reset.)
        QVERIFY(peer.requests(u"/cut.wav"_s) > asked);
        QVERIFY(tile.showErrorAlert());
        QCOMPARE(tile.statusText(), u"Download failed"_s);
        QCOMPARE(tile.buttonAccessibilityLabel(), u"Retry download"_s);
        QVERIFY(!manager->cachedAudioData(clipUrl).has_value());
        // A failed download must not get as far as the player.
        QVERIFY(!manager->hasLoadedClip());
    }

    // The cache holds at most its limit in bytes; the oldest clips go first.
    void cacheIsBoundedOldestFirst() {
        // Room for two of the 1000-byte clips: the third would bring the total to 3000, so c1 is
        // dropped and 2000 remain.
        manager->setCacheLimit(2500);
        // name[2] is the digit in the path, so c2 is filled with the character '2' and a mix-up of
        // clips shows in the bytes.
        for (const char* name : {"/c1.wav", "/c2.wav", "/c3.wav"})
            server.on("GET", QString::fromLatin1(name),
                      HttpTestServer::Reply{200, QByteArray(1000, name[2]), "audio/wav"});
        for (const char* name : {"/c1.wav", "/c2.wav", "/c3.wav"})
            QVERIFY(awaitTask(manager->downloadAudio(url(QString::fromLatin1(name)), u"c"_s)).has_value());
        QCOMPARE(manager->cachedBytes(), 2000);
        QVERIFY(!manager->cachedAudioData(url(u"/c1.wav"_s)).has_value());
        QCOMPARE(manager->cachedAudioData(url(u"/c2.wav"_s)).value_or(QByteArray()), QByteArray(1000, '2'));
        QCOMPARE(manager->cachedAudioData(url(u"/c3.wav"_s)).value_or(QByteArray()), QByteArray(1000, '3'));
        // A lower limit takes effect immediately, without waiting for the next download: c2 goes
        // and the newest clip stays.
        manager->setCacheLimit(1000);
        QCOMPARE(manager->cachedBytes(), 1000);
        QVERIFY(manager->cachedAudioData(url(u"/c3.wav"_s)).has_value());
        // A clip larger than the whole cache is returned and is then all it holds.
        server.on("GET", u"/big.wav"_s, HttpTestServer::Reply{200, QByteArray(3000, 'b'), "audio/wav"});
        QCOMPARE(awaitTask(manager->downloadAudio(url(u"/big.wav"_s), u"b"_s)).value_or(QByteArray()).size(),
                 3000);
        QCOMPARE(manager->cachedBytes(), 3000);
        QVERIFY(!manager->cachedAudioData(url(u"/c3.wav"_s)).has_value());
    }

    void unreachableServerFails() {
        // Nothing is expected to listen on this local port, so the connection fails without an
        // HTTP reply, unlike the error statuses above.
        const auto result = awaitTask(manager->downloadAudio(QUrl(u"http://127.0.0.1:9/x.wav"_s), u"x"_s));
        QVERIFY(!result.has_value());
        QVERIFY(!manager->isDownloadingAny());
    }

    // The tile: loading while its download runs, failure state and alert on
    // a failed download, retry on tap, duration after success.
    void tileDownloadsOnAppearAndRetriesAfterFailure() {
        int calls = 0;
        const QByteArray clip = wavClip(65.2);
        // The first request gets an error and later ones the clip, so success can come only from
        // asking a second time.
        server.on("GET", u"/tile.wav"_s, [&](const HttpTestServer::Request&) {
            ++calls;
            return calls == 1 ? HttpTestServer::Reply{503, "busy", "text/plain"}
                              : HttpTestServer::Reply{200, clip, "audio/wav"};
        });
        AudioAttachmentModel tile;
        tile.setAudioURL(url(u"/tile.wav"_s));
        // Without a file name the tile shows the last part of the URL path.
        QCOMPARE(tile.displayName(), u"tile.wav"_s);
        QCOMPARE(tile.statusText(), u"Audio"_s);
        tile.appear();
        // Loading is set inside appear() itself, before the event loop runs, so the tile has no
        // idle moment in between.
        QVERIFY(tile.loading());
        QCOMPARE(tile.statusText(), u"Loading..."_s);
        tile.handlePlayPause(); // ignored while loading
        QTRY_VERIFY(tile.hasDownloadFailed());
        QVERIFY(tile.showErrorAlert());
        QCOMPARE(tile.statusText(), u"Download failed"_s);
        QCOMPARE(tile.buttonAccessibilityLabel(), u"Retry download"_s);
        // Still one request, which shows that the tap during loading started nothing.
        QCOMPARE(calls, 1);
        // Dismissing the alert does not clear the failed state, so the next tap is still taken as
        // a retry.
        tile.setShowErrorAlert(false);
        tile.handlePlayPause(); // retry
        QVERIFY(tile.loading());
        QTRY_VERIFY(!tile.loading());
        QVERIFY(!tile.hasDownloadFailed());
        // Waited for separately, as the duration may arrive after loading has ended. The 65.2 s of
        // the clip show as 1:05.
        QTRY_COMPARE(tile.statusText(), u"1:05"_s);
        QCOMPARE(calls, 2);
        QCOMPARE(tile.playbackProgress(), 0.0);
        QVERIFY(!tile.showsProgressBar());

        // A second tile of the same URL finds the clip in the cache.
        AudioAttachmentModel twin;
        twin.setAudioURL(url(u"/tile.wav"_s));
        // The ids are equal because both tiles have the same URL and neither has bytes or a name.
        QCOMPARE(twin.audioId(), tile.audioId());
        twin.appear();
        // A cache hit completes within appear(), so loading is already false here, in contrast to
        // the first tile.
        QVERIFY(!twin.loading());
        QTRY_COMPARE(twin.statusText(), u"1:05"_s);
        QCOMPARE(calls, 2);
    }

    void dataUrlTileNeverDownloads() {
        AudioAttachmentModel tile;
        tile.setAudioURL(QUrl(u"data:audio/wav;base64,AAAA"_s));
        tile.appear();
        // Both ways to start a download are tried, appearing and tapping, and the neutral text
        // must survive both.
        tile.handlePlayPause();
        QVERIFY(!tile.loading());
        QCOMPARE(tile.statusText(), u"Audio"_s);
    }

    void idsFollowBytesAndName() {
        // Separate tiles with equal bytes and name get the same id, so an id does not identify a
        // tile object. Changing the name alone is enough to tell two clips apart.
        AudioAttachmentModel a, b, c;
        a.setAudioData("bytes");
        a.setFileName(u"one"_s);
        b.setAudioData("bytes");
        b.setFileName(u"one"_s);
        c.setAudioData("bytes");
        c.setFileName(u"two"_s);
        QCOMPARE(a.audioId(), b.audioId());
        QVERIFY(a.audioId() != c.audioId());
    }

    // Playback through the media backend: one clip at a time, resume of the
    // paused clip, the end of a clip.
    void playsOneClipAtATime() {
        const QByteArray first = wavClip(0.6);
        const QByteArray second = wavClip(0.4);
        manager->play(first, u"first"_s);
        // Announced once the backend has loaded the clip, not before.
        QVERIFY(!manager->hasLoadedClip());
        QVERIFY(!manager->isPlaying());
        // A plain wait and not a QTRY macro, because a machine without working playback should
        // skip this test, not fail it.
        if (!QTest::qWaitFor([&] { return manager->hasLoadedClip(); }, 5000))
            QSKIP("the media backend cannot play here");
        QCOMPARE(manager->currentAudioId(), u"first"_s);
        QVERIFY(manager->isPlaying());
        QVERIFY(manager->isProgressTimerActive());
        // The clip lasts 0.6 s; the lower bound leaves room for a backend that reports slightly
        // less.
        QTRY_VERIFY_WITH_TIMEOUT(manager->duration() > 0.5, 5000);
        manager->pause();
        QVERIFY(!manager->isPlaying());
        QVERIFY(!manager->isProgressTimerActive());
        QCOMPARE(manager->currentAudioId(), u"first"_s);
        manager->play(first, u"first"_s); // resumes the kept player
        // Holds without waiting, unlike after the first play(): a paused clip is still loaded, and
        // the same id resumes it.
        QVERIFY(manager->isPlaying());
        manager->play(second, u"second"_s); // stops the first
        // The old clip is dropped inside play(), so until the second is loaded the manager reports
        // no clip at all instead of the wrong one.
        QVERIFY(!manager->hasLoadedClip());
        QTRY_COMPARE_WITH_TIMEOUT(manager->currentAudioId(), u"second"_s, 5000);
        QVERIFY(!manager->didFinishPlaying());
        // Reached by real playback of the 0.4 s clip; the long timeout is for slow machines.
        QTRY_VERIFY_WITH_TIMEOUT(manager->didFinishPlaying(), 10000);
        QVERIFY(!manager->isPlaying());
        // The end of a clip rewinds the position but keeps the clip loaded. It is stop() that
        // unloads it.
        QCOMPARE(manager->currentTime(), 0.0);
        QCOMPARE(manager->currentAudioId(), u"second"_s); // kept for a replay
        manager->stop();
        QVERIFY(!manager->hasLoadedClip());
    }

    // Bytes that are no audio announce nothing at all: the tiles never see
    // the clip as current or playing, not even for a moment.
    void bytesThatAreNoAudioLeaveTheManagerEmpty_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("this is not audio");
        QTest::newRow("zeros") << QByteArray(4096, '\0');
        // 20 bytes end right after the size of the format chunk (4 + 4 + 8 + 4), so the file looks
        // like WAVE but has no format fields and no samples.
        QTest::newRow("a truncated header") << wavClip(0.2).left(20);
    }
    void bytesThatAreNoAudioLeaveTheManagerEmpty() {
        QFETCH(QByteArray, bytes);
        // The spies must exist before play(), and init() has already stopped the manager, so any
        // signal counted comes from these bytes.
        QSignalSpy playing(manager, &AudioPlayerManager::isPlayingChanged);
        QSignalSpy current(manager, &AudioPlayerManager::currentAudioIdChanged);
        QSignalSpy duration(manager, &AudioPlayerManager::durationChanged);
        manager->play(bytes, u"junk"_s);
        // The state checked below is also the state before loading, so without this wait the
        // checks would pass before the backend had looked at the bytes.
        QTRY_VERIFY_WITH_TIMEOUT(!manager->isLoadingClip(), 10000);
        QVERIFY(!manager->hasLoadedClip());
        QVERIFY(!manager->isPlaying());
        QCOMPARE(manager->duration(), 0.0);
        QCOMPARE(playing.count(), 0);
        QCOMPARE(current.count(), 0);
        QCOMPARE(duration.count(), 0);
    }

    void pauseWithNothingLoadedOnlyClearsPlaying() {
        // Ensures that no clip is loaded, so pause() has to cope without a player and must not
        // make one appear.
        manager->stop();
        manager->pause();
        QVERIFY(!manager->isPlaying());
        QVERIFY(!manager->hasLoadedClip());
        QCOMPARE(manager->progressIntervalMs(), 100);
    }
};

QTEST_MAIN(TestAudioCache)
#include "tst_audiocache.moc"
