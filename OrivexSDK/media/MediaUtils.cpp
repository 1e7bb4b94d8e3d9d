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
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("file") || scheme == QLatin1String("qrc") ||
           scheme == QLatin1String("data");
}

QString MediaUtils::lastPathComponent(const QUrl& url) {
    return QFileInfo(url.path()).fileName();
}

KestrinAttachmentViewModel* MediaUtils::createAttachment(const QVariantMap& values) const {
    std::optional<QString> fileName;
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
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

QByteArray MediaUtils::resourceBytes(const QUrl& url) {
    if (url.scheme() != QLatin1String("qrc"))
        return {};
    QFile file(QLatin1Char(':') + url.path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace Orivex
