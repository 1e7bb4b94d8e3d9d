#include "typemapping/StreamedLists.h"
#include "typemapping/TypeMapper.h"
#include "typemapping/TypedValues.h"

namespace Orivex {

using namespace OrivexService;

namespace {

const QString kInquire = QStringLiteral("Inquire");
const QString kInform = QStringLiteral("Inform");

QVariantMap baseProperties(const QString& esType, const QString& label, const QString& flarionType,
                           const QVariant& value, const QString& messageType, bool isPartial) {
    QVariantMap properties{
        {QStringLiteral("esType"), esType},
        {QStringLiteral("label"), label},
        {QStringLiteral("flarionType"), flarionType},
        {QStringLiteral("messageType"), messageType},
        {QStringLiteral("isPartialResult"), isPartial},
    };
    if (value.isValid())
        properties.insert(QStringLiteral("value"), value);
    return properties;
}

// The list branch: a selection control for an inquiry whose first element
// selects one, else a list component with one item per element.
OrivexComponent listBranch(const QString& label, const QVariantList& list, const QString& messageType,
                           bool isPartial, const QString& esType, const FlarionTypeIdentifier& identifier,
                           const FlarionComponentMapper& mapper) {
    if (messageType == kInquire && !list.isEmpty()) {
        if (const auto selection =
                mapper.selectionDefinition(identifier.identifyType(QString(), list.first()))) {
            QVariantMap properties = baseProperties(esType, label, QStringLiteral("flarion__listType"), list,
                                                    messageType, isPartial);
            mapper.applyProperties(*selection, list, properties);
            return OrivexComponent{QUuid::createUuid(), *selection, properties, {}};
        }
    }
    // While the answer streams, the list's last element may still be
    // arriving: a map that has no component of its own yet (a record whose
    // object info has not arrived, "{}" where an element has just begun) is
    // not content yet, and would show as a rich-text item of its JSON. It is
    // left out until it is identified or its text closes it.
    qsizetype arrived = list.size();
    if (StreamedLists::arrivedElements(list, isPartial) < list.size() && TypedValues::isMap(list.last()) &&
        !mapper.componentDefinition(identifier.identifyType(QString(), list.last()), messageType))
        --arrived;
    // A streamed list is mapped again at every chunk: only its changed items
    // are built again.
    QList<OrivexComponent> items = StreamedLists::itemComponents(
        QStringLiteral("local:") + esType + QChar(0x1f) + label,
        messageType + (isPartial ? QStringLiteral("|partial") : QStringLiteral("|complete")), list, arrived,
        [&](qsizetype index, const QVariant& item) {
            return mapper.listItemComponent(index, item, messageType, isPartial);
        });
    // The list component carries the whole list as its value, as every
    // component of this route does: the action derivation reads its length
    // (a long list offers the sheet that shows every row).
    return mapper.listComponentOfItems(
        label, std::move(items), messageType, isPartial,
        QVariantMap{{QStringLiteral("esType"), esType}, {QStringLiteral("value"), list}});
}

// The single-value branch for a value of type `typeId`; absent when that type
// has no component.
std::optional<OrivexComponent> singleValueBranch(const QString& fieldName, const QVariant& value,
                                                 const QString& typeId, const QString& messageType,
                                                 bool isPartial, const QString& esType,
                                                 const FlarionComponentMapper& mapper) {
    const std::optional<QString> definition = messageType == kInquire && !mapper.hasContent(value)
                                                  ? std::optional<QString>(QStringLiteral("marvane/editText"))
                                                  : mapper.componentDefinition(typeId, messageType);
    if (!definition)
        return std::nullopt;
    QVariantMap properties = baseProperties(esType, fieldName, typeId, value, messageType, isPartial);
    mapper.applyProperties(*definition, value, properties);
    return OrivexComponent{QUuid::createUuid(), *definition, properties, {}};
}

// Adds the component's text to the copy text and derives the actions. The
// action derivation of an inform answer collects rich-text and e-mail text
// itself; adding that text here too would put it into the copy text twice.
void finishComponent(const TypeMapper& mapper, const OrivexComponent& component, const QString& messageType,
                     bool isPartial, TypeMapper::MappingState& state) {
    const bool collectedByActions = !isPartial && messageType == kInform &&
                                    (component.definition == QLatin1String("marvane/richText") ||
                                     component.definition == QLatin1String("marvane/email"));
    if (!collectedByActions)
        TypeMapper::appendComponentText(component, state.copyText);
    if (!isPartial)
        mapper.addActions(messageType, component.definition, state.actions, component.properties,
                          state.copyText);
}

} // namespace

QCoro::Task<QList<OrivexComponent>> TypeMapper::localComponents(ComponentRespresentable entry,
                                                                AbstractResponseMessage message,
                                                                OrivexResponse response, bool isPartial,
                                                                DescriptorInfo descriptorInfo,
                                                                MappingStatePtr state) {
    const FlarionTypeIdentifier identifier;
    const FlarionComponentMapper mapper;
    const QString messageType = message.type();
    // A streamed list's elements are converted once (see StreamedLists).
    const QVariant value =
        entry.value ? StreamedLists::plainValue(entry.value->json(),
                                                QStringLiteral("local:") + descriptorInfo.descriptor,
                                                StreamedLists::StreamPosition::of(entry.value->json()))
                    : QVariant();
    const std::optional<QString> propertyName = entry.property ? entry.property : entry.targetProperty;
    const QString& esType = descriptorInfo.descriptor;

    if (!value.isValid() && messageType != kInquire)
        co_return QList<OrivexComponent>{};
    if (TypedValues::isMap(value))
        co_return co_await localObjectComponents(value.toMap(), messageType, identifier, mapper,
                                                 std::move(message), std::move(response), isPartial,
                                                 descriptorInfo, state, 1);

    std::optional<OrivexComponent> component;
    if (TypedValues::isList(value)) {
        component = listBranch(propertyName.value_or(QStringLiteral("items")), value.toList(), messageType,
                               isPartial, esType, identifier, mapper);
    } else {
        const QString fieldName = propertyName.value_or(QStringLiteral("value"));
        component = singleValueBranch(fieldName, value, identifier.identifyType(fieldName, value),
                                      messageType, isPartial, esType, mapper);
    }
    if (!component)
        co_return QList<OrivexComponent>{};
    finishComponent(*this, *component, messageType, isPartial, *state);
    co_return QList<OrivexComponent>{*component};
}

QCoro::Task<QList<OrivexComponent>>
TypeMapper::localObjectComponents(QVariantMap map, QString messageType, FlarionTypeIdentifier identifier,
                                  FlarionComponentMapper mapper, AbstractResponseMessage message,
                                  OrivexResponse response, bool isPartial, DescriptorInfo descriptorInfo,
                                  MappingStatePtr state, int depth) {
    const QString& esType = descriptorInfo.descriptor;
    if (depth > TypedValues::kMaxDepth) {
        log(Kestrin::LogLevel::warning, QStringLiteral("Skipping a value of %1 nested deeper than %2 levels")
                                            .arg(esType)
                                            .arg(TypedValues::kMaxDepth));
        co_return QList<OrivexComponent>{};
    }

    const QString typeId = identifier.identifyType(QString(), map);
    if (typeId != QLatin1String("flarion__objectType")) {
        if (const auto definition = mapper.componentDefinition(typeId, messageType)) {
            QVariantMap properties = baseProperties(esType, QString(), typeId, map, messageType, isPartial);
            mapper.applyProperties(*definition, map, properties);
            OrivexComponent component{QUuid::createUuid(), *definition, properties, {}};
            finishComponent(*this, component, messageType, isPartial, *state);
            co_return QList<OrivexComponent>{component};
        }
    }

    QList<OrivexComponent> components;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString& key = it.key();
        const QVariant& value = it.value();
        const QString entryType = identifier.identifyType(key, value);
        if (entryType == QLatin1String("flarion__objectType")) {
            components +=
                co_await localObjectComponents(value.toMap(), messageType, identifier, mapper, message,
                                               response, isPartial, descriptorInfo, state, depth + 1);
            continue;
        }
        std::optional<OrivexComponent> component;
        if (entryType == QLatin1String("flarion__listType"))
            component = listBranch(key, value.toList(), messageType, isPartial, esType, identifier, mapper);
        else // the type found above: identifying a long text searches all of it
            component = singleValueBranch(key, value, entryType, messageType, isPartial, esType, mapper);
        if (!component)
            continue;
        finishComponent(*this, *component, messageType, isPartial, *state);
        components.append(std::move(*component));
    }
    co_return components;
}

} // namespace Orivex
