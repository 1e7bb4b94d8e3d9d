/*
 * Builds display messages from choices, inform and form records by nesting property maps. Each
 * mapping method gathers a component's properties, wraps them with component(), and hands the
 * result to channelMessage(), which fills in the envelope. mapChoices() first picks a path by the
 * alternative held in the choices variant. For inform records, isMessagingChannelResult() and
 * messagingChannelDefinition() read the first result's type, and the definition is then an
 * argument of mapInformResult(). No state is kept between calls, but fresh UUIDs and the current
 * time make two mappings of one record differ.
 */
#include "engine/MessagingComponentTypeMapper.h"

#include "agentservice/AbstractResponseMessage.h"
#include "core/OriVexLocalization.h"

namespace Orivex {

using namespace OrivexService;

namespace {

// The data map is not empty: it holds one entry whose key and value are both empty strings.
Action submitAction() {
    return Action{QUuid::createUuid(), OrivexActionType::Submit,
                  OriVexLocalization::lookup(QStringLiteral("QX_SUBMIT")),
                  QVariantMap{{QString(), QString()}}};
}

// Keeps the order of the items and any duplicates. An item with identifier "a" and title "Yes"
// becomes {id: "a", data: {title: "Yes"}}, the same nesting carouselItem() produces.
QVariantList optionItemMaps(const QList<ZorbOptionItem>& items) {
    QVariantList result;
    result.reserve(items.size());
    for (const ZorbOptionItem& item : items) {
        QVariantMap data{{QStringLiteral("title"), item.titleItem.title}};
        result.append(
            QVariantMap{{QStringLiteral("id"), item.optionIdentifier}, {QStringLiteral("data"), data}});
    }
    return result;
}

// The timestamp is the moment of mapping in milliseconds, not the record's own time, which
// choicesProperties() puts into the component instead. `properties` belong to the message; the
// component arrives with its own.
OrivexMessage channelMessage(const QString& responseId, std::optional<QString> text, QVariantMap properties,
                             OrivexComponent component, QList<Action> actions) {
    OrivexMessage message;
    message.responseId = responseId;
    message.message = std::move(text);
    message.state = OrivexMessageState::finished();
    message.properties = std::move(properties);
    message.components = {std::move(component)};
    message.actions = std::move(actions);
    message.timestamp = QDateTime::currentMSecsSinceEpoch();
    return message;
}

OrivexComponent component(const QString& definition, QVariantMap properties) {
    return OrivexComponent{QUuid::createUuid(), definition, std::move(properties), {}};
}

} // namespace

// For UnknownChoicesType, whose code is 0, the bracket reads
// "(Orivex.MessagingComponentTypeMappingError error 0.)".
QString MessagingComponentTypeMappingException::localizedDescription() const {
    return QStringLiteral("The operation couldn\u2019t be completed. (%1 error %2.)")
        .arg(domain())
        .arg(code());
}

OrivexMessage MessagingComponentTypeMapper::mapChoices(const ChoicesMessage& choices) const {
    const Action submit = submitAction();
    const QVariantMap properties{{QStringLiteral("inReplyToMessageId"), choices.id}};

    // get_if answers null when the variant holds another alternative, so each test falls through
    // to the next and the throw is reached only when none matched. Buttons are passed no submit
    // action; quick replies and the carousel get one.
    if (const auto* buttons = std::get_if<ZorbChoicesButtons>(&choices.choices))
        return buttonsMessage(*buttons, choices.id, properties);
    if (const auto* quickReplies = std::get_if<ZorbChoicesQuickReplies>(&choices.choices))
        return quickRepliesMessage(*quickReplies, choices.id, properties, {submit});
    if (const auto* carousel = std::get_if<ZorbChoicesCarousel>(&choices.choices)) {
        QVariantList items;
        items.reserve(carousel->items.size());
        for (const ZorbTitleItemWithInteractions& item : carousel->items)
            items.append(carouselItem(item, *carousel));
        QVariantMap componentProperties = choicesProperties(choices.id, carousel->timestamp, items);
        // Added after the shared properties are built, because buttons and quick replies use the
        // same helper and do not carry this key.
        componentProperties.insert(QStringLiteral("actionButtonAlignment"), QStringLiteral("center"));
        return channelMessage(choices.id, std::nullopt, properties,
                              component(QStringLiteral("marvane/carousel"), componentProperties), {submit});
    }
    throw MessagingComponentTypeMappingException(MessagingComponentTypeMappingError::UnknownChoicesType);
}

OrivexMessage MessagingComponentTypeMapper::buttonsMessage(const ZorbChoicesButtons& buttons,
                                                           const QString& messageId,
                                                           const QVariantMap& properties) const {
    const QVariantMap componentProperties =
        choicesProperties(messageId, buttons.timestamp, optionItemMaps(buttons.optionItems));
    return channelMessage(messageId, buttons.text, properties,
                          component(QStringLiteral("marvane/button"), componentProperties), {});
}

// Unlike buttonsMessage(), takes its actions from the caller, so a direct caller decides whether
// there is a submit action.
OrivexMessage MessagingComponentTypeMapper::quickRepliesMessage(const ZorbChoicesQuickReplies& quickReplies,
                                                                const QString& messageId,
                                                                const QVariantMap& properties,
                                                                const QList<Action>& actions) const {
    const QVariantMap componentProperties =
        choicesProperties(messageId, quickReplies.timestamp, optionItemMaps(quickReplies.optionItems));
    return channelMessage(messageId, quickReplies.text, properties,
                          component(QStringLiteral("marvane/radioGroup"), componentProperties), actions);
}

QVariantMap MessagingComponentTypeMapper::carouselItem(const ZorbTitleItemWithInteractions& item,
                                                       const ZorbChoicesCarousel& carousel) const {
    QString id;
    // The identifier comes from the first interaction, else from the subtitle, else it is
    // "unknown". Items lacking both therefore share one id, so ids within a carousel need not be
    // unique.
    if (!item.interactionItems.isEmpty())
        id = item.interactionItems.first().optionIdentifier;
    else
        id = item.titleItem.subTitle.value_or(QStringLiteral("unknown"));

    // The key is always present; its value is absent when no image matches.
    QVariant imageURL;
    // Both the carousel's image list and the item's image id are optional, and both are tested
    // before being dereferenced. If several images have the same id, the first one wins.
    if (carousel.images && item.titleItem.imageId) {
        for (const ZorbImageAsset& image : *carousel.images) {
            if (image.id == *item.titleItem.imageId) {
                imageURL = image.assetUrl;
                break;
            }
        }
    }
    const QVariantMap data{{QStringLiteral("title"), item.titleItem.title},
                           {QStringLiteral("imageURL"), imageURL}};
    return QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("data"), data}};
}

