#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// One component as its view is given it: the parts of the map form (see
// componentToVariant()) as typed fields. A chat row's components reach their
// views without their sub-components (the row's model of them serves those
// views); a component handed in directly keeps them.
//
// A map (the map form, from C++ or a JavaScript object) converts to an item:
// keys of another type than the field's are left empty.
struct ComponentItem {
    Q_GADGET
    QML_VALUE_TYPE(componentItem)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString definition MEMBER definition CONSTANT)
    Q_PROPERTY(QVariantMap properties MEMBER properties CONSTANT)
    Q_PROPERTY(QVariantList subComponents MEMBER subComponents CONSTANT)
    // The component is a streamed state that may still be cut: its
    // properties' "isPartialResult" is true.
    Q_PROPERTY(bool isPartialResult READ isPartialResult CONSTANT)
    // Its properties' "listCount" when that is an integer a count can be
    // (0 to INT_MAX), else -1.
    Q_PROPERTY(int listCount READ listCount CONSTANT)

public:
    QString id;
    QString definition;
    QVariantMap properties;
    QVariantList subComponents;

    static ComponentItem fromVariant(const QVariant& value);
    static ComponentItem fromMap(const QVariantMap& map);
    // The map form: "id", "definition", "properties" and "subComponents".
    Q_INVOKABLE QVariantMap toVariant() const;

    bool isPartialResult() const;
    int listCount() const;

    // Equal parts; values that share their data are equal without a walk.
    bool operator==(const ComponentItem& other) const;
};

// Registers the conversions between the map form and ComponentItem with the
// meta-type system (done once when the library loads).
void registerComponentItemConversions();

namespace ComponentRoutes {
Q_NAMESPACE
QML_NAMED_ELEMENT(ComponentRoute)
// Where one component is drawn: the host's view, a view of the kit (the
// built-in table or one a higher layer handed in), or nothing.
enum class ComponentRoute { Host, BuiltIn, Empty };
Q_ENUM_NS(ComponentRoute)
} // namespace ComponentRoutes
using ComponentRoute = ComponentRoutes::ComponentRoute;

// The view that draws one component: where it comes from and its file. An
// empty route has no URL.
struct ComponentViewRoute {
    Q_GADGET
    QML_VALUE_TYPE(componentViewRoute)
    Q_PROPERTY(Orivex::ComponentRoutes::ComponentRoute kind MEMBER kind CONSTANT)
    Q_PROPERTY(QUrl url MEMBER url CONSTANT)
public:
    ComponentRoute kind = ComponentRoute::Empty;
    QUrl url;
    bool operator==(const ComponentViewRoute&) const = default;
};

} // namespace Orivex
