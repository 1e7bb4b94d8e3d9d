/*
 * Decodes and encodes records in two shapes, the kit's own and the UI-API one, and looks up field
 * values inside the kit's shape. Each fromJson wraps its input in a keyed reader, passes the
 * coding path along and hands nested members to the fromJson of their own type, so decoding runs
 * depth first from a record through its child collections to their records. Nothing here catches a
 * decoding error, so one thrown by a nested member ends the whole call. The lookups work on the
 * untyped field map left by decoding and report a miss as an invalid QVariant instead of throwing.
 */
#include "data/RecordRepresentations.h"

#include "data/JSONDecoding.h"
#include "data/UntypedJSON.h"

#include <QJsonArray>

namespace Orivex {

namespace {
// Keeps the key in the output with an explicit null, so readers of the encoded record find the
// member whether or not it was set.
QJsonValue optionalOrNull(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
} // namespace

// MARK: OrivexListDisplayColumn

OrivexListDisplayColumn OrivexListDisplayColumn::fromJson(const QJsonValue& json,
                                                          const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    OrivexListDisplayColumn column;
    column.fieldApiName = reader.requiredString(QStringLiteral("fieldApiName"));
    column.label = reader.requiredString(QStringLiteral("label"));
    return column;
}

QJsonObject OrivexListDisplayColumn::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("fieldApiName"), fieldApiName);
    object.insert(QStringLiteral("label"), label);
    return object;
}

// MARK: OrivexRecordRepresentation

OrivexRecordRepresentation OrivexRecordRepresentation::fromJson(const QJsonValue& json,
                                                                const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    OrivexRecordRepresentation record;
    record.recordId = reader.requiredString(QStringLiteral("recordId"));
    record.objectType = reader.requiredString(QStringLiteral("objectType"));
    record.iconUrl = reader.tolerantString(QStringLiteral("iconUrl"));
    record.iconColor = reader.tolerantString(QStringLiteral("iconColor"));
    // The lambda forwards the path it is given, so that each column is decoded with a location
    // below "displayFields" and not below the record's root.
    record.displayFields = reader.required<QList<OrivexListDisplayColumn>>(
        QStringLiteral("displayFields"), [](const QJsonValue& value, const QStringList& path) {
            return json::toList<OrivexListDisplayColumn>(value, path, &OrivexListDisplayColumn::fromJson);
        });
    // Field entries stay untyped because their "value" can be text, a number or a whole related
    // record; getValueForFieldAPI interprets them later.
    record.fields = decodeAnyDictionary(
        json::toObject(reader.required(QStringLiteral("fields")), reader.pathFor(QStringLiteral("fields"))));

    // Read from the raw object, bypassing the reader's typed accessors, because aliases are
    // optional here: a missing, null or non-object "fieldmap" leaves the member unset and the
    // record still decodes.
    const QJsonValue fieldmap = reader.object().value(QStringLiteral("fieldmap"));
    if (fieldmap.isObject()) {
        QMap<QString, QString> aliases;
        bool allText = true;
        const QJsonObject object = fieldmap.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it->isString()) {
                allText = false;
                break;
            }
            aliases.insert(it.key(), it->toString());
        }
        // Aliases are taken all or none. {"title": "Name", "size": 3} leaves `fieldmap` unset,
        // although "title" alone would have been usable, while an empty object gives a present but
        // empty map.
        if (allText)
            record.fieldmap = aliases;
    }
    return record;
}

QJsonObject OrivexRecordRepresentation::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("recordId"), recordId);
    object.insert(QStringLiteral("objectType"), objectType);
    object.insert(QStringLiteral("iconUrl"), optionalOrNull(iconUrl));
    object.insert(QStringLiteral("iconColor"), optionalOrNull(iconColor));
    QJsonArray columns;
    for (const auto& column : displayFields)
        columns.append(column.toJson());
    object.insert(QStringLiteral("displayFields"), columns);
    // The starting path names "fields", giving the encoder a location for a value it cannot
    // represent; its error passes through to the caller of toJson.
    object.insert(QStringLiteral("fields"),
                  encodeAnyDictionary(fields, {JSONCodingKeys(QStringLiteral("fields"))}));
    if (fieldmap) {
        QJsonObject aliases;
        for (auto it = fieldmap->begin(); it != fieldmap->end(); ++it)
            aliases.insert(it.key(), it.value());
        object.insert(QStringLiteral("fieldmap"), aliases);
    } else {
        // Null decodes back to an unset `fieldmap`, since fromJson accepts nothing but an object
        // there.
        object.insert(QStringLiteral("fieldmap"), QJsonValue(QJsonValue::Null));
    }
    return object;
}

