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
