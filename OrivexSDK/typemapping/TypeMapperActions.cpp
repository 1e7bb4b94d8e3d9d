/*
 * Builds the action lists and copy text that accompany a mapped response, and fills the
 * placeholders in action attributes. Built-in actions come from addActions, which picks them by
 * message type and component definition; service-defined ones come from mapFollowUpActions, which
 * passes navigation and quick actions through resolveAttributes and resolveTemplate before adding
 * them. mergeFollowUpActions then decides which current actions survive next to the follow-up
 * ones. The code holds no state of its own: the action list and copy text are in-out arguments of
 * addActions, and the copy text must be carried from call to call because the copy action is
 * rebuilt from it.
 */
#include "core/OriVexLocalization.h"
#include "typemapping/RichTextPlainText.h"
#include "typemapping/TypeMapper.h"
#include "typemapping/TypedValues.h"

#include <QRegularExpression>

namespace Orivex {

using namespace OrivexService;

namespace {

// The key is widened as Latin-1, so keys have to stay within that character set.
QString localized(const char* key) {
    return OriVexLocalization::lookup(QString::fromLatin1(key));
}

// Each call draws a new random id, so two actions of the same type and label still differ by id.
Action makeAction(OrivexActionType type, const char* labelKey, QVariantMap attributes) {
    return Action{QUuid::createUuid(), type, localized(labelKey), std::move(attributes)};
}

// The result holds one entry, so it is not an empty map; the confirm actions in addActions pass a
// map without entries instead.
QVariantMap emptyEntry() {
    return QVariantMap{{QString(), QString()}};
}

// A map whose values are all texts, as a text-to-text map; absent otherwise.
std::optional<QMap<QString, QString>> textMap(const QVariant& value) {
    if (!TypedValues::isMap(value))
        return std::nullopt;
    const QVariantMap map = value.toMap();
    QMap<QString, QString> result;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // One value that is not a text rejects the whole map rather than dropping that entry. An
        // empty map passes and gives an empty result, which differs from absent.
        if (!TypedValues::isString(it.value()))
            return std::nullopt;
        result.insert(it.key(), it.value().toString());
    }
    return result;
}

// Matches a placeholder such as "{!$attrs.record.name}" and captures "record.name". The lazy group
// ends at the first closing brace, so two placeholders in one text are not joined into one match.
// The static is built once, on first use, and that initialization is thread-safe in C++.
const QRegularExpression& templatePattern() {
    static const QRegularExpression pattern(QStringLiteral("\\{\\!\\$attrs\\.(.*?)\\}"));
    return pattern;
}

// Gives the name under which a property is looked up: "$" stays as it is, "a/b" gives "b", and a
// key with nothing between its slashes falls back to "$". Skipping empty parts makes a trailing
// slash harmless, so "a/b/" also gives "b".
QString lastPathComponent(const QString& propertyKey) {
    if (propertyKey == QLatin1String("$"))
        return propertyKey;
    const QStringList parts = propertyKey.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QStringLiteral("$") : parts.last();
}

// Walks the attribute tree and returns a copy of the same shape with its texts resolved. Maps
// recurse with depth plus one, both directly and as list elements, which bounds the recursion.
QVariantMap resolveAttributesAt(const QVariantMap& attributes, const QString& propertyKey,
                                const std::optional<JSEncodableValue>& value,
                                const std::optional<TypeMappingResponse::Schema>& schema, int depth) {
    // Attribute trees come from the service; deeper levels pass unchanged.
    if (depth > TypedValues::kMaxDepth)
        return attributes;
    QVariantMap result;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        const QVariant& entry = it.value();
        if (TypedValues::isString(entry)) {
            result.insert(it.key(),
                          TypeMapper::resolveTemplate(entry.toString(), propertyKey, value, schema));
        } else if (TypedValues::isMap(entry)) {
            result.insert(it.key(),
                          resolveAttributesAt(entry.toMap(), propertyKey, value, schema, depth + 1));
        } else if (TypedValues::isList(entry)) {
            const QVariantList list = entry.toList();
            // Only lists of one kind are resolved. A mixed list, or a list of lists, is copied
            // unchanged, placeholders included. An empty list satisfies both checks, takes the
            // text branch and stays an empty list.
            const bool allTexts = std::all_of(list.cbegin(), list.cend(),
                                              [](const QVariant& v) { return TypedValues::isString(v); });
            const bool allMaps = std::all_of(list.cbegin(), list.cend(),
                                             [](const QVariant& v) { return TypedValues::isMap(v); });
            if (allTexts) {
                QVariantList resolved;
                for (const QVariant& text : list)
                    resolved.append(TypeMapper::resolveTemplate(text.toString(), propertyKey, value, schema));
                result.insert(it.key(), resolved);
            } else if (allMaps) {
                QVariantList resolved;
                for (const QVariant& map : list)
                    resolved.append(resolveAttributesAt(map.toMap(), propertyKey, value, schema, depth + 1));
                result.insert(it.key(), resolved);
            } else {
                result.insert(it.key(), entry);
            }
        } else {
            result.insert(it.key(), entry);
        }
    }
    return result;
}

} // namespace