// Two copies of a record with different field values compare equal, so this operator cannot be
// used to detect that a record's contents changed.
bool OrivexRecordRepresentation::operator==(const OrivexRecordRepresentation& other) const {
    return recordId == other.recordId && objectType == other.objectType && iconUrl == other.iconUrl &&
           iconColor == other.iconColor;
}

// Walks one path part per pass, with `current` as the field map of the record reached so far. For
// "Owner.Name" the first pass finds that the "value" of Owner is a record and moves into its
// "fields"; the second finds the "value" of Name there and returns it. An unknown part, or an
// entry without a valid "value", gives an invalid QVariant. An empty path splits into one empty
// part and is looked up under the empty key.
QVariant OrivexRecordRepresentation::getValueForFieldAPI(const QString& path) const {
    const QStringList parts = path.split(u'.');
    QVariantMap current = fields;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QVariant entry = current.value(parts.at(i));
        if (entry.typeId() != QMetaType::QVariantMap)
            return {};
        const QVariantMap entryMap = entry.toMap();
        const auto found = entryMap.constFind(QStringLiteral("value"));
        if (found == entryMap.constEnd() || !found->isValid())
            return {};
        const QVariant value = *found;
        if (value.typeId() == QMetaType::QVariantMap) {
            const QVariant related = value.toMap().value(QStringLiteral("fields"));
            if (related.typeId() == QMetaType::QVariantMap) {
                // The path stops on the related record itself, as "Owner" alone does. Callers have
                // to name one of its fields.
                if (i == parts.size() - 1)
                    return {};
                current = related.toMap();
                continue;
            }
        }
        // Reached by plain values and also by maps without a "fields" map, which are returned
        // whole. Path parts still left are ignored: when Name holds text, "Name.Other" returns
        // that text.
        return value;
    }
    return {};
}

QVariant OrivexRecordRepresentation::getValueForMappedField(const QString& name) const {
    // An alias decides the result for good: its target is looked up as a single key, with no
    // dotted walk, and a target missing from `fields` gives an invalid QVariant and not a second
    // try by path. The two routes also differ in form, since the alias yields the entry map with
    // its "value" inside and the path walk yields the bare value.
    if (fieldmap && !fieldmap->isEmpty() && fieldmap->contains(name))
        return fields.value(fieldmap->value(name));
    return getValueForFieldAPI(name);
}

// MARK: OrivexUIAPIFieldValues

OrivexUIAPIFieldValues OrivexUIAPIFieldValues::fromJson(const QJsonValue& json,
                                                        const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    OrivexUIAPIFieldValues result;
    result.displayValue = reader.tolerantString(QStringLiteral("displayValue"));
    // The type of the JSON value picks the variant type. Null and absent match no branch, so
    // `value` stays invalid and no error is raised.
    const QJsonValue value = reader.object().value(QStringLiteral("value"));
    if (value.isString()) {
        result.value = value.toString();
    } else if (value.isBool()) {
        result.value = value.toBool();
    } else if (value.isObject()) {
        result.value = decodeAnyDictionary(value.toObject());
    } else if (value.isDouble()) {
        // JSON has a single number type, so whole numbers are separated here: 5 can become a
        // qint64, while 2.5 stays a double. Code that checks the variant's type has to expect
        // both.
        if (const auto integer = json::exactInteger(value))
            result.value = QVariant::fromValue<qint64>(*integer);
        else
            result.value = value.toDouble();
    } else if (value.isArray()) {
        result.value = decodeAnyArray(value.toArray());
    }
    return result;
}

// MARK: OrivexUIAPIRecordTypeInfo

