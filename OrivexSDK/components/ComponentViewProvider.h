#pragma once

#include "client/OrivexViewProvider.h"
#include "core/OrivexMessage.h"

#include <QHash>
#include <QObject>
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
public:
    explicit ComponentViewProvider(QObject* parent = nullptr);
    ComponentViewProvider(OrivexViewProvider provider, QObject* parent = nullptr);

    const OrivexViewProvider& provider() const { return m_provider; }

    // Replaces the built-in view of one definition (an id of the table).
    void setBuiltinView(const QString& definition, const QUrl& url);

    ComponentViewRoute route(const QString& definition, const QVariantMap& properties) const;

    // {"kind": "host"|"builtin"|"empty", "url": url} for ComponentView.
    Q_INVOKABLE QVariantMap resolve(const QVariantMap& component) const;

    // The built-in table alone, without host hook or handed-in views, for a
    // provider without configuration (null in QML).
    static ComponentViewRoute builtinRoute(const QString& definition, const QVariantMap& properties,
                                           const std::optional<OrivexFeatureFlagSettings>& flags);
    static QVariantMap routeToVariant(const ComponentViewRoute& route);

private:
    OrivexViewProvider m_provider;
    QHash<QString, QUrl> m_builtinOverrides;
};

// The same routing for QML code that holds no provider object.
class ComponentRouting : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QVariantMap resolve(const QVariantMap& component, QObject* provider) const;
};

} // namespace Orivex
