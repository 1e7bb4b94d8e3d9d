/*
 * Holds one attachment's values and derives from them which viewer fits and what a generic tile
 * shows. Models come from the constructor or from fromComponentProperties(), which checks untyped
 * properties first. The kind is computed on each call from the MIME type and the two switches, so
 * a changed switch counts at once.
 */
#include "KestrinAttachmentViewModel.h"

#include "MediaUtils.h"

#include <QFileInfo>

namespace Orivex {

KestrinAttachmentViewModel::KestrinAttachmentViewModel(QUrl url, QString mimeType,
                                                       std::optional<QString> fileName,
                                                       std::optional<QByteArray> data, QObject* parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_mimeType(std::move(mimeType))
    , m_fileName(fileName ? std::optional(MediaUtils::displayFileName(*fileName)) : std::nullopt)
    , m_data(std::move(data)) {}

KestrinAttachmentViewModel*
KestrinAttachmentViewModel::fromComponentProperties(const QVariantMap& componentProperties, bool enableVideo,
                                                    bool enableAudio, QObject* parent) {
    const auto stringAt = [&](const QString& key) -> std::optional<QString> {
        const auto it = componentProperties.constFind(key);
        // The stored type must be a string already; a number 42 under "name" counts as missing and
        // is not converted to "42".
        if (it == componentProperties.constEnd() || it->typeId() != QMetaType::QString)
            return std::nullopt;
        return it->toString();
    };
    const std::optional<QString> urlText = stringAt(QStringLiteral("url"));
    if (!urlText)
        return nullptr;
    // Strict parsing refuses text such as a path with a raw space, which the tolerant mode would
    // repair.
    const QUrl url(*urlText, QUrl::StrictMode);
    if (!url.isValid() || urlText->isEmpty())
        return nullptr;
    const std::optional<QString> name = stringAt(QStringLiteral("name"));
    if (!name)
        return nullptr;
    const std::optional<QString> mimeType = stringAt(QStringLiteral("mimeType"));
    if (!mimeType)
        return nullptr;
    auto* model = new KestrinAttachmentViewModel(url, *mimeType, *name, std::nullopt, parent);
    // The fields are set directly, without switchesChanged, as nobody can be connected to the new
    // model yet.
    model->m_enableVideo = enableVideo;
    model->m_enableAudio = enableAudio;
    return model;
}

// "video/mp4" with enableVideo off gives Unsupported, and so does "Image/png", because the prefix
// test is case-sensitive.
AttachmentKind KestrinAttachmentViewModel::kindFor(const QString& mimeType, bool enableVideo,
                                                   bool enableAudio) {
    if (mimeType.startsWith(QLatin1String("image/")))
        return AttachmentKind::Image;
    if (mimeType == QLatin1String("application/pdf"))
        return AttachmentKind::Pdf;
    if (mimeType.startsWith(QLatin1String("video/")))
        return enableVideo ? AttachmentKind::Video : AttachmentKind::Unsupported;
    if (mimeType.startsWith(QLatin1String("audio/")))
        return enableAudio ? AttachmentKind::Audio : AttachmentKind::Unsupported;
    return AttachmentKind::Unsupported;
}

AttachmentKind KestrinAttachmentViewModel::attachmentKind() const {
    return kindFor(m_mimeType, m_enableVideo, m_enableAudio);
}

QString KestrinAttachmentViewModel::genericLabel() const {
    // Only the path is read, so a query cannot supply the extension; "/a/data.tar.gz" gives "GZ".
    const QString extension = QFileInfo(m_url.path()).suffix();
    return extension.isEmpty() ? QStringLiteral("FILE") : extension.toUpper();
}

} // namespace Orivex
