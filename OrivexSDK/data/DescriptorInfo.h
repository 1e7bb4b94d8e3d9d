#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Orivex {

// One type whose definition (or follow-up actions) is asked of the platform.
// Sent by the type-definition and follow-up-actions clients.
// `property` reaches a request only together with `sourceDescriptor`.
struct DescriptorInfo {
    QString descriptor;
    std::optional<QString> sourceDescriptor;
    std::optional<QString> property;

    // Keys "descriptor", "sourceDescriptor", "property"; absent members are
    // not written. Decoding throws JSONDecodingError.
    QJsonObject toJson() const;
    static DescriptorInfo fromJson(const QJsonValue& value, const QStringList& codingPath = {});

    bool operator==(const DescriptorInfo& other) const = default;
};

} // namespace Orivex
