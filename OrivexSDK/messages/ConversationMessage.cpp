#include "messages/ConversationMessage.h"

#include <QMetaType>

namespace Orivex {

using namespace Qt::StringLiterals;

QString rawValue(MessageRow::FeedbackState state) {
    switch (state) {
    case MessageRow::FeedbackState::Positive:
        return u"positive"_s;
    case MessageRow::FeedbackState::Negative:
        return u"negative"_s;
    case MessageRow::FeedbackState::None:
        break;
    }
    return u"none"_s;
}

ActionButtonConfiguration ActionButtonConfiguration::leading() {
    static const ActionButtonConfiguration preset(
        MessageRow::ButtonAlignment::Leading, MessageRow::ButtonStyle::ButtonWithSurface1Background, true);
    return preset;
}

ActionButtonConfiguration ActionButtonConfiguration::center() {
    static const ActionButtonConfiguration preset(
        MessageRow::ButtonAlignment::Center, MessageRow::ButtonStyle::ButtonWithSurface1Background, true);
    return preset;
}

ActionButtonConfiguration ActionButtonConfiguration::trailing() {
    static const ActionButtonConfiguration preset(
        MessageRow::ButtonAlignment::Trailing, MessageRow::ButtonStyle::ButtonWithSurface1Background, true);
    return preset;
}

ActionButtonConfiguration actionButtonConfiguration(const OrivexMessage& message) {
    if (!message.components.isEmpty() &&
        stringProperty(message.components.first().properties, u"actionButtonAlignment"_s) == u"center"_s)
        return {MessageRow::ButtonAlignment::Center, MessageRow::ButtonStyle::ButtonWithAccent1Background,
                false};
    return ActionButtonConfiguration::leading();
}

QVariantMap componentVariant(const OrivexComponent& component, int maxDepth) {
    QVariantList subComponents;
    if (maxDepth > 0) {
        for (const auto& sub : component.subComponents)
            subComponents.append(componentVariant(sub, maxDepth - 1));
    }
    return {{u"id"_s, component.id.toString(QUuid::WithoutBraces)},
            {u"definition"_s, component.definition},
            {u"properties"_s, component.properties},
            {u"subComponents"_s, subComponents}};
}

namespace {

const QString& subComponentsKey() {
    static const QString key = u"subComponents"_s;
    return key;
}

template <typename T> const T* valueOf(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<T>() ? static_cast<const T*>(value.constData()) : nullptr;
}

// Whether two values are one shared value (a map or list sharing its data).
bool sharesData(const QVariant& a, const QVariant& b) {
    if (const QVariantMap* map = valueOf<QVariantMap>(a)) {
        const QVariantMap* other = valueOf<QVariantMap>(b);
        return other && map->isSharedWith(*other);
    }
    return false;
}

// The same component by identity. The earlier component is held by the
// earlier content, so its shared data cannot have been written in place
// since: equal pointers mean equal contents.
bool sameSource(const OrivexComponent& a, const OrivexComponent& b) {
    return a.id == b.id && a.properties.isSharedWith(b.properties) &&
           a.subComponents.isSharedWith(b.subComponents) &&
           a.subComponents.size() == b.subComponents.size() && a.definition == b.definition;
}

// A component of an earlier conversion and its value; empty when there is
// none or the value is not a component's.
struct Earlier {
    const OrivexComponent* source = nullptr;
    const QVariant* value = nullptr;
    const QVariantMap* map = nullptr;

    Earlier() = default;
    Earlier(const OrivexComponent* source, const QVariant* value)
        : map(value ? valueOf<QVariantMap>(*value) : nullptr) {
        if (map) {
            this->source = source;
            this->value = value;
        }
    }
    explicit operator bool() const { return map != nullptr; }

