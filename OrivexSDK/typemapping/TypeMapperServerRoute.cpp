/*
 * Builds components from the type definitions it is given: each type yields pairs of property path
 * and component definition, each pair gets its value, and lists get child components for their
 * elements. mapRenditions drives this walk and collects actions, copy text and the content flag in
 * the shared mapping state, while a follow-up request runs beside it. subComponents chooses the
 * array or object branch by the schema's type, and both meet in elementComponents once the element
 * renderer has been fetched. Child lists go through StreamedLists, so a growing answer is not
 * rebuilt whole.
 */
#include "typemapping/StreamedLists.h"
#include "typemapping/TypeMapper.h"
#include "typemapping/TypedValues.h"

#include <utility>

namespace Orivex {

using namespace OrivexService;

namespace {

// A component with this definition is only a wrapper: mapRenditions puts its children in its
// place.
const QString kOutputObject = QStringLiteral("es_property_editors/outputObject");

// The last "/"-separated element of a path, "$" for the root or when the
// path has no element.
QString lastPathElement(const QString& path) {
    if (path == QLatin1String("$"))
        return path;
    // Empty parts are skipped, so "a/b/" gives "b" and "/" gives "$".
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QStringLiteral("$") : parts.last();
}

// Absent means that the caller leaves the label alone, which is why a title that is not a string
// is not turned into an empty one.
std::optional<QString> schemaTitle(const std::optional<TypeMappingResponse::Schema>& schema,
                                   const QString& name) {
    if (!schema || !schema->properties || schema->properties->isEmpty())
        return std::nullopt;
    const QVariant entry = schema->properties->value(name);
    if (!TypedValues::isMap(entry))
        return std::nullopt;
    const QVariantMap map = entry.toMap();
    const QVariant title = map.value(QStringLiteral("title"));
    if (map.isEmpty() || !TypedValues::isString(title))
        return std::nullopt;
    return title.toString();
}

} // namespace

// Takes its arguments by value and reads no member, so it depends neither on the mapper nor on the
// caller's variables staying alive while the request is pending.
QCoro::Task<std::optional<MarvaneFollowUpActionsResponse>>
TypeMapper::fetchFollowUp(std::shared_ptr<FollowUpActionsAPI> api, DescriptorInfo descriptorInfo,
                          Kestrin::LoggerPtr logger) {
    // Runs beside the type walk and may outlive an abandoned walk: it catches
    // everything. A failed request means no follow-up actions, not a failed
    // answer.
    try {
        // Built before the await: GCC 12 cannot keep an initializer list's
        // array alive across a suspension.
        QList<DescriptorInfo> infos;
        // Copied rather than moved, because the catch block still needs the descriptor for its log
        // entry.
        infos.append(descriptorInfo);
        co_return co_await api->fetchFollowUpActions(std::move(infos));
    } catch (...) {
        Kestrin::log(logger, Kestrin::LogLevel::error,
                     QStringLiteral("Follow-up actions request failed for ") + descriptorInfo.descriptor +
                         QStringLiteral(": ") + Kestrin::describeException(std::current_exception()),
                     lcOrivexTypeMapping());
    }
    co_return std::nullopt;
}

// Two partial flags are in play. The one carried by the representable decides on follow-up
// actions, derived actions and how values are read; the isPartial argument only holds back the
// content check until the answer is complete.
QCoro::Task<QList<OrivexComponent>>
TypeMapper::mapRenditions(QList<TypeMappingResponse::ESType> types, ComponentRespresentable representable,
                          AbstractResponseMessage message, OrivexResponse response, bool isPartial,
                          DescriptorInfo descriptorInfo, MappingStatePtr state) {
    const bool ownPartial = representable.partial;
    const bool useFollowUp = m_followUpActionsAPI && !ownPartial;
    // A QCoro task starts running when it is created, so the request overlaps the renderer lookups
    // awaited in the walk below.
    std::optional<QCoro::Task<std::optional<MarvaneFollowUpActionsResponse>>> followUpTask;
    if (useFollowUp)
        followUpTask.emplace(
            fetchFollowUp(m_followUpActionsAPI, descriptorInfo,
                          m_typeMappingAPI ? m_typeMappingAPI->logger() : Kestrin::LoggerPtr()));
    // The outer optional tells whether the task has been awaited, the inner one whether it brought
    // a response. With a single optional, a failed request would look unread and the task would be
    // awaited again for the next type.
    std::optional<std::optional<MarvaneFollowUpActionsResponse>> followUp;

    const QString messageType = message.type();
    const bool isInform = message.asInform() != nullptr;
    const bool responseSafe = response.isContentSafe();
    QList<OrivexComponent> components;

    for (const TypeMappingResponse::ESType& type : types) {
        // Shared by all definitions of this type: what one definition inserts stays for the next
        // unless overwritten, and the follow-up step reads the "value" left at the end.
        QVariantMap typeProperties{{QStringLiteral("esType"), representable.typeDescriptor}};
        if (representable.targetProperty)
            typeProperties.insert(QStringLiteral("property"), *representable.targetProperty);
        typeProperties.insert(QStringLiteral("messageType"), messageType);
        typeProperties.insert(QStringLiteral("isPartialResult"), representable.partial);

        const QList<std::pair<QString, QString>> definitions =
            propertyComponentDefinitions(messageType, type);

        // One rich-text or e-mail definition flags the whole type, since the property is set
        // before the components are built from this map. The flag in the state is not reset here,
        // so it holds for the whole answer.
        if (!responseSafe && !isPartial) {
            const bool flagged = std::any_of(definitions.cbegin(), definitions.cend(), [](const auto& entry) {
                return entry.second == QLatin1String("marvane/richText") ||
                       entry.second == QLatin1String("marvane/email");
            });
            if (flagged) {
                typeProperties.insert(QStringLiteral("isContentSafe"), false);
                state->contentFlagged = true;
            }
        }

        for (const auto& [path, definition] : definitions) {
            const QString name =
                definition + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
            const QString last = lastPathElement(path);
            // A representable bound to "name" skips the path "a/title" and keeps "a/name". The
            // root path "$" passes whatever the property is.
            if (last != QLatin1String("$") && representable.property && *representable.property != last)
                continue;

            std::optional<QVariantMap> values =
                propertyValues(last, representable.value, representable.partial);
            // An inform message drops a definition that has no value. Other message types go on
            // with an empty map, so that their component is still built.
            if (!values) {
                if (isInform)
                    continue;
                values = QVariantMap{};
            }
            // Done after the values are read, so the schema's title replaces a "label" that came
            // with the value itself.
            if (const auto title = schemaTitle(type.schema, last))
                values->insert(QStringLiteral("label"), *title);
            for (auto it = values->cbegin(); it != values->cend(); ++it)
                typeProperties.insert(it.key(), it.value());

            // Must follow the merge of the values above, because elementComponents searches these
            // properties for the lists to expand.
            SubComponentProperties request{
                type.renditionConfig, typeProperties, last, name, type.schema, 0, ownPartial};
            const QList<OrivexComponent> children = co_await subComponents(std::move(request));

            if (!ownPartial)
                addActions(messageType, definition, state->actions, typeProperties, state->copyText);
            // The wrapper's children are shown directly, so each of them derives its own actions,
            // after those of the wrapper.
            if (definition == kOutputObject) {
                for (const OrivexComponent& child : children) {
                    if (!ownPartial)
                        addActions(messageType, child.definition, state->actions, child.properties,
                                   state->copyText);
                }
                components += children;
            } else {
                components.append(OrivexComponent{QUuid::createUuid(), definition, typeProperties, children});
            }
        }

        // Awaited only after the components of the first type are built; later types reuse the
        // stored response.
        if (useFollowUp) {
            if (!followUp)
                followUp = co_await std::move(*followUpTask);
            std::optional<qsizetype> listCount;
            const QVariant listValue = typeProperties.value(QStringLiteral("value"));
            if (TypedValues::isList(listValue))
                listCount = listValue.toList().size();
            const QList<Action> added =
                mapFollowUpActions(*followUp, listCount, representable.value, type.schema);
            state->actions = mergeFollowUpActions(state->actions, added);
            // Actions whose type the merge did not bring in are gathered first and appended
            // together, so each is tested against the merged list alone and not against the others
            // added here.
            QList<Action> missing;
            for (const Action& action : added) {
                if (isActionTypeMissing(action, state->actions))
                    missing.append(action);
            }
            state->actions += missing;
        }
    }
    // An unread follow-up task is dropped here; it finishes on its own and
    // cannot throw.
    co_return components;
}

// A missing schema, or one that is neither an object nor an array, means no children rather than
// an error.
QCoro::Task<QList<OrivexComponent>> TypeMapper::subComponents(SubComponentProperties request) {
    if (!request.schema)
        co_return QList<OrivexComponent>{};
    if (request.schema->type == QLatin1String("object"))
        co_return co_await objectComponents(std::move(request));
    if (request.schema->type == QLatin1String("array"))
        co_return co_await arrayComponents(std::move(request));
    co_return QList<OrivexComponent>{};
}

// Asks the server which component renders one list element, using the type named in the element's
// schema. Every missing piece throws instead of giving an empty name, and none of the callers here
// catches it, so the exception ends the whole mapRenditions walk.
QCoro::Task<QString> TypeMapper::itemRendererDefinition(QVariantMap itemSchema) {
    if (itemSchema.isEmpty())
        throw TypeMappingError::unexpectedMessageType();
    const QVariant type = itemSchema.value(QStringLiteral("flarion:type"));
    if (!TypedValues::isString(type))
        throw TypeMappingError::unexpectedMessageType();
    if (!m_typeMappingAPI)
        throw TypeMappingError::unexpectedMessageType();
    DescriptorInfo info;
    info.descriptor = prefixedTypeDescriptor(type.toString());
    // Built outside the co_await expression for the reason given in fetchFollowUp.
    QList<DescriptorInfo> infos;
    infos.append(info);
    const TypeMappingResponsePtr definitions =
        co_await m_typeMappingAPI->fetchTypeDefinitions(std::move(infos));
    if (!definitions || definitions->types.isEmpty())
        throw TypeMappingError::unexpectedMessageType();
    // One descriptor was asked for, so the first type returned decides.
    co_return definitions->types.first().rendererDefinition();
}

QCoro::Task<QList<OrivexComponent>> TypeMapper::arrayComponents(SubComponentProperties request) {
    if (!request.schema || request.schema->type != QLatin1String("array") || !request.schema->items)
        co_return QList<OrivexComponent>{};
    // Copied entry by entry into the variant map that itemRendererDefinition takes.
    QVariantMap items;
    for (auto it = request.schema->items->cbegin(); it != request.schema->items->cend(); ++it)
        items.insert(it.key(), it.value());
    const QString definition = co_await itemRendererDefinition(std::move(items));
    co_return elementComponents(request, definition);
}

// Here the list's schema lies one level down, under the property named by valueType: for "rows",
// the entry "rows" must be a map with type "array" and a map of items. Any other shape gives no
// children; only the renderer lookup can throw.
QCoro::Task<QList<OrivexComponent>> TypeMapper::objectComponents(SubComponentProperties request) {
    if (!request.schema || request.schema->type != QLatin1String("object"))
        co_return QList<OrivexComponent>{};
    if (!request.schema->properties || request.schema->properties->isEmpty())
        co_return QList<OrivexComponent>{};
    const QVariant property = request.schema->properties->value(request.valueType);
    if (!TypedValues::isMap(property) || property.toMap().isEmpty())
        co_return QList<OrivexComponent>{};
    const QVariantMap propertySchema = property.toMap();
    const QVariant type = propertySchema.value(QStringLiteral("type"));
    const QVariant items = propertySchema.value(QStringLiteral("items"));
    if (!TypedValues::isString(type) || !TypedValues::isMap(items))
        co_return QList<OrivexComponent>{};
    if (type.toString() != QLatin1String("array"))
        co_return QList<OrivexComponent>{};
    const QString definition = co_await itemRendererDefinition(items.toMap());
    co_return elementComponents(request, definition);
}

// Expands every list among the properties, not just "value". The children of several lists follow
// one another in the map's key order, all with the same definition.
QList<OrivexComponent> TypeMapper::elementComponents(const SubComponentProperties& request,
                                                     const QString& definition) {
    QList<OrivexComponent> result;
    for (auto it = request.properties.cbegin(); it != request.properties.cend(); ++it) {
        if (!TypedValues::isList(it.value()))
            continue;
        const QVariantList list = it.value().toList();
        // While the value streams, an empty map last that is still arriving
        // is an element that has only begun ("{" read so far): it is left
        // out until it has members or its text closes it.
        const bool opening = StreamedLists::arrivedElements(list, request.isPartial) < list.size() &&
                             TypedValues::isMap(list.last()) && list.last().toMap().isEmpty();
        // A streamed list is mapped again at every chunk: only its changed
        // elements are built again. The first list's components are shared
        // with the cache, not copied.
        QList<OrivexComponent> components =
            StreamedLists::elementComponents(it.key(), definition, list, list.size() - (opening ? 1 : 0));
        // Moving the first list in keeps its sharing with the cache; appending a further list
        // detaches the result and does cost a copy.
        if (result.isEmpty())
            result = std::move(components);
        else
            result += components;
    }
    return result;
}

} // namespace Orivex
