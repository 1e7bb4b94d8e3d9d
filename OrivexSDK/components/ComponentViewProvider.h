#pragma once

#include "components/ComponentListModel.h"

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

// Where one component is drawn: the host's view, a built-in view, or nothing.
struct ComponentViewRoute {
    enum class Kind { host, builtin, empty };
    Kind kind = Kind::empty;
    QUrl url;
    bool operator==(const ComponentViewRoute&) const = default;
};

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

    // {"kind": "host"|"builtin"|"empty", "url": url} for ComponentView.
    Q_INVOKABLE QVariantMap resolve(const QVariantMap& component) const;
    // An error line of the component views: to the host logger when the
    // provider has one, to the "orivex.components" category otherwise.
    Q_INVOKABLE void logError(const QString& message) const;

    // The built-in table alone, without host hook or handed-in views, for a
    // provider without configuration (null in QML).
    static ComponentViewRoute builtinRoute(const QString& definition, const QVariantMap& properties,
                                           const std::optional<OrivexFeatureFlagSettings>& flags);
    static QVariantMap routeToVariant(const ComponentViewRoute& route);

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

// The same routing for QML code that holds no provider object.
class ComponentRouting : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QVariantMap resolve(const QVariantMap& component, QObject* provider) const;
    // resolve() of the component at `row` of `model`, read where it is kept:
    // a large component (a streamed list's whole value) is not copied out of
    // QML and back at each of its updates. An empty route out of range.
    Q_INVOKABLE QVariantMap resolveRow(const Orivex::ComponentListModel* model, int row,
                                       QObject* provider) const;
    // The component at `row` of `model` as its view is given it: the row's
    // value, less the list a list view shows as its sub-components (its
    // "value" when that is a list) when the built-in list view draws it.
    // The route it found is what the next resolveRow() of the row answers.
    Q_INVOKABLE QVariantMap shownRow(const Orivex::ComponentListModel* model, int row,
                                     QObject* provider) const;
    // The models of the record card and the record selector, owned by the
    // calling view (JavaScript ownership).
    Q_INVOKABLE QObject* makeRecordInfo(const QVariantMap& component, QObject* provider) const;
    Q_INVOKABLE QObject* makeRecordSelector(const QVariantMap& component, QObject* provider) const;
    // The attachment tile's view model, with video and audio as the internal
    // flags "enableVideoUpload" and "enableAudioUpload" allow (off when
    // absent); null, logged, without a text "url" that parses, "name" and
    // "mimeType". Owned by the calling view. A partial state of the
    // component ("isPartialResult" true) that cannot be read is not logged:
    // it is not a failure yet (the same for the form link).
    Q_INVOKABLE QObject* makeAttachment(const QVariantMap& component, QObject* provider) const;
    // The form link's title; null, logged, when "form" is missing or
    // unreadable ("formId" is not needed).
    Q_INVOKABLE QVariant formLinkTitle(const QVariantMap& component, QObject* provider) const;
    // A record name with its character references decoded (unchanged when
    // the entity table cannot be read).
    Q_INVOKABLE QString decodeEntities(const QString& text) const;

    // Two states of a component a built view draws the same: equal
    // definitions and properties (values without an equality count as
    // different).
    Q_INVOKABLE bool sameState(const QVariantMap& a, const QVariantMap& b) const;
    // Carries into `fresh`, the model a built view made of a new state of its
    // component, what the user entered or chose in `previous`, the model of
    // the earlier state `previousComponent`: a choice, typed text or a picked
    // date that differs from what that earlier state started with, where the
    // new state still offers it (otherwise `fresh` keeps its own start). An
    // e-mail draft keeps its recipient's answered look-up when the recipient
    // is the same. Models of other kinds, or of different kinds, are left
    // alone.
    Q_INVOKABLE void carryInput(QObject* previous, const QVariantMap& previousComponent, QObject* fresh,
                                QObject* provider) const;
};

} // namespace Orivex
