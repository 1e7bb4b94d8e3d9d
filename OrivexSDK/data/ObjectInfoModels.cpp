/*
 * Converts the UI-API object information structs to and from JSON. Decoding runs from the object
 * information down: a fromJson wraps its value in a JSONKeyedReader, reads the keys one at a time
 * and passes nested values, with a coding path, to the fromJson of the nested type. Encoding walks
 * the same tree, a parent's toJson calling toJson on its children. Members held in std::optional
 * use the optional reads and are left out when unset; the others are read as required and written
 * unconditionally. A key changed in one direction therefore needs the same change in the other, or
 * the value no longer survives a round trip.
 */
#include "data/ObjectInfoModels.h"

#include "data/JSONDecoding.h"

#include <QJsonArray>

namespace Orivex {

namespace {
// Tests whether a value is held, not what the value is. An optional<bool> holding false is
// written, so createable = false gives "createable": false, while an unset createable leaves no
// key at all. T must be convertible to QJsonValue, as QString and bool are.
template <typename T>
void insertIfPresent(QJsonObject& object, const QString& key, const std::optional<T>& value) {
    if (value)
        object.insert(key, *value);
}

// QJsonValue cannot be built from a QStringList, so the template would not compile for this type.
// Overload resolution prefers this non-template function when both match. A list that is present
// but empty is still written, as [].
void insertIfPresent(QJsonObject& object, const QString& key, const std::optional<QStringList>& value) {
    if (value)
        object.insert(key, QJsonArray::fromStringList(*value));
}
} // namespace

// MARK: OrivexUIAPIReferenceToInfo

OrivexUIAPIReferenceToInfo OrivexUIAPIReferenceToInfo::fromJson(const QJsonValue& json,
                                                                const QStringList& codingPath) {
    // The result is built in a local and returned only after the last key has been read, so an
    // exception from the reader leaves the caller with no half-filled value. The other fromJson
    // functions here follow the same pattern.
    const JSONKeyedReader reader(json, codingPath);
    OrivexUIAPIReferenceToInfo info;
    info.apiName = reader.requiredString(QStringLiteral("apiName"));
    info.nameFields = reader.requiredStringList(QStringLiteral("nameFields"));
    return info;
}

QJsonObject OrivexUIAPIReferenceToInfo::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("apiName"), apiName);
    // An empty list is written as [] and keeps its key, because fromJson reads "nameFields" as a
    // required key.
    object.insert(QStringLiteral("nameFields"), QJsonArray::fromStringList(nameFields));
    return object;
}

// MARK: OrivexUIAPIFilteredLookupInfo

OrivexUIAPIFilteredLookupInfo OrivexUIAPIFilteredLookupInfo::fromJson(const QJsonValue& json,
                                                                      const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    OrivexUIAPIFilteredLookupInfo info;
    // These three keys are read as required, so the false initialisers in the struct are not a
    // fallback for a key that is absent from the JSON.
    info.controllingFields = reader.requiredStringList(QStringLiteral("controllingFields"));
    info.dependent = reader.requiredBool(QStringLiteral("dependent"));
    info.optionalFilter = reader.requiredBool(QStringLiteral("optionalFilter"));
    return info;
}

QJsonObject OrivexUIAPIFilteredLookupInfo::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("controllingFields"), QJsonArray::fromStringList(controllingFields));
    // Both flags are written even when false, since decoding requires their keys.
    object.insert(QStringLiteral("dependent"), dependent);
    object.insert(QStringLiteral("optionalFilter"), optionalFilter);
    return object;
}

// MARK: OrivexUIAPIChildRelationship

OrivexUIAPIChildRelationship OrivexUIAPIChildRelationship::fromJson(const QJsonValue& json,
                                                                    const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    OrivexUIAPIChildRelationship relationship;
    relationship.childObjectApiName = reader.requiredString(QStringLiteral("childObjectApiName"));
    relationship.fieldName = reader.requiredString(QStringLiteral("fieldName"));
    // The two junction lists are required like the names. A relationship without junctions has to
    // carry empty arrays for them rather than leave the keys out.
    relationship.junctionIdListNames = reader.requiredStringList(QStringLiteral("junctionIdListNames"));
    relationship.junctionReferenceTo = reader.requiredStringList(QStringLiteral("junctionReferenceTo"));
    relationship.relationshipName = reader.requiredString(QStringLiteral("relationshipName"));
    return relationship;
}

// QJsonObject keeps its keys sorted, so the order of the insert calls does not affect the output.
// It follows the order of the reads in fromJson, which makes the two easy to compare.
QJsonObject OrivexUIAPIChildRelationship::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("childObjectApiName"), childObjectApiName);
    object.insert(QStringLiteral("fieldName"), fieldName);
    object.insert(QStringLiteral("junctionIdListNames"), QJsonArray::fromStringList(junctionIdListNames));
    object.insert(QStringLiteral("junctionReferenceTo"), QJsonArray::fromStringList(junctionReferenceTo));
    object.insert(QStringLiteral("relationshipName"), relationshipName);
    return object;
}

