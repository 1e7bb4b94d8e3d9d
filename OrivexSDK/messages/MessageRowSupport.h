#pragma once

#include "core/OrivexEnums.h"
#include "theme/OrivexThemeProtocols.h"

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace Orivex {

class ConversationUIMessageViewModel;

// What a row reads from the theme and the row's environment that its view
// model does not publish: the host's agent name, the avatar pictures, and
// the attachment bytes the media viewers take. QML: `RowSupport`. UI thread
// only; `avatarsChanged` follows the theme's palette (a scheme change, or a
// new manager with another palette); a host sets its theme before rows show.
class MessageRowSupport : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(RowSupport)
    QML_SINGLETON

    Q_PROPERTY(QUrl agentAvatarSource READ agentAvatarSource NOTIFY avatarsChanged)
    Q_PROPERTY(bool agentAvatarIsHost READ agentAvatarIsHost NOTIFY avatarsChanged)
    Q_PROPERTY(QUrl repAvatarSource READ repAvatarSource NOTIFY avatarsChanged)

public:
    static MessageRowSupport* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The host's name for its service agent: only in a service-agent
    // conversation, only for messages not written in human-agent mode, and
    // only a present, non-empty entry.
    static std::optional<QString> serviceAgentCustomName(OrivexAPIMode mode, bool createdDuringHumanAgentMode,
                                                         const CustomAgentNames& names);
    // The row's name for the agent above a response, first match wins: the
    // participant's name when not empty, the host's service-agent name, the
    // selected agent (even empty), the localised default.
    static QString displayAgentName(const QString& participantName, const std::optional<QString>& customName,
                                    const std::optional<QString>& selectedAgentName,
                                    const QString& defaultName);

    // QML: the same for a row; an empty `selectedAgentName` counts as absent
    // unless `hasSelectedAgent` is true.
    Q_INVOKABLE QString displayAgentNameFor(Orivex::ConversationUIMessageViewModel* row,
                                            const QString& selectedAgentName, bool hasSelectedAgent) const;
    // The row's attachment bytes (empty without an attachment).
    Q_INVOKABLE QByteArray attachmentBytes(Orivex::ConversationUIMessageViewModel* row) const;
    // The attachment image scaled to fill a square of `side` points (drawn at
    // twice that), cut to a rounded square of `radius`; empty when the bytes
    // are not an image. Recent results are kept.
    Q_INVOKABLE QUrl attachmentThumbnail(Orivex::ConversationUIMessageViewModel* row, int side, qreal radius);
    // Writes the line of an opened PDF through the row's logger, if any.
    Q_INVOKABLE void logPdfOpening(Orivex::ConversationUIMessageViewModel* row) const;

    // The agent picture (the host's, else the kit's "avatar" image) and the
    // representative's (empty when the host configured none), for the
    // theme's current scheme.
    QUrl agentAvatarSource() const;
    bool agentAvatarIsHost() const;
    QUrl repAvatarSource() const;

    // A PNG data URL of `image`; empty for a null image.
    static QUrl imageUrl(const QImage& image);

Q_SIGNALS:
    void avatarsChanged();

private:
    MessageRowSupport();

    QCache<QByteArray, QUrl> m_thumbnails{32};
};

} // namespace Orivex
