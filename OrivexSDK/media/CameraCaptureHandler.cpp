/*
 * Drives the default camera for one still picture and hands it on as JPEG bytes through
 * `completed`. start() wires session, camera and capture object; capture() asks for an image,
 * which arrives by signal in finishWithImage() and is encoded there. Errors go through fail().
 * Each ending clears m_pending and runs close() before it emits, so a listener already finds the
 * session gone.
 */
#include "CameraCaptureHandler.h"

#include <QBuffer>
#include <QCamera>
#include <QImageCapture>
#include <QImageWriter>
#include <QMediaCaptureSession>
#include <QMediaDevices>

namespace Orivex {

CameraCaptureHandler::CameraCaptureHandler(QObject* parent)
    : QObject(parent) {}

CameraCaptureHandler::~CameraCaptureHandler() = default;

bool CameraCaptureHandler::cameraAvailable() {
    return !QMediaDevices::videoInputs().isEmpty();
}

QMediaCaptureSession* CameraCaptureHandler::captureSession() const {
    return m_session.get();
}

void CameraCaptureHandler::start() {
    // Set before the camera check, because fail() stays silent while m_pending is false.
    m_pending = true;
    if (!cameraAvailable()) {
        fail(PhotoCompletionError::SelectionFailed);
        return;
    }
    m_session = std::make_unique<QMediaCaptureSession>();
    m_camera = new QCamera(QMediaDevices::defaultVideoInput(), this);
    m_capture = new QImageCapture(this);
    m_capture->setQuality(QImageCapture::VeryHighQuality);
    m_session->setCamera(m_camera);
    m_session->setImageCapture(m_capture);
    connect(m_capture, &QImageCapture::imageCaptured, this,
            [this](int, const QImage& image) { finishWithImage(image); });
    connect(m_capture, &QImageCapture::errorOccurred, this,
            [this] { fail(PhotoCompletionError::SelectionFailed); });
    connect(m_camera, &QCamera::errorOccurred, this, [this] { fail(PhotoCompletionError::SelectionFailed); });
    m_camera->start();
    Q_EMIT captureSessionChanged();
}

void CameraCaptureHandler::capture() {
    // A call before the camera is ready ends the attempt: fail() closes the session, and start()
    // is needed again.
    if (!m_capture || !m_capture->isReadyForCapture()) {
        fail(PhotoCompletionError::SelectionFailed);
        return;
    }
    m_capture->capture();
}

void CameraCaptureHandler::cancel() {
    // Cleared before close(), so an error signal raised while the camera stops cannot add a
    // SelectionFailed to this answer.
    m_pending = false;
    close();
    Q_EMIT completed(false, QByteArray(), PhotoCompletionError::SelectionCancelled);
}

void CameraCaptureHandler::finishWithImage(const QImage& image) {
    QByteArray jpeg;
    if (!image.isNull()) {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(100);
        if (!writer.write(image))
            jpeg.clear();
    }
    m_pending = false;
    close();
    if (jpeg.isEmpty()) {
        Q_EMIT completed(false, QByteArray(), PhotoCompletionError::SelectionFailed);
        return;
    }
    // On success the error argument carries no meaning; the enum has no value for "no error".
    Q_EMIT completed(true, jpeg, PhotoCompletionError::SelectionFailed);
}

void CameraCaptureHandler::fail(PhotoCompletionError error) {
    if (!m_pending)
        return;
    m_pending = false;
    close();
    Q_EMIT completed(false, QByteArray(), error);
}

void CameraCaptureHandler::close() {
    if (m_camera)
        m_camera->stop();
    // May run inside a signal of the capture or the camera.
    if (m_capture)
        m_capture->deleteLater();
    m_capture = nullptr;
    if (m_camera)
        m_camera->deleteLater();
    m_camera = nullptr;
    // release() empties m_session at once, so captureSession() is null when the signal below goes
    // out, while the object lives until the event loop deletes it.
    if (m_session)
        m_session.release()->deleteLater();
    Q_EMIT captureSessionChanged();
}

} // namespace Orivex
