/*
 * Converts a descriptor record to and from a JSON object, using the same three keys both ways so
 * that written output can be read back.
 */
#include "data/DescriptorInfo.h"

#include "data/JSONDecoding.h"

namespace Orivex {

QJsonObject DescriptorInfo::toJson() const {
    QJsonObject object{{QStringLiteral("descriptor"), descriptor}};
    // Tests presence, not content: an engaged but empty string is still written as "".
    if (sourceDescriptor)
        object.insert(QStringLiteral("sourceDescriptor"), *sourceDescriptor);
    if (property)
        object.insert(QStringLiteral("property"), *property);
    return object;
}

DescriptorInfo DescriptorInfo::fromJson(const QJsonValue& value, const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    DescriptorInfo info;
    // Only this key is mandatory; the other two may stay unset.
    info.descriptor = reader.requiredString(QStringLiteral("descriptor"));
    info.sourceDescriptor = reader.optionalString(QStringLiteral("sourceDescriptor"));
    info.property = reader.optionalString(QStringLiteral("property"));
    return info;
}

} // namespace Orivex
