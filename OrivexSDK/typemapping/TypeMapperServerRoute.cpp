#include "typemapping/TypeMapper.h"
#include "typemapping/TypedValues.h"

#include <QHash>
#include <utility>

namespace Orivex {

using namespace OrivexService;

namespace {

const QString kOutputObject = QStringLiteral("es_property_editors/outputObject");

// The last "/"-separated element of a path, "$" for the root or when the
// path has no element.
QString lastPathElement(const QString& path) {
    if (path == QLatin1String("$"))
        return path;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QStringLiteral("$") : parts.last();
}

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

// Whether `a` and `b` are the same element of a converted value: the same
// container (the converter keeps a complete element's container from one
// answer to the next) or an equal plain value of the same type.
bool sameElement(const QVariant& a, const QVariant& b) {
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType() == QMetaType::fromType<QVariantMap>())
        return static_cast<const QVariantMap*>(a.constData())
            ->isSharedWith(*static_cast<const QVariantMap*>(b.constData()));
    if (a.metaType() == QMetaType::fromType<QVariantList>())
        return static_cast<const QVariantList*>(a.constData())
            ->isSharedWith(*static_cast<const QVariantList*>(b.constData()));
    return a == b;
}

// The components of a list's elements, one per element: the element's map
// (or {"value": element}) with "listCount" and "firstInList". A streamed list
// is mapped again at every chunk; the components of the list mapped last under
// a definition and property are kept, and an element that is the same as the
// one kept at its position keeps its component (and its id): only its
// "listCount" is set when the count changed. Only changed elements are built
// again.
class ElementComponents {
public:
    QList<OrivexComponent> components(const QString& definition, const QString& property,
                                      const QVariantList& list) {
        const QString key = definition + QChar(0x1f) + property;
        auto found = m_entries.find(key);
        if (found == m_entries.end()) {
            // Keys come from the value's property names: bounded.
            if (m_entries.size() >= kMaxEntries)
                m_entries.clear();
            found = m_entries.insert(key, Entry{});
        }
        Entry& entry = *found;
        const qsizetype size = list.size();
        const auto count = static_cast<qint64>(size);
        const bool countChanged = count != entry.count;
        entry.count = count;
        if (entry.sources.size() > size) {
            entry.sources.resize(size);
            entry.components.resize(size);
        }
        const qsizetype kept = entry.sources.size();
        entry.sources.reserve(size);
        entry.components.reserve(size);
        const QString listCountKey = QStringLiteral("listCount");
        for (qsizetype i = 0; i < size; ++i) {
            const QVariant& element = list.at(i);
            if (i < kept && sameElement(std::as_const(entry.sources).at(i), element)) {
                if (countChanged)
                    entry.components[i].properties.insert(listCountKey, count);
                continue;
            }
            QVariantMap properties = TypedValues::isMap(element)
                                         ? element.toMap()
                                         : QVariantMap{{QStringLiteral("value"), element}};
            properties.insert(listCountKey, count);
            properties.insert(QStringLiteral("firstInList"), i == 0);
            OrivexComponent component{QUuid::createUuid(), definition, std::move(properties), {}};
            if (i < kept) {
                entry.sources[i] = element;
                entry.components[i] = std::move(component);
            } else {
                entry.sources.append(element);
                entry.components.append(std::move(component));
            }
        }
        return entry.components;
    }

private:
    static constexpr qsizetype kMaxEntries = 32;
    struct Entry {
        QVariantList sources;
        QList<OrivexComponent> components;
        qint64 count = -1;
    };
    QHash<QString, Entry> m_entries;
};

} // namespace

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

