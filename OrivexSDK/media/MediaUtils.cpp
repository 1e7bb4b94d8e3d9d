/*
 * Offers QML small stateless helpers for links, file names, attachments and compiled-in files.
 * Names pass through displayFileName(), both here in lastPathComponent() and in the constructor of
 * the model that createAttachment() builds. Filtering a name twice is harmless, as the replacement
 * characters pass through unchanged.
 */
#include "MediaUtils.h"

#include "KestrinAttachmentViewModel.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlEngine>

namespace Orivex {

void MediaUtils::shareUrl(const QUrl& url) const {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(url.toString(QUrl::FullyEncoded | QUrl::RemoveUserInfo));
}

bool MediaUtils::isLoadableImageUrl(const QUrl& url) {
    if (!url.isValid() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme();
    // QUrl keeps the scheme in lower case, so plain comparisons suffice; a relative URL has an
    // empty scheme and is refused.
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("file") || scheme == QLatin1String("qrc") ||
           scheme == QLatin1String("data");
}

QString MediaUtils::lastPathComponent(const QUrl& url) {
    return displayFileName(QFileInfo(url.path()).fileName());
}

QString MediaUtils::displayFileName(const QString& name) {
    const auto hidden = [](char16_t u) {
        return (u >= 0x80 && u <= 0x9f) || u == 0x061c || u == 0x200e || u == 0x200f ||
               (u >= 0x2028 && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
    };
    QString shown;
    shown.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const char16_t u = c.unicode();
        if (u < 0x20) {
            // The pictures lie in the same order as the controls: a line feed, 0x0A, becomes
            // U+240A.
            shown.append(QChar(char16_t(0x2400 + u)));
        } else if (u == 0x7f) {
            // Delete has its own picture, outside the offset rule above.
            shown.append(QChar(char16_t(0x2421)));
        } else if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            shown.append(c);
            // Advances past the low half, which the next round would otherwise take for an
            // unpaired surrogate.
            shown.append(name.at(++i));
        } else if (c.isSurrogate() || hidden(u)) {
            shown.append(QChar::ReplacementCharacter);
        } else {
            shown.append(c);
        }
    }
    return shown;
}

KestrinAttachmentViewModel* MediaUtils::createAttachment(const QVariantMap& values) const {
    std::optional<QString> fileName;
    // The key's presence is tested, so an empty name still counts as a name and hasFileName() is
    // true.
    if (values.contains(QStringLiteral("fileName")))
        fileName = values.value(QStringLiteral("fileName")).toString();
    std::optional<QByteArray> data;
    if (values.contains(QStringLiteral("data")))
        data = values.value(QStringLiteral("data")).toByteArray();
    auto* model =
        new KestrinAttachmentViewModel(values.value(QStringLiteral("url")).toUrl(),
                                       values.value(QStringLiteral("mimeType")).toString(), fileName, data);
    model->setEnableVideo(values.value(QStringLiteral("enableVideo")).toBool());
    model->setEnableAudio(values.value(QStringLiteral("enableAudio")).toBool());
    // The model has no parent; the QML engine deletes it once no script refers to it.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

QByteArray MediaUtils::resourceBytes(const QUrl& url) {
    if (url.scheme() != QLatin1String("qrc"))
        return {};
    // QFile names resources with a leading colon: the path "/a/b.png" opens ":/a/b.png".
    QFile file(QLatin1Char(':') + url.path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace Orivex
