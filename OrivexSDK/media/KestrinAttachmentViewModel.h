#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Orivex {

namespace AttachmentKinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(AttachmentKind)
enum class AttachmentKind { Image, Pdf, Video, Audio, Unsupported };
Q_ENUM_NS(AttachmentKind)
} // namespace AttachmentKinds
using AttachmentKind = AttachmentKinds::AttachmentKind;

// One attachment of a chat message and the viewer that can show it. The
// values are fixed at construction; only the two switches may be set later.
class KestrinAttachmentViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the view provider or the conversation options")
    Q_PROPERTY(QUrl url READ url CONSTANT)
    Q_PROPERTY(QString mimeType READ mimeType CONSTANT)
    Q_PROPERTY(QString fileName READ fileNameText CONSTANT)
    Q_PROPERTY(bool hasFileName READ hasFileName CONSTANT)
    Q_PROPERTY(QByteArray data READ dataBytes CONSTANT)
    Q_PROPERTY(bool hasData READ hasData CONSTANT)
    Q_PROPERTY(bool enableVideo READ enableVideo WRITE setEnableVideo NOTIFY switchesChanged)
    Q_PROPERTY(bool enableAudio READ enableAudio WRITE setEnableAudio NOTIFY switchesChanged)
    Q_PROPERTY(
        Orivex::AttachmentKinds::AttachmentKind attachmentKind READ attachmentKind NOTIFY switchesChanged)

public:
    KestrinAttachmentViewModel(QUrl url, QString mimeType, std::optional<QString> fileName,
                               std::optional<QByteArray> data, QObject* parent = nullptr);

    // From an attachment component's properties: "url", "name" and "mimeType"
    // must all be strings and the URL must parse; otherwise nothing is built.
    static KestrinAttachmentViewModel* fromComponentProperties(const QVariantMap& componentProperties,
                                                               bool enableVideo, bool enableAudio,
                                                               QObject* parent = nullptr);

    const QUrl& url() const { return m_url; }
    const QString& mimeType() const { return m_mimeType; }
    const std::optional<QString>& fileName() const { return m_fileName; }
    const std::optional<QByteArray>& data() const { return m_data; }
    QString fileNameText() const { return m_fileName.value_or(QString()); }
    bool hasFileName() const { return m_fileName.has_value(); }
    QByteArray dataBytes() const { return m_data.value_or(QByteArray()); }
    bool hasData() const { return m_data.has_value(); }
    bool enableVideo() const { return m_enableVideo; }
    void setEnableVideo(bool enable) {
        m_enableVideo = enable;
        Q_EMIT switchesChanged();
    }
    bool enableAudio() const { return m_enableAudio; }
    void setEnableAudio(bool enable) {
        m_enableAudio = enable;
        Q_EMIT switchesChanged();
    }

    // Decided on the MIME type (exact, case-sensitive) and the two switches.
    AttachmentKind attachmentKind() const;
    static AttachmentKind kindFor(const QString& mimeType, bool enableVideo, bool enableAudio);

    // The label of the generic tile: the URL's path extension in capitals, or "FILE".
    Q_INVOKABLE QString genericLabel() const;

Q_SIGNALS:
    // Only the builder sets the switches, before any view reads the kind.
    void switchesChanged();

private:
    QUrl m_url;
    QString m_mimeType;
    std::optional<QString> m_fileName;
    std::optional<QByteArray> m_data;
    bool m_enableVideo = false;
    bool m_enableAudio = false;
};

} // namespace Orivex