// MARK: OrivexUIAPIThemeInfo

OrivexUIAPIThemeInfo OrivexUIAPIThemeInfo::fromJson(const QJsonValue& json, const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    OrivexUIAPIThemeInfo theme;
    theme.color = reader.requiredString(QStringLiteral("color"));
    // The only optional key of a theme. MockDataProvider::ObjectInfo::Theme differs here: it holds
    // the icon URL as a plain string, and its model requires every key.
    theme.iconUrl = reader.optionalString(QStringLiteral("iconUrl"));
    return theme;
}

QJsonObject OrivexUIAPIThemeInfo::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("color"), color);
    // A theme with the colour "747E96" and no icon URL becomes {"color": "747E96"}, without a null
    // entry for the URL.
    insertIfPresent(object, QStringLiteral("iconUrl"), iconUrl);
    return object;
}

// MARK: OrivexUIAPIFields

OrivexUIAPIFields OrivexUIAPIFields::fromJson(const QJsonValue& json, const QStringList& codingPath) {
    // The reads do not depend on one another. Their order only decides which key is reported first
    // when several are bad, because the first exception ends the decoding.
    const JSONKeyedReader reader(json, codingPath);
    OrivexUIAPIFields field;
    field.apiName = reader.requiredString(QStringLiteral("apiName"));
    field.calculated = reader.requiredBool(QStringLiteral("calculated"));
    field.compound = reader.requiredBool(QStringLiteral("compound"));
    field.compoundComponentName = reader.optionalString(QStringLiteral("compoundComponentName"));
    field.compoundFieldName = reader.optionalString(QStringLiteral("compoundFieldName"));
    field.controllerName = reader.optionalString(QStringLiteral("controllerName"));
    field.controllingFields = reader.optionalStringList(QStringLiteral("controllingFields"));
    // Optional here although "updateable" below is required. An absent key stays unset and is not
    // turned into false, so callers can tell "not stated" from "no".
    field.createable = reader.optionalBool(QStringLiteral("createable"));
    field.custom = reader.requiredBool(QStringLiteral("custom"));
    field.dataType = reader.requiredString(QStringLiteral("dataType"));
    field.externalId = reader.optionalBool(QStringLiteral("externalId"));
    field.extraTypeInfo = reader.optionalString(QStringLiteral("extraTypeInfo"));
    field.filterable = reader.requiredBool(QStringLiteral("filterable"));
    // The nested fromJson already has the (value, path) form the reader calls, so it can be passed
    // directly without a lambda.
    field.filteredLookupInfo = reader.optional<OrivexUIAPIFilteredLookupInfo>(
        QStringLiteral("filteredLookupInfo"), &OrivexUIAPIFilteredLookupInfo::fromJson);
    field.highScaleNumber = reader.requiredBool(QStringLiteral("highScaleNumber"));
    field.htmlFormatted = reader.requiredBool(QStringLiteral("htmlFormatted"));
    field.inlineHelpText = reader.optionalString(QStringLiteral("inlineHelpText"));
    field.label = reader.requiredString(QStringLiteral("label"));
    // Length, precision and scale are required for every field, whatever its data type, so a field
    // that has no use for them must still carry the numbers.
    field.length = reader.requiredInt(QStringLiteral("length"));
    field.maskType = reader.optionalString(QStringLiteral("maskType"));
    field.nameField = reader.requiredBool(QStringLiteral("nameField"));
    field.polymorphicForeignKey = reader.requiredBool(QStringLiteral("polymorphicForeignKey"));
    field.precision = reader.requiredInt(QStringLiteral("precision"));
    field.reference = reader.requiredBool(QStringLiteral("reference"));
    field.referenceTargetField = reader.optionalString(QStringLiteral("referenceTargetField"));
    // Three outcomes stay distinct in the member: unset, a list without entries, and a list with
    // targets. Code that only asks whether the optional is set will also accept the empty list.
    field.referenceToInfos = reader.optional<QList<OrivexUIAPIReferenceToInfo>>(
        QStringLiteral("referenceToInfos"), [](const QJsonValue& value, const QStringList& path) {
            // json::toList needs the element decoder as a third argument, while the reader calls
            // back with only a value and a path. The lambda closes that gap and hands on the path
            // it was given.
            return json::toList<OrivexUIAPIReferenceToInfo>(value, path,
                                                            &OrivexUIAPIReferenceToInfo::fromJson);
        });
    field.relationshipName = reader.optionalString(QStringLiteral("relationshipName"));
    field.required = reader.requiredBool(QStringLiteral("required"));
    field.searchPrefilterable = reader.requiredBool(QStringLiteral("searchPrefilterable"));
    field.scale = reader.requiredInt(QStringLiteral("scale"));
    field.sortable = reader.requiredBool(QStringLiteral("sortable"));
    field.unique = reader.requiredBool(QStringLiteral("unique"));
    field.updateable = reader.requiredBool(QStringLiteral("updateable"));
    return field;
}

