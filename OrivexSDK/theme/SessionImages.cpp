#include "theme/SessionImages.h"

#include "client/DefaultImageProvider.h"
#include "network/Network.h"

#include <QImage>
#include <QLoggingCategory>
#include <QMutex>
#include <QQmlEngine>
#include <QQuickTextureFactory>

namespace Orivex {

namespace {

Q_LOGGING_CATEGORY(lcSessionImages, "orivex.theme", QtInfoMsg)

bool isRemote(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// One picture on its way. Made on the engine's image reader thread, completed
// once on the UI thread; the engine deletes it after it has seen `finished`,
// also after a cancel, so the download's end is always reported.
class SessionImageResponse : public QQuickImageResponse {
public:
    QQuickTextureFactory* textureFactory() const override {
        const QMutexLocker lock(&m_mutex);
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override {
        const QMutexLocker lock(&m_mutex);
        return m_error;
    }
    // The last use of the response by its download: the engine may delete it
    // as soon as `finished` is out.
    void complete(QImage image, QString error) {
        {
            const QMutexLocker lock(&m_mutex);
            m_image = std::move(image);
            m_error = std::move(error);
        }
        Q_EMIT finished();
    }

private:
    mutable QMutex m_mutex;
    QImage m_image;
    QString m_error;
};

// The picture scaled down to fit `requested` (a side of 0 or less is free),
// keeping its aspect ratio; never scaled up.
QImage fitted(QImage image, QSize requested) {
    if (image.isNull() || (requested.width() <= 0 && requested.height() <= 0))
        return image;
    QSize bound(requested.width() > 0 ? requested.width() : image.width(),
                requested.height() > 0 ? requested.height() : image.height());
    if (image.width() <= bound.width() && image.height() <= bound.height())
        return image;
    return image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QCoro::Task<> serve(std::shared_ptr<OrivexImageProviding> images, QUrl url, QSize requested,
                    SessionImageResponse* response) {
    QImage image;
    QString error;
    try {
        image = co_await images->fetchImageBy(url.toString(QUrl::FullyEncoded));
    } catch (const Kestrin::Error& failure) {
        error = failure.localizedDescription();
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
    } catch (...) {
        error = QStringLiteral("The image could not be loaded");
    }
    if (error.isEmpty() && image.isNull())
        error = QStringLiteral("The response is not an image");
    if (!error.isEmpty()) {
        qCDebug(lcSessionImages).noquote() << "Image not loaded:" << url.toDisplayString() << error;
        image = QImage();
    }
    response->complete(fitted(std::move(image), requested), std::move(error));
}

} // namespace

QString SessionImageProvider::providerId() {
    return QStringLiteral("orivex-session");
}

SessionImageProvider::SessionImageProvider()
    : m_images(std::make_shared<DefaultImageProvider>(std::make_shared<Kestrin::SessionNetwork>())) {}

SessionImageProvider::~SessionImageProvider() = default;

QQuickImageResponse* SessionImageProvider::requestImageResponse(const QString& id,
                                                                const QSize& requestedSize) {
    auto* response = new SessionImageResponse;
    const QUrl url = urlOf(id);
    // The download belongs to the UI thread, where the session delivers its
    // answers; a provider deleted with its engine drops the pending start.
    QMetaObject::invokeMethod(
        this,
        [images = m_images, url, requestedSize, response] {
            if (!url.isValid()) {
                response->complete(QImage(), QStringLiteral("Not a picture of the kit: no remote URL"));
                return;
            }
            serve(images, url, requestedSize, response);
        },
        Qt::QueuedConnection);
    return response;
}

QString SessionImageProvider::idOf(const QUrl& url) {
    return QString::fromLatin1(
        url.toEncoded().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QUrl SessionImageProvider::urlOf(const QString& id) {
    const auto decoded = QByteArray::fromBase64Encoding(
        id.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const QUrl url = QUrl::fromEncoded(*decoded, QUrl::StrictMode);
    return url.isValid() && isRemote(url) && url.userInfo().isEmpty() ? url : QUrl();
}

SessionImages::SessionImages(QQmlEngine* engine)
    : QObject(nullptr) {
    install(engine);
}

SessionImages* SessionImages::create(QQmlEngine* qmlEngine, QJSEngine*) {
    return new SessionImages(qmlEngine);
}

void SessionImages::install(QQmlEngine* engine) {
    if (engine && !engine->imageProvider(SessionImageProvider::providerId()))
        engine->addImageProvider(SessionImageProvider::providerId(), new SessionImageProvider);
}

QUrl SessionImages::sourceOf(const QUrl& url) {
    if (!isRemote(url))
        return url;
    QUrl remote = url.adjusted(QUrl::RemoveUserInfo);
    QUrl image;
    image.setScheme(QStringLiteral("image"));
    image.setHost(SessionImageProvider::providerId());
    image.setPath(QLatin1Char('/') + SessionImageProvider::idOf(remote));
    return image;
}

} // namespace Orivex
