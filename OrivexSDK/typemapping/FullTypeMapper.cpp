#include "typemapping/FullTypeMapper.h"
#include "typemapping/StreamedListBuffers.h"
#include "typemapping/StreamedLists.h"
#include "typemapping/TypedValues.h"

namespace Orivex {

namespace {

const QString kPathPrefix = QStringLiteral("$schema/properties/");

QMap<QString, TypeMappingResponse::BlockType>
definitionTable(const TypeMappingResponse::ViewConfigType& config) {
    if (config.componentOverridesProp)
        return *config.componentOverridesProp;
    if (config.propertyRenderersProp)
        return *config.propertyRenderersProp;
    return {};
}

// Every element is an object; an empty list counts as one. A streamed list
// has only its changed elements looked at (see StreamedLists).
bool isListOfObjects(const QVariant& value) {
    return TypedValues::isList(value) && StreamedLists::isListOfMaps(value.toList());
}

// What the walk of a list's records depends on besides the records.
struct WalkStamp {
    QMap<QString, TypeMappingResponse::BlockType> table;
    std::optional<TypeMappingResponse::ViewDefContainer> viewDefs;
    int depth = 0;
    bool operator==(const WalkStamp&) const = default;
};

using WalkedRecords = StreamedLists::Buffers::AlternatingRuns<QVariant, OrivexComponent, WalkStamp>;

QVariant plainValue(const QVariant& value) {
    if (value.typeId() == qMetaTypeId<OrivexService::JSEncodableValue>())
        return value.value<OrivexService::JSEncodableValue>().value();
    return value;
}

} // namespace

QString FullTypeMapperError::localizedDescription() const {
    return QStringLiteral("The operation couldn\u2019t be completed. (%1 error %2.)")
        .arg(domain())
        .arg(code());
}

QCoro::Task<std::optional<QList<OrivexComponent>>>
FullTypeMapper::componentsFromSchema(SubComponentProperties request) {
    try {
        co_return co_await mapUsingSchema(std::move(request));
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<QList<OrivexComponent>> FullTypeMapper::arrayComponents(SubComponentProperties request) {
    if (std::optional<QList<OrivexComponent>> walked = co_await componentsFromSchema(request))
        co_return std::move(*walked);
    co_return co_await TypeMapper::arrayComponents(std::move(request));
}

QCoro::Task<QList<OrivexComponent>> FullTypeMapper::objectComponents(SubComponentProperties request) {
    if (std::optional<QList<OrivexComponent>> walked = co_await componentsFromSchema(request))
        co_return std::move(*walked);
    co_return co_await TypeMapper::objectComponents(std::move(request));
}

QCoro::Task<QList<OrivexComponent>> FullTypeMapper::mapUsingSchema(SubComponentProperties request) {
    if (!request.propertyRenderers || !request.propertyRenderers->renderer)
        co_return QList<OrivexComponent>{};
    const std::optional<TypeMappingResponse::ViewDefContainer> viewDefs = request.propertyRenderers->viewDefs;
    const QString topPath = kPathPrefix + request.valueType;

    BlockTable table = definitionTable(*request.propertyRenderers->renderer);
    if (const auto top = table.constFind(topPath); top != table.cend() && viewDefs && top->attributes &&
                                                   !top->attributes->isEmpty() &&
                                                   top->attributes->contains(QStringLiteral("viewDef"))) {
        if (const auto found = findViewDef(top->attributes->value(QStringLiteral("viewDef")), viewDefs))
            table = definitionTable(*found);
    }

    const QVariant value = plainValue(request.properties.value(QStringLiteral("value")));
    if (isListOfObjects(value)) {
        // A streamed list is walked again at every chunk: the records walked
        // before keep their components (see StreamedLists), those the
        // conversion kept without being looked at, and a walk that failed at
        // a record fails there again without walking the records before it.
        thread_local QHash<QString, WalkedRecords> walked;
        const QVariantList list = value.toList();
        // While the answer streams, its last record may still be arriving:
        // its members are not components of their own, and a member yet to
        // come may make the walk fail (an object without a view definition)
        // and the list map otherwise. It is left out until its text closes
        // it, and walked only to learn whether the walk fails on it already,
        // for good: then the list maps as it will once complete.
        const qsizetype arrived = StreamedLists::arrivedElements(list, request.isPartial);
        const WalkStamp stamp{table, viewDefs, request.depth};
        const auto same = [&list](const QVariant& kept, qsizetype i) {
            return StreamedLists::Buffers::sameElement(kept, list.at(i));
        };
        const auto source = [&list](qsizetype i) { return list.at(i); };
        const auto make = [&](qsizetype i) {
            return mapObject(list.at(i).toMap(), viewDefs, table, request.depth + 1, Arrival::Whole);
        };
        QList<OrivexComponent> components =
            StreamedLists::Buffers::entryFor(walked, request.valueType)
                .update(arrived, stamp, same, source, make, StreamedLists::Buffers::changesOf(list));
        if (arrived < list.size())
            mapObject(list.last().toMap(), viewDefs, table, request.depth + 1, Arrival::Arriving);
        co_return components;
    }
    if (TypedValues::isMap(value))
        co_return mapObject(value.toMap(), viewDefs, table, request.depth + 1,
                            request.isPartial ? Arrival::Streaming : Arrival::Whole);
    if (TypedValues::isList(value))
        co_return co_await TypeMapper::objectComponents(std::move(request));
    co_return QList<OrivexComponent>{};
}

QList<OrivexComponent>
FullTypeMapper::mapObject(const QVariantMap& object,
                          const std::optional<TypeMappingResponse::ViewDefContainer>& viewDefs,
                          const BlockTable& componentDefs, int depth, Arrival arrival) const {
    if (depth > TypedValues::kMaxDepth)
        throw FullTypeMapperError(FullTypeMapperErrors::NestingTooDeep);

    QList<OrivexComponent> leaves;
    QList<OrivexComponent> nested;
    // QVariantMap iterates its keys in ascending order.
    for (auto it = object.cbegin(); it != object.cend(); ++it) {
        auto definition = componentDefs.constFind(kPathPrefix + it.key());
        if (definition == componentDefs.cend())
            definition = componentDefs.constFind(QStringLiteral("$"));
        if (definition == componentDefs.cend())
            throw FullTypeMapperError(FullTypeMapperErrors::NoPropertyRenderersFound);

        const QVariant& value = it.value();
        const bool isObject = TypedValues::isMap(value);
        if (isObject || isListOfObjects(value)) {
            // In an element still arriving, a list may yet take values that
            // are not objects and become a leaf: it tells nothing yet.
            if (arrival == Arrival::Arriving && !isObject)
                continue;
            const QString viewDefName =
                definition->attributes ? definition->attributes->value(QStringLiteral("viewDef")) : QString();
            const auto viewDef = findViewDef(viewDefName, viewDefs);
            if (!viewDef)
                throw FullTypeMapperError(FullTypeMapperErrors::NoViewDefForProperty);
            const BlockTable nestedTable = definitionTable(*viewDef);
            if (isObject) {
                nested += mapObject(value.toMap(), viewDefs, nestedTable, depth + 1, arrival);
            } else {
                // A record still arriving as in a streamed list of records
                // (see mapUsingSchema()).
                const QVariantList list = value.toList();
                const qsizetype arrived = StreamedLists::arrivedElements(list, arrival == Arrival::Streaming);
                for (qsizetype i = 0; i < arrived; ++i)
                    nested += mapObject(list.at(i).toMap(), viewDefs, nestedTable, depth + 1, Arrival::Whole);
                if (arrived < list.size())
                    mapObject(list.last().toMap(), viewDefs, nestedTable, depth + 1, Arrival::Arriving);
            }
        } else if (arrival != Arrival::Arriving) {
            leaves.append(OrivexComponent{QUuid::createUuid(),
                                          definition->definition,
                                          QVariantMap{{QStringLiteral("value"), value}},
                                          {}});
        }
    }
    return leaves + nested;
}

std::optional<TypeMappingResponse::ViewConfigType>
FullTypeMapper::findViewDef(const QString& name,
                            const std::optional<TypeMappingResponse::ViewDefContainer>& viewDefs) {
    const QStringList pieces = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty() || !viewDefs)
        return std::nullopt;
    const QString& piece = pieces.last();
    if (viewDefs->ovraClassType) {
        if (const auto it = viewDefs->ovraClassType->constFind(piece); it != viewDefs->ovraClassType->cend())
            return it.value();
    }
    if (viewDefs->propertyType) {
        if (const auto it = viewDefs->propertyType->constFind(piece); it != viewDefs->propertyType->cend())
            return it.value();
    }
    return std::nullopt;
}

} // namespace Orivex