// Mirrors fromJson key by key. A default-constructed field still writes every required key, with
// empty strings, false and 0, and none of the optional ones.
QJsonObject OrivexUIAPIFields::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("apiName"), apiName);
    object.insert(QStringLiteral("calculated"), calculated);
    object.insert(QStringLiteral("compound"), compound);
    insertIfPresent(object, QStringLiteral("compoundComponentName"), compoundComponentName);
    insertIfPresent(object, QStringLiteral("compoundFieldName"), compoundFieldName);
    insertIfPresent(object, QStringLiteral("controllerName"), controllerName);
    // Resolves to the QStringList overload of insertIfPresent; the other optional members written
    // through it here use the template.
    insertIfPresent(object, QStringLiteral("controllingFields"), controllingFields);
    insertIfPresent(object, QStringLiteral("createable"), createable);
    object.insert(QStringLiteral("custom"), custom);
    object.insert(QStringLiteral("dataType"), dataType);
    insertIfPresent(object, QStringLiteral("externalId"), externalId);
    insertIfPresent(object, QStringLiteral("extraTypeInfo"), extraTypeInfo);
    object.insert(QStringLiteral("filterable"), filterable);
    // Written by hand because insertIfPresent needs a value that converts to QJsonValue, and this
    // struct only does so through its toJson.
    if (filteredLookupInfo)
        object.insert(QStringLiteral("filteredLookupInfo"), filteredLookupInfo->toJson());
    object.insert(QStringLiteral("highScaleNumber"), highScaleNumber);
    object.insert(QStringLiteral("htmlFormatted"), htmlFormatted);
    insertIfPresent(object, QStringLiteral("inlineHelpText"), inlineHelpText);
    object.insert(QStringLiteral("label"), label);
    object.insert(QStringLiteral("length"), length);
    insertIfPresent(object, QStringLiteral("maskType"), maskType);
    object.insert(QStringLiteral("nameField"), nameField);
    object.insert(QStringLiteral("polymorphicForeignKey"), polymorphicForeignKey);
    object.insert(QStringLiteral("precision"), precision);
    object.insert(QStringLiteral("reference"), reference);
    insertIfPresent(object, QStringLiteral("referenceTargetField"), referenceTargetField);
    // The key depends on the optional being set, not on the list having entries: a set but empty
    // list gives "referenceToInfos": [], an unset one gives no key.
    if (referenceToInfos) {
        QJsonArray infos;
        for (const auto& info : *referenceToInfos)
            infos.append(info.toJson());
        // Inserted after the loop because the object stores a copy of the array; entries appended
        // to infos later would not reach it.
        object.insert(QStringLiteral("referenceToInfos"), infos);
    }
    insertIfPresent(object, QStringLiteral("relationshipName"), relationshipName);
    object.insert(QStringLiteral("required"), required);
    object.insert(QStringLiteral("searchPrefilterable"), searchPrefilterable);
    object.insert(QStringLiteral("scale"), scale);
    object.insert(QStringLiteral("sortable"), sortable);
    object.insert(QStringLiteral("unique"), unique);
    object.insert(QStringLiteral("updateable"), updateable);
    return object;
}

// MARK: OrivexUIAPIObjectInfo