OrivexUIAPIRecordTypeInfo OrivexUIAPIRecordTypeInfo::fromJson(const QJsonValue& json,
                                                              const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    OrivexUIAPIRecordTypeInfo info;
    info.available = reader.requiredBool(QStringLiteral("available"));
    info.defaultRecordTypeMapping = reader.requiredBool(QStringLiteral("defaultRecordTypeMapping"));
    info.master = reader.requiredBool(QStringLiteral("master"));
    info.name = reader.requiredString(QStringLiteral("name"));
    info.recordTypeId = reader.optionalString(QStringLiteral("recordTypeId"));
    return info;
}

QJsonObject OrivexUIAPIRecordTypeInfo::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("available"), available);
    object.insert(QStringLiteral("defaultRecordTypeMapping"), defaultRecordTypeMapping);
    object.insert(QStringLiteral("master"), master);
    object.insert(QStringLiteral("name"), name);
    // Left out when absent, unlike the icon members of OrivexRecordRepresentation, which are
    // written as null.
    if (recordTypeId)
        object.insert(QStringLiteral("recordTypeId"), *recordTypeId);
    return object;
}

// MARK: OrivexUIAPIRecordCollection

OrivexUIAPIRecordCollection OrivexUIAPIRecordCollection::fromJson(const QJsonValue& json,
                                                                  const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    OrivexUIAPIRecordCollection collection;
    collection.count = reader.requiredInt(QStringLiteral("count"));
    collection.currentPageToken = reader.requiredString(QStringLiteral("currentPageToken"));
    collection.currentPageUrl = reader.requiredString(QStringLiteral("currentPageUrl"));
    collection.nextPageToken = reader.optionalString(QStringLiteral("nextPageToken"));
    collection.nextPageUrl = reader.optionalString(QStringLiteral("nextPageUrl"));
    collection.previousPageToken = reader.optionalString(QStringLiteral("previousPageToken"));
    collection.previousPageUrl = reader.optionalString(QStringLiteral("previousPageUrl"));
    // Child records are decoded into the kit's form, so each must carry "recordId", "objectType"
    // and "displayFields", not the "id" and "apiName" of the enclosing UI-API record.
    collection.records = reader.required<QList<OrivexRecordRepresentation>>(
        QStringLiteral("records"), [](const QJsonValue& value, const QStringList& path) {
            return json::toList<OrivexRecordRepresentation>(value, path,
                                                            &OrivexRecordRepresentation::fromJson);
        });
    return collection;
}

// MARK: OrivexUIAPIRecord

OrivexUIAPIRecord OrivexUIAPIRecord::fromJson(const QJsonValue& json, const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    OrivexUIAPIRecord record;
    record.apiName = reader.requiredString(QStringLiteral("apiName"));
    // Keyed by relationship name as found in the reply, one page for each. The member itself is
    // required even for a record without children.
    record.childRelationships = reader.required<QMap<QString, OrivexUIAPIRecordCollection>>(
        QStringLiteral("childRelationships"), [](const QJsonValue& value, const QStringList& path) {
            return json::toMap<OrivexUIAPIRecordCollection>(value, path,
                                                            &OrivexUIAPIRecordCollection::fromJson);
        });
    record.eTag = reader.requiredString(QStringLiteral("eTag"));
    record.weakEtag = reader.requiredInt(QStringLiteral("weakEtag"));
    // Unlike the untyped `fields` of the kit's form, each entry becomes an OrivexUIAPIFieldValues,
    // so the dotted path lookup does not apply to this map.
    record.fields = reader.required<QMap<QString, OrivexUIAPIFieldValues>>(
        QStringLiteral("fields"), [](const QJsonValue& value, const QStringList& path) {
            return json::toMap<OrivexUIAPIFieldValues>(value, path, &OrivexUIAPIFieldValues::fromJson);
        });
    record.id = reader.requiredString(QStringLiteral("id"));
    record.lastModifiedById = reader.optionalString(QStringLiteral("lastModifiedById"));
    record.lastModifiedDate = reader.optionalString(QStringLiteral("lastModifiedDate"));
    record.recordTypeId = reader.optionalString(QStringLiteral("recordTypeId"));
    record.recordTypeInfo = reader.optional<OrivexUIAPIRecordTypeInfo>(QStringLiteral("recordTypeInfo"),
                                                                       &OrivexUIAPIRecordTypeInfo::fromJson);
    record.systemModstamp = reader.optionalString(QStringLiteral("systemModstamp"));
    return record;
}

} // namespace Orivex
