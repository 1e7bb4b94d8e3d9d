/*
 * Turns a component tree into nested maps and back, and reads a list count out of a variant. The
 * two conversions recurse from depth 0 under one shared bound, so a tree within it keeps its
 * nesting both ways.
 */
#include "components/ComponentVariant.h"

#include <climits>

namespace Orivex {

namespace {
// Components nest only a few levels; the bound keeps outside data from
// recursing without end.
constexpr int maximumDepth = 32;

QVariantMap toVariant(const OrivexComponent& component, int depth) {
    QVariantList subComponents;
    // A component at depth 32 is still written with its own fields, but its list of sub-components
    // stays empty.
    if (depth < maximumDepth) {
        subComponents.reserve(component.subComponents.size());
        for (const OrivexComponent& sub : component.subComponents)
            subComponents.append(toVariant(sub, depth + 1));
    }
    return {
        {QStringLiteral("id"), component.id.toString(QUuid::WithoutBraces)},
        {QStringLiteral("definition"), component.definition},
        {QStringLiteral("properties"), component.properties},
        {QStringLiteral("subComponents"), subComponents},
    };
}

OrivexComponent fromVariant(const QVariantMap& map, int depth) {
    OrivexComponent component;
    component.id = QUuid::fromString(map.value(QStringLiteral("id")).toString());
    const QVariant definition = map.value(QStringLiteral("definition"));
    // The type is tested, not converted: a number under "definition" leaves the field empty
    // instead of becoming text.
    if (definition.typeId() == QMetaType::QString)
        component.definition = definition.toString();
    const QVariant properties = map.value(QStringLiteral("properties"));
    if (properties.typeId() == QMetaType::QVariantMap)
        component.properties = properties.toMap();
    const QVariant subs = map.value(QStringLiteral("subComponents"));
    if (depth < maximumDepth && subs.typeId() == QMetaType::QVariantList) {
        // Entries that are not maps are skipped, so positions can shift: a map, a text and a map
        // give two sub-components.
        for (const QVariant& sub : subs.toList())
            if (sub.typeId() == QMetaType::QVariantMap)
                component.subComponents.append(fromVariant(sub.toMap(), depth + 1));
    }
    return component;
}
} // namespace

QVariantMap componentToVariant(const OrivexComponent& component) {
    return toVariant(component, 0);
}

OrivexComponent componentFromVariant(const QVariantMap& map) {
    return fromVariant(map, 0);
}

// Goes by the stored type first: a double 3.0 or a text "3" gives none, although both could be
// converted. An integer must then fit the range: 0 passes, while -1 and 2147483648 give none.
std::optional<int> listCountOf(const QVariant& count) {
    switch (count.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        break;
    case QMetaType::ULongLong:
        if (count.toULongLong() > quint64(INT_MAX))
            return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    const qint64 value = count.toLongLong();
    if (value < 0 || value > INT_MAX)
        return std::nullopt;
    return int(value);
}

} // namespace Orivex
