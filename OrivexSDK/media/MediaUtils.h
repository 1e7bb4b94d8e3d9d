#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

class KestrinAttachmentViewModel;

// Small helpers the media views need from C++.
class MediaUtils : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Shares a URL the only way a desktop host offers: onto the clipboard.
    Q_INVOKABLE void shareUrl(const QUrl& url) const;
    // Whether an image view may load this URL: http, https, file, qrc or data,
    // and never a URL that carries user information.
    Q_INVOKABLE static bool isLoadableImageUrl(const QUrl& url);
    // The file name at the end of a URL's path, as displayFileName() shows it.
    Q_INVOKABLE static QString lastPathComponent(const QUrl& url);
    // A file name someone else chose (a picked file's, an attachment's), as
    // the kit shows and sends it: control characters become their visible
    // pictures (U+2400...), and bidirectional controls (overrides,
    // embeddings, isolates, marks), C1 controls, line and paragraph
    // separators and unpaired surrogates become U+FFFD, so that no name can
    // display as another ("\u202Egpj.exe" as "exe.jpg") or break the line.
    Q_INVOKABLE static QString displayFileName(const QString& name);
    // An attachment for QML hosts and fixtures, owned by the caller's engine:
    // keys "url", "mimeType", optional "fileName" and "data" (bytes), and
    // "enableVideo", "enableAudio".
    Q_INVOKABLE Orivex::KestrinAttachmentViewModel* createAttachment(const QVariantMap& values) const;
    // The bytes of a file compiled into the application (qrc: URLs only).
    Q_INVOKABLE static QByteArray resourceBytes(const QUrl& url);
};

} // namespace Orivex