// The record's time travels under "property" as text, and "esType" stays empty for choices.
QVariantMap MessagingComponentTypeMapper::choicesProperties(const QString& name,
                                                            const std::optional<QDateTime>& timestamp,
                                                            const QVariantList& value) const {
    return QVariantMap{
        {QStringLiteral("name"), name},
        {QStringLiteral("esType"), QString()},
        {QStringLiteral("property"), timestampFormat(timestamp)},
        {QStringLiteral("value"), value},
    };
}

QString MessagingComponentTypeMapper::timestampFormat(const std::optional<QDateTime>& timestamp) {
    if (!timestamp || !timestamp->isValid())
        return QString();
    // The Z is a quoted literal, not a computed zone, so the time must be converted to UTC first;
    // otherwise local time would be labelled as UTC. 14:30:00 at +02:00 gives 12:30:00Z.
    return timestamp->toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// Later inserts replace earlier ones: the base keys come first, then the result's own entries,
// then the external marks. A result map with a "name" entry thus overrides the inform id.
// `definition` goes into the component unchanged, with no prefix added.
OrivexMessage
MessagingComponentTypeMapper::mapInformResult(const InformMessage& inform, const QString& definition,
                                              const QMap<QString, QString>& externalProperties) const {
    const bool hasResult = inform.result && !inform.result->isEmpty();
    QVariantMap properties{
        {QStringLiteral("name"), inform.id},
        {QStringLiteral("esType"), hasResult ? inform.result->first().type : QString()},
        {QStringLiteral("property"), QString()},
    };
    if (hasResult) {
        const QVariant value = inform.result->first().value.value();
        // Only a value stored as a QVariantMap is spread into the properties; a string, list or
        // other type adds nothing.
        if (value.typeId() == QMetaType::QVariantMap) {
            const QVariantMap entries = value.toMap();
            for (auto it = entries.cbegin(); it != entries.cend(); ++it)
                properties.insert(it.key(), it.value());
        }
    }
    // A mark is copied only when present, so a missing one leaves no empty key behind.
    for (const char* key : {"validationFailureChunkReason", "validationFailureChunk"}) {
        const QString name = QString::fromLatin1(key);
        if (externalProperties.contains(name))
            properties.insert(name, externalProperties.value(name));
    }
    return channelMessage(inform.id, inform.message, {}, component(definition, properties), {});
}

// The form's id serves as response id, reply reference, "name" and "formId" alike. The form itself
// is wrapped whole in a QVariant, so a reader has to take it out as that same type.
OrivexMessage MessagingComponentTypeMapper::mapForm(const FormMessage& form) const {
    const QVariantMap properties{
        {QStringLiteral("name"), form.id},
        {QStringLiteral("esType"), AbstractResponseMessage::rawValue(AbstractResponseMessage::Types::Form)},
        {QStringLiteral("property"), QString()},
        {QStringLiteral("formId"), form.id},
        {QStringLiteral("form"), QVariant::fromValue(form.form)},
    };
    return channelMessage(form.id, std::nullopt, QVariantMap{{QStringLiteral("inReplyToMessageId"), form.id}},
                          component(QStringLiteral("marvane/formLink"), properties), {});
}

bool MessagingComponentTypeMapper::isMessagingChannelResult(const InformMessage& inform) {
    return inform.result && !inform.result->isEmpty() &&
           inform.result->first().type.startsWith(QLatin1String("zorb"));
}

// Does not test the prefix itself, so isMessagingChannelResult() has to be asked first:
// "zorb/list" gives "list", but "text/plain" would give "plain". A type of five characters or
// fewer gives an empty string.
QString MessagingComponentTypeMapper::messagingChannelDefinition(const InformMessage& inform) {
    if (!inform.result || inform.result->isEmpty())
        return QString();
    return inform.result->first().type.mid(5);
}

} // namespace Orivex