OrivexUIAPIObjectInfo OrivexUIAPIObjectInfo::fromJson(const QJsonValue& json, const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    OrivexUIAPIObjectInfo info;
    info.apiName = reader.requiredString(QStringLiteral("apiName"));
    info.associateEntityType = reader.optionalString(QStringLiteral("associateEntityType"));
    info.associateParentEntity = reader.optionalString(QStringLiteral("associateParentEntity"));
    // Required, unlike the list of reference targets of a field: an object type without child
    // relationships must supply an empty array. The lambda again binds the element decoder to the
    // list helper.
    info.childRelationships = reader.required<QList<OrivexUIAPIChildRelationship>>(
        QStringLiteral("childRelationships"), [](const QJsonValue& value, const QStringList& path) {
            return json::toList<OrivexUIAPIChildRelationship>(value, path,
                                                              &OrivexUIAPIChildRelationship::fromJson);
        });
    info.compactLayoutable = reader.optionalBool(QStringLiteral("compactLayoutable"));
    info.createable = reader.optionalBool(QStringLiteral("createable"));
    info.custom = reader.requiredBool(QStringLiteral("custom"));
    info.defaultRecordTypeId = reader.optionalString(QStringLiteral("defaultRecordTypeId"));
    info.deletable = reader.requiredBool(QStringLiteral("deletable"));
    // Decodes a JSON object whose values are field descriptions. The map key and the apiName
    // inside the value are separate data, and no check here compares them.
    info.fields = reader.required<QMap<QString, OrivexUIAPIFields>>(
        QStringLiteral("fields"), [](const QJsonValue& value, const QStringList& path) {
            return json::toMap<OrivexUIAPIFields>(value, path, &OrivexUIAPIFields::fromJson);
        });
    info.keyPrefix = reader.optionalString(QStringLiteral("keyPrefix"));
    info.label = reader.requiredString(QStringLiteral("label"));
    info.labelPlural = reader.requiredString(QStringLiteral("labelPlural"));
    info.layoutable = reader.requiredBool(QStringLiteral("layoutable"));
    info.mruEnabled = reader.requiredBool(QStringLiteral("mruEnabled"));
    info.nameFields = reader.requiredStringList(QStringLiteral("nameFields"));
    info.queryable = reader.requiredBool(QStringLiteral("queryable"));
    // Same scheme as the fields, a map from key to decoded value, with the decoder belonging to
    // OrivexUIAPIRecordTypeInfo.
    info.recordTypeInfos = reader.required<QMap<QString, OrivexUIAPIRecordTypeInfo>>(
        QStringLiteral("recordTypeInfos"), [](const QJsonValue& value, const QStringList& path) {
            return json::toMap<OrivexUIAPIRecordTypeInfo>(value, path, &OrivexUIAPIRecordTypeInfo::fromJson);
        });
    info.searchable = reader.requiredBool(QStringLiteral("searchable"));
    info.searchLayoutable = reader.optionalBool(QStringLiteral("searchLayoutable"));
    // An object type may come without a theme, so code using themeInfo has to test it first, and
    // then test iconUrl inside it as well.
    info.themeInfo =
        reader.optional<OrivexUIAPIThemeInfo>(QStringLiteral("themeInfo"), &OrivexUIAPIThemeInfo::fromJson);
    info.updateable = reader.requiredBool(QStringLiteral("updateable"));
    return info;
}

QJsonObject OrivexUIAPIObjectInfo::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("apiName"), apiName);
    insertIfPresent(object, QStringLiteral("associateEntityType"), associateEntityType);
    insertIfPresent(object, QStringLiteral("associateParentEntity"), associateParentEntity);
    // Array order is kept: relationships are written in the order of the list. Without any, the
    // required key still gets an empty array.
    QJsonArray relationships;
    for (const auto& relationship : childRelationships)
        relationships.append(relationship.toJson());
    object.insert(QStringLiteral("childRelationships"), relationships);
    insertIfPresent(object, QStringLiteral("compactLayoutable"), compactLayoutable);
    insertIfPresent(object, QStringLiteral("createable"), createable);
    object.insert(QStringLiteral("custom"), custom);
    insertIfPresent(object, QStringLiteral("defaultRecordTypeId"), defaultRecordTypeId);
    object.insert(QStringLiteral("deletable"), deletable);
    QJsonObject fieldObjects;
    // Uses the map's own key and not the apiName of the field, so an entry is written back under
    // the key it was read from, even if the two differ.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        fieldObjects.insert(it.key(), it->toJson());
    object.insert(QStringLiteral("fields"), fieldObjects);
    insertIfPresent(object, QStringLiteral("keyPrefix"), keyPrefix);
    object.insert(QStringLiteral("label"), label);
    object.insert(QStringLiteral("labelPlural"), labelPlural);
    object.insert(QStringLiteral("layoutable"), layoutable);
    object.insert(QStringLiteral("mruEnabled"), mruEnabled);
    object.insert(QStringLiteral("nameFields"), QJsonArray::fromStringList(nameFields));
    object.insert(QStringLiteral("queryable"), queryable);
    QJsonObject recordTypes;
    // The same key-preserving copy as for the fields; an empty map is written as {} because
    // fromJson requires the key.
    for (auto it = recordTypeInfos.begin(); it != recordTypeInfos.end(); ++it)
        recordTypes.insert(it.key(), it->toJson());
    object.insert(QStringLiteral("recordTypeInfos"), recordTypes);
    object.insert(QStringLiteral("searchable"), searchable);
    insertIfPresent(object, QStringLiteral("searchLayoutable"), searchLayoutable);
    // Only a set theme is written. Calling toJson through an empty optional would be undefined
    // behaviour, so the test has to stay in front of it.
    if (themeInfo)
        object.insert(QStringLiteral("themeInfo"), themeInfo->toJson());
    object.insert(QStringLiteral("updateable"), updateable);
    return object;
}

} // namespace Orivex
