#pragma once

#include "agentservice/JSEncodableValue.h"
#include "agentservice/SourceTypeMessage.h"

#include <QString>
#include <optional>

namespace Orivex {

// One typed value of a response that the type mapper renders: an inquiry's
// collected value or a service value entry (so spelled, as the views name it).
struct ComponentRespresentable {
    // The value's type, prefixed with "propertyType/" when it holds no "/".
    QString typeDescriptor;
    // The same for the type of an inquiry's collected data; absent otherwise.
    std::optional<QString> nestedTypeDescriptor;
    std::optional<OrivexService::JSEncodableValue> value;
    // The property of an inquiry's collected data.
    std::optional<QString> property;
    // The property an inquiry asks for.
    std::optional<QString> targetProperty;
    bool partial = false;

    static ComponentRespresentable fromInquiry(const OrivexService::InquireCollectMessage& collect);
    static ComponentRespresentable fromValue(const OrivexService::SourceTypeMessage& entry);

    // The untyped form of `value`; invalid when absent or null.
    QVariant plainValue() const { return value ? value->value() : QVariant(); }
};

// "propertyType/" + type when the type holds no "/"; unchanged otherwise.
QString prefixedTypeDescriptor(const QString& type);

} // namespace Orivex
