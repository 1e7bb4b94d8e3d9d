/*
 * Works out agent names, avatar pictures and attachment thumbnails for message rows in QML. A name
 * request starts in displayAgentNameFor, which gathers the candidates from the row's session, the
 * theme and its arguments, and displayAgentName picks the first that applies. Pictures leave as
 * PNG data URLs built by imageUrl, except the built-in avatar, which is a resource URL. Finished
 * thumbnails stay in m_thumbnails between calls. The constructor ties avatarsChanged to the
 * theme's palette, so bound avatar properties are read again when it changes.
 */
#include "messages/MessageRowSupport.h"

#include "client/BoundedImage.h"
#include "client/OrivexConversation.h"
#include "core/OriVexLocalization.h"
#include "logging/Logger.h"
#include "messages/ConversationUIMessageViewModel.h"
#include "theme/OrivexBundleFinder.h"
#include "theme/OrivexQmlTheme.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>

namespace Orivex {

using namespace Qt::StringLiterals;

MessageRowSupport::MessageRowSupport() {
    // Registers the kit's resources, where the built-in avatar lives.
    OrivexBundleFinder::image(u"avatar"_s);
    // The avatars follow the palette: a scheme or manager change swaps it.
    connect(OrivexQmlTheme::instance(), &OrivexQmlTheme::paletteChanged, this,
            &MessageRowSupport::avatarsChanged);
}

MessageRowSupport* MessageRowSupport::create(QQmlEngine*, QJSEngine*) {
    // The QPointer turns null if the object is ever destroyed, so the next call makes a fresh one
    // instead of returning a dangling pointer.
    static QPointer<MessageRowSupport> instance;
    if (!instance)
        instance = new MessageRowSupport();
    // A QML engine takes ownership of what a singleton factory returns unless told otherwise. The
    // instance is shared by later calls, so an engine that goes away must not delete it.
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

std::optional<QString> MessageRowSupport::serviceAgentCustomName(OrivexAPIMode mode,
                                                                 bool createdDuringHumanAgentMode,
                                                                 const CustomAgentNames& names) {
    if (mode != OrivexAPIMode::CorvaLinkAPI || createdDuringHumanAgentMode || names.isEmpty())
        return std::nullopt;
    const auto name = names.value(AgentNameType::serviceAIAgentName);
    if (!name || name->isEmpty())
        return std::nullopt;
    return name;
}

QString MessageRowSupport::displayAgentName(const QString& participantName,
                                            const std::optional<QString>& customName,
                                            const std::optional<QString>& selectedAgentName,
                                            const QString& defaultName) {
    if (!participantName.isEmpty())
        return participantName;
    if (customName)
        return *customName;
    if (selectedAgentName)
        return *selectedAgentName;
    return defaultName;
}

QString MessageRowSupport::displayAgentNameFor(ConversationUIMessageViewModel* row,
                                               const QString& selectedAgentName,
                                               bool hasSelectedAgent) const {
    // Looked up once per process, as the kit keeps it.
    static const QString defaultName = OriVexLocalization::lookup(u"QX_BOT_NAME"_s);
    if (!row)
        return defaultName;
    std::optional<QString> customName;
    if (const auto& session = row->environment().session) {
        // Without a theme manager the names stay empty, and serviceAgentCustomName then answers
        // nothing, so the choice falls to the selected agent or the default.
        CustomAgentNames names;
        if (const auto* manager = OrivexQmlTheme::instance()->themeManager())
            names = manager->customAgentNames();
        customName =
            serviceAgentCustomName(session->conversationMode(), row->wasCreatedDuringHumanAgentMode(), names);
    }
    std::optional<QString> selected;
    if (hasSelectedAgent || !selectedAgentName.isEmpty())
        selected = selectedAgentName;
    return displayAgentName(row->content()->participantNameText(), customName, selected, defaultName);
}

QByteArray MessageRowSupport::attachmentBytes(ConversationUIMessageViewModel* row) const {
    if (!row || !row->attachment()->attachmentData())
        return {};
    return *row->attachment()->attachmentData();
}

QUrl MessageRowSupport::attachmentThumbnail(ConversationUIMessageViewModel* row, int side, qreal radius) {
    if (!row || !row->attachment()->attachmentData() || side <= 0)
        return {};
    const QByteArray& bytes = *row->attachment()->attachmentData();
    // The key is the digest of the bytes followed by size and radius, for example "48/8" for side
    // 48 and radius 8. The same picture at another size therefore gets its own entry, and the
    // cache need not hold the attachment itself.
    QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    key += QByteArray::number(side) + '/' + QByteArray::number(radius);
    if (const QUrl* cached = m_thumbnails.object(key))
        return *cached;
    // The header is checked before any pixel is decoded (image bombs).
    const QImage image = BoundedImage::decode(bytes);
    QUrl url;
    if (!image.isNull()) {
        // Everything is drawn at twice the asked size. With side 40 and radius 8 the canvas is 80
        // by 80 with corners of 16; a 200 by 100 picture is scaled to 160 by 80 and drawn at x =
        // -40, so 40 pixels are cut off on either side.
        const int pixels = 2 * side;
        const QImage filled =
            image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QImage out(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, pixels, pixels), 2 * radius, 2 * radius);
        painter.setClipPath(path);
        painter.drawImage(QPointF((pixels - filled.width()) / 2.0, (pixels - filled.height()) / 2.0), filled);
        // Painting has to be finished before the image is encoded below.
        painter.end();
        url = imageUrl(out);
    }
    // Bytes that do not decode are stored too, as an empty URL, so they are not decoded again
    // while the entry lasts. The cache owns the new QUrl and may delete it at any insert, which is
    // why the local copy is returned.
    m_thumbnails.insert(key, new QUrl(url));
    return url;
}

void MessageRowSupport::logPdfOpening(ConversationUIMessageViewModel* row) const {
    if (!row || !row->environment().logger)
        return;
    const QString url = row->attachment()->pdfURL() ? row->attachment()->pdfURL()->toString() : QString();
    row->environment().logger->log(u"Opening PDF Viewer with url: "_s + url + u", name: "_s +
                                       row->attachment()->pdfNameText(),
                                   Kestrin::LogLevel::info);
}

QUrl MessageRowSupport::imageUrl(const QImage& image) {
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QUrl(u"data:image/png;base64,"_s + QString::fromLatin1(bytes.toBase64()));
}

QUrl MessageRowSupport::agentAvatarSource() const {
    const auto* manager = OrivexQmlTheme::instance()->themeManager();
    // The kit's picture is used both without a manager and when the manager's avatar is not the
    // host's; only a host picture is encoded into a data URL.
    if (!manager || !agentAvatarIsHost())
        return QUrl(u"qrc:/orivex/images/avatar.png"_s);
    return imageUrl(manager->agentAvatarImage(manager->colorScheme()));
}

bool MessageRowSupport::agentAvatarIsHost() const {
    const auto* manager = OrivexQmlTheme::instance()->themeManager();
    return manager && manager->resolvedAgentAvatar(manager->colorScheme()).second;
}

QUrl MessageRowSupport::repAvatarSource() const {
    const auto* manager = OrivexQmlTheme::instance()->themeManager();
    if (!manager)
        return {};
    return imageUrl(manager->repAvatarImage(manager->colorScheme()));
}

} // namespace Orivex
