#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace Orivex {

// The model of the "marvane/webLink" and "marvane/richLink" cards: the title
// and URL (both required, the URL must parse), the rich link's optional image,
// the host line, and the favicon. Images are requested only over http(s), with
// any user information removed from their URL, and never with the kit's
// credentials. A tap hands the URL to the navigator; without one the system
// opens it only for http, https, mailto and tel.
class LinkModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by LinkModel.fromProperties")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QUrl url READ url CONSTANT)
    Q_PROPERTY(QString hostText READ hostText CONSTANT)
    Q_PROPERTY(QUrl faviconUrl READ faviconUrl CONSTANT)
    Q_PROPERTY(QUrl imageUrl READ imageUrl CONSTANT)
public:
    LinkModel(QString title, QUrl url, std::optional<QUrl> imageUrl, QObject* parent = nullptr);

    // None for empty properties, a missing or non-text "title" or "url", or a
    // "url" that does not parse. "imageUrl" is optional.
    static LinkModel* fromProperties(const QVariantMap& properties, QObject* parent = nullptr);

    QString title() const { return m_title; }
    QUrl url() const { return m_url; }
    QString hostText() const;
    // The link URL with the path component "favicon.ico" appended (query and
    // fragment kept); empty when it may not be fetched.
    QUrl faviconUrl() const;
    QUrl imageUrl() const;

    // A safe image request URL: http(s) only, no user information; empty
    // otherwise.
    static QUrl fetchableImageUrl(const QUrl& url);

    // The tap: the navigator of `viewProvider` (a ComponentViewProvider), else
    // the system for the allowed schemes. Answers whether it was opened.
    Q_INVOKABLE bool open(QObject* viewProvider) const;

private:
    QString m_title;
    QUrl m_url;
    std::optional<QUrl> m_imageUrl;
};

// Makes link models for QML.
class LinkModels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // Null when the properties do not make a link (logged as the builders do,
    // unless they are a partial state, "isPartialResult" true).
    Q_INVOKABLE QObject* make(const QString& definition, const QVariantMap& properties,
                              QObject* viewProvider) const;
};

} // namespace Orivex
