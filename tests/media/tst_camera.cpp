/*
 * Drives the camera handler without a camera by calling its entry points directly and reading what
 * its completion signal reports. The signal carries a success flag, the picture as bytes and an
 * error. Each test attaches its spy before the call and checks the count straight after it, with
 * no event loop in between, so the outcome has to be reported before the call returns.
 */
#include "media/CameraCaptureHandler.h"

#include <QBuffer>
#include <QImageReader>
#include <QSignalSpy>
#include <QTest>

using namespace Orivex;

class TestCamera : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // This machine has no camera: the start fails once, never succeeds empty.
    void noCameraFailsWithSelectionFailed() {
        if (CameraCaptureHandler::cameraAvailable())
            QSKIP("a camera is attached");
        CameraCaptureHandler handler;
        QSignalSpy completed(&handler, &CameraCaptureHandler::completed);
        handler.start();
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.first().at(0).toBool(), false);
        QVERIFY(completed.first().at(1).toByteArray().isEmpty());
        QCOMPARE(completed.first().at(2).value<PhotoCompletionError>(),
                 PhotoCompletionError::SelectionFailed);
        // A failed start must not leave a half-built session behind on the handler.
        QVERIFY(!handler.captureSession());
    }

    void cancelYieldsSelectionCancelled() {
        CameraCaptureHandler handler;
        QSignalSpy completed(&handler, &CameraCaptureHandler::completed);
        handler.cancel();
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.first().at(0).toBool(), false);
        QCOMPARE(completed.first().at(2).value<PhotoCompletionError>(),
                 PhotoCompletionError::SelectionCancelled);
    }

    void takenImageBecomesOneJpeg() {
        CameraCaptureHandler handler;
        QSignalSpy completed(&handler, &CameraCaptureHandler::completed);
        // The sides differ, 40 by 30, so a swapped width and height would show in the size check
        // below.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(200, 30, 30));
        handler.finishWithImage(image);
        QCOMPARE(completed.count(), 1);
        QVERIFY(completed.first().at(0).toBool());
        QByteArray jpeg = completed.first().at(1).toByteArray();
        // FF D8 is the marker that opens a JPEG stream, so this proves the encoding before
        // anything is decoded.
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        QBuffer buffer(&jpeg);
        // The reader opens the buffer itself; the buffer only points at the byte array, which must
        // outlive both.
        QImageReader reader(&buffer, "jpeg");
        const QImage decoded = reader.read();
        QCOMPARE(decoded.size(), image.size());
        // Quality 100 keeps the colour almost exactly.
        QVERIFY(qAbs(QColor(decoded.pixel(20, 15)).red() - 200) <= 3);
    }

    void unusableImageFails() {
        CameraCaptureHandler handler;
        QSignalSpy completed(&handler, &CameraCaptureHandler::completed);
        // A null image has nothing to encode, and it must end as a failure, not as a success with
        // empty bytes.
        handler.finishWithImage(QImage());
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.first().at(0).toBool(), false);
        QCOMPARE(completed.first().at(2).value<PhotoCompletionError>(),
                 PhotoCompletionError::SelectionFailed);
    }
};

QTEST_MAIN(TestCamera)
#include "tst_camera.moc"
