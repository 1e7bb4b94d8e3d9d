/*
 * Turns service messages into the one form that the type mapper renders, giving their type names a
 * common prefixed shape on the way.
 */
#include "typemapping/ComponentRepresentable.h"

namespace Orivex {

// "string" becomes "propertyType/string", while "marvane/richText" already holds a slash and stays
// as it is, so applying this twice changes nothing more.
QString prefixedTypeDescriptor(const QString& type) {
    return type.contains(QLatin1Char('/')) ? type : QStringLiteral("propertyType/") + type;
}

ComponentRespresentable
ComponentRespresentable::fromInquiry(const OrivexService::InquireCollectMessage& collect) {
    ComponentRespresentable result;
    result.typeDescriptor = prefixedTypeDescriptor(collect.targetType);
    if (collect.data) {
        result.nestedTypeDescriptor = prefixedTypeDescriptor(collect.data->type);
        result.value = collect.data->value;
        result.property = collect.data->property;
    }
    result.targetProperty = collect.targetProperty;
    return result;
}

ComponentRespresentable ComponentRespresentable::fromValue(const OrivexService::SourceTypeMessage& entry) {
    ComponentRespresentable result;
    result.typeDescriptor = prefixedTypeDescriptor(entry.type);
    result.value = entry.value;
    // An entry that does not say whether it is partial counts as complete.
    result.partial = entry.partial.value_or(false);
    return result;
}

} // namespace Orivex
