#pragma once

#include <QByteArray>
#include <QImage>
#include <QMediaCaptureSession>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QCamera;
class QImageCapture;

namespace Orivex {

namespace PhotoCompletionErrors {
Q_NAMESPACE
QML_NAMED_ELEMENT(PhotoCompletionError)
enum class PhotoCompletionError { SelectionFailed, SelectionCancelled };
Q_ENUM_NS(PhotoCompletionError)
} // namespace PhotoCompletionErrors
using PhotoCompletionError = PhotoCompletionErrors::PhotoCompletionError;

// Takes one still photo with the default camera. Each delegate-like call
// (finishWithImage, cancel, a failed start or capture) answers with exactly
// one `completed`: success with the JPEG bytes (quality 100,
// no file name, no MIME type), or failure with SelectionFailed (no camera,
// capture error, encoding gave nothing) or SelectionCancelled. Closing the
// presentation is the presenter's job.
class CameraCaptureHandler : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool cameraAvailable READ cameraAvailable CONSTANT)
    Q_PROPERTY(QMediaCaptureSession* captureSession READ captureSession NOTIFY captureSessionChanged)

public:
    explicit CameraCaptureHandler(QObject* parent = nullptr);
    ~CameraCaptureHandler() override;

    static bool cameraAvailable();
    QMediaCaptureSession* captureSession() const;

    // Opens the camera; without one, completes at once with SelectionFailed.
    Q_INVOKABLE void start();
    Q_INVOKABLE void capture();
    Q_INVOKABLE void cancel();
    // The picker's answer for a taken image (public for hosts with their own capture).
    Q_INVOKABLE void finishWithImage(const QImage& image);

Q_SIGNALS:
    void completed(bool succeeded, const QByteArray& jpegData,
                   Orivex::PhotoCompletionErrors::PhotoCompletionError error);
    void captureSessionChanged();

private:
    void fail(PhotoCompletionError error);
    void close();

    std::unique_ptr<QMediaCaptureSession> m_session;
    QCamera* m_camera = nullptr;
    QImageCapture* m_capture = nullptr;
    bool m_pending = false;
};

} // namespace Orivex
