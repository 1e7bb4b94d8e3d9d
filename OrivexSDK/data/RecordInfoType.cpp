/*
 * Converts record-info payloads between untyped variant maps and typed structs, and flattens their
 * field data. Reading works from the outer map inwards: a payload without a usable object type is
 * rejected whole, while a wrongly typed optional member is merely dropped. Writing mirrors this,
 * so an absent optional leaves no key behind.
 */
#include "data/RecordInfoType.h"

#include <QMetaType>

using namespace Qt::StringLiterals;

namespace Orivex {

namespace {

// Compares the exact type id instead of asking whether the variant converts, so a number 5 is not
// taken as the text "5". A missing key yields an invalid variant, which fails here too.
bool isString(const QVariant& value) {
    return value.metaType().id() == QMetaType::QString;
}
bool isMap(const QVariant& value) {
    return value.metaType().id() == QMetaType::QVariantMap;
}

} // namespace

std::optional<KObjectInfoType> KObjectInfoType::fromDictionary(const std::optional<QVariantMap>& dictionary) {
    if (!dictionary)
        return std::nullopt;
    const QVariant apiName = dictionary->value(u"apiName"_s);
    if (!isString(apiName))
        return std::nullopt;
    KObjectInfoType result;
    result.apiName = apiName.toString();
    const QVariant label = dictionary->value(u"label"_s);
    if (isString(label))
        result.label = label.toString();
    return result;
}

QVariantMap KObjectInfoType::dictionary() const {
    QVariantMap result{{u"apiName"_s, apiName}};
    if (label)
        result.insert(u"label"_s, *label);
    return result;
}

std::optional<RecordInfoType> RecordInfoType::fromDictionary(const std::optional<QVariantMap>& dictionary) {
    if (!dictionary)
        return std::nullopt;
    const QVariant objectInfo = dictionary->value(u"kObjectInfo"_s);
    const auto kObjectInfo =
        KObjectInfoType::fromDictionary(isMap(objectInfo) ? std::optional(objectInfo.toMap()) : std::nullopt);
    if (!kObjectInfo)
        return std::nullopt;
    RecordInfoType result{*kObjectInfo, std::nullopt, std::nullopt};
    const QVariant id = dictionary->value(u"id"_s);
    if (isString(id))
        result.id = id.toString();
    const QVariant data = dictionary->value(u"data"_s);
    if (isMap(data))
        result.data = data.toMap();
    return result;
}

QVariantMap RecordInfoType::dictionaryRepresentation() const {
    QVariantMap result{{u"kObjectInfo"_s, kObjectInfo.dictionary()}};
    if (id)
        result.insert(u"id"_s, *id);
    if (data)
        result.insert(u"data"_s, *data);
    return result;
}

RecordInfoType RecordInfoType::unwrappingDataValues() const {
    RecordInfoType result{kObjectInfo, id, std::nullopt};
    if (!data)
        return result;
    QVariantMap values;
    for (auto it = data->begin(); it != data->end(); ++it) {
        if (!isMap(it.value()))
            continue;
        const QVariantMap entry = it.value().toMap();
        const auto value = entry.constFind(u"value"_s);
        // The end check must come first because the right side dereferences the iterator. From
        // {"Amount": {"value": 5}, "Count": 3, "Note": {}} only Amount survives, as the bare 5.
        if (value == entry.constEnd() || isMap(*value))
            continue;
        values.insert(it.key(), *value);
    }
    // Set even when no entry survived: an empty map means data was present, while nullopt means
    // there was none.
    result.data = values;
    return result;
}

} // namespace Orivex
