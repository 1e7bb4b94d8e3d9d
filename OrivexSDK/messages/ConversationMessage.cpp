#include "messages/ConversationMessage.h"

#include "components/ComponentVariant.h"

#include <QMetaType>

namespace Orivex {

using namespace Qt::StringLiterals;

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

namespace {

const QString& subComponentsKey() {
    static const QString key = u"subComponents"_s;
    return key;
}

const QString& listCountKey() {
    static const QString key = u"listCount"_s;
    return key;
}

// Whether a sub-component's "listCount" says no more than its place does: a
// list view gives a sub-component without one the number of its siblings, so
// the value leaves it out. The count then changes no value when a list grows,
// which is what keeps a growing list's update from touching every element.
bool isSiblingCount(const QVariant& count, qsizetype siblings) {
    return siblings >= 0 && listCountOf(count) == siblings;
}

bool countIsSiblings(const QVariantMap& properties, qsizetype siblings) {
    if (siblings < 0)
        return false;
    const auto it = properties.constFind(listCountKey());
    return it != properties.constEnd() && isSiblingCount(*it, siblings);
}

// The properties as the value shows them (see countIsSiblings()).
QVariant shownProperties(const QVariantMap& properties, bool dropCount) {
    if (!dropCount)
        return properties;
    QVariantMap shown = properties;
    shown.remove(listCountKey());
    return shown;
}

// `a == b` for two lists, from the back: a streamed list changes at its end,
// while everything before it is still the very same elements, so a list that
// changed is told apart without walking it.
bool sameList(const QVariantList& a, const QVariantList& b) {
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        const QVariant& x = a.at(i);
        const QVariant& y = b.at(i);
        if (x.metaType() != y.metaType())
            return false;
        if (const QVariantMap* map = storedValue<QVariantMap>(x)) {
            if (!map->isSharedWith(*storedValue<QVariantMap>(y)) && *map != *storedValue<QVariantMap>(y))
                return false;
        } else if (const QVariantList* list = storedValue<QVariantList>(x)) {
            if (!list->isSharedWith(*storedValue<QVariantList>(y)) && *list != *storedValue<QVariantList>(y))
                return false;
        } else if (x != y) {
            return false;
        }
    }
    return true;
}

// Two property values compared without walking what they share.
bool sameProperty(const QVariant& a, const QVariant& b) {
    if (a.metaType() != b.metaType())
        return false;
    if (const QString* text = storedValue<QString>(a)) {
        const QString* other = storedValue<QString>(b);
        return text->isSharedWith(*other) || *text == *other;
    }
    if (const QVariantMap* map = storedValue<QVariantMap>(a))
        return map->isSharedWith(*storedValue<QVariantMap>(b)) || *map == *storedValue<QVariantMap>(b);
    if (const QVariantList* list = storedValue<QVariantList>(a))
        return sameList(*list, *storedValue<QVariantList>(b));
    return a == b;
}

// Whether properties `now` among `siblings` show as `earlier` among
// `earlierSiblings` did (see countIsSiblings()): in one walk over both, which
// is what tells a list element apart when a record joining its list changed
// nothing of it but its count.
bool sameShownProperties(const QVariantMap& earlier, qsizetype earlierSiblings, const QVariantMap& now,
                         qsizetype siblings) {
    if (earlier.isSharedWith(now)) {
        return earlierSiblings == siblings ||
               countIsSiblings(earlier, earlierSiblings) == countIsSiblings(now, siblings);
    }
    if (earlier.size() != now.size())
        return false;
    const QString& countKey = listCountKey();
    for (auto it = earlier.cbegin(), at = now.cbegin(); it != earlier.cend(); ++it, ++at) {
        if (!it.key().isSharedWith(at.key()) && it.key() != at.key())
            return false;
        if (it.key().size() == countKey.size() && it.key() == countKey) {
            const bool dropped = isSiblingCount(it.value(), earlierSiblings);
            if (dropped != isSiblingCount(at.value(), siblings))
                return false;
            if (dropped)
                continue;
        }
        if (!sameProperty(it.value(), at.value()))
            return false;
    }
    return true;
}

QVariantMap convertWhole(const OrivexComponent& component, qsizetype siblings, int maxDepth) {
    QVariantList subComponents;
    if (maxDepth > 0) {
        subComponents.reserve(component.subComponents.size());
        for (const auto& sub : component.subComponents)
            subComponents.append(convertWhole(sub, component.subComponents.size(), maxDepth - 1));
    }
    return {{u"id"_s, component.id.toString(QUuid::WithoutBraces)},
            {u"definition"_s, component.definition},
            {u"properties"_s,
             shownProperties(component.properties, countIsSiblings(component.properties, siblings))},
            {subComponentsKey(), subComponents}};
}

} // namespace

QVariantMap componentVariant(const OrivexComponent& component, int maxDepth) {
    return convertWhole(component, -1, maxDepth);
}

namespace {

// Whether two values are one shared value (a map or list sharing its data).
bool sharesData(const QVariant& a, const QVariant& b) {
    if (const QVariantMap* map = storedValue<QVariantMap>(a)) {
        const QVariantMap* other = storedValue<QVariantMap>(b);
        return other && map->isSharedWith(*other);
    }
    return false;
}

// The same component by identity. The earlier component is held by the
// earlier content, so its shared data cannot have been written in place
// since: equal pointers mean equal contents.
bool sameSource(const OrivexComponent& a, const OrivexComponent& b) {
    return a.properties.isSharedWith(b.properties) && a.subComponents.isSharedWith(b.subComponents) &&
           a.subComponents.size() == b.subComponents.size() && a.id == b.id &&
           (a.definition.isSharedWith(b.definition) || a.definition == b.definition);
}

// A component of an earlier conversion, its value and the number of its
// siblings there (-1 at the top); empty when there is none or the value is
// not a component's.
struct Earlier {
    const OrivexComponent* source = nullptr;
    const QVariant* value = nullptr;
    const QVariantMap* map = nullptr;
    qsizetype siblings = -1;

