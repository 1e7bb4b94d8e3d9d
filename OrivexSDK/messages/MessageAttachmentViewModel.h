#pragma once

#include "messages/ConversationMessage.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Orivex {

// The attachment of one chat row: its bytes, the names and addresses of a
// PDF or audio attachment (read from the content properties "pdfName",
// "pdfURL", "audioName", "audioURL", "audioMimeType") and what the row draws
// it as. Owned by the row's ConversationUIMessageViewModel, which applies
// every new content to it. UI thread only.
class MessageAttachmentViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of a message view model")

    Q_PROPERTY(QString pdfName READ pdfNameText NOTIFY changed)
    Q_PROPERTY(QString pdfURL READ pdfURLText NOTIFY changed)
    Q_PROPERTY(QString audioName READ audioNameText NOTIFY changed)
    Q_PROPERTY(QString audioURL READ audioURLText NOTIFY changed)
    Q_PROPERTY(bool hasAttachment READ hasAttachment NOTIFY changed)
    Q_PROPERTY(bool hasPDFAttachment READ hasPDFAttachment NOTIFY changed)
    Q_PROPERTY(bool showsPdfCard READ showsPdfCard NOTIFY changed)
    Q_PROPERTY(bool hasAudioAttachment READ hasAudioAttachment NOTIFY changed)
    Q_PROPERTY(QString attachmentImageSource READ attachmentImageSource NOTIFY changed)
    Q_PROPERTY(Orivex::MessageRow::AttachmentKind kind READ kind NOTIFY changed)

public:
    explicit MessageAttachmentViewModel(QObject* parent = nullptr);

    // Takes the attachment of a new content; emits changed() when anything
    // of it differs from what was held.
    void apply(const ConversationMessage& message);

    const std::optional<QByteArray>& attachmentData() const { return m_attachmentData; }
    const std::optional<QString>& pdfName() const { return m_pdfName; }
    const std::optional<QUrl>& pdfURL() const { return m_pdfURL; }
    const std::optional<QString>& audioName() const { return m_audioName; }
    const std::optional<QUrl>& audioURL() const { return m_audioURL; }
    const std::optional<QString>& audioMimeType() const { return m_audioMimeType; }
    QString pdfNameText() const { return m_pdfName.value_or(QString()); }
    QString pdfURLText() const { return m_pdfURL ? m_pdfURL->toString() : QString(); }
    QString audioNameText() const { return m_audioName.value_or(QString()); }
    QString audioURLText() const { return m_audioURL ? m_audioURL->toString() : QString(); }

    bool hasAttachment() const { return m_attachmentData.has_value(); }
    // Bytes with a non-empty PDF name and a PDF address.
    bool hasPDFAttachment() const;
    // An agent response shows its PDF card: attachment bytes, a PDF name
    // (possibly empty) and a PDF address are all present.
    bool showsPdfCard() const { return m_attachmentData && m_pdfName && m_pdfURL; }
    // Bytes with a non-empty audio name and an audio address.
    bool hasAudioAttachment() const;
    // A data URL of the attachment when its bytes decode as an image of a
    // bounded size; empty otherwise.
    QString attachmentImageSource() const;
    // What the user's side draws: audio first, then a PDF, then a decodable
    // image; any other bytes are taken for a video.
    MessageRow::AttachmentKind kind() const;

Q_SIGNALS:
    void changed();

private:
    std::optional<QByteArray> m_attachmentData;
    std::optional<QString> m_pdfName;
    std::optional<QUrl> m_pdfURL;
    std::optional<QString> m_audioName;
    std::optional<QUrl> m_audioURL;
    std::optional<QString> m_audioMimeType;
    // Made on first read for the bytes held; dropped when they change.
    mutable std::optional<QString> m_attachmentImageSource;
};

} // namespace Orivex
