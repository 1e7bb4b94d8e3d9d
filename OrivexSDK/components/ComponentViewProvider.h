#pragma once

#include "components/ComponentItem.h"

#include "client/OrivexViewProvider.h"
#include "core/OrivexMessage.h"
#include "theme/IconLoader.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// The QML face of OrivexViewProvider: decides for every component which view
// draws it, the host's hook first, then the built-in table of the 29 ids.
// Views of higher layers (the message rows' status, processing and error
// rows) are handed in with setBuiltinView, never reached for. A view provider
// is a value fixed at construction; copies share its hook and providers.
class ComponentViewProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Serves records from the kit's mock data files (demos and the gallery).
    Q_PROPERTY(bool mockData READ mockData WRITE setMockData NOTIFY mockDataChanged)
    // A host hook for hosts written in QML: definition -> URL of the host's
    // QML view, asked after the C++ hook and before the built-in views.
    Q_PROPERTY(QVariantMap hostViews READ hostViews WRITE setHostViews NOTIFY hostViewsChanged)
    // The configured image provider as views hold it (carousel images); null
    // without one. QML hosts may set their own.
    Q_PROPERTY(Orivex::OrivexImageSource* imageSource READ imageSource WRITE setImageSource NOTIFY
                   imageSourceChanged)
public:
    explicit ComponentViewProvider(QObject* parent = nullptr);

    bool mockData() const { return m_mockData; }
    QVariantMap hostViews() const { return m_hostViews; }
    void setHostViews(const QVariantMap& views);
    void setMockData(bool mock);
    OrivexImageSource* imageSource() const { return m_imageSource; }
    void setImageSource(OrivexImageSource* source);
    ComponentViewProvider(OrivexViewProvider provider, QObject* parent = nullptr);

    const OrivexViewProvider& provider() const { return m_provider; }

    // Sets the built-in view of one id of the table (other texts are
    // ignored). The status, processing, reset and error ids have no view of
    // this module: they draw nothing until a higher layer hands its view in.
    void setBuiltinView(const QString& definition, const QUrl& url);

    ComponentViewRoute route(const QString& definition, const QVariantMap& properties) const;

    // The route of `component` (its definition and properties).
    Q_INVOKABLE Orivex::ComponentViewRoute resolve(const Orivex::ComponentItem& component) const;
    // An error line of the component views: to the host logger when the
    // provider has one, to the "orivex.components" category otherwise.
    Q_INVOKABLE void logError(const QString& message) const;

    // The URL of the kit's view `file` of this module.
    static QUrl builtinViewUrl(const char* file);
    // The built-in table alone, without host hook or handed-in views, for a
    // provider without configuration (null in QML).
    static ComponentViewRoute builtinRoute(const QString& definition, const QVariantMap& properties,
                                           const std::optional<OrivexFeatureFlagSettings>& flags);

    // The data provider of the record, selector and e-mail views: a mock
    // provider when the debug switch is on; none without a configured
    // provider; else the configured one with the draft field values of
    // `recordMap` ("data", else the "data" of the first map of a "value" list).
    OrivexDataProvidingPtr effectiveDataProvider(const QVariantMap& recordMap) const;

    // A builder's failure: at level error through the configured logger, else
    // to the components' logging category.
    void logFailure(const QString& message) const;

Q_SIGNALS:
    void mockDataChanged();
    void hostViewsChanged();
    void imageSourceChanged();

private:
    bool m_mockData = false;
    QVariantMap m_hostViews;
    OrivexViewProvider m_provider;
    QHash<QString, QUrl> m_builtinOverrides;
    QPointer<OrivexImageSource> m_imageSource;
};

} // namespace Orivex
