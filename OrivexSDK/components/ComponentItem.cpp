/*
 * Converts components between their map form and the typed item. fromVariant() unwraps an item, a
 * map or a JavaScript value, and maps end in fromMap(), which fills a field only from a value
 * stored with that field's type. The same functions are registered as meta-type converters when
 * the library loads, so a QVariant or QML conversion gives what a direct call gives.
 */
#include "components/ComponentItem.h"

#include "components/ComponentListModel.h"
#include "components/ComponentVariant.h"

#include <QJSValue>

namespace Orivex {

using namespace Qt::StringLiterals;

namespace {

// Looks at the stored type and does not convert: a number 7 under "id" leaves the id empty, not
// "7".
template <typename T> T typedValue(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    if (const T* stored = storedValue<T>(value))
        return *stored;
    return T();
}

} // namespace

ComponentItem ComponentItem::fromMap(const QVariantMap& map) {
    ComponentItem item;
    item.id = typedValue<QString>(map, u"id"_s);
    item.definition = typedValue<QString>(map, u"definition"_s);
    item.properties = typedValue<QVariantMap>(map, u"properties"_s);
    item.subComponents = typedValue<QVariantList>(map, u"subComponents"_s);
    return item;
}

ComponentItem ComponentItem::fromVariant(const QVariant& value) {
    if (const ComponentItem* item = storedValue<ComponentItem>(value))
        return *item;
    if (const QVariantMap* map = storedValue<QVariantMap>(value))
        return fromMap(*map);
    if (const QJSValue* js = storedValue<QJSValue>(value))
        return fromVariant(js->toVariant());
    return {};
}

QVariantMap ComponentItem::toVariant() const {
    return {{u"id"_s, id},
            {u"definition"_s, definition},
            {u"properties"_s, properties},
            {u"subComponents"_s, subComponents}};
}

// Only a stored bool counts; the text "true" or the number 1 leaves the component treated as
// complete.
bool ComponentItem::isPartialResult() const {
    const auto it = properties.constFind(u"isPartialResult"_s);
    return it != properties.cend() && it->typeId() == QMetaType::Bool && it->toBool();
}

int ComponentItem::listCount() const {
    const auto it = properties.constFind(u"listCount"_s);
    return it == properties.cend() ? -1 : listCountOf(*it).value_or(-1);
}

bool ComponentItem::operator==(const ComponentItem& other) const {
    // The cheap strings are compared first. Passing the map and list as QVariants shares their
    // data, so the shortcut for shared values still applies.
    return id == other.id && definition == other.definition &&
           sameComponentValue(properties, other.properties) &&
           sameComponentValue(subComponents, other.subComponents);
}

void registerComponentItemConversions() {
    // The static makes a repeated call harmless: each converter pair is registered once, however
    // often this runs.
    static const bool registered = [] {
        QMetaType::registerConverter<QVariantMap, ComponentItem>(&ComponentItem::fromMap);
        QMetaType::registerConverter<QJSValue, ComponentItem>(
            [](const QJSValue& value) { return ComponentItem::fromVariant(value.toVariant()); });
        QMetaType::registerConverter<ComponentItem, QVariantMap>(&ComponentItem::toVariant);
        return true;
    }();
    Q_UNUSED(registered)
}

namespace {
// Before any view assigns a map to an item.
void registerComponentItemAtLoad() {
    registerComponentItemConversions();
}
Q_CONSTRUCTOR_FUNCTION(registerComponentItemAtLoad)
} // namespace

} // namespace Orivex
