/*
 * Turns a message's attachment bytes and property map into what a chat row shows: names, URLs, an
 * image source and an attachment kind. apply() takes in each message and signals only when
 * something differs. The image source is worked out on first request and cached until the bytes
 * change, and kind() relies on it to tell pictures from the rest.
 */
#include "messages/MessageAttachmentViewModel.h"

#include "client/BoundedImage.h"
#include "media/MediaUtils.h"

#include <QBuffer>
#include <QImageReader>
#include <QMetaType>
#include <QVariantMap>

namespace Orivex {

using namespace Qt::StringLiterals;

MessageAttachmentViewModel::MessageAttachmentViewModel(QObject* parent)
    : QObject(parent) {}

void MessageAttachmentViewModel::apply(const ConversationMessage& message) {
    const QVariantMap properties = message.properties.value_or(QVariantMap());
    const auto urlProperty = [&](const QString& key) -> std::optional<QUrl> {
        const QVariant value = properties.value(key);
        // Only a variant that really holds a QUrl counts; a URL stored as a string reads as
        // absent.
        if (value.metaType().id() == QMetaType::QUrl)
            return value.toUrl();
        return std::nullopt;
    };
    // Names are shown as a picked file's are, whoever wrote them into the
    // message (a stored or restored one).
    const auto nameProperty = [&](const QString& key) -> std::optional<QString> {
        const auto name = stringProperty(properties, key);
        return name ? std::optional(MediaUtils::displayFileName(*name)) : std::nullopt;
    };
    auto pdfName = nameProperty(u"pdfName"_s);
    auto pdfURL = urlProperty(u"pdfURL"_s);
    auto audioName = nameProperty(u"audioName"_s);
    auto audioURL = urlProperty(u"audioURL"_s);
    auto audioMimeType = stringProperty(properties, u"audioMimeType"_s);
    const bool sameBytes = m_attachmentData == message.attachmentData;
    if (sameBytes && m_pdfName == pdfName && m_pdfURL == pdfURL && m_audioName == audioName &&
        m_audioURL == audioURL && m_audioMimeType == audioMimeType)
        return;
    // The cached image source depends on the bytes alone, so a new name or URL keeps it and spares
    // another header read and base64 encoding.
    if (!sameBytes) {
        m_attachmentData = message.attachmentData;
        m_attachmentImageSource.reset();
    }
    m_pdfName = std::move(pdfName);
    m_pdfURL = std::move(pdfURL);
    m_audioName = std::move(audioName);
    m_audioURL = std::move(audioURL);
    m_audioMimeType = std::move(audioMimeType);
    Q_EMIT changed();
}

bool MessageAttachmentViewModel::hasPDFAttachment() const {
    // The URL only has to be present; unlike the name, it is not checked for being empty.
    return m_attachmentData && m_pdfName && !m_pdfName->isEmpty() && m_pdfURL;
}

bool MessageAttachmentViewModel::hasAudioAttachment() const {
    return m_attachmentData && m_audioName && !m_audioName->isEmpty() && m_audioURL;
}

QString MessageAttachmentViewModel::attachmentImageSource() const {
    if (!m_attachmentData)
        return {};
    // The cache has three states: unset means not examined yet, an empty string means examined and
    // not showable, anything else is the finished data URL. Storing the empty string keeps
    // rejected bytes from being probed again on every call.
    if (!m_attachmentImageSource) {
        // Only the header is read: the view decodes the picture itself, and a
        // header claiming a huge canvas is no picture to show.
        QByteArray bytes = *m_attachmentData;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (reader.canRead() && BoundedImage::fits(reader.size())) {
            // A data URL lets a QML Image show the bytes without a file.
            QByteArray format = "png";
            // JPEG data starts with FF D8, so bytes FF D8 FF give "data:image/jpeg;base64,/9j/";
            // everything else keeps the png label.
            if (m_attachmentData->startsWith("\xFF\xD8"))
                format = "jpeg";
            m_attachmentImageSource = u"data:image/"_s + QString::fromLatin1(format) + u";base64,"_s +
                                      QString::fromLatin1(m_attachmentData->toBase64());
        } else {
            m_attachmentImageSource = QString();
        }
    }
    return *m_attachmentImageSource;
}

// The order decides: audio wins over PDF when both are complete, and the named kinds come before
// the image probe, so they never cost a header read. Bytes that match none of these count as
// video.
MessageRow::AttachmentKind MessageAttachmentViewModel::kind() const {
    using Kind = MessageRow::AttachmentKind;
    if (!m_attachmentData)
        return Kind::NoAttachment;
    if (hasAudioAttachment())
        return Kind::AudioAttachment;
    if (hasPDFAttachment())
        return Kind::PdfAttachment;
    if (!attachmentImageSource().isEmpty())
        return Kind::ImageAttachment;
    return Kind::VideoAttachment;
}

} // namespace Orivex
