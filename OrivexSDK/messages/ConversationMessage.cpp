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

// componentVariant() of `component`, given the component at its place in the
// earlier conversion and that component's value (both null when none).
QVariant convertComponent(const OrivexComponent& component, const OrivexComponent* previous,
                          const QVariant* previousValue, int maxDepth) {
    const QVariantMap* earlier = previousValue ? valueOf<QVariantMap>(*previousValue) : nullptr;
    if (!earlier)
        previous = nullptr;
    if (previous && sameSource(component, *previous))
        return *previousValue;

    const QList<OrivexComponent>* previousSubs = nullptr;
    const QVariantList* previousSubValues = nullptr;
    if (previous) {
        const auto it = earlier->constFind(subComponentsKey());
        previousSubValues = it != earlier->constEnd() ? valueOf<QVariantList>(*it) : nullptr;
        if (previousSubValues && previousSubValues->size() == previous->subComponents.size())
            previousSubs = &previous->subComponents;
    }
    QVariantList subComponents;
    bool sameSubComponents = previousSubValues != nullptr;
    if (maxDepth > 0) {
        subComponents.reserve(component.subComponents.size());
        for (qsizetype i = 0; i < component.subComponents.size(); ++i) {
            const bool paired = previousSubs && i < previousSubs->size();
            subComponents.append(
                convertComponent(component.subComponents.at(i), paired ? &previousSubs->at(i) : nullptr,
                                 paired ? &previousSubValues->at(i) : nullptr, maxDepth - 1));
            sameSubComponents =
                sameSubComponents && paired && sharesData(subComponents.last(), previousSubValues->at(i));
        }
    }
    sameSubComponents = sameSubComponents && previousSubValues->size() == subComponents.size();

    const bool sameId = previous && previous->id == component.id;
    if (sameId && sameSubComponents && previous->definition == component.definition &&
        previous->properties == component.properties)
        return *previousValue;
    return QVariantMap{
        {u"id"_s, sameId ? earlier->value(u"id"_s) : QVariant(component.id.toString(QUuid::WithoutBraces))},
        {u"definition"_s, component.definition},
        {u"properties"_s, component.properties},
        {subComponentsKey(), subComponents}};
}

} // namespace

QVariantList componentVariants(const QList<OrivexComponent>& components,
                               const std::optional<ConversationMessage>& previous, int maxDepth) {
    const QList<OrivexComponent>* previousSources = nullptr;
    const QVariantList* previousValues = nullptr;
    if (previous && previous->viewContent &&
        previous->viewContent->size() == previous->viewContentSources.size()) {
        previousSources = &previous->viewContentSources;
        previousValues = &*previous->viewContent;
    }
    QVariantList values;
    values.reserve(components.size());
    for (qsizetype i = 0; i < components.size(); ++i) {
        const bool paired = previousSources && i < previousSources->size();
        values.append(convertComponent(components.at(i), paired ? &previousSources->at(i) : nullptr,
                                       paired ? &previousValues->at(i) : nullptr, maxDepth));
    }
    return values;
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
