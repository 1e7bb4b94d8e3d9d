/*
 * Turns a typed-value id and a message type into a component id through a fixed table, then copies
 * the parts of the value which that component shows into a property map. For a list, an item goes
 * through type identification, the choice of a definition and applyProperties(), and the finished
 * items are wrapped in one marvane/list component. The definition strings are the link between the
 * steps: what the table or selectionDefinition() returns has to match a branch of
 * applyProperties(), or the value ends up under "rawValue". The table is constant, and nothing
 * else is kept between calls.
 */
#include "typemapping/FlarionComponentMapper.h"
#include "typemapping/FlarionTypeIdentifier.h"
#include "typemapping/TypedValues.h"

#include <QHash>
#include <QStringList>

namespace Orivex {

namespace {

// The one message type that selects input components; a different string, including an empty one
// or another letter case, counts as output.
const QString kInquire = QStringLiteral("Inquire");

// Points at string literals, so the pointers stay valid for the life of the process. Null means
// that no single component can stand for the type.
struct DefinitionPair {
    const char* input;
    const char* output;
};

// Built on the first call and constant afterwards, so the returned reference and iterators into it
// stay valid for callers on different threads.
const QHash<QString, DefinitionPair>& definitionTable() {
    static const QHash<QString, DefinitionPair> table{
        {QStringLiteral("flarion__booleanType"), {"marvane/checkBox", "marvane/richText"}},
        {QStringLiteral("flarion__dateTimeStringType"), {"marvane/dateTimeStringPicker", "marvane/richText"}},
        {QStringLiteral("flarion__dateTimeType"), {"marvane/dateTimePicker", "marvane/richText"}},
        {QStringLiteral("flarion__dateType"), {"marvane/datePicker", "marvane/richText"}},
        {QStringLiteral("flarion__emailType"), {"marvane/email", "marvane/email"}},
        {QStringLiteral("flarion__integerType"), {"marvane/inputNumber", "marvane/richText"}},
        {QStringLiteral("flarion__markdownTextType"), {"marvane/markdown", "marvane/markdown"}},
        {QStringLiteral("flarion__numberType"), {"marvane/inputNumber", "marvane/richText"}},
        {QStringLiteral("flarion__recordIdType"), {"marvane/recordLink", "marvane/recordLink"}},
        {QStringLiteral("flarion__recordInfoType"), {"marvane/recordInfo", "marvane/recordInfo"}},
        {QStringLiteral("flarion__richTextType"), {"marvane/richText", "marvane/richText"}},
        {QStringLiteral("flarion__textType"), {"marvane/editText", "marvane/richText"}},
        {QStringLiteral("flarion_timeType"), {"marvane/timePicker", "marvane/richText"}},
        {QStringLiteral("flarion__listType"), {"marvane/list", "marvane/list"}},
        {QStringLiteral("flarion__objectType"), {nullptr, nullptr}},
        {QStringLiteral("flarion__kObjectInfoType"), {nullptr, nullptr}},
    };
    return table;
}

// Sets `key` to the map's entry of the same name, or removes it when the map
// has none.
void copyEntry(const QVariantMap& from, const QString& key, QVariantMap& to) {
    // Looking the key up with constFind() tells a missing key from one that holds an invalid
    // QVariant: the first removes the target entry, the second is copied.
    const auto it = from.constFind(key);
    if (it == from.cend())
        to.remove(key);
    else
        to.insert(key, it.value());
}

} // namespace

// Has two different fallbacks: an id missing from the table gets marvane/richText, while an id
// listed with null definitions gets no answer. For example, flarion__integerType gives
// marvane/inputNumber for "Inquire" and marvane/richText for other message types.
std::optional<QString> FlarionComponentMapper::componentDefinition(const QString& typedValueId,
                                                                   const QString& messageType) const {
    const auto& table = definitionTable();
    const auto it = table.constFind(typedValueId);
    if (it == table.cend())
        return QStringLiteral("marvane/richText");
    const char* definition = messageType == kInquire ? it->input : it->output;
    if (!definition)
        return std::nullopt;
    return QString::fromLatin1(definition);
}

// Chooses the selector by the type of the items on offer, not by the list itself. Types outside
// both groups, such as flarion__booleanType, have no selector, and the caller gets an empty
// optional.
std::optional<QString> FlarionComponentMapper::selectionDefinition(const QString& itemTypedValueId) const {
    static const QStringList texts{
        QStringLiteral("flarion__dateTimeStringType"), QStringLiteral("flarion__dateType"),
        QStringLiteral("flarion__integerType"),        QStringLiteral("flarion__numberType"),
        QStringLiteral("flarion__textType"),           QStringLiteral("flarion_timeType"),
    };
    if (texts.contains(itemTypedValueId))
        return QStringLiteral("marvane/selectSingleText");
    if (itemTypedValueId == QLatin1String("flarion__recordIdType") ||
        itemTypedValueId == QLatin1String("flarion__recordInfoType"))
        return QStringLiteral("marvane/recordSelector");
    return std::nullopt;
}

// Decides whether an inquiry has something to prefill. Blank text, such as three spaces, and empty
// lists or maps count as no content; 0 and false do count, because they reach the last return.
bool FlarionComponentMapper::hasContent(const QVariant& value) const {
    using namespace TypedValues;
    if (isAbsent(value))
        return false;
    if (isString(value))
        return !value.toString().trimmed().isEmpty();
    if (isList(value))
        return !value.toList().isEmpty();
    if (isMap(value))
        return !value.toMap().isEmpty();
    return true;
}

// Only the branch of the given definition touches the map, so entries from the caller or from an
// earlier call stay unless that branch replaces or removes them. marvane/richText and unknown
// definitions accept a value of whatever shape; the others check it first.
void FlarionComponentMapper::applyProperties(const QString& definition, const QVariant& value,
                                             QVariantMap& properties) const {
    using namespace TypedValues;
    auto is = [&definition](const char* id) { return definition == QLatin1String(id); };

    if (is("marvane/richText")) {
        // The key is written even for an absent value, so text from an earlier value doesn't
        // linger.
        properties.insert(QStringLiteral("text"), isAbsent(value) ? QString() : describe(value));
    } else if (is("marvane/editText")) {
        if (isString(value)) {
            properties.insert(QStringLiteral("text"), value);
            // The placeholder comes with a string value, an empty one included; an absent value
            // sets neither entry.
            properties.insert(QStringLiteral("placeholder"), QStringLiteral("Enter text..."));
        }
    } else if (is("marvane/checkBox")) {
        if (isBool(value))
            properties.insert(QStringLiteral("isChecked"), value);
    } else if (is("marvane/inputNumber")) {
        if (isNumber(value))
            properties.insert(QStringLiteral("value"), value);
    } else if (is("marvane/datePicker")) {
        if (isString(value))
            properties.insert(QStringLiteral("dateValue"), value);
    } else if (is("marvane/dateTimeStringPicker")) {
        if (isString(value))
            properties.insert(QStringLiteral("dateTimeValue"), value);
    } else if (is("marvane/dateTimePicker")) {
        if (isMap(value)) {
            const QVariantMap map = value.toMap();
            // copyEntry() also removes, so a map that has just "dateTime" clears a "timeZone" left
            // from an earlier value.
            copyEntry(map, QStringLiteral("dateTime"), properties);
            copyEntry(map, QStringLiteral("timeZone"), properties);
        }
    } else if (is("marvane/timePicker")) {
        if (isString(value))
            properties.insert(QStringLiteral("timeValue"), value);
    } else if (is("marvane/recordLink")) {
        if (isString(value))
            properties.insert(QStringLiteral("recordId"), value);
    } else if (is("marvane/recordInfo")) {
        if (isMap(value)) {
            const QVariantMap map = value.toMap();
            // The whole map is stored, and then the fields with the expected type are lifted out
            // of it. Unlike copyEntry(), a missing or mistyped field leaves an existing property
            // in place: a numeric "id" doesn't change "recordId".
            properties.insert(QStringLiteral("recordInfo"), map);
            if (isString(map.value(QStringLiteral("id"))))
                properties.insert(QStringLiteral("recordId"), map.value(QStringLiteral("id")));
            if (isString(map.value(QStringLiteral("title"))))
                properties.insert(QStringLiteral("title"), map.value(QStringLiteral("title")));
            if (isMap(map.value(QStringLiteral("kObjectInfo"))))
                properties.insert(QStringLiteral("kObjectInfo"), map.value(QStringLiteral("kObjectInfo")));
        }
    } else if (is("marvane/email")) {
        if (isMap(value)) {
            const QVariantMap map = value.toMap();
            // The view's properties carry the same names as the map's keys, so a new key needs
            // just an entry here. Keys outside this list are not passed on.
            for (const char* key : {"recipientId", "subject", "body", "additionalRecipientIds", "toField"})
                copyEntry(map, QString::fromLatin1(key), properties);
        }
    } else if (is("marvane/selectSingleText")) {
        if (isList(value)) {
            // Options are plain text whatever the elements are, so a list of the numbers 1 and 2
            // is offered through their descriptions.
            QStringList options;
            for (const QVariant& element : value.toList())
                options.append(describe(element));
            properties.insert(QStringLiteral("options"), options);
        }
    } else if (is("marvane/recordSelector")) {
        if (isList(value)) {
            const QVariantList list = value.toList();
            // std::all_of is true for an empty list, so an empty list takes the first branch below
            // and sets "recordIds" to an empty list. A list mixing strings and maps fails both
            // tests and changes nothing.
            const bool allTexts =
                std::all_of(list.cbegin(), list.cend(), [](const QVariant& v) { return isString(v); });
            const bool allMaps =
                std::all_of(list.cbegin(), list.cend(), [](const QVariant& v) { return isMap(v); });
            if (allTexts) {
                QStringList ids;
                for (const QVariant& element : list)
                    ids.append(element.toString());
                properties.insert(QStringLiteral("recordIds"), ids);
            } else if (allMaps) {
                properties.insert(QStringLiteral("records"), list);
            }
        }
    } else if (is("marvane/markdown")) {
        if (isString(value))
            properties.insert(QStringLiteral("markdownText"), value);
    } else if (is("marvane/list")) {
        // Just the count is stored here; the items themselves travel as sub-components. The cast
        // gives the variant one integer type on platforms where qsizetype differs.
        if (isList(value))
            properties.insert(QStringLiteral("itemCount"), static_cast<qint64>(value.toList().size()));
    } else {
        // Reached by definitions without a branch above. An absent value removes the entry, so no
        // earlier raw value survives.
        if (isAbsent(value))
            properties.remove(QStringLiteral("rawValue"));
        else
            properties.insert(QStringLiteral("rawValue"), value);
    }
}

// Builds the items in list order, which fixes their labels, and leaves the list's own properties
// to listComponentOfItems(). An empty list gives a list component without sub-components.
OrivexComponent FlarionComponentMapper::listComponent(const QString& label, const QVariantList& items,
                                                      const QString& messageType, bool isPartialResult,
                                                      const QVariantMap& properties) const {
    QList<OrivexComponent> subComponents;
    subComponents.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        subComponents.append(listItemComponent(i, items.at(i), messageType, isPartialResult));
    return listComponentOfItems(label, std::move(subComponents), messageType, isPartialResult, properties);
}

OrivexComponent FlarionComponentMapper::listComponentOfItems(const QString& label,
                                                             QList<OrivexComponent> itemComponents,
                                                             const QString& messageType, bool isPartialResult,
                                                             const QVariantMap& properties) const {
    // The caller's properties go in first, so the entries set below win over entries of the same
    // name.
    QVariantMap listProperties = properties;
    listProperties.insert(QStringLiteral("label"), label);
    listProperties.insert(QStringLiteral("flarionType"), QStringLiteral("flarion__listType"));
    listProperties.insert(QStringLiteral("messageType"), messageType);
    listProperties.insert(QStringLiteral("isPartialResult"), isPartialResult);
    // Has to be read before itemComponents is moved into the result, or the count would be that of
    // a moved-from list.
    listProperties.insert(QStringLiteral("itemCount"), static_cast<qint64>(itemComponents.size()));
    // The list gets a new id at each call, while item components handed in keep the ids they
    // already have.
    return OrivexComponent{QUuid::createUuid(), QStringLiteral("marvane/list"), listProperties,
                           std::move(itemComponents)};
}

// Types the item by itself, so one list can hold components of different kinds.
OrivexComponent FlarionComponentMapper::listItemComponent(qsizetype index, const QVariant& item,
                                                          const QString& messageType,
                                                          bool isPartialResult) const {
    const FlarionTypeIdentifier identifier;
    const QString itemType = identifier.identifyType(QString(), item);
    // An inquiry item without content gets a free text field whatever type was identified. An item
    // with content follows the table: one identified as flarion__numberType becomes
    // marvane/inputNumber in an inquiry.
    const std::optional<QString> definition = messageType == kInquire && !hasContent(item)
                                                  ? std::optional<QString>(QStringLiteral("marvane/editText"))
                                                  : componentDefinition(itemType, messageType);
    QVariantMap itemProperties;
    // Labels count from zero: the first item is "item0".
    itemProperties.insert(QStringLiteral("label"), QStringLiteral("item") + QString::number(index));
    itemProperties.insert(QStringLiteral("messageType"), messageType);
    itemProperties.insert(QStringLiteral("isPartialResult"), isPartialResult);
    QString itemDefinition;
    // The identified type is recorded even where the empty-item rule chose marvane/editText, so
    // "flarionType" and the component need not correspond.
    if (definition) {
        itemDefinition = *definition;
        itemProperties.insert(QStringLiteral("flarionType"), itemType);
        itemProperties.insert(QStringLiteral("value"), item);
        applyProperties(itemDefinition, item, itemProperties);
    } else {
        // Types without a component of their own, such as flarion__objectType, are shown as text.
        // Type and value are replaced together, so the properties describe the text and not the
        // original map.
        itemDefinition = QStringLiteral("marvane/richText");
        const QString description = TypedValues::describe(item);
        itemProperties.insert(QStringLiteral("flarionType"), QStringLiteral("flarion__textType"));
        itemProperties.insert(QStringLiteral("value"), description);
        applyProperties(itemDefinition, description, itemProperties);
    }
    // Items carry no sub-components: an item identified as a list gets marvane/list with its
    // count, but its elements are not expanded.
    return OrivexComponent{QUuid::createUuid(), itemDefinition, itemProperties, {}};
}

} // namespace Orivex
