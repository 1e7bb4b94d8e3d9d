/*
 * Serves a small plain picture to views under test and logs what they ask for. A fetch first
 * reports its URL to the owning object, which appends it and signals the change, so a failing URL
 * is logged too.
 */
#include "PreviewImages.h"

#include "foundation/KestrinError.h"

#include <QPointer>

namespace Orivex {

class PreviewImagesProvider : public OrivexImageProviding {
public:
    explicit PreviewImagesProvider(PreviewImages* owner)
        : m_owner(owner) {}

    QCoro::Task<QImage> fetchImageBy(QString iconUrl) override {
        if (m_owner)
            m_owner->record(iconUrl);
        if (iconUrl.contains(u"fail"))
            throw Kestrin::GenericError(QStringLiteral("no such picture"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        co_return image;
    }

private:
    // The provider is held by shared pointer and may outlive its owner; this then reads null and
    // recording is skipped.
    QPointer<PreviewImages> m_owner;
};

PreviewImages::PreviewImages(QObject* parent)
    : QObject(parent)
    , m_source(new OrivexImageSource(std::make_shared<PreviewImagesProvider>(this), this)) {}

void PreviewImages::clear() {
    m_requests.clear();
    Q_EMIT requestsChanged();
}

void PreviewImages::record(const QString& url) {
    m_requests.append(url);
    Q_EMIT requestsChanged();
}

} // namespace Orivex
