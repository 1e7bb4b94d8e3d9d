/*
 * Holds the rules that decide which component a property gets, which value belongs to it, and what
 * text and actions can be copied from it. propertyComponentDefinitions pairs property paths with
 * definitions by asking propertyRenderer, and the server route then reads the value for each path
 * through propertyValues. The copy helpers add text and actions to variables owned by the caller,
 * so the order of calls is the order of the pieces. Absent results mean that there is nothing to
 * show, not that something failed.
 */
#include "core/OriVexLocalization.h"
#include "typemapping/StreamedLists.h"
#include "typemapping/TypeMapper.h"
#include "typemapping/TypedValues.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace Orivex {

using namespace OrivexService;

namespace {

using BlockTable = QMap<QString, TypeMappingResponse::BlockType>;

// The two tables are not merged. Overrides that are present win as a whole, even when empty, and
// the property renderers are then not consulted.
BlockTable definitionTable(const TypeMappingResponse::ViewConfigType& config) {
    if (config.componentOverridesProp)
        return *config.componentOverridesProp;
    if (config.propertyRenderersProp)
        return *config.propertyRenderersProp;
    return {};
}

std::optional<TypeMappingResponse::BlockType> lookup(const TypeMappingResponse::ViewConfigType& config,
                                                     const QString& key) {
    // Kept in a local because definitionTable returns by value: an iterator into the temporary
    // would dangle.
    const BlockTable table = definitionTable(config);
    const auto it = table.constFind(key);
    if (it == table.cend())
        return std::nullopt;
    return it.value();
}

// The fallback for inform and confirm messages, so a property without a renderer is still shown.
TypeMappingResponse::BlockType jsonObjectBlock() {
    TypeMappingResponse::BlockType block;
    block.definition = QStringLiteral("marvane/jsonObject");
    return block;
}

} // namespace

