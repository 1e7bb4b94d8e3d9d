#pragma once

#include "core/OrivexMessage.h"

#include <QVariantMap>
#include <optional>

namespace Orivex {

// The QML form of a component, what ComponentView takes: "id" (UUID text
// without braces), "definition", "properties" and "subComponents" (a list of
// such maps, in order).
QVariantMap componentToVariant(const OrivexComponent& component);

// The reverse, for views that rebuild components (the list's sub-components).
// Missing or ill-typed keys give empty fields.
OrivexComponent componentFromVariant(const QVariantMap& map);

// The value `variant` holds when it is exactly a T, read in place; null
// otherwise.
template <typename T> const T* storedValue(const QVariant& variant) {
    return variant.metaType() == QMetaType::fromType<T>() ? static_cast<const T*>(variant.constData())
                                                          : nullptr;
}

// A component's "listCount" when it is an integer from 0 to INT_MAX (what
// the chat row's model and the list views take as a count); none otherwise.
std::optional<int> listCountOf(const QVariant& count);

} // namespace Orivex
