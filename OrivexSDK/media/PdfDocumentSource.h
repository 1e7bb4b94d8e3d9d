#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Orivex {

// Gives the PDF views a local source for a PDF held as bytes or at a URL:
// bytes are used before the URL; bytes and remote (http/https) documents are
// written to a generated file in the kit's private media directory (removed
// with this object); local and resource URLs are used as they are.
// `localSource` stays empty while loading and after a failure.
class PdfDocumentSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray data READ data WRITE setData NOTIFY inputChanged)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY inputChanged)
    Q_PROPERTY(QUrl localSource READ localSource NOTIFY localSourceChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY localSourceChanged)

public:
    explicit PdfDocumentSource(QObject* parent = nullptr);
    ~PdfDocumentSource() override;

    QByteArray data() const { return m_data; }
    void setData(const QByteArray& bytes);
    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url);
    QUrl localSource() const { return m_localSource; }
    bool failed() const { return m_failed; }

    // A path QFile can open for a local or resource URL; empty for others.
    static QString localPath(const QUrl& url);

Q_SIGNALS:
    void inputChanged();
    void localSourceChanged();

private:
    void resolve();
    void finish(std::optional<QByteArray> bytes);

    QByteArray m_data;
    QUrl m_url;
    QUrl m_localSource;
    QString m_written;
    bool m_failed = false;
    int m_generation = 0;
};

// The first page of a PDF, drawn fitted on white (the attachment tile's preview).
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
};

} // namespace Orivex