QString TypeMapper::plainText(const QString& richText) const {
    return richTextPlainText(richText);
}

// For inform messages the list is adjusted and the copy action rebuilt; inquire and confirm
// messages replace the list outright, dropping whatever was there. Other message types leave both
// the actions and the copy text untouched.
void TypeMapper::addActions(const QString& messageType, const QString& definition, QList<Action>& actions,
                            const QVariantMap& properties, QString& copyText) const {
    using Types = AbstractResponseMessage::Types;
    if (messageType == AbstractResponseMessage::rawValue(Types::Inform)) {
        if (definition == QLatin1String("marvane/list")) {
            const QVariant value = properties.value(QStringLiteral("value"));
            // Three elements give no view-all action, four do, the same limit as the listCount
            // check in mapFollowUpActions. The assignment discards earlier actions, including a
            // copy action, which the step at the end of this branch restores from the copy text.
            if (TypedValues::isList(value) && value.toList().size() > 3)
                actions = {makeAction(OrivexActionType::ViewAll, "QX_VIEW_ALL", emptyEntry())};
        } else if (definition == QLatin1String("marvane/recordInfo")) {
            actions = {makeAction(OrivexActionType::EditRecord, "QX_ACTION_EDIT_RECORD", emptyEntry())};
        } else if (definition == QLatin1String("marvane/email")) {
            if (const auto text = emailCopyText(textMap(properties.value(QStringLiteral("value")))))
                appendCopyPiece(copyText, *text);
        } else if (definition == QLatin1String("marvane/richText")) {
            const QVariant value = properties.value(QStringLiteral("value"));
            // A missing "value" key yields an invalid variant and adds nothing; a present value
            // goes through describe, so it need not be a text.
            if (value.isValid())
                appendCopyPiece(copyText, TypedValues::describe(value));
        }
        // Runs for every inform definition, not just those that add text, because copyText may
        // hold pieces from earlier calls. Removing the old copy action before appending keeps
        // exactly one, placed last and covering the whole accumulated text. Markup is stripped
        // only here, so copyText itself keeps it.
        if (!copyText.isEmpty()) {
            actions.removeIf(
                [](const Action& action) { return action.actionType == OrivexActionType::Copy; });
            actions.append(makeAction(OrivexActionType::Copy, "QX_COPY",
                                      QVariantMap{{QStringLiteral("copyText"), plainText(copyText)}}));
        }
    } else if (messageType == AbstractResponseMessage::rawValue(Types::Inquire)) {
        actions = {makeAction(OrivexActionType::Submit, "QX_SUBMIT", emptyEntry())};
    } else if (messageType == AbstractResponseMessage::rawValue(Types::Confirm)) {
        if (definition == QLatin1String("marvane/recordInfo"))
            actions = {makeAction(OrivexActionType::Confirm, "QX_CONFIRM", {}),
                       makeAction(OrivexActionType::EditFullRecord, "QX_ACTION_EDIT_FULL_RECORD", {}),
                       makeAction(OrivexActionType::Cancel, "QX_CANCEL", {})};
        else
            actions = {makeAction(OrivexActionType::Confirm, "QX_CONFIRM", {}),
                       makeAction(OrivexActionType::Cancel, "QX_CANCEL", {})};
    }
}

