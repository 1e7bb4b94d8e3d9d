#pragma once

#include "PdfSafety.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class QPdfDocument;

namespace Orivex {

// Gives the PDF views a local source for a PDF held as bytes or at a URL:
// bytes are used before the URL; bytes and remote (http/https) documents are
// written to a generated file in the kit's private media directory (removed
// with this object); local and resource URLs are used as they are.
// `localSource` stays empty while loading and after a failure. Every document
// is checked off the UI thread before any view opens it (PdfSafety): one
// that fails the check, or whose check does not end in time, is `failed`
// and never reaches the PDF library, which could spin on it for ever.
class PdfDocumentSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray data READ data WRITE setData NOTIFY inputChanged)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY inputChanged)
    Q_PROPERTY(QUrl localSource READ localSource NOTIFY localSourceChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY localSourceChanged)
    // While set, new bytes and URLs are ignored and `localSource` stays as
    // it is (a view that keeps the document it shows).
    Q_PROPERTY(bool locked READ locked WRITE setLocked NOTIFY lockedChanged)

public:
    explicit PdfDocumentSource(QObject* parent = nullptr);
    ~PdfDocumentSource() override;

    QByteArray data() const { return m_data; }
    void setData(const QByteArray& bytes);
    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url);
    QUrl localSource() const { return m_localSource; }
    bool failed() const { return m_failed; }
    bool locked() const { return m_locked; }
    void setLocked(bool locked);

    // A path QFile can open for a local or resource URL; empty for others.
    static QString localPath(const QUrl& url);

    // How long a document's check may take before it counts as unreadable.
    int checkTimeoutMs() const { return m_checkTimeoutMs; }
    void setCheckTimeoutMs(int ms) { m_checkTimeoutMs = ms; }

Q_SIGNALS:
    void inputChanged();
    void localSourceChanged();
    void lockedChanged();

private:
    // Announces a new input and resolves it.
    void inputReplaced();
    void resolve();
    void finish(std::optional<QByteArray> bytes);
    void checkThen(int generation, QFuture<PdfSafety::Verdict> verdict, std::function<void()> accept);

    QByteArray m_data;
    QUrl m_url;
    QUrl m_localSource;
    QString m_written;
    bool m_failed = false;
    bool m_locked = false;
    int m_generation = 0;
    int m_checkTimeoutMs = 15000;
};

// The first page of a PDF, drawn fitted on white (the attachment tile's
// preview); a file is opened as PdfPages opens one.
class PdfThumbnail : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY sourceChanged)

public:
    explicit PdfThumbnail(QQuickItem* parent = nullptr);
    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    int pageCount() const { return m_pageCount; }
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void sourceChanged();

private:
    QUrl m_source;
    QImage m_page;
    int m_pageCount = 0;
    int m_generation = 0;
};

// A PDF document opened on the UI thread, for the page items of a viewer.
// A file is opened once it has passed the safety check (PdfDocumentSource's
// files have); another is checked off the UI thread first, and is never
// opened when the check refuses it or does not end in time.
// Every use of the PDF library stays on the UI thread: Qt 6.4's image-format
// route renders pages on the image reader thread, which is not safe to mix
// with documents used here.
class PdfPages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY sourceChanged)

public:
    explicit PdfPages(QObject* parent = nullptr);
    ~PdfPages() override;
    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    int pageCount() const;
    // The page's size in points; an empty size for a page that is not there.
    Q_INVOKABLE QSizeF pageSize(int page) const;
    // The page drawn at `size` pixels; a null image for a page that is not there.
    QImage render(int page, QSize size) const;

Q_SIGNALS:
    void sourceChanged();

private:
    QUrl m_source;
    std::unique_ptr<QPdfDocument> m_document;
    int m_generation = 0;
};

// One page of a PdfPages document, drawn at the item's size (times the
// screen's pixel ratio). The page is rendered on the UI thread when the page,
// the document or the size changes; painting only draws the kept image.
class PdfPageItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Orivex::PdfPages* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool rendered READ rendered NOTIFY renderedChanged)

public:
    explicit PdfPageItem(QQuickItem* parent = nullptr);
    PdfPages* document() const { return m_document; }
    void setDocument(PdfPages* document);
    int page() const { return m_page; }
    void setPage(int page);
    bool rendered() const { return !m_image.isNull(); }
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void documentChanged();
    void pageChanged();
    void renderedChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void scheduleRender();
    void renderNow();

    QPointer<PdfPages> m_document;
    int m_page = 0;
    QImage m_image;
    bool m_renderQueued = false;
};

} // namespace Orivex
