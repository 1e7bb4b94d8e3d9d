#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

namespace Orivex {

// The object type of a record-info payload.
struct KObjectInfoType {
    QString apiName;
    std::optional<QString> label;

    // Nothing when the map is absent or its "apiName" is not a string;
    // `label` is "label" when that is a string.
    static std::optional<KObjectInfoType> fromDictionary(const std::optional<QVariantMap>& dictionary);
    // "apiName" always, "label" only when present.
    QVariantMap dictionary() const;

    bool operator==(const KObjectInfoType& other) const = default;
};

// The record-info payload of a component: an object type, a record id and a
// map of field data.
struct RecordInfoType {
    KObjectInfoType kObjectInfo;
    std::optional<QString> id;
    std::optional<QVariantMap> data;

    // Nothing when the map is absent or has no usable "kObjectInfo"; "id" and
    // "data" are taken only when they are a string and a map.
    static std::optional<RecordInfoType> fromDictionary(const std::optional<QVariantMap>& dictionary);
    // "kObjectInfo" always; "id" and "data" only when present.
    QVariantMap dictionaryRepresentation() const;
    // A copy whose data map holds bare field values: each {"value": v, ...}
    // entry becomes v; entries that are no map, have no "value", or whose
    // "value" is itself a map (a nested record) are left out.
    RecordInfoType unwrappingDataValues() const;

    bool operator==(const RecordInfoType& other) const = default;
};

} // namespace Orivex
