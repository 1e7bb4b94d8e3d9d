#pragma once

#include "client/OrivexImageProviding.h"

#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace Orivex {

// An image provider as QML holds it: view models expose one of these, views
// hand it to IconLoader / OrivexAsyncImage.
class OrivexImageSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the kit's view models")
public:
    explicit OrivexImageSource(std::shared_ptr<OrivexImageProviding> provider, QObject* parent = nullptr)
        : QObject(parent)
        , m_provider(std::move(provider)) {}
    const std::shared_ptr<OrivexImageProviding>& provider() const { return m_provider; }

private:
    std::shared_ptr<OrivexImageProviding> m_provider;
};

// Loads one image through an image provider and publishes the outcome.
// Loading starts when the loader is complete (or on load()) and again
// whenever `url` changes; a reload keeps the previous outcome until the new
// one arrives, and an outcome for a URL that is no longer current is
// dropped. Without a provider, or on any error, the phase is Failure.
class IconLoader : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(Orivex::OrivexImageSource* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QImage image READ image NOTIFY phaseChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    enum class Phase { Empty, Success, Failure };
    Q_ENUM(Phase)

    explicit IconLoader(QObject* parent = nullptr);
    ~IconLoader() override;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url);
    OrivexImageSource* source() const { return m_source; }
    void setSource(OrivexImageSource* source);
    // C++ callers may set the provider directly.
    void setImageProvider(std::shared_ptr<OrivexImageProviding> provider);

    Phase phase() const { return m_phase; }
    QImage image() const { return m_image; }
    bool loading() const { return m_loading > 0; }

    Q_INVOKABLE void load();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void urlChanged();
    void sourceChanged();
    void phaseChanged();
    void loadingChanged();

private:
    QCoro::Task<> fetch(std::shared_ptr<OrivexImageProviding> provider, QUrl url, quint64 generation);
    void finish(quint64 generation, Phase phase, QImage image);

    QUrl m_url;
    QPointer<OrivexImageSource> m_source;
    std::shared_ptr<OrivexImageProviding> m_provider;
    Phase m_phase = Phase::Empty;
    QImage m_image;
    quint64 m_generation = 0;
    int m_loading = 0;
    bool m_complete = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Corners to round, as bits.
enum RoundedCorners : int { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, AllCorners = 15 };

// A rectangle with only the chosen corners rounded by `radius` (clamped to
// half the shorter side); the other corners stay square.
QPainterPath roundedCornerPath(const QRectF& rect, qreal radius, int corners);

// Draws a QImage scaled into the item (keeping its aspect ratio, or cropped
// to fill), clipped to a rectangle whose `corners` are rounded by `radius`;
// its implicit size is the image's size. QML hands it the `loader` whose
// image it shows (following each load), or the `source` of a picture the kit
// already holds; C++ may set an image directly.
class ImageView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Orivex::IconLoader* loader READ loader WRITE setLoader NOTIFY loaderChanged)
    // A picture decoded at once, never downloaded: a data URL of image bytes,
    // a resource ("qrc:") or a local file. Any other URL, or bytes that are
    // no image, show nothing.
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool crop READ crop WRITE setCrop NOTIFY cropChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY clipChanged)
    // Bits of ImageView.TopLeft, TopRight, BottomLeft, BottomRight.
    Q_PROPERTY(int corners READ corners WRITE setCorners NOTIFY clipChanged)

public:
    enum Corner { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, AllCorners = 15 };
    Q_ENUM(Corner)

    explicit ImageView(QQuickItem* parent = nullptr);
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    IconLoader* loader() const { return m_loader; }
    void setLoader(IconLoader* loader);
    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    bool crop() const { return m_crop; }
    void setCrop(bool crop);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    int corners() const { return m_corners; }
    void setCorners(int corners);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void imageChanged();
    void loaderChanged();
    void sourceChanged();
    void cropChanged();
    void clipChanged();

private:
    QImage m_image;
    QPointer<IconLoader> m_loader;
    QMetaObject::Connection m_loaderConnection;
    QUrl m_source;
    bool m_crop = false;
    qreal m_radius = 0;
    int m_corners = AllCorners;
};

} // namespace Orivex
