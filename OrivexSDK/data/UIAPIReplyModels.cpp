/*
 * Decodes UI-API and GraphQL replies into typed models, and converts object descriptions into the
 * kit's own representation. The REST-style models pass each nested member to the fromJson of its
 * type and let decoding errors reach the caller. GraphQL replies are handled differently: the
 * envelope is checked strictly, but the query result has no fixed shape, so it is turned into
 * plain variants with a limit on nesting. Error messages from such a reply are collected beside
 * the data, so a caller can receive both at once.
 */
#include "data/UIAPIReplyModels.h"

#include "data/JSONDecoding.h"
#include "data/UntypedJSON.h"

#include <QJsonArray>

namespace Orivex {

// MARK: UIAPIThemeInfo

UIAPIThemeInfo UIAPIThemeInfo::fromJson(const QJsonValue& json, const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    UIAPIThemeInfo theme;
    theme.color = reader.requiredString(QStringLiteral("color"));
    theme.iconUrl = reader.requiredString(QStringLiteral("iconUrl"));
    return theme;
}

QJsonObject UIAPIThemeInfo::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("color"), color);
    object.insert(QStringLiteral("iconUrl"), iconUrl);
    return object;
}

// MARK: UIAPIObjectRepresentation

UIAPIObjectRepresentation::Field::ReferenceInfo
UIAPIObjectRepresentation::Field::ReferenceInfo::fromJson(const QJsonValue& json,
                                                          const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    ReferenceInfo info;
    // Describes one object type a reference field can point to, together with the fields that make
    // up its name.
    info.apiName = reader.requiredString(QStringLiteral("apiName"));
    info.nameFields = reader.requiredStringList(QStringLiteral("nameFields"));
    return info;
}

QJsonObject UIAPIObjectRepresentation::Field::ReferenceInfo::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("apiName"), apiName);
    // An empty list is written as an empty array, so "nameFields" is present in the output and can
    // be read back as the required member it is.
    object.insert(QStringLiteral("nameFields"), QJsonArray::fromStringList(nameFields));
    return object;
}

UIAPIObjectRepresentation::Field UIAPIObjectRepresentation::Field::fromJson(const QJsonValue& json,
                                                                            const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    Field field;
    field.apiName = reader.requiredString(QStringLiteral("apiName"));
    field.dataType = reader.requiredString(QStringLiteral("dataType"));
    field.label = reader.requiredString(QStringLiteral("label"));
    field.reference = reader.requiredBool(QStringLiteral("reference"));
    // Required for every field, whatever `reference` says; a field that points nowhere has to
    // carry an empty array.
    field.referenceToInfos = reader.required<QList<ReferenceInfo>>(
        QStringLiteral("referenceToInfos"), [](const QJsonValue& value, const QStringList& path) {
            return json::toList<ReferenceInfo>(value, path, &ReferenceInfo::fromJson);
        });
    return field;
}

QJsonObject UIAPIObjectRepresentation::Field::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("apiName"), apiName);
    object.insert(QStringLiteral("dataType"), dataType);
    object.insert(QStringLiteral("label"), label);
    object.insert(QStringLiteral("reference"), reference);
    // Keeps the order of the list, so decoding the output gives the referenced types in the same
    // sequence.
    QJsonArray infos;
    for (const auto& info : referenceToInfos)
        infos.append(info.toJson());
    object.insert(QStringLiteral("referenceToInfos"), infos);
    return object;
}

UIAPIObjectRepresentation UIAPIObjectRepresentation::fromJson(const QJsonValue& json,
                                                              const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    UIAPIObjectRepresentation object;
    object.apiName = reader.requiredString(QStringLiteral("apiName"));
    object.label = reader.requiredString(QStringLiteral("label"));
    object.labelPlural = reader.requiredString(QStringLiteral("labelPlural"));
    // Optional, so a reply that leaves the fields out still decodes. `fields` then stays unset,
    // which toJson and makeObjectRepresentation both test before iterating.
    object.fields = reader.optional<QMap<QString, Field>>(
        QStringLiteral("fields"), [](const QJsonValue& value, const QStringList& path) {
            return json::toMap<Field>(value, path, &Field::fromJson);
        });
    object.nameFields = reader.optionalStringList(QStringLiteral("nameFields"));
    object.themeInfo =
        reader.required<UIAPIThemeInfo>(QStringLiteral("themeInfo"), &UIAPIThemeInfo::fromJson);
    return object;
}