    // The sub-component at `i`, when the earlier lists line up.
    Earlier child(qsizetype i) const {
        if (!map)
            return {};
        const auto it = map->constFind(subComponentsKey());
        const QVariantList* values = it != map->constEnd() ? valueOf<QVariantList>(*it) : nullptr;
        if (!values || values->size() != source->subComponents.size() || i >= values->size())
            return {};
        return {&source->subComponents.at(i), &values->at(i)};
    }
    const QVariantList* subValues() const {
        const auto it = map->constFind(subComponentsKey());
        return it != map->constEnd() ? valueOf<QVariantList>(*it) : nullptr;
    }
};

// componentVariant() of `component`, given the components at its place in
// the latest conversion and in the one before it. A producer that keeps its
// results in two buffers used in turn hands over equal components from
// either buffer; the one before is what recognises them.
QVariant convertComponent(const OrivexComponent& component, const Earlier& latest, const Earlier& before,
                          int maxDepth) {
    if (latest && sameSource(component, *latest.source))
        return *latest.value;
    if (before && sameSource(component, *before.source))
        return latest && sharesData(*before.value, *latest.value) ? *latest.value : *before.value;

    const QVariantList* latestSubValues = latest ? latest.subValues() : nullptr;
    QVariantList subComponents;
    bool sameSubComponents = latestSubValues != nullptr;
    if (maxDepth > 0) {
        subComponents.reserve(component.subComponents.size());
        for (qsizetype i = 0; i < component.subComponents.size(); ++i) {
            const Earlier latestChild = latest.child(i);
            subComponents.append(
                convertComponent(component.subComponents.at(i), latestChild, before.child(i), maxDepth - 1));
            sameSubComponents =
                sameSubComponents && latestChild && sharesData(subComponents.last(), *latestChild.value);
        }
    }
    sameSubComponents = sameSubComponents && latestSubValues->size() == subComponents.size();

    const bool sameId = latest && latest.source->id == component.id;
    if (sameId && sameSubComponents && latest.source->definition == component.definition &&
        latest.source->properties == component.properties)
        return *latest.value;
    return QVariantMap{{u"id"_s, sameId ? latest.map->value(u"id"_s)
                                        : QVariant(component.id.toString(QUuid::WithoutBraces))},
                       {u"definition"_s, component.definition},
                       {u"properties"_s, component.properties},
                       {subComponentsKey(), subComponents}};
}

// The i-th top-level component of a conversion, when its lists line up.
Earlier topLevel(const QList<OrivexComponent>& sources, const QVariantList* values, qsizetype i) {
    if (!values || values->size() != sources.size() || i >= values->size())
        return {};
    return {&sources.at(i), &values->at(i)};
}

} // namespace

QVariantList componentVariants(const QList<OrivexComponent>& components,
                               const std::optional<ConversationMessage>& previous, int maxDepth) {
    const QVariantList* latestValues = previous && previous->viewContent ? &*previous->viewContent : nullptr;
    const QList<OrivexComponent> noSources;
    const ComponentValues* before =
        previous && previous->earlierViewContent ? &*previous->earlierViewContent : nullptr;
    QVariantList values;
    values.reserve(components.size());
    for (qsizetype i = 0; i < components.size(); ++i) {
        values.append(convertComponent(
            components.at(i), topLevel(previous ? previous->viewContentSources : noSources, latestValues, i),
            topLevel(before ? before->sources : noSources, before ? &before->values : nullptr, i), maxDepth));
    }
    return values;
}

void setViewContent(ConversationMessage& content, const QList<OrivexComponent>& components,
                    const std::optional<ConversationMessage>& previous) {
    content.viewContent = componentVariants(components, previous);
    content.viewContentSources = components;
    if (previous && previous->viewContent)
        content.earlierViewContent = ComponentValues{previous->viewContentSources, *previous->viewContent};
    else
        content.earlierViewContent.reset();
}

std::optional<QString> stringProperty(const QVariantMap& properties, const QString& key) {
    const auto it = properties.constFind(key);
    if (it == properties.constEnd() || it->metaType().id() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

std::optional<bool> boolProperty(const QVariantMap& properties, const QString& key) {
    const auto it = properties.constFind(key);
    if (it == properties.constEnd() || it->metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return it->toBool();
}

std::optional<qint64> int64Property(const QVariantMap& properties, const QString& key) {
    const auto it = properties.constFind(key);
    if (it == properties.constEnd())
        return std::nullopt;
    switch (it->metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return it->toLongLong();
    default:
        return std::nullopt;
    }
}

} // namespace Orivex
