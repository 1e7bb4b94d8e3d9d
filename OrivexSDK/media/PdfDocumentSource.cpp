#include "PdfDocumentSource.h"

#include "MediaFiles.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <functional>

namespace Orivex {

PdfDocumentSource::PdfDocumentSource(QObject* parent)
    : QObject(parent) {}

PdfDocumentSource::~PdfDocumentSource() {
    if (!m_written.isEmpty())
        MediaFiles::removePrivateFile(m_written);
}

void PdfDocumentSource::setLocked(bool locked) {
    if (m_locked == locked)
        return;
    m_locked = locked;
    Q_EMIT lockedChanged();
}

void PdfDocumentSource::setData(const QByteArray& bytes) {
    if (m_locked)
        return;
    m_data = bytes;
    Q_EMIT inputChanged();
    resolve();
}

void PdfDocumentSource::setUrl(const QUrl& url) {
    if (m_locked)
        return;
    m_url = url;
    Q_EMIT inputChanged();
    resolve();
}

QString PdfDocumentSource::localPath(const QUrl& url) {
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    return {};
}

namespace {
QCoro::Task<> fetch(QPointer<PdfDocumentSource> source, QUrl url,
                    std::function<void(std::optional<QByteArray>)> done) {
    std::optional<QByteArray> bytes = co_await MediaFiles::download(url);
    if (source)
        done(std::move(bytes));
}
} // namespace

void PdfDocumentSource::resolve() {
    const int generation = ++m_generation;
    m_localSource = QUrl();
    m_failed = false;
    if (!m_data.isEmpty()) {
        finish(m_data);
        return;
    }
    if (m_url.isEmpty()) {
        Q_EMIT localSourceChanged();
        return;
    }
    if (m_url.scheme() == QLatin1String("qrc")) {
        // The PDF views open files only: a compiled-in document is copied out.
        QFile file(localPath(m_url));
        if (file.open(QIODevice::ReadOnly))
            finish(file.readAll());
        else
            finish(std::nullopt);
        return;
    }
    if (m_url.isLocalFile()) {
        m_localSource = m_url;
        Q_EMIT localSourceChanged();
        return;
    }
    if (m_url.scheme() != QLatin1String("http") && m_url.scheme() != QLatin1String("https")) {
        m_failed = true;
        Q_EMIT localSourceChanged();
        return;
    }
    Q_EMIT localSourceChanged();
    fetch(this, m_url, [this, generation](std::optional<QByteArray> bytes) {
        if (generation == m_generation)
            finish(std::move(bytes));
    });
}

void PdfDocumentSource::finish(std::optional<QByteArray> bytes) {
    if (!m_written.isEmpty()) {
        MediaFiles::removePrivateFile(m_written);
        m_written.clear();
    }
    const std::optional<QString> path =
        bytes ? MediaFiles::writePrivateFile(*bytes, std::nullopt, QStringLiteral("pdf")) : std::nullopt;
    if (path) {
        m_written = *path;
        m_localSource = QUrl::fromLocalFile(*path);
    } else {
        m_failed = true;
    }
    Q_EMIT localSourceChanged();
}

PdfThumbnail::PdfThumbnail(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setFillColor(Qt::white);
}

void PdfThumbnail::setSource(const QUrl& source) {
    if (source == m_source)
        return;
    m_source = source;
    m_page = QImage();
    m_pageCount = 0;
    const QString path = PdfDocumentSource::localPath(source);
    if (!path.isEmpty()) {
        QPdfDocument document;
        if (document.load(path) == QPdfDocument::Error::None && document.pageCount() > 0) {
            m_pageCount = document.pageCount();
            const QSizeF points = document.pagePointSize(0);
            const qreal scale = 600.0 / std::max<qreal>(1, std::max(points.width(), points.height()));
            m_page = document.render(0, (points * scale).toSize());
        }
    }
    Q_EMIT sourceChanged();
    update();
}

void PdfThumbnail::paint(QPainter* painter) {
    if (m_page.isNull())
        return;
    const QSizeF fitted = QSizeF(m_page.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_page);
}

PdfPages::PdfPages(QObject* parent)
    : QObject(parent) {}

PdfPages::~PdfPages() = default;

void PdfPages::setSource(const QUrl& source) {
    if (source == m_source)
        return;
    m_source = source;
    m_document.reset();
    const QString path = PdfDocumentSource::localPath(source);
    if (!path.isEmpty()) {
        auto document = std::make_unique<QPdfDocument>();
        if (document->load(path) == QPdfDocument::Error::None && document->pageCount() > 0)
            m_document = std::move(document);
    }
    Q_EMIT sourceChanged();
}

int PdfPages::pageCount() const {
    return m_document ? m_document->pageCount() : 0;
}

QSizeF PdfPages::pageSize(int page) const {
    if (!m_document || page < 0 || page >= m_document->pageCount())
        return {};
    return m_document->pagePointSize(page);
}

QImage PdfPages::render(int page, QSize size) const {
    if (!m_document || page < 0 || page >= m_document->pageCount() || size.isEmpty())
        return {};
    return m_document->render(page, size);
}

PdfPageItem::PdfPageItem(QQuickItem* parent)
    : QQuickPaintedItem(parent) {}

void PdfPageItem::setDocument(PdfPages* document) {
    if (m_document == document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (m_document)
        connect(m_document, &PdfPages::sourceChanged, this, &PdfPageItem::scheduleRender);
    Q_EMIT documentChanged();
    scheduleRender();
}

void PdfPageItem::setPage(int page) {
    if (m_page == page)
        return;
    m_page = page;
    Q_EMIT pageChanged();
    scheduleRender();
}

void PdfPageItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        scheduleRender();
}

void PdfPageItem::scheduleRender() {
    // One render for a burst of changes (a zoom step changes the size many
    // times in one turn).
    if (m_renderQueued)
        return;
    m_renderQueued = true;
    QTimer::singleShot(0, this, &PdfPageItem::renderNow);
}

void PdfPageItem::renderNow() {
    m_renderQueued = false;
    const bool had = !m_image.isNull();
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (size() * ratio).toSize();
    m_image = m_document ? m_document->render(m_page, pixels) : QImage();
    if (!m_image.isNull())
        m_image.setDevicePixelRatio(ratio);
    if (had != !m_image.isNull())
        Q_EMIT renderedChanged();
    update();
}

void PdfPageItem::paint(QPainter* painter) {
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(QPointF(0, 0), size()), m_image);
}

} // namespace Orivex