QJsonObject UIAPIObjectRepresentation::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("apiName"), apiName);
    object.insert(QStringLiteral("label"), label);
    object.insert(QStringLiteral("labelPlural"), labelPlural);
    // Absent and empty stay distinct: an unset `fields` writes no key, an empty map writes an
    // empty object. The same holds for `nameFields` below.
    if (fields) {
        QJsonObject fieldObjects;
        for (auto it = fields->begin(); it != fields->end(); ++it)
            fieldObjects.insert(it.key(), it->toJson());
        object.insert(QStringLiteral("fields"), fieldObjects);
    }
    if (nameFields)
        object.insert(QStringLiteral("nameFields"), QJsonArray::fromStringList(*nameFields));
    object.insert(QStringLiteral("themeInfo"), themeInfo.toJson());
    return object;
}

// Copies the description member by member into the kit's type. No JSON is involved and this object
// is left unchanged.
OrivexObjectRepresentation UIAPIObjectRepresentation::makeObjectRepresentation() const {
    QMap<QString, OrivexObjectRepresentation::Field> summaryFields;
    // Without `fields` the summary map stays empty, so the result no longer shows whether the
    // reply omitted the fields or listed none. `nameFields` is handed over as the optional it is.
    if (fields) {
        for (auto it = fields->begin(); it != fields->end(); ++it) {
            // Designated initializers have to follow the declaration order of the target struct,
            // so reordering its members means reordering them here and in the return statement.
            OrivexObjectRepresentation::Field field{
                .apiName = it->apiName,
                .dataType = it->dataType,
                .label = it->label,
                .reference = it->reference,
                .referenceToInfos = {},
            };
            for (const auto& info : it->referenceToInfos)
                field.referenceToInfos.append({.apiName = info.apiName, .nameFields = info.nameFields});
            // Stored under the key the reply used, not under the field's own `apiName`; lookups in
            // the result therefore follow the reply's keys.
            summaryFields.insert(it.key(), field);
        }
    }
    return OrivexObjectRepresentation{
        .objectType = apiName,
        .label = label,
        .labelPlural = labelPlural,
        .fields = summaryFields,
        .nameFields = nameFields,
        .theme = OrivexThemeRepresentation{.iconUrl = themeInfo.iconUrl,
                                           .iconColor = themeInfo.color,
                                           .fallbackImage = nullptr},
    };
}

// MARK: UIAPIResponse

UIAPIResponse UIAPIResponse::fromJson(const QJsonValue& json, const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    UIAPIResponse response;
    // Records and object descriptions arrive as two separate maps, and both are required. Nothing
    // here checks that a record's object type has an entry in `objectInfos`.
    response.records = reader.required<QMap<QString, OrivexUIAPIRecord>>(
        QStringLiteral("records"), [](const QJsonValue& value, const QStringList& path) {
            return json::toMap<OrivexUIAPIRecord>(value, path, &OrivexUIAPIRecord::fromJson);
        });
    response.objectInfos = reader.required<QMap<QString, OrivexUIAPIObjectInfo>>(
        QStringLiteral("objectInfos"), [](const QJsonValue& value, const QStringList& path) {
            return json::toMap<OrivexUIAPIObjectInfo>(value, path, &OrivexUIAPIObjectInfo::fromJson);
        });
    return response;
}

// MARK: batched object information

UIAPIObjectBatchResponse UIAPIObjectBatchResponse::fromJson(const QJsonValue& json,
                                                            const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    UIAPIObjectBatchResponse entry;
    // The description is required and the status optional, so an entry that carries just a status
    // code does not decode. The status is stored as received and does not influence decoding.
    entry.result =
        reader.required<OrivexUIAPIObjectInfo>(QStringLiteral("result"), &OrivexUIAPIObjectInfo::fromJson);
    entry.statusCode = reader.optionalInt(QStringLiteral("statusCode"));
    return entry;
}