// The result is empty without a follow-up response, without actions in it, or without the API
// object, which is needed for the navigation switch. The switch is read once, so one call treats
// all its actions alike; it gates only navigation and quick actions, not view-all or copy.
QList<Action> TypeMapper::mapFollowUpActions(const std::optional<MarvaneFollowUpActionsResponse>& followUp,
                                             std::optional<qsizetype> listCount,
                                             const std::optional<JSEncodableValue>& value,
                                             const std::optional<TypeMappingResponse::Schema>& schema) const {
    QList<Action> result;
    if (!followUp || followUp->actions.isEmpty() || !m_followUpActionsAPI)
        return result;
    const bool navigationEnabled = m_followUpActionsAPI->navAndQuickActionsEnabled();

    for (const FollowUpActionsRepresentation& representation : followUp->actions) {
        for (auto entry = representation.actions.cbegin(); entry != representation.actions.cend(); ++entry) {
            const QString& propertyKey = entry.key();
            for (const ActionConfig& config : entry.value().propertyActions) {
                const std::optional<QString>& label = config.metadata.label;
                // An absent listCount suppresses the action just as a short list does. Its
                // attributes are passed on as received, with placeholders unresolved.
                if (config.definition == QLatin1String("flarion/viewMoreRecordsAction") && listCount &&
                    *listCount >= 4) {
                    result.append(Action{QUuid::createUuid(), OrivexActionType::ViewAll,
                                         label.value_or(localized("QX_VIEW_ALL")), config.attributes});
                }
                if (config.definition == QLatin1String("flarion/componentAction") &&
                    !config.attributes.isEmpty()) {
                    // A component action counts as a copy action only when its "componentRef" map
                    // names the copy-to-clipboard definition and also carries an "attributes" map;
                    // otherwise it is ignored.
                    const QVariant reference = config.attributes.value(QStringLiteral("componentRef"));
                    if (TypedValues::isMap(reference)) {
                        const QVariantMap ref = reference.toMap();
                        const QVariant refDefinition = ref.value(QStringLiteral("definition"));
                        if (TypedValues::isString(refDefinition) &&
                            TypedValues::isMap(ref.value(QStringLiteral("attributes"))) &&
                            refDefinition.toString() == QLatin1String("marvane/copyToClipboardAction")) {
                            appendCopyAction(propertyKey, value, config.definition, config.attributes, label,
                                             result);
                        }
                    }
                }
                if (navigationEnabled) {
                    if (config.definition == QLatin1String("flarion__navigationAction"))
                        result.append(
                            Action{QUuid::createUuid(), OrivexActionType::Navigate,
                                   label.value_or(localized("QX_NAVIGATE")),
                                   resolveAttributes(config.attributes, propertyKey, value, schema)});
                    else if (config.definition == QLatin1String("flarion/marvaneQuickAction"))
                        result.append(
                            Action{QUuid::createUuid(), OrivexActionType::PerformQuickAction,
                                   label.value_or(localized("QX_ACTION_PERFORM_QUICK_ACTION")),
                                   resolveAttributes(config.attributes, propertyKey, value, schema)});
                }
            }
        }
    }
    return result;
}

QVariantMap TypeMapper::resolveAttributes(const QVariantMap& attributes, const QString& propertyKey,
                                          const std::optional<JSEncodableValue>& value,
                                          const std::optional<TypeMappingResponse::Schema>& schema) {
    return resolveAttributesAt(attributes, propertyKey, value, schema, 0);
}

