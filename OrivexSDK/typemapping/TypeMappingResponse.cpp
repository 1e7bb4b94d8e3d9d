/*
 * Turns a JSON answer listing type definitions into nested value structs and back, and answers two
 * questions about a decoded type: which renderer it names and which blocks to show for a message
 * type. Decoding starts at decode(), walks down through the nested fromJson functions and passes a
 * growing coding path along, so that an error can name its place. The optionalRecord helpers take
 * the fromJson of the nested type as a function pointer. Encoding mirrors this through toJson and
 * the insert helpers, which leave out absent members. The functions share no state, and an
 * exception at one level abandons the levels above it unless Schema catches it.
 */
#include "typemapping/TypeMappingResponse.h"

#include "agentservice/AbstractResponseMessage.h"
#include "data/JSONDecoding.h"
#include "data/UntypedJSON.h"

#include <QJsonArray>

namespace Orivex {

namespace {

using Types = OrivexService::AbstractResponseMessage::Types;

// Builds a new list, so a loop can pass the same base path for each element. Index 2 adds the
// component "Index 2", counted from zero.
QStringList indexPath(const QStringList& path, qsizetype index) {
    return path + QStringList{QStringLiteral("Index %1").arg(index)};
}

// T is deduced from the decoder, which must take exactly a value and a path. Default arguments are
// not part of a function pointer's type, so a function with a third parameter needs a wrapper such
// as decodeRootBlock.
template <typename T>
std::optional<T> optionalRecord(const JSONKeyedReader& reader, const QString& key,
                                T (*decode)(const QJsonValue&, const QStringList&)) {
    if (!reader.hasValue(key))
        return std::nullopt;
    // Whatever the decoder throws passes straight through: a present but malformed record is an
    // error and does not become nullopt.
    return decode(reader.object().value(key), reader.pathFor(key));
}

// Decodes an object whose keys are data rather than fixed member names. An empty object gives an
// engaged, empty map, which stays distinct from nullopt for an absent member. One entry that fails
// to decode discards the whole map.
template <typename T>
std::optional<QMap<QString, T>> optionalRecordMap(const JSONKeyedReader& reader, const QString& key,
                                                  T (*decode)(const QJsonValue&, const QStringList&)) {
    if (!reader.hasValue(key))
        return std::nullopt;
    const QStringList path = reader.pathFor(key);
    const QJsonObject object = json::toObject(reader.object().value(key), path);
    QMap<QString, T> result;
    // The entry's own key goes onto the path, so an error in entry "a" is reported under "a" and
    // not just under the map.
    for (auto it = object.begin(); it != object.end(); ++it)
        result.insert(it.key(), decode(it.value(), path + QStringList{it.key()}));
    return result;
}

// Strict by itself: a single entry that is not a string makes it throw. BlockType lets that error
// through, while Schema catches it.
std::optional<QMap<QString, QString>> stringMap(const QJsonValue& value, const QStringList& path) {
    const QJsonObject object = json::toObject(value, path);
    QMap<QString, QString> result;
    for (auto it = object.begin(); it != object.end(); ++it)
        result.insert(it.key(), json::toString(it.value(), path + QStringList{it.key()}));
    return result;
}

// An absent value leaves the key out instead of writing null. T needs a const toJson() whose
// result a QJsonValue can hold.
template <typename T>
void insertRecord(QJsonObject& object, const QString& key, const std::optional<T>& value) {
    if (value)
        object.insert(key, value->toJson());
}

template <typename T>
void insertRecordMap(QJsonObject& object, const QString& key, const std::optional<QMap<QString, T>>& map) {
    // Only nullopt is skipped. An engaged but empty map is still written as {}, so that decoding
    // it again gives an equal value.
    if (!map)
        return;
    QJsonObject nested;
    for (auto it = map->begin(); it != map->end(); ++it)
        nested.insert(it.key(), it.value().toJson());
    object.insert(key, nested);
}

// Tests for presence, not content: an engaged empty string is still written.
void insertString(QJsonObject& object, const QString& key, const std::optional<QString>& value) {
    if (value)
        object.insert(key, *value);
}

// Separate from insertRecordMap because QString has no toJson(); the values go in directly. Here
// too an empty map becomes {}.
void insertStringMap(QJsonObject& object, const QString& key,
                     const std::optional<QMap<QString, QString>>& map) {
    if (!map)
        return;
    QJsonObject nested;
    for (auto it = map->begin(); it != map->end(); ++it)
        nested.insert(it.key(), it.value());
    object.insert(key, nested);
}

} // namespace

// SourceDescriptor

QJsonObject SourceDescriptor::toJson() const {
    QJsonObject object;
    insertString(object, QStringLiteral("descriptor"), descriptor);
    insertString(object, QStringLiteral("property"), property);
    return object;
}

SourceDescriptor SourceDescriptor::fromJson(const QJsonValue& value, const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    // The initializers follow the declaration order in the struct. Both fields have the same type,
    // so swapping either order would still compile and silently exchange the two values.
    return {reader.optionalString(QStringLiteral("descriptor")),
            reader.optionalString(QStringLiteral("property"))};
}

// BlockType

bool TypeMappingResponse::BlockType::operator==(const BlockType& other) const {
    // Comparing children recurses through the whole tree, so the cheaper definition comes first
    // and can end the comparison early. An absent children list is not equal to an empty one.
    return definition == other.definition && attributes == other.attributes && children == other.children;
}

QJsonObject TypeMappingResponse::BlockType::toJson() const {
    QJsonObject object{{QStringLiteral("definition"), definition}};
    insertStringMap(object, QStringLiteral("attributes"), attributes);
    // An empty list is written as [] and not dropped. ESType::rootBlocks treats an empty list
    // differently from an absent one, so losing the difference here would change its result after
    // a round trip.
    if (children) {
        QJsonArray array;
        for (const BlockType& child : *children)
            array.append(child.toJson());
        object.insert(QStringLiteral("children"), array);
    }
    return object;
}

TypeMappingResponse::BlockType
TypeMappingResponse::BlockType::fromJson(const QJsonValue& value, const QStringList& codingPath, int depth) {
    // The root has depth 0, so depths 0 to 63 pass and a block at depth 64 throws before its
    // content is read. This bounds the recursion, and with it the stack used, whatever the input's
    // nesting.
    if (depth >= maxDepth) {
        throw JSONDecodingError(JSONDecodingError::Kind::dataCorrupted, codingPath,
                                QStringLiteral("Block tree nested deeper than %1 levels.").arg(maxDepth));
    }
    const JSONKeyedReader reader(value, codingPath);
    BlockType block;
    block.definition = reader.requiredString(QStringLiteral("definition"));
    const QString attributesKey = QStringLiteral("attributes");
    if (reader.hasValue(attributesKey))
        block.attributes = stringMap(reader.object().value(attributesKey), reader.pathFor(attributesKey));
    const QString childrenKey = QStringLiteral("children");
    if (reader.hasValue(childrenKey)) {
        const QStringList path = reader.pathFor(childrenKey);
        const QJsonArray array = json::toArray(reader.object().value(childrenKey), path);
        QList<BlockType> children;
        children.reserve(array.size());
        // Each child gets depth + 1, which is what makes the limit count levels and not blocks: a
        // thousand siblings all share one depth. The second child is reported as "Index 1".
        for (qsizetype i = 0; i < array.size(); ++i)
            children.append(fromJson(array.at(i), indexPath(path, i), depth + 1));
        block.children = std::move(children);
    }
    return block;
}

// ViewConfigType

namespace {
// Gives BlockType::fromJson the two-parameter shape that the optionalRecord helpers expect. Each
// tree starts again at depth 0, so every renderer, override, view or layout has the full depth to
// itself.
TypeMappingResponse::BlockType decodeRootBlock(const QJsonValue& value, const QStringList& path) {
    return TypeMappingResponse::BlockType::fromJson(value, path, 0);
}
} // namespace

// The JSON keys lack the "Prop" ending of the fields, and fromJson must use the same spellings.
// QJsonObject keeps its keys sorted, so the order of the inserts does not affect the output.
QJsonObject TypeMappingResponse::ViewConfigType::toJson() const {
    QJsonObject object;
    insertRecordMap(object, QStringLiteral("propertyRenderers"), propertyRenderersProp);
    insertRecordMap(object, QStringLiteral("componentOverrides"), componentOverridesProp);
    insertRecord(object, QStringLiteral("view"), viewProp);
    insertRecord(object, QStringLiteral("layout"), layoutProp);
    return object;
}

TypeMappingResponse::ViewConfigType
TypeMappingResponse::ViewConfigType::fromJson(const QJsonValue& value, const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    ViewConfigType config;
    // Both maps are kept as received, even when both are present. The choice between them is made
    // later, in ESType::rendererDefinition.
    config.propertyRenderersProp =
        optionalRecordMap(reader, QStringLiteral("propertyRenderers"), &decodeRootBlock);
    config.componentOverridesProp =
        optionalRecordMap(reader, QStringLiteral("componentOverrides"), &decodeRootBlock);
    config.viewProp = optionalRecord(reader, QStringLiteral("view"), &decodeRootBlock);
    config.layoutProp = optionalRecord(reader, QStringLiteral("layout"), &decodeRootBlock);
    return config;
}

// PropertyTypeDesignConfigType

QJsonObject TypeMappingResponse::PropertyTypeDesignConfigType::toJson() const {
    QJsonObject object;
    insertRecord(object, QStringLiteral("propertySheet"), propertySheetProp);
    insertRecord(object, QStringLiteral("editor"), editorProp);
    return object;
}

TypeMappingResponse::PropertyTypeDesignConfigType
TypeMappingResponse::PropertyTypeDesignConfigType::fromJson(const QJsonValue& value,
                                                            const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    PropertyTypeDesignConfigType config;
    config.propertySheetProp =
        optionalRecord(reader, QStringLiteral("propertySheet"), &ViewConfigType::fromJson);
    config.editorProp = optionalRecord(reader, QStringLiteral("editor"), &ViewConfigType::fromJson);
    return config;
}

// TransformViewConfigType

QJsonObject TypeMappingResponse::TransformViewConfigType::toJson() const {
    // Written unconditionally, even when empty, because fromJson requires this member.
    QJsonObject object{{QStringLiteral("sourceType"), sourceType}};
    insertRecord(object, QStringLiteral("design"), designProp);
    insertRecord(object, QStringLiteral("view"), viewProp);
    return object;
}

TypeMappingResponse::TransformViewConfigType
TypeMappingResponse::TransformViewConfigType::fromJson(const QJsonValue& value,
                                                       const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    TransformViewConfigType config;
    config.sourceType = reader.requiredString(QStringLiteral("sourceType"));
    config.designProp =
        optionalRecord(reader, QStringLiteral("design"), &PropertyTypeDesignConfigType::fromJson);
    config.viewProp = optionalRecord(reader, QStringLiteral("view"), &PropertyTypeDesignConfigType::fromJson);
    return config;
}

// CollectionViewConfigType

QJsonObject TypeMappingResponse::CollectionViewConfigType::toJson() const {
    QJsonObject object;
    insertRecord(object, QStringLiteral("propertySheet"), propertySheetProp);
    insertRecord(object, QStringLiteral("editor"), editorProp);
    insertRecord(object, QStringLiteral("transform"), transform);
    return object;
}

TypeMappingResponse::CollectionViewConfigType
TypeMappingResponse::CollectionViewConfigType::fromJson(const QJsonValue& value,
                                                        const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    CollectionViewConfigType config;
    config.propertySheetProp =
        optionalRecord(reader, QStringLiteral("propertySheet"), &ViewConfigType::fromJson);
    config.editorProp = optionalRecord(reader, QStringLiteral("editor"), &ViewConfigType::fromJson);
    // Decodes one object, while DesignConfig::fromJson reads an array under the same key, so the
    // two pieces of code are not interchangeable.
    config.transform =
        optionalRecord(reader, QStringLiteral("transform"), &TransformViewConfigType::fromJson);
    return config;
}

// DesignConfig

QJsonObject TypeMappingResponse::DesignConfig::toJson() const {
    QJsonObject object;
    insertRecord(object, QStringLiteral("propertySheet"), propertySheetProp);
    insertRecord(object, QStringLiteral("editor"), editorProp);
    // Spelled out because insertRecord needs a toJson() on the value and a QList has none. An
    // empty list is written as [], apart from an absent one.
    if (transform) {
        QJsonArray array;
        for (const auto& item : *transform)
            array.append(item.toJson());
        object.insert(QStringLiteral("transform"), array);
    }
    insertRecord(object, QStringLiteral("collection"), collection);
    return object;
}

TypeMappingResponse::DesignConfig TypeMappingResponse::DesignConfig::fromJson(const QJsonValue& value,
                                                                              const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    DesignConfig config;
    config.propertySheetProp =
        optionalRecord(reader, QStringLiteral("propertySheet"), &ViewConfigType::fromJson);
    config.editorProp = optionalRecord(reader, QStringLiteral("editor"), &ViewConfigType::fromJson);
    const QString transformKey = QStringLiteral("transform");
    if (reader.hasValue(transformKey)) {
        const QStringList path = reader.pathFor(transformKey);
        const QJsonArray array = json::toArray(reader.object().value(transformKey), path);
        QList<TransformViewConfigType> items;
        // Items keep the order of the array. If one of them throws, the half-filled list and the
        // config are both discarded.
        for (qsizetype i = 0; i < array.size(); ++i)
            items.append(TransformViewConfigType::fromJson(array.at(i), indexPath(path, i)));
        config.transform = std::move(items);
    }
    config.collection =
        optionalRecord(reader, QStringLiteral("collection"), &CollectionViewConfigType::fromJson);
    return config;
}

// RenditionCollctionViewConfigType

QJsonObject TypeMappingResponse::RenditionCollctionViewConfigType::toJson() const {
    QJsonObject object;
    insertRecord(object, QStringLiteral("renderer"), renderer);
    return object;
}

TypeMappingResponse::RenditionCollctionViewConfigType
TypeMappingResponse::RenditionCollctionViewConfigType::fromJson(const QJsonValue& value,
                                                                const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    return {optionalRecord(reader, QStringLiteral("renderer"), &ViewConfigType::fromJson)};
}

// ViewDefContainer

QJsonObject TypeMappingResponse::ViewDefContainer::toJson() const {
    QJsonObject object;
    insertRecordMap(object, QStringLiteral("ovraClassType"), ovraClassType);
    insertRecordMap(object, QStringLiteral("propertyType"), propertyType);
    return object;
}

TypeMappingResponse::ViewDefContainer
TypeMappingResponse::ViewDefContainer::fromJson(const QJsonValue& value, const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    ViewDefContainer container;
    // The entries are whole view configs rather than blocks, so each one may hold further maps of
    // its own, and the error path then contains both levels of keys.
    container.ovraClassType =
        optionalRecordMap(reader, QStringLiteral("ovraClassType"), &ViewConfigType::fromJson);
    container.propertyType =
        optionalRecordMap(reader, QStringLiteral("propertyType"), &ViewConfigType::fromJson);
    return container;
}

// RenditionConfig

QJsonObject TypeMappingResponse::RenditionConfig::toJson() const {
    QJsonObject object;
    insertRecord(object, QStringLiteral("renderer"), renderer);
    insertRecord(object, QStringLiteral("collection"), collection);
    insertRecord(object, QStringLiteral("viewDefs"), viewDefs);
    return object;
}

TypeMappingResponse::RenditionConfig
TypeMappingResponse::RenditionConfig::fromJson(const QJsonValue& value, const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    RenditionConfig config;
    // This direct renderer is the one that ESType::rendererDefinition and ESType::rootBlocks read.
    // The renderer nested in the collection is decoded and kept, but neither of them consults it.
    config.renderer = optionalRecord(reader, QStringLiteral("renderer"), &ViewConfigType::fromJson);
    config.collection =
        optionalRecord(reader, QStringLiteral("collection"), &RenditionCollctionViewConfigType::fromJson);
    config.viewDefs = optionalRecord(reader, QStringLiteral("viewDefs"), &ViewDefContainer::fromJson);
    return config;
}

// Schema

QJsonObject TypeMappingResponse::Schema::toJson() const {
    QJsonObject object{{QStringLiteral("type"), type}};
    insertStringMap(object, QStringLiteral("items"), items);
    // The second argument starts the path at "properties", the key under which the encoded
    // dictionary is stored.
    if (properties)
        object.insert(QStringLiteral("properties"),
                      encodeAnyDictionary(*properties, {JSONCodingKeys(QStringLiteral("properties"))}));
    return object;
}

TypeMappingResponse::Schema TypeMappingResponse::Schema::fromJson(const QJsonValue& value,
                                                                  const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    Schema schema;
    schema.type = reader.requiredString(QStringLiteral("type"));
    // Reads the raw value to test its kind first. A missing key yields an undefined value, which
    // fails isObject() just as null, an array or a string does, so all of these leave the field
    // absent without an error.
    const QJsonValue items = reader.object().value(QStringLiteral("items"));
    if (items.isObject()) {
        // Tolerance covers the member as a whole, not single entries: {"a": "x", "b": 1} leaves
        // items absent, and "a" is not kept. Catching here also keeps the error from rejecting the
        // entire answer.
        try {
            schema.items = stringMap(items, reader.pathFor(QStringLiteral("items")));
        } catch (const JSONDecodingError&) {
            schema.items = std::nullopt;
        }
    }
    const QJsonValue properties = reader.object().value(QStringLiteral("properties"));
    // The test must come before toObject(), which returns an empty object for other kinds of
    // value. Without it, a malformed member would become an engaged, empty map.
    if (properties.isObject())
        schema.properties = decodeAnyDictionary(properties.toObject());
    return schema;
}

// ESType

QString TypeMappingResponse::ESType::rendererDefinition() const {
    // The null QString returned here compares equal to "" and isEmpty() is true for it.
    if (!renditionConfig || !renditionConfig->renderer)
        return QString();
    const ViewConfigType& renderer = *renditionConfig->renderer;
    // Presence alone decides. If componentOverrides is {} and propertyRenderers has entries, the
    // empty map is chosen and the result is "", with no fallback to the other map.
    const auto& chosen =
        renderer.componentOverridesProp ? renderer.componentOverridesProp : renderer.propertyRenderersProp;
    if (!chosen || chosen->isEmpty())
        return QString();
    // QMap::first() must not be called on an empty map, hence the check above. It takes the
    // smallest key: with "b" and "a" in the JSON, the block under "a" is used whatever their order
    // there.
    return chosen->first().definition;
}

QList<TypeMappingResponse::BlockType>
TypeMappingResponse::ESType::rootBlocks(const QString& messageType) const {
    using OrivexService::AbstractResponseMessage;
    // Points into this object to avoid copying a view; the blocks are copied only on return, so
    // the caller's list does not depend on this object's lifetime.
    const ViewConfigType* view = nullptr;
    if (messageType == AbstractResponseMessage::rawValue(Types::Inform) ||
        messageType == AbstractResponseMessage::rawValue(Types::Confirm)) {
        if (renditionConfig && renditionConfig->renderer)
            view = &*renditionConfig->renderer;
    } else if (messageType == AbstractResponseMessage::rawValue(Types::Inquire)) {
        // The property sheet is used only when the editor is absent. An editor that has neither
        // layout nor view still wins, and the result is then an empty list.
        if (designConfig) {
            if (designConfig->editorProp)
                view = &*designConfig->editorProp;
            else if (designConfig->propertySheetProp)
                view = &*designConfig->propertySheetProp;
        }
    }
    if (!view)
        return {};
    const BlockType* root =
        view->layoutProp ? &*view->layoutProp : (view->viewProp ? &*view->viewProp : nullptr);
    if (!root)
        return {};
    // When the list is present, the root's own definition and attributes are not returned. A
    // present but empty list therefore gives no blocks, while a root without the list is returned
    // itself.
    if (root->children)
        return *root->children;
    return {*root};
}

QJsonObject TypeMappingResponse::ESType::toJson() const {
    // These two, with descriptor and bundleType below, are written even when empty, since fromJson
    // demands all four.
    QJsonObject object{{QStringLiteral("namespacePrefix"), namespacePrefix},
                       {QStringLiteral("developerName"), developerName}};
    insertString(object, QStringLiteral("title"), title);
    insertString(object, QStringLiteral("description"), description);
    insertRecord(object, QStringLiteral("schema"), schema);
    insertRecord(object, QStringLiteral("designConfig"), designConfig);
    insertRecord(object, QStringLiteral("renditionConfig"), renditionConfig);
    object.insert(QStringLiteral("descriptor"), descriptor);
    insertRecord(object, QStringLiteral("sourceDescriptor"), sourceDescriptor);
    object.insert(QStringLiteral("bundleType"), bundleType);
    return object;
}

TypeMappingResponse::ESType TypeMappingResponse::ESType::fromJson(const QJsonValue& value,
                                                                  const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    ESType type;
    // Members are read in sequence and the first failure ends decoding, so a type lacking both
    // this and developerName is reported for namespacePrefix only.
    type.namespacePrefix = reader.requiredString(QStringLiteral("namespacePrefix"));
    type.developerName = reader.requiredString(QStringLiteral("developerName"));
    type.title = reader.optionalString(QStringLiteral("title"));
    type.description = reader.optionalString(QStringLiteral("description"));
    // The schema may be missing, but one that is present without a string "type" throws and so
    // fails the type around it.
    type.schema = optionalRecord(reader, QStringLiteral("schema"), &Schema::fromJson);
    type.designConfig = optionalRecord(reader, QStringLiteral("designConfig"), &DesignConfig::fromJson);
    type.renditionConfig =
        optionalRecord(reader, QStringLiteral("renditionConfig"), &RenditionConfig::fromJson);
    type.descriptor = reader.requiredString(QStringLiteral("descriptor"));
    type.sourceDescriptor =
        optionalRecord(reader, QStringLiteral("sourceDescriptor"), &SourceDescriptor::fromJson);
    type.bundleType = reader.requiredString(QStringLiteral("bundleType"));
    return type;
}

// TypeMappingResponse

TypeMappingResponse TypeMappingResponse::decode(const QByteArray& data) {
    return fromJson(parseJSON(data));
}

TypeMappingResponse TypeMappingResponse::fromJson(const QJsonValue& value, const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    const QString key = QStringLiteral("types");
    const QStringList path = reader.pathFor(key);
    // The list itself is mandatory, yet it may be empty, which gives a response without types.
    const QJsonArray array = json::toArray(reader.required(key), path);
    TypeMappingResponse response;
    response.types.reserve(array.size());
    // There is no partial result: if the third of five types is malformed, the exception leaves
    // this loop with "Index 2" in its path and the two types already decoded are lost.
    for (qsizetype i = 0; i < array.size(); ++i)
        response.types.append(ESType::fromJson(array.at(i), indexPath(path, i)));
    return response;
}

QJsonObject TypeMappingResponse::toJson() const {
    QJsonArray array;
    for (const ESType& type : types)
        array.append(type.toJson());
    // The key is written even when there are no types, as [], because fromJson rejects an answer
    // without it.
    return QJsonObject{{QStringLiteral("types"), array}};
}

} // namespace Orivex