UIAPIObjectInfosResponse UIAPIObjectInfosResponse::fromJson(const QJsonValue& json,
                                                            const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    UIAPIObjectInfosResponse response;
    // A list and not a map: entries keep the order of the reply, and each is identified by the
    // description it holds.
    response.results = reader.required<QList<UIAPIObjectBatchResponse>>(
        QStringLiteral("results"), [](const QJsonValue& value, const QStringList& path) {
            return json::toList<UIAPIObjectBatchResponse>(value, path, &UIAPIObjectBatchResponse::fromJson);
        });
    return response;
}

// MARK: GraphQLResponse

namespace {
// Private to this file, so the handler in GraphQLResponse::fromJson catches the depth limit alone
// and lets other exceptions through.
struct DepthExceeded {};

// The untyped value of one GraphQL reply member: bool, integer, double,
// string, list, map, and the null marker for anything else.
QVariant anyCodable(const QJsonValue& value, int depth) {
    // Bounds the recursion, since the nesting of a reply is set by its sender and each level uses
    // stack. The query itself counts as depth 1 and its members as 2; a value at exactly maxDepth
    // is still converted, and one level more throws. Scalars count like containers.
    if (depth > GraphQLResponse::maxDepth)
        throw DepthExceeded{};
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        // Tries the integer form first, so that a number such as an id or a count need not pass
        // through a double; 1.5 falls through to the line below.
        if (const auto integer = json::exactInteger(value))
            return QVariant::fromValue<qint64>(*integer);
        return value.toDouble();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        const QJsonArray array = value.toArray();
        list.reserve(array.size());
        for (const auto& element : array)
            list.append(anyCodable(element, depth + 1));
        return list;
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        // Members holding null are inserted too, with the null marker as value, so a caller can
        // tell a null field from one that was not in the reply.
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), anyCodable(it.value(), depth + 1));
        return map;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return jsonNull();
}
} // namespace

GraphQLResponse GraphQLResponse::fromJson(const QJsonValue& json, const QStringList& codingPath) {
    const JSONKeyedReader root(json, codingPath);
    // Each reader is built with the path of the member it covers, so errors below it are located
    // under "data" and then "uiapi". If either member cannot be read, the exception leaves before
    // the error messages are gathered; errorMessages takes the whole reply and can be called
    // separately for that case.
    const JSONKeyedReader data(root.required(QStringLiteral("data")), root.pathFor(QStringLiteral("data")));
    const JSONKeyedReader uiapi(data.required(QStringLiteral("uiapi")),
                                data.pathFor(QStringLiteral("uiapi")));

    GraphQLResponse response;
    response.errors = errorMessages(json);
    // A reply without a query result is not a failure: the caller gets the collected messages and
    // an untouched `response`.
    if (!uiapi.contains(QStringLiteral("query")))
        return response;
    try {
        const QVariant query = anyCodable(uiapi.object().value(QStringLiteral("query")), 1);
        // Anything but an object, such as null or a list, is ignored and also leaves `response` as
        // it was.
        if (query.typeId() == QMetaType::QVariantMap)
            response.response = query.toMap();
    } catch (const DepthExceeded&) {
        // A reply nested too deeply counts as one without data. It is dropped whole, never cut off
        // at the limit, and the messages gathered above are kept.
        response.response.clear();
    }
    return response;
}

QStringList GraphQLResponse::errorMessages(const QJsonValue& json) {
    QStringList messages;
    // toObject gives an empty object for input of another type, so a reply that is no object, or
    // has no "errors" array, yields an empty list and no exception.
    const QJsonValue errors = json.toObject().value(QStringLiteral("errors"));
    if (!errors.isArray())
        return messages;
    for (const auto& error : errors.toArray()) {
        const QJsonValue message = error.toObject().value(QStringLiteral("message"));
        // Adds one message per entry, so the list is empty exactly when the array is. [{"message":
        // "a"}, 5] gives "a" and the fixed text, which keeps an unreadable error from passing as
        // success.
        messages.append(message.isString() ? message.toString()
                                           : QStringLiteral("GraphQL error without a message"));
    }
    return messages;
}

} // namespace Orivex
