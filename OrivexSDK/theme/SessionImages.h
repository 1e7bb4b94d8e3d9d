#pragma once

#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QJSEngine;
class QQmlEngine;

namespace Orivex {

class OrivexImageProviding;

// The kit's own image provider, registered under providerId() in every engine
// that shows the kit's views: it serves the remote (http and https) pictures
// that the kit's QML shows from a URL, downloaded through the platform
// session (Kestrin::sendOnSharedSession) by a DefaultImageProvider without
// credentials. So a picture is shown only when its transfer is whole: a body
// short of its Content-Length, a chunked body without its last chunk or a
// compressed stream without its end is an error, and the image reports
// Image.Error. Bodies over 10 MB, error statuses and bytes that do not decode
// (or whose header claims more than 32 megapixels) are errors too. A
// requested source size scales the picture down to fit it.
class SessionImageProvider : public QQuickAsyncImageProvider {
public:
    // "orivex-session": the provider's id in an engine.
    static QString providerId();

    SessionImageProvider();
    ~SessionImageProvider() override;

    // Called on the engine's image reader thread; the download runs on the
    // provider's (the UI) thread.
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    // The image id of a remote URL, and back (an empty URL for an id that is
    // not one).
    static QString idOf(const QUrl& url);
    static QUrl urlOf(const QString& id);

private:
    std::shared_ptr<OrivexImageProviding> m_images;
};

// What the kit's views give an image element as its source. In QML:
// `source: SessionImages.source(url)`. Creating the singleton in an engine
// adds the session image provider to it (under its own id); nothing else of
// the engine changes, so a host's own images load as the host set them up.
class SessionImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // Adds the session image provider to `engine`. (No default constructor:
    // QML makes the singleton through create(), which knows the engine.)
    explicit SessionImages(QQmlEngine* engine);
    static SessionImages* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // Adds the session image provider to `engine` unless it has one.
    static void install(QQmlEngine* engine);

    // An http or https URL becomes the session provider's image URL (any
    // user information dropped: no credentials go with a picture); every
    // other URL (a file, a resource, data, another image provider's, a
    // relative one) is returned as it is.
    Q_INVOKABLE QUrl source(const QUrl& url) const { return sourceOf(url); }
    static QUrl sourceOf(const QUrl& url);
};

} // namespace Orivex
