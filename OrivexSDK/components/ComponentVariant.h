#pragma once

#include "core/OrivexMessage.h"

#include <QVariantMap>

namespace Orivex {

// The QML form of a component, what ComponentView takes: "id" (UUID text
// without braces), "definition", "properties" and "subComponents" (a list of
// such maps, in order).
QVariantMap componentToVariant(const OrivexComponent& component);

// The reverse, for views that rebuild components (the list's sub-components).
// Missing or ill-typed keys give empty fields.
OrivexComponent componentFromVariant(const QVariantMap& map);

} // namespace Orivex