// A path without a slash comes back whole, and "a/b" gives "b". Unlike lastPathElement in the
// server route, it does not skip empty parts, so "a/" gives an empty name.
QString TypeMapper::schemaPropertyName(const QString& path) {
    if (path == QLatin1String("$"))
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// A value that is not an object is returned under "value" whatever the name is. From an object,
// "$" returns the members themselves and another name returns that member under "value". A member
// that is present but null counts as found.
std::optional<QVariantMap> TypeMapper::propertyValues(const QString& name,
                                                      const std::optional<JSEncodableValue>& value,
                                                      bool lookInsideValue) {
    if (!value)
        return std::nullopt;
    // Read from the JSON: only what is answered is converted, and a streamed
    // list's elements are converted once (see StreamedLists).
    const QJsonValue& json = value->json();
    if (json.isNull() || json.isUndefined())
        return std::nullopt;
    // Slot and position must both describe the place being read. The nested read below therefore
    // uses its own prefix and a longer member path, which keeps it apart from a top-level member
    // of the same name.
    const QString slot = QStringLiteral("server:") + name;
    const auto at = StreamedLists::StreamPosition::of(json);
    if (!json.isObject())
        return QVariantMap{{QStringLiteral("value"), StreamedLists::plainValue(json, slot, at)}};
    const QJsonObject object = json.toObject();
    if (name == QLatin1String("$"))
        return StreamedLists::plainValue(json, slot, at).toMap();
    if (const auto it = object.constFind(name); it != object.constEnd())
        return QVariantMap{{QStringLiteral("value"), StreamedLists::plainValue(*it, slot, at.member(name))}};
    // With name "title", {"value": {"title": "A"}} gives "A" only if this flag is set. The server
    // walk passes its partial flag and appendCopyAction passes false, so of these callers only a
    // streamed value is searched one level deeper.
    if (lookInsideValue) {
        const QJsonValue inner = object.value(QLatin1String("value"));
        if (inner.isObject()) {
            const QJsonObject innerObject = inner.toObject();
            if (const auto it = innerObject.constFind(name); it != innerObject.constEnd())
                return QVariantMap{
                    {QStringLiteral("value"),
                     StreamedLists::plainValue(*it, QStringLiteral("server:value/") + name,
                                               at.member(QStringLiteral("value")).member(name))}};
        }
    }
    return std::nullopt;
}

std::optional<QString> TypeMapper::attributeTemplateName(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    // The lazy group stops at the first closing brace and only the first match is used:
    // "{!$attrs.body} {!$attrs.to}" gives "body".
    static const QRegularExpression pattern(QStringLiteral("\\{\\!\\$attrs\\.(.*?)\\}"));
    const QRegularExpressionMatch match = pattern.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// Inform and confirm always yield a block, if need be the JSON fallback. Inquire can yield none,
// as does every other message type, and propertyComponentDefinitions then leaves the property out.
std::optional<TypeMappingResponse::BlockType>
TypeMapper::propertyRenderer(const QString& messageType, const TypeMappingResponse::ESType& esType,
                             const QString& property) {
    using Types = AbstractResponseMessage::Types;
    if (messageType == AbstractResponseMessage::rawValue(Types::Inform) ||
        messageType == AbstractResponseMessage::rawValue(Types::Confirm)) {
        if (!esType.renditionConfig || !esType.renditionConfig->renderer)
            return jsonObjectBlock();
        if (auto block = lookup(*esType.renditionConfig->renderer, property))
            return block;
        return jsonObjectBlock();
    }
    if (messageType == AbstractResponseMessage::rawValue(Types::Inquire)) {
        if (!esType.designConfig)
            return std::nullopt;
        const auto& design = *esType.designConfig;
        std::optional<TypeMappingResponse::BlockType> transformBlock;
        if (design.transform && !design.transform->isEmpty()) {
            // Only the first transform counts. View is preferred to design and editor to property
            // sheet, by presence alone: an editor that lacks this property does not lead on to the
            // property sheet.
            const auto& transform = design.transform->first();
            const auto& chosen = transform.viewProp ? transform.viewProp : transform.designProp;
            if (chosen) {
                const auto& config = chosen->editorProp ? chosen->editorProp : chosen->propertySheetProp;
                if (config)
                    transformBlock = lookup(*config, property);
            }
        }
        // Decided for each property: one that the transform does not cover falls through to the
        // type's own editor or property sheet.
        if (transformBlock)
            return transformBlock;
        const auto& config = design.editorProp ? design.editorProp : design.propertySheetProp;
        if (config)
            return lookup(*config, property);
        return std::nullopt;
    }
    return std::nullopt;
}

QList<std::pair<QString, QString>>
TypeMapper::propertyComponentDefinitions(const QString& messageType,
                                         const TypeMappingResponse::ESType& esType) {
    QStringList keys;
    for (const TypeMappingResponse::BlockType& block : esType.rootBlocks(messageType)) {
        if (!block.attributes || block.attributes->isEmpty())
            continue;
        const auto it = block.attributes->constFind(QStringLiteral("property"));
        if (it != block.attributes->cend())
            keys.append(it.value());
    }
    // With no property named by a root block, the whole value is rendered through the root path.
    if (keys.isEmpty())
        keys.append(QStringLiteral("$"));

    // A list rather than a map, to keep the order of the root blocks. A repeated key keeps its
    // first place, so the keys a, b, a give entries for a and b.
    QList<std::pair<QString, QString>> result;
    for (const QString& key : keys) {
        const auto block = propertyRenderer(messageType, esType, key);
        if (!block)
            continue;
        const auto existing =
            std::find_if(result.begin(), result.end(), [&key](const auto& e) { return e.first == key; });
        if (existing != result.end())
            existing->second = block->definition;
        else
            result.append({key, block->definition});
    }
    return result;
}

// Subject and body are both required, and without either there is no copy text. The recipient is
// optional and, when present, goes on the first line, above subject and body.
std::optional<QString> TypeMapper::emailCopyText(const std::optional<QMap<QString, QString>>& fields) {
    if (!fields || fields->isEmpty() || !fields->contains(QStringLiteral("body")) ||
        !fields->contains(QStringLiteral("subject")))
        return std::nullopt;
    static const QString subjectLabel = OriVexLocalization::lookup(QStringLiteral("QX_EMAIL_SUBJECT"));
    static const QString addressLabel = OriVexLocalization::lookup(QStringLiteral("QX_EMAIL_ADDRESS"));
    const QString subjectLine = subjectLabel + QLatin1Char(' ') + fields->value(QStringLiteral("subject"));
    const QString body = fields->value(QStringLiteral("body"));
    if (fields->contains(QStringLiteral("toField"))) {
        QString to = fields->value(QStringLiteral("toField"));
        // The field's text carries its own "ToAddress:" label, which is swapped for the localised
        // one; text without that label stays as it is.
        to.replace(QStringLiteral("ToAddress:"), addressLabel);
        return to + QLatin1Char('\n') + subjectLine + QLatin1Char('\n') + body;
    }
    return subjectLine + QLatin1Char('\n') + body;
}

// Appends a copy action in every case, and the text is filled only if the whole chain fits. For
// the path "a/mail", the value {"mail": {"body": "Hi"}} and rich-text content "{!$attrs.body}",
// the name is "mail", the template name is "body" and the copy text is "Hi".
void TypeMapper::appendCopyAction(const QString& propertyPath, const std::optional<JSEncodableValue>& value,
                                  const QString& definition, const QVariantMap& attributes,
                                  const std::optional<QString>& label, QList<Action>& actions) {
    const QString name = schemaPropertyName(propertyPath);
    const std::optional<QVariantMap> values = propertyValues(name, value, false);

    QString copyText;
    if (const auto reference = componentActionReference(definition, attributes); reference && values) {
        const QVariantMap& refAttributes = reference->second;
        const QVariant contentType = refAttributes.value(QStringLiteral("contentType"));
        const QVariant content = refAttributes.value(QStringLiteral("content"));
        const auto templateName =
            TypedValues::isString(content) ? attributeTemplateName(content.toString()) : std::nullopt;
        const QVariant inner = values->value(QStringLiteral("value"));
        if (TypedValues::isString(contentType) &&
            contentType.toString() == QLatin1String("flarion__richTextType") && templateName &&
            TypedValues::isMap(inner)) {
            const QVariant entry = inner.toMap().value(*templateName);
            if (TypedValues::isString(entry))
                copyText = entry.toString();
        }
    }
    actions.append(Action{QUuid::createUuid(), OrivexActionType::Copy,
                          label.value_or(OriVexLocalization::lookup(QStringLiteral("QX_COPY"))),
                          QVariantMap{{QStringLiteral("copyText"), copyText}}});
}

// Copy actions from the further list are all kept, since each carries its own text, but they take
// the label of the first existing copy action so that the wording matches. Other actions pass only
// if their type is missing from the existing ones; they are not compared with each other.
QList<Action> TypeMapper::additionalActions(const QList<Action>& further, const QList<Action>& existing) {
    std::optional<QString> existingCopyLabel;
    for (const Action& action : existing) {
        if (action.actionType == OrivexActionType::Copy) {
            existingCopyLabel = action.actionLabel;
            break;
        }
    }
    QList<Action> result;
    // Taken by value because the label may be changed and the action is then moved into the
    // result.
    for (Action action : further) {
        if (action.actionType == OrivexActionType::Copy) {
            if (existingCopyLabel)
                action.actionLabel = *existingCopyLabel;
            result.append(std::move(action));
        } else if (isActionTypeMissing(action, existing)) {
            result.append(std::move(action));
        }
    }
    return result;
}

// The line break goes only between pieces: "A" and then "B" give "A", a newline and "B", with no
// break at the start or the end.
void TypeMapper::appendCopyPiece(QString& copyText, const QString& piece) {
    if (!copyText.isEmpty())
        copyText += QLatin1Char('\n');
    copyText += piece;
}

// "text" wins over "value", so a component that has both adds one piece. A value that is not a
// string, such as a list, adds nothing.
void TypeMapper::appendComponentText(const OrivexComponent& component, QString& copyText) {
    const QVariant text = component.properties.value(QStringLiteral("text"));
    const QVariant value = component.properties.value(QStringLiteral("value"));
    if (TypedValues::isString(text))
        appendCopyPiece(copyText, text.toString());
    else if (TypedValues::isString(value))
        appendCopyPiece(copyText, value.toString());
}

std::optional<QString> TypeMapper::reasoningExplanation(const InformMessage& inform) {
    std::optional<QString> explanation;
    if (!inform.result)
        return explanation;
    // Read from the JSON in place: converting a streamed value to a variant
    // tree to read one key costs the whole value at every chunk.
    for (const SourceTypeMessage& entry : *inform.result) {
        const QJsonValue& json = entry.value.json();
        if (!json.isObject())
            continue;
        const QJsonValue candidate = json.toObject().value(QLatin1String("explanation"));
        // Assigned for each object entry, so the last one decides: if it has no string
        // explanation, the result is absent even when an earlier entry had one. Entries that are
        // not objects are passed over and change nothing.
        explanation = candidate.isString() ? std::optional<QString>(candidate.toString()) : std::nullopt;
    }
    return explanation;
}

} // namespace Orivex
