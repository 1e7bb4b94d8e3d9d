/*
 * Finds a local, checked file for a PDF given as bytes or a URL, and opens and draws such files
 * for the views. A new input runs resolve(), which sends bytes, resources and downloads through
 * finish() and local files straight to checkThen(). The views load through loadCheckedDocument(),
 * the one place that creates a QPdfDocument, and only after PdfSafety has accepted the file.
 * Checks and downloads end later than they start, so each carries the generation it was issued
 * under and is dropped when a newer one exists. PdfPageItem listens to its PdfPages, renders from
 * the event loop and paints the kept image.
 */
#include "PdfDocumentSource.h"

#include "MediaFiles.h"
#include "PdfSafety.h"
#include "logging/Logger.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QFutureWatcher>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPromise>
#include <QQuickWindow>
#include <QThreadPool>
#include <QTimer>
#include <functional>

namespace Orivex {

PdfDocumentSource::PdfDocumentSource(QObject* parent)
    : QObject(parent) {}

PdfDocumentSource::~PdfDocumentSource() {
    if (!m_written.isEmpty())
        MediaFiles::removePrivateFile(m_written);
}

// Unlocking starts no resolve: bytes or a URL set while locked were dropped, not queued, and must
// be set again.
void PdfDocumentSource::setLocked(bool locked) {
    if (m_locked == locked)
        return;
    m_locked = locked;
    Q_EMIT lockedChanged();
}

// Setting an empty array while unlocked makes resolve() fall back to the URL, if there is one.
void PdfDocumentSource::setData(const QByteArray& bytes) {
    if (m_locked)
        return;
    m_data = bytes;
    inputReplaced();
}

// The URL is not compared with the old one, so setting the same URL again starts a fresh resolve,
// for instance after a failed download.
void PdfDocumentSource::setUrl(const QUrl& url) {
    if (m_locked)
        return;
    m_url = url;
    inputReplaced();
}

void PdfDocumentSource::inputReplaced() {
    Q_EMIT inputChanged();
    resolve();
}

QString PdfDocumentSource::localPath(const QUrl& url) {
    if (url.isLocalFile())
        return url.toLocalFile();
    // QFile names resources with a leading colon: "qrc:/docs/a.pdf" becomes ":/docs/a.pdf".
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    return {};
}

namespace {
QFuture<PdfSafety::Verdict> inPool(std::function<PdfSafety::Verdict()> work) {
    // QPromise can only be moved, while the pool's std::function needs a copyable callable, so the
    // lambda shares the promise through a pointer. The pointer also keeps the promise alive until
    // the work ends, even when nobody watches the future any more.
    auto promise = std::make_shared<QPromise<PdfSafety::Verdict>>();
    QFuture<PdfSafety::Verdict> future = promise->future();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->start();
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

// Fixed for the views: setCheckTimeoutMs() changes only the wait in checkThen().
constexpr int kViewCheckTimeoutMs = 15000;

// Calls `then(readable)` on `context`'s thread once `path` has been checked
// off the UI thread, with false when the check takes longer than the views
// wait. A document that passed an earlier check is answered at once. The PDF
// library is given only documents that passed: it may never return from
// others, and the UI thread could not be freed from it.
void whenChecked(QObject* context, const QString& path, std::function<void(bool)> then) {
    // This path calls `then` before whenChecked() returns, so callers must have reset their own
    // state beforehand.
    if (PdfSafety::wasCheckedReadable(path)) {
        then(true);
        return;
    }
    auto* watcher = new QFutureWatcher<PdfSafety::Verdict>(context);
    auto* timer = new QTimer(watcher);
    timer->setSingleShot(true);
    const auto report = [](const QString& reason) {
        Kestrin::log(nullptr, Kestrin::LogLevel::info, QStringLiteral("PDF not opened: %1").arg(reason),
                     lcOrivexMedia());
    };
    QObject::connect(timer, &QTimer::timeout, context, [watcher, then, report] {
        // Disconnecting keeps a late finish from calling `then` a second time. The worker is not
        // stopped by this; its result is simply ignored. The timer is a child of the watcher and
        // is still emitting here, hence deleteLater() and not a direct delete.
        watcher->disconnect();
        watcher->deleteLater();
        report(QStringLiteral("the check did not finish in time"));
        then(false);
    });
    QObject::connect(watcher, &QFutureWatcher<PdfSafety::Verdict>::finished, context,
                     [watcher, then, report] {
                         watcher->deleteLater();
                         const PdfSafety::Verdict verdict = watcher->result();
                         if (!verdict.readable)
                             report(verdict.reason);
                         then(verdict.readable);
                     });
    // The future is set after the connections are made, so that a check which ends very quickly is
    // not missed.
    watcher->setFuture(
        inPool([path] { return PdfSafety::checkFile(path, MediaFiles::kPdfLimits.maximumBytes); }));
    timer->start(kViewCheckTimeoutMs);
}

// Opens the local PDF `source` names for a view once the file is checked
// readable, and hands the document to `loaded` when it has a page. The
// generation is counted up here; a load whose source was replaced meanwhile
// is dropped. `context` owns `generation` and guards the callback.
void loadCheckedDocument(QObject* context, const QUrl& source, int& generation,
                         std::function<void(std::unique_ptr<QPdfDocument>)> loaded) {
    // Counted before the path is looked at, so that a source with no local path also cancels the
    // load before it. Example: source A gets 1 and source B gets 2; when A's check ends, 1 != 2
    // and A is not opened.
    const int issued = ++generation;
    const QString path = PdfDocumentSource::localPath(source);
    if (path.isEmpty())
        return;
    whenChecked(context, path, [issued, &generation, path, loaded = std::move(loaded)](bool readable) {
        if (issued != generation || !readable)
            return;
        auto document = std::make_unique<QPdfDocument>();
        if (document->load(path) == QPdfDocument::Error::None && document->pageCount() > 0)
            loaded(std::move(document));
    });
}

// The parameters are taken by value because they must live in the coroutine frame across the
// download. `done` captures the raw object, so it may run only while the QPointer shows that the
// object still exists.
QCoro::Task<> fetch(QPointer<PdfDocumentSource> source, QUrl url,
                    std::function<void(std::optional<QByteArray>)> done) {
    std::optional<QByteArray> bytes = co_await MediaFiles::download(url, MediaFiles::kPdfLimits);
    if (source)
        done(std::move(bytes));
}
} // namespace

void PdfDocumentSource::resolve() {
    // From here on, checks and downloads of the previous input no longer match and cannot change
    // the state reset below.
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
            finish(file.read(MediaFiles::kPdfLimits.maximumBytes));
        else
            finish(std::nullopt);
        return;
    }
    if (m_url.isLocalFile()) {
        // Announces the cleared source and failure flag before the check starts, so views let go
        // of the old document meanwhile.
        Q_EMIT localSourceChanged();
        const QString path = m_url.toLocalFile();
        checkThen(generation,
                  inPool([path] { return PdfSafety::checkFile(path, MediaFiles::kPdfLimits.maximumBytes); }),
                  [this] {
                      // m_url is still the URL that was checked: a newer one would have raised the
                      // generation, and checkThen() would not have called this.
                      m_localSource = m_url;
                      Q_EMIT localSourceChanged();
                  });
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

// Calls `accept` on this object's thread if the verdict is readable and `generation` is still
// current. A refusal or timeout sets `failed` instead, and an outdated result changes nothing.
void PdfDocumentSource::checkThen(int generation, QFuture<PdfSafety::Verdict> verdict,
                                  std::function<void()> accept) {
    // The check is bounded by its limits; the timer is the last guard, so
    // that a view never waits on a document for longer than this.
    auto* watcher = new QFutureWatcher<PdfSafety::Verdict>(this);
    auto* timer = new QTimer(watcher);
    timer->setSingleShot(true);
    // Tests the generation itself, because the timeout reaches it without any earlier test.
    const auto refuse = [this, generation](const QString& reason) {
        if (generation != m_generation)
            return;
        Kestrin::log(nullptr, Kestrin::LogLevel::info, QStringLiteral("PDF is unreadable: %1").arg(reason),
                     lcOrivexMedia());
        m_failed = true;
        Q_EMIT localSourceChanged();
    };
    connect(timer, &QTimer::timeout, this, [watcher, refuse] {
        watcher->disconnect();
        watcher->deleteLater();
        refuse(QStringLiteral("the check did not finish in time"));
    });
    connect(watcher, &QFutureWatcher<PdfSafety::Verdict>::finished, this,
            [this, watcher, generation, refuse, accept = std::move(accept)] {
                // Deleting the watcher also deletes its child timer, so the timeout does not
                // follow a finished check.
                watcher->deleteLater();
                const PdfSafety::Verdict verdict = watcher->result();
                if (generation != m_generation)
                    return;
                if (!verdict.readable) {
                    refuse(verdict.reason);
                    return;
                }
                accept();
            });
    watcher->setFuture(std::move(verdict));
    // The work was queued before this, so time spent waiting for a free pool thread counts towards
    // the limit too.
    timer->start(m_checkTimeoutMs);
}

// No value means the bytes could not be obtained and fails at once. An empty array is a value: it
// goes to the check, which refuses it for lack of a PDF header.
void PdfDocumentSource::finish(std::optional<QByteArray> bytes) {
    // The earlier copy goes first, so this object has at most one written file to remove.
    if (!m_written.isEmpty()) {
        MediaFiles::removePrivateFile(m_written);
        m_written.clear();
    }
    if (!bytes) {
        m_failed = true;
        Q_EMIT localSourceChanged();
        return;
    }
    // The bytes are checked before the document is written out for the views.
    const int generation = m_generation;
    QByteArray document = std::move(*bytes);
    // Both lambdas hold the same implicitly shared array, so the bytes written out are exactly the
    // bytes that were checked.
    checkThen(generation, inPool([document] { return PdfSafety::check(document); }), [this, document] {
        const std::optional<QString> path =
            MediaFiles::writePrivateFile(document, std::nullopt, QStringLiteral("pdf"));
        if (path) {
            m_written = *path;
            m_localSource = QUrl::fromLocalFile(*path);
            // Written from checked bytes: the views need not check it again.
            PdfSafety::checkFile(*path, MediaFiles::kPdfLimits.maximumBytes);
        } else {
            m_failed = true;
        }
        Q_EMIT localSourceChanged();
    });
}

PdfThumbnail::PdfThumbnail(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setFillColor(Qt::white);
}

void PdfThumbnail::setSource(const QUrl& source) {
    if (source == m_source)
        return;
    m_source = source;
    // Cleared before the load is requested: an already checked file is loaded inside the call, and
    // clearing afterwards would wipe its page.
    m_page = QImage();
    m_pageCount = 0;
    loadCheckedDocument(this, source, m_generation, [this](std::unique_ptr<QPdfDocument> document) {
        m_pageCount = document->pageCount();
        const QSizeF points = document->pagePointSize(0);
        // The longer side becomes 600 pixels: a page of 595 x 842 points is scaled by about 0.713
        // to 424 x 600. Smaller pages are enlarged the same way. The inner maximum of 1 avoids
        // dividing by zero for a page without a size.
        const qreal scale = 600.0 / std::max<qreal>(1, std::max(points.width(), points.height()));
        m_page = document->render(0, (points * scale).toSize());
        Q_EMIT sourceChanged();
        update();
    });
    Q_EMIT sourceChanged();
    update();
}

void PdfThumbnail::paint(QPainter* painter) {
    if (m_page.isNull())
        return;
    // Fits the page inside the item and centres it: a 424 x 600 image in a 100 x 100 item is drawn
    // about 70.7 wide and 100 high, starting 14.7 from the left.
    const QSizeF fitted = QSizeF(m_page.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_page);
}

PdfPages::PdfPages(QObject* parent)
    : QObject(parent) {}

// Defined here because the header only declares QPdfDocument, and the unique_ptr needs the
// complete type to delete it.
PdfPages::~PdfPages() = default;

void PdfPages::setSource(const QUrl& source) {
    if (source == m_source)
        return;
    m_source = source;
    // From here until a load succeeds, pageCount() is 0 and render() gives null images. A
    // successful load emits sourceChanged again; a refused file does not.
    m_document.reset();
    loadCheckedDocument(this, source, m_generation, [this](std::unique_ptr<QPdfDocument> document) {
        m_document = std::move(document);
        Q_EMIT sourceChanged();
    });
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
    // An empty size is normal for an item that has not been laid out yet.
    if (!m_document || page < 0 || page >= m_document->pageCount() || size.isEmpty())
        return {};
    return m_document->render(page, size);
}

PdfPageItem::PdfPageItem(QQuickItem* parent)
    : QQuickPaintedItem(parent) {}

void PdfPageItem::setDocument(PdfPages* document) {
    if (m_document == document)
        return;
    // The QPointer is null if the old document was deleted. Otherwise its signals must be cut, or
    // it would go on causing renders here.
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
    // A move alone keeps the image, since only the size decides how many pixels are needed.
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
    // Cleared first, so that a change made by a renderedChanged handler below can queue another
    // render.
    m_renderQueued = false;
    const bool had = !m_image.isNull();
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rendered in device pixels: a 400 x 300 item at ratio 2 asks for 800 x 600. Without a window
    // the ratio is taken as 1.
    const QSize pixels = (size() * ratio).toSize();
    m_image = m_document ? m_document->render(m_page, pixels) : QImage();
    if (!m_image.isNull())
        m_image.setDevicePixelRatio(ratio);
    // Emitted only when an image appears or disappears, not when one image replaces another.
    if (had != !m_image.isNull())
        Q_EMIT renderedChanged();
    // Needed for a null image too, so that the old page is cleared from the screen.
    update();
}

void PdfPageItem::paint(QPainter* painter) {
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn into the item's whole area, so after a resize the old image is stretched until the
    // queued render replaces it.
    painter->drawImage(QRectF(QPointF(0, 0), size()), m_image);
}

} // namespace Orivex