QCoro::Task<QList<OrivexComponent>>
TypeMapper::mapRenditions(QList<TypeMappingResponse::ESType> types, ComponentRespresentable representable,
                          AbstractResponseMessage message, OrivexResponse response, bool isPartial,
                          DescriptorInfo descriptorInfo, MappingStatePtr state) {
    const bool ownPartial = representable.partial;
    const bool useFollowUp = m_followUpActionsAPI && !ownPartial;
    std::optional<QCoro::Task<std::optional<MarvaneFollowUpActionsResponse>>> followUpTask;
    if (useFollowUp)
        followUpTask.emplace(
            fetchFollowUp(m_followUpActionsAPI, descriptorInfo,
                          m_typeMappingAPI ? m_typeMappingAPI->logger() : Kestrin::LoggerPtr()));
    std::optional<std::optional<MarvaneFollowUpActionsResponse>> followUp;

    const QString messageType = message.type();
    const bool isInform = message.asInform() != nullptr;
    const bool responseSafe = response.isContentSafe();
    QList<OrivexComponent> components;

    for (const TypeMappingResponse::ESType& type : types) {
        QVariantMap typeProperties{{QStringLiteral("esType"), representable.typeDescriptor}};
        if (representable.targetProperty)
            typeProperties.insert(QStringLiteral("property"), *representable.targetProperty);
        typeProperties.insert(QStringLiteral("messageType"), messageType);
        typeProperties.insert(QStringLiteral("isPartialResult"), representable.partial);

        const QList<std::pair<QString, QString>> definitions =
            propertyComponentDefinitions(messageType, type);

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
            if (last != QLatin1String("$") && representable.property && *representable.property != last)
                continue;

            std::optional<QVariantMap> values =
                propertyValues(last, representable.value, representable.partial);
            if (!values) {
                if (isInform)
                    continue;
                values = QVariantMap{};
            }
            if (const auto title = schemaTitle(type.schema, last))
                values->insert(QStringLiteral("label"), *title);
            for (auto it = values->cbegin(); it != values->cend(); ++it)
                typeProperties.insert(it.key(), it.value());

            SubComponentProperties request{type.renditionConfig, typeProperties, last, name, type.schema, 0};
            const QList<OrivexComponent> children = co_await subComponents(std::move(request));

            if (!ownPartial)
                addActions(messageType, definition, state->actions, typeProperties, state->copyText);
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

QCoro::Task<QList<OrivexComponent>> TypeMapper::subComponents(SubComponentProperties request) {
    if (!request.schema)
        co_return QList<OrivexComponent>{};
    if (request.schema->type == QLatin1String("object"))
        co_return co_await objectComponents(std::move(request));
    if (request.schema->type == QLatin1String("array"))
        co_return co_await arrayComponents(std::move(request));
    co_return QList<OrivexComponent>{};
}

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
    QList<DescriptorInfo> infos;
    infos.append(info);
    const TypeMappingResponsePtr definitions =
        co_await m_typeMappingAPI->fetchTypeDefinitions(std::move(infos));
    if (!definitions || definitions->types.isEmpty())
        throw TypeMappingError::unexpectedMessageType();
    co_return definitions->types.first().rendererDefinition();
}

QCoro::Task<QList<OrivexComponent>> TypeMapper::arrayComponents(SubComponentProperties request) {
    if (!request.schema || request.schema->type != QLatin1String("array") || !request.schema->items)
        co_return QList<OrivexComponent>{};
    QVariantMap items;
    for (auto it = request.schema->items->cbegin(); it != request.schema->items->cend(); ++it)
        items.insert(it.key(), it.value());
    const QString definition = co_await itemRendererDefinition(std::move(items));
    co_return elementComponents(request, definition);
}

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

QList<OrivexComponent> TypeMapper::elementComponents(const SubComponentProperties& request,
                                                     const QString& definition) {
    // Mapping runs on the UI thread; one cache per thread keeps the element
    // components of the lists mapped last.
    thread_local ElementComponents cache;
    QList<OrivexComponent> result;
    for (auto it = request.properties.cbegin(); it != request.properties.cend(); ++it) {
        if (!TypedValues::isList(it.value()))
            continue;
        // The first list's components are shared with the cache, not copied.
        QList<OrivexComponent> components = cache.components(definition, it.key(), it.value().toList());
        if (result.isEmpty())
            result = std::move(components);
        else
            result += components;
    }
    return result;
}

} // namespace Orivex
