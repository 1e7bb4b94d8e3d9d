#pragma once

#include <QMetaType>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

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
