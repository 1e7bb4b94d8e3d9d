/*
 * Runs three consumers of downloads against a local peer that breaks its transfers in scripted
 * ways: the plain download call, the video viewer's model and the PDF source. Shared rows name the
 * break and say whether the body still arrives whole. A whole body must come through byte for
 * byte; otherwise the consumer must report failure, and the two that write files must leave the
 * private directory as it was. The per-run helpers compare the directory's listing before and
 * after.
 */
#include "media/MediaFiles.h"
#include "media/OrivexVideoViewerModel.h"
#include "media/PdfDocumentSource.h"
#include "support/Await.h"
#include "support/BreakingHttpPeer.h"
#include "support/HttpTestServer.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;
using Break = BreakingHttpPeer::Break;

namespace {
// Names only, in the directory's default sorted order, so two listings are equal when no file was
// added or removed; a change inside an existing file would not show.
QStringList privateFiles() {
    return QDir(MediaFiles::privateDirectory()).entryList(QDir::Files);
}

} // namespace

class TestMediaDownloads : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void downloadYieldsOnlyWholeBodies_data() { BreakingHttpPeer::addTransferRows(); }
    void downloadYieldsOnlyWholeBodies() {
        QFETCH(Break, how);
        QFETCH(bool, whole);
        const QByteArray body(4000, 'v');
        BreakingHttpPeer peer;
        peer.on(u"/clip"_s, BreakingHttpPeer::scripted(how, 200, body));
        // The number of repeats depends on the kind of break, and the request count checked below
        // is a lower bound because it adds up over the runs.
        for (int run = 0; run < BreakingHttpPeer::runsFor(how); ++run) {
            // An empty optional means failure. In the whole case it is turned into an empty array
            // below, which cannot equal the 4000 bytes sent, so a failed download fails the
            // comparison.
            const std::optional<QByteArray> bytes =
                awaitTask(MediaFiles::download(peer.url(u"/clip"_s), MediaFiles::kVideoLimits));
            QVERIFY(peer.requests(u"/clip"_s) >= 1);
            if (whole)
                QCOMPARE(bytes.value_or(QByteArray()), body);
            else
                QVERIFY2(!bytes, qPrintable(u"run %1: %2 bytes"_s.arg(run).arg(bytes ? bytes->size() : 0)));
        }
    }

    // The video screen shows its failure state and writes no file for a cut
    // download; a whole one is written as it came and played.
    void videoViewerHandsOnNoCutFile_data() { BreakingHttpPeer::addTransferRows(); }
    void videoViewerHandsOnNoCutFile() {
        QFETCH(Break, how);
        QFETCH(bool, whole);
        const QByteArray body(4000, 'v');
        BreakingHttpPeer peer;
        peer.on(u"/video.mp4"_s, BreakingHttpPeer::scripted(how, 200, body, "video/mp4"));
        // A failed check inside the helper returns only from the helper, so the loop has to ask
        // whether the test has failed, or it would go on with further runs.
        for (int run = 0; run < BreakingHttpPeer::runsFor(how) && !QTest::currentTestFailed(); ++run)
            videoViewerRun(peer, body, whole);
    }

    // The PDF views get no document from a cut download: the source fails
    // (the viewer's failure state) and writes nothing. A cut PDF could still
    // open, showing fewer pages as if they were the whole document.
    void pdfSourceHandsOnNoCutDocument_data() { BreakingHttpPeer::addTransferRows(); }
    void pdfSourceHandsOnNoCutDocument() {
        QFETCH(Break, how);
        QFETCH(bool, whole);
        const QByteArray pdf = readFixture(u"report.pdf"_s);
        // With an empty fixture the comparison of whole documents would prove nothing.
        QVERIFY(!pdf.isEmpty());
        BreakingHttpPeer peer;
        peer.on(u"/doc.pdf"_s, BreakingHttpPeer::scripted(how, 200, pdf, "application/pdf"));
        for (int run = 0; run < BreakingHttpPeer::runsFor(how) && !QTest::currentTestFailed(); ++run)
            pdfSourceRun(peer, pdf, whole);
    }

private:
    void videoViewerRun(BreakingHttpPeer& peer, const QByteArray& body, bool whole) {
        // Taken before the model exists, so any file the model writes counts as new.
        const QStringList before = privateFiles();
        OrivexVideoViewerModel model;
        model.setVideoURL(peer.url(u"/video.mp4"_s));
        model.appear();
        // Loading has to be set before appear() returns. Otherwise the wait on the next line could
        // end at once on the state from before the download.
        QCOMPARE(model.loadingState(), VideoLoadingState::Loading);
        QTRY_VERIFY(model.loadingState() != VideoLoadingState::Loading);
        if (whole) {
            QCOMPARE(model.loadingState(), VideoLoadingState::Ready);
            // The file is read while the model is still alive, since the path belongs to it.
            QFile file(model.temporaryFilePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), body);
            return;
        }
        QCOMPARE(model.loadingState(), VideoLoadingState::Error);
        QCOMPARE(model.errorText(), u"Failed to load video"_s);
        QVERIFY(model.temporaryFilePath().isEmpty());
        QVERIFY(model.playerSource().isEmpty());
        QCOMPARE(privateFiles(), before);
    }

    void pdfSourceRun(BreakingHttpPeer& peer, const QByteArray& pdf, bool whole) {
        const QStringList before = privateFiles();
        PdfDocumentSource source;
        source.setUrl(peer.url(u"/doc.pdf"_s));
        // Waits for either outcome, so a failure ends the wait as soon as it is reported and the
        // checks below decide whether it was the right one.
        QTRY_VERIFY_WITH_TIMEOUT(source.failed() || !source.localSource().isEmpty(), 20000);
        if (whole) {
            QVERIFY(!source.failed());
            QFile file(source.localSource().toLocalFile());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), pdf);
            return;
        }
        // Failure and an empty source are checked separately: a source that failed but still
        // offered a path would let a view open a cut document.
        QVERIFY(source.failed());
        QVERIFY(source.localSource().isEmpty());
        QCOMPARE(privateFiles(), before);
    }
};

// Only a core application is created, so the models and the source have to work here without a
// GUI.
QTEST_GUILESS_MAIN(TestMediaDownloads)
#include "tst_mediadownloads.moc"