    Earlier() = default;
    Earlier(const OrivexComponent* source, const QVariant* value, qsizetype siblings)
        : map(value ? storedValue<QVariantMap>(*value) : nullptr) {
        if (map) {
            this->source = source;
            this->value = value;
            this->siblings = siblings;
        }
    }
    explicit operator bool() const { return map != nullptr; }

    // The values of the sub-components, when they line up with the source's.
    const QVariantList* subValues() const {
        if (!map)
            return nullptr;
        const auto it = map->constFind(subComponentsKey());
        const QVariantList* values = it != map->constEnd() ? storedValue<QVariantList>(*it) : nullptr;
        return values && values->size() == source->subComponents.size() ? values : nullptr;
    }
    // The sub-component at `i` of the earlier list `values` (subValues()).
    Earlier child(const QVariantList* values, qsizetype i) const {
        if (!values || i >= values->size())
            return {};
        return {&source->subComponents.at(i), &values->at(i), values->size()};
    }
};

// componentVariant() of `component` (one of `siblings` sub-components, -1
// at the top), given the components at its place in the latest conversion
// and in the one before it. A producer that keeps its results in two
// buffers used in turn hands over equal components from either buffer; the
// one before is what recognises them.
QVariant convertComponent(const OrivexComponent& component, qsizetype siblings, const Earlier& latest,
                          const Earlier& before, int maxDepth) {
    // The same component among as many siblings shows the same value; this
    // is the path of every element of a streamed list that did not change.
    if (latest && latest.siblings == siblings && sameSource(component, *latest.source))
        return *latest.value;
    if (before && before.siblings == siblings && sameSource(component, *before.source))
        return latest && sharesData(*before.value, *latest.value) ? *latest.value : *before.value;
    // The same component among another number of siblings: the same value
    // when its count is left out in both or in neither.
    const auto sameShown = [&](const Earlier& earlier) {
        return countIsSiblings(earlier.source->properties, earlier.siblings) ==
               countIsSiblings(component.properties, siblings);
    };
    if (latest && sameSource(component, *latest.source) && sameShown(latest))
        return *latest.value;
    if (before && sameSource(component, *before.source) && sameShown(before))
        return latest && sharesData(*before.value, *latest.value) ? *latest.value : *before.value;

    // A leaf shows an empty list like the leaf before it: no lookup.
    const bool leaves = component.subComponents.isEmpty() && latest && latest.source->subComponents.isEmpty();
    const QVariantList* latestSubValues = leaves ? nullptr : latest.subValues();
    const QVariantList* beforeSubValues = leaves ? nullptr : before.subValues();
    QVariantList subComponents;
    bool sameSubComponents = leaves || latestSubValues != nullptr;
    if (maxDepth > 0 && !leaves) {
        const qsizetype count = component.subComponents.size();
        // The leading sub-components that are the very ones of the latest
        // conversion, among as many siblings, keep their values without a
        // look at each: a streamed list changes at its end only.
        qsizetype kept = 0;
        if (latestSubValues && latestSubValues->size() == count) {
            const QList<OrivexComponent>& earlier = latest.source->subComponents;
            while (kept < count && sameSource(component.subComponents.at(kept), earlier.at(kept)) &&
                   storedValue<QVariantMap>(latestSubValues->at(kept)))
                ++kept;
        }
        if (kept > 0 && kept == count) {
            subComponents = *latestSubValues;
        } else {
            subComponents.reserve(count);
            for (qsizetype i = 0; i < kept; ++i)
                subComponents.append(latestSubValues->at(i));
        }
        for (qsizetype i = kept; i < count; ++i) {
            const Earlier latestChild = latest.child(latestSubValues, i);
            subComponents.append(convertComponent(component.subComponents.at(i), count, latestChild,
                                                  before.child(beforeSubValues, i), maxDepth - 1));
            sameSubComponents =
                sameSubComponents && latestChild && sharesData(subComponents.last(), *latestChild.value);
        }
    }
    sameSubComponents = leaves || (sameSubComponents && latestSubValues->size() == subComponents.size());

    const bool sameId = latest && latest.source->id == component.id;
    if (sameId && sameSubComponents && latest.source->definition == component.definition &&
        sameShownProperties(latest.source->properties, latest.siblings, component.properties, siblings))
        return *latest.value;
    return QVariantMap{{u"id"_s, sameId ? latest.map->value(u"id"_s)
                                        : QVariant(component.id.toString(QUuid::WithoutBraces))},
                       {u"definition"_s, component.definition},
                       {u"properties"_s, shownProperties(component.properties,
                                                         countIsSiblings(component.properties, siblings))},
                       {subComponentsKey(), subComponents}};
}

// The i-th top-level component of a conversion, when its lists line up.
Earlier topLevel(const QList<OrivexComponent>& sources, const QVariantList* values, qsizetype i) {
    if (!values || values->size() != sources.size() || i >= values->size())
        return {};
    return {&sources.at(i), &values->at(i), -1};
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
            components.at(i), -1,
            topLevel(previous ? previous->viewContentSources : noSources, latestValues, i),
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
