#pragma once

#include "theme/IconLoader.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// An image provider for view tests that records every picture asked of it
// and answers each with a small plain picture (a URL holding "fail" fails).
// `source` is what views take as their image source.
class PreviewImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Orivex::OrivexImageSource* source READ source CONSTANT)
    Q_PROPERTY(QStringList requests READ requests NOTIFY requestsChanged)

public:
    explicit PreviewImages(QObject* parent = nullptr);

    OrivexImageSource* source() const { return m_source; }
    QStringList requests() const { return m_requests; }
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void requestsChanged();

private:
    friend class PreviewImagesProvider;
    void record(const QString& url);

    QStringList m_requests;
    OrivexImageSource* m_source = nullptr;
};

} // namespace Orivex