// Only the first placeholder is looked up, and the text found replaces the whole input, not just
// the placeholder. Whenever a step fails, the input comes back unchanged with its placeholder
// visible.
QString TypeMapper::resolveTemplate(const QString& text, const QString& propertyKey,
                                    const std::optional<JSEncodableValue>& value,
                                    const std::optional<TypeMappingResponse::Schema>& schema) {
    const QRegularExpressionMatch match = templatePattern().match(text);
    if (!match.hasMatch())
        return text;
    const QStringList path = match.captured(1).split(QLatin1Char('.'));
    const QString name = lastPathComponent(propertyKey);

    std::optional<QVariantMap> context = propertyValues(name, value, false);
    if (!context)
        return text;
    // The schema's title for this property replaces any "label" already in the context. The
    // context is a local copy, so the caller's value is not altered.
    if (schema && schema->properties) {
        const QVariant entry = schema->properties->value(name);
        if (TypedValues::isMap(entry)) {
            const QVariant title = entry.toMap().value(QStringLiteral("title"));
            if (TypedValues::isString(title))
                context->insert(QStringLiteral("label"), title);
        }
    }

    std::optional<QString> result;
    // For the root key the path starts at the context itself; for other keys it starts inside the
    // context's "value" map, and without such a map nothing is found.
    if (propertyKey == QLatin1String("$")) {
        result = lookupPath(path, *context);
    } else {
        const QVariant inner = context->value(QStringLiteral("value"));
        if (TypedValues::isMap(inner))
            result = lookupPath(path, inner.toMap());
    }
    return result.value_or(text);
}

std::optional<QString> TypeMapper::lookupPath(const QStringList& path, const QVariantMap& map) {
    if (path.isEmpty())
        return std::nullopt;
    QVariantMap current = map;
    // Descends through all but the last path part. For "record.name" it runs once, steps into the
    // "record" map, and leaves "name" for the leaf lookup; a one-part path skips the loop.
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        const QVariant next = current.value(path.at(i));
        if (!TypedValues::isMap(next))
            return std::nullopt;
        current = next.toMap();
    }
    const QVariant leaf = current.value(path.last());
    // Numbers, maps and missing keys all count as not found; nothing is converted to text.
    if (!TypedValues::isString(leaf))
        return std::nullopt;
    return leaf.toString();
}

QList<Action> TypeMapper::mergeFollowUpActions(const QList<Action>& current, const QList<Action>& followUp) {
    std::optional<Action> followUpCopy;
    // Only the first follow-up copy action supplies a label; later ones have no effect on the
    // merge.
    for (const Action& action : followUp) {
        if (action.actionType == OrivexActionType::Copy) {
            followUpCopy = action;
            break;
        }
    }
    QList<Action> result;
    // The order of the current actions is kept. With current view-all and copy actions, and
    // follow-up actions of both types, only the copy action remains, carrying the follow-up label.
    for (const Action& action : current) {
        if (action.actionType == OrivexActionType::Copy)
            result.append(relabeledCopyAction(action, followUpCopy));
        else if (isActionTypeMissing(action, followUp))
            result.append(action);
    }
    return result;
}

Action TypeMapper::relabeledCopyAction(const Action& action, const std::optional<Action>& followUpCopy) {
    if (action.actionType != OrivexActionType::Copy || !followUpCopy)
        return action;
    // Works on a copy that keeps the id and attributes, so the text to be copied survives and only
    // the label changes.
    Action relabeled = action;
    relabeled.actionLabel = followUpCopy->actionLabel;
    return relabeled;
}

// An empty list gives true, so without follow-up actions the merge keeps every current action.
// Only types are compared, not labels or attributes.
bool TypeMapper::isActionTypeMissing(const Action& action, const QList<Action>& actions) {
    return std::none_of(actions.cbegin(), actions.cend(),
                        [&action](const Action& other) { return other.actionType == action.actionType; });
}

} // namespace Orivex
