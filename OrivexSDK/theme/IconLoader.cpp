/*
 * Fetches images asynchronously and paints them. IconLoader turns a URL and a provider into a
 * phase and an image: load() numbers each request, fetch() awaits the provider, and finish()
 * publishes only the newest request's result. ImageView shows the image last given to it, whether
 * by a loader's phaseChanged, a locally decoded source or a direct setImage(), and paint() scales,
 * centres and clips it.
 */
#include "theme/IconLoader.h"

#include "client/BoundedImage.h"

#include <QPainter>

namespace Orivex {

IconLoader::IconLoader(QObject* parent)
    : QObject(parent) {}

// A running fetch() shares this flag and reads it on resuming, to learn that the loader is gone.
IconLoader::~IconLoader() {
    *m_alive = false;
}

void IconLoader::setUrl(const QUrl& url) {
    if (url == m_url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    if (m_complete)
        load();
}

void IconLoader::setSource(OrivexImageSource* source) {
    if (source == m_source)
        return;
    m_source = source;
    // The loader shares ownership of the provider, so it can still load after the source object is
    // destroyed.
    m_provider = source ? source->provider() : nullptr;
    Q_EMIT sourceChanged();
    if (m_complete)
        load();
}

// Starts no load by itself; call load() afterwards to use the new provider.
void IconLoader::setImageProvider(std::shared_ptr<OrivexImageProviding> provider) {
    m_provider = std::move(provider);
}

void IconLoader::componentComplete() {
    m_complete = true;
    load();
}

void IconLoader::load() {
    // An object made in C++ gets no componentComplete(), so a direct load() also lets later URL
    // changes reload.
    m_complete = true;
    // Counted before the check below, so clearing the URL also outdates fetches still running.
    const quint64 generation = ++m_generation;
    if (!m_provider || m_url.isEmpty()) {
        finish(generation, Phase::Failure, QImage());
        return;
    }
    fetch(m_provider, m_url, generation);
}

// Parameters are taken by value because the coroutine outlives the call; references could dangle
// after the first suspension.
QCoro::Task<> IconLoader::fetch(std::shared_ptr<OrivexImageProviding> provider, QUrl url,
                                quint64 generation) {
    const auto alive = m_alive;
    // Fetches may overlap, so loading changes only when the count goes from 0 to 1 and back to 0.
    ++m_loading;
    if (m_loading == 1)
        Q_EMIT loadingChanged();
    QImage image;
    bool ok = false;
    try {
        image = co_await provider->fetchImageBy(url.toString(QUrl::FullyEncoded));
        ok = !image.isNull();
    } catch (...) {
        ok = false;
    }
    // Must come before any member is touched: the loader may have been destroyed during the await.
    if (!*alive)
        co_return;
    --m_loading;
    if (m_loading == 0)
        Q_EMIT loadingChanged();
    finish(generation, ok ? Phase::Success : Phase::Failure, ok ? image : QImage());
}

void IconLoader::finish(quint64 generation, Phase phase, QImage image) {
    // If URL A starts as 1 and URL B as 2, A's late result carries 1 and is dropped.
    if (generation != m_generation)
        return;
    m_phase = phase;
    m_image = std::move(image);
    // Emitted even when the phase stays the same, since the image may have changed.
    Q_EMIT phaseChanged();
}

ImageView::ImageView(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void ImageView::setImage(const QImage& image) {
    m_image = image;
    // Pixels become logical units: 48 pixels at a ratio of 2 give 24.
    setImplicitSize(image.width() / image.devicePixelRatio(), image.height() / image.devicePixelRatio());
    Q_EMIT imageChanged();
    update();
}

void ImageView::setLoader(IconLoader* loader) {
    if (loader == m_loader)
        return;
    // Without this, the previous loader's later results would still trigger an image update here.
    disconnect(m_loaderConnection);
    m_loader = loader;
    if (loader)
        m_loaderConnection = connect(loader, &IconLoader::phaseChanged, this,
                                     [this] { setImage(m_loader ? m_loader->image() : QImage()); });
    setImage(loader ? loader->image() : QImage());
    Q_EMIT loaderChanged();
}

namespace {

// The picture of a data URL, a resource or a local file; null for any other
// URL and for bytes that are no image.
QImage localPicture(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("data")) {
        // data:[<media type>][;base64],<data>
        const QByteArray text = url.toEncoded(QUrl::FullyEncoded);
        const qsizetype comma = text.indexOf(',');
        if (comma < 0)
            return {};
        // Skips the five characters of "data:". In "data:image/png;base64,AAAA" the comma is at
        // 21, so the header is the 16 characters "image/png;base64".
        const QByteArray header = text.mid(5, comma - 5).toLower();
        // Escapes are undone before Base64, whose own characters may be escaped, such as %2B for
        // +.
        QByteArray bytes = QByteArray::fromPercentEncoding(text.mid(comma + 1));
        if (header.endsWith(";base64"))
            bytes = QByteArray::fromBase64(bytes);
        return BoundedImage::decode(bytes);
    }
    // "qrc:/a.png" becomes the resource path ":/a.png".
    if (scheme == QLatin1String("qrc"))
        return BoundedImage::read(QLatin1Char(':') + url.path());
    if (url.isLocalFile())
        return BoundedImage::read(url.toLocalFile());
    return {};
}

} // namespace

void ImageView::setSource(const QUrl& source) {
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    setImage(localPicture(source));
}

void ImageView::setCrop(bool crop) {
    if (crop == m_crop)
        return;
    m_crop = crop;
    Q_EMIT cropChanged();
    update();
}

QPainterPath roundedCornerPath(const QRectF& rect, qreal radius, int corners) {
    // A radius of 30 on a 40 by 20 rectangle becomes 10, so neighbouring arcs cannot overlap.
    const qreal r = qBound<qreal>(0, radius, qMin(rect.width(), rect.height()) / 2);
    const auto round = [&](int corner) { return r > 0 && (corners & corner) != 0; };
    QPainterPath path;
    const qreal d = 2 * r;
    if (round(TopLeft)) {
        path.moveTo(rect.left(), rect.top() + r);
        // Qt angles run counter-clockwise from three o'clock, so 180 with a sweep of -90 goes from
        // the left edge to the top. All four corners turn clockwise this way.
        path.arcTo(QRectF(rect.left(), rect.top(), d, d), 180, -90);
    } else {
        path.moveTo(rect.topLeft());
    }
    if (round(TopRight)) {
        path.lineTo(rect.right() - r, rect.top());
        path.arcTo(QRectF(rect.right() - d, rect.top(), d, d), 90, -90);
    } else {
        path.lineTo(rect.topRight());
    }
    if (round(BottomRight)) {
        path.lineTo(rect.right(), rect.bottom() - r);
        path.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 0, -90);
    } else {
        path.lineTo(rect.bottomRight());
    }
    if (round(BottomLeft)) {
        path.lineTo(rect.left() + r, rect.bottom());
        path.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), 270, -90);
    } else {
        path.lineTo(rect.bottomLeft());
    }
    path.closeSubpath();
    return path;
}

void ImageView::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    Q_EMIT clipChanged();
    update();
}

void ImageView::setCorners(int corners) {
    if (corners == m_corners)
        return;
    m_corners = corners;
    Q_EMIT clipChanged();
    update();
}

void ImageView::paint(QPainter* painter) {
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF source = m_image.size();
    const QRectF bounds(0, 0, width(), height());
    // A 200 by 100 image in a 50 by 50 item becomes 50 by 25, or 100 by 50 when cropped. Centring
    // then puts the cropped one's left edge at -25, and the clip cuts off what overhangs.
    QSizeF scaled =
        source.scaled(bounds.size(), m_crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), scaled);
    target.moveCenter(bounds.center());
    if (m_radius > 0)
        painter->setClipPath(roundedCornerPath(bounds, m_radius, m_corners));
    else
        painter->setClipRect(bounds);
    painter->drawImage(target, m_image);
}

} // namespace Orivex
