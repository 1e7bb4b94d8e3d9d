/*
 * Keeps one attachment's parts and derives from them the address the viewer opens and the bytes
 * QML reads.
 */
#include "PendingAttachment.h"

namespace Orivex {

PendingAttachment::PendingAttachment(Kind kind, QObject* parent)
    : QObject(parent)
    , m_kind(kind) {
    if (kind == Kind::Image)
        m_frame = new ImageFrame(this);
}

QUrl PendingAttachment::url() const {
    if (m_kind != Kind::Image)
        return m_url.value_or(QUrl());
    // A photo is viewed as it will be sent: the prepared JPEG.
    if (!m_data || m_data->isEmpty())
        return {};
    // Encoded anew on each read; bytes FF D8 FF end the URL in "/9j/".
    return QUrl(QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(m_data->toBase64()));
}

QVariant PendingAttachment::bytes() const {
    // Only missing data gives an invalid QVariant; an empty array passes as ready.
    if (!m_data)
        return {};
    return QVariant(*m_data);
}

void PendingAttachment::reset() {
    m_present = false;
    m_name.reset();
    m_url.reset();
    // Also turns isReady() false and empties a photo's url().
    m_data.reset();
    m_mimeType.reset();
}

} // namespace Orivex
