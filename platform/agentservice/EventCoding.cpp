/*
 * Converts agent service events and their parts between C++ records and JSON. Reading goes through
 * Reader, which wraps one object together with its path, so a fault deep inside is thrown as an
 * EventCodingError naming the place. Each decode function opens a Reader and passes longer paths
 * to the decoders of nested records; each encode function builds the matching object and leaves
 * absent optional fields out. The kind of a message is kept in its "type" key, which decodeMessage
 * reads first and toJson adds last. The functions at the end are the public entrances to these
 * helpers.
 */
#include "agentservice/EventCoding.h"

#include <QJsonArray>
#include <QJsonParseError>
#include <cmath>
#include <functional>
#include <limits>

namespace OrivexService {

namespace {

// ---- reading --------------------------------------------------------------

QString typeName(const QJsonValue& value) {
    // The phrases carry their article because wrongType() places them straight into a sentence.
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a Boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        // An undefined value is what Qt gives for a key that is not there, hence "nothing" below.
        break;
    }
    return QStringLiteral("nothing");
}

// The single place that throws. Being marked as not returning, it lets the checks below go on to
// use a value as if the test had passed.
[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw EventCodingError(path, reason);
}

// A number where a text belongs gives, for example, "expected a string, found a number".
[[noreturn]] void wrongType(const QString& path, const QString& expected, const QJsonValue& value) {
    fail(path, QStringLiteral("expected %1, found %2").arg(expected, typeName(value)));
}

// Path "$[0]" and key "message" give "$[0].message". Keys are not escaped, since the path is meant
// for people to read.
QString keyPath(const QString& path, const QString& key) {
    return path + QLatin1Char('.') + key;
}
QString indexPath(const QString& path, qsizetype index) {
    return path + QStringLiteral("[%1]").arg(index);
}

// The type is tested first because QJsonValue::toString() answers a non-string with an empty
// string, which would hide the fault. The signature also fits the element decoders, so a list of
// plain strings can use this function directly.
QString asString(const QJsonValue& value, const QString& path) {
    if (!value.isString())
        wrongType(path, QStringLiteral("a string"), value);
    return value.toString();
}

// Strict as well: 0, 1 and "true" are refused, where toBool() alone would quietly give false.
bool asBool(const QJsonValue& value, const QString& path) {
    if (!value.isBool())
        wrongType(path, QStringLiteral("a Boolean"), value);
    return value.toBool();
}

double asDouble(const QJsonValue& value, const QString& path) {
    if (!value.isDouble())
        wrongType(path, QStringLiteral("a number"), value);
    return value.toDouble();
}

// Reads a whole number without losing digits. Integers that Qt holds as integers are taken as they
// are, and only other numbers go through a double, which must have no fraction and fit the range.
qint64 asInt64(const QJsonValue& value, const QString& path) {
    if (!value.isDouble())
        wrongType(path, QStringLiteral("an integer"), value);
    const QVariant plain = value.toVariant();
    if (plain.metaType().id() == QMetaType::LongLong)
        return plain.toLongLong();
    const double number = value.toDouble();
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    // The test must come before the cast, because casting a double that does not fit is undefined.
    // The bounds differ on purpose: -2^63 is the smallest qint64 and passes, while 2^63 is
    // refused. 1.5 fails on the truncation test.
    if (!std::isfinite(number) || std::trunc(number) != number || number >= limit || number < -limit)
        fail(path, QStringLiteral("expected an integer, found %1").arg(number));
    return static_cast<qint64>(number);
}

// Goes through asInt64 so that fractions and wrong types are reported there. 2147483648 is one
// above the largest 32-bit value and is refused instead of wrapping to a negative number.
int asInt32(const QJsonValue& value, const QString& path) {
    const qint64 number = asInt64(value, path);
    if (number > std::numeric_limits<qint32>::max() || number < std::numeric_limits<qint32>::min())
        fail(path, QStringLiteral("integer %1 is out of range").arg(number));
    return static_cast<int>(number);
}

// A string that is no date is an error, not an invalid QDateTime handed on to the caller. The
// quoted text is cut to 64 characters so that a long wrong value does not swell the message.
QDateTime asDate(const QJsonValue& value, const QString& path) {
    const QString text = asString(value, path);
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        fail(path, QStringLiteral("expected an ISO 8601 date, found \"%1\"").arg(text.left(64)));
    return date;
}

// Accepts any JSON value including null; only a missing one is refused. The depth is measured
// before the JSEncodableValue is built, so a value that is too deep never gets that far.
JSEncodableValue asValue(const QJsonValue& value, const QString& path) {
    if (value.isUndefined())
        fail(path, QStringLiteral("missing value"));
    if (JSEncodableValue::exceedsMaxDepth(value))
        fail(path, QStringLiteral("value nested deeper than %1 levels").arg(JSEncodableValue::maxDepth));
    return JSEncodableValue(value);
}

// An object being read, with its path for error texts.
class Reader {
public:
    // Throws for anything but an object, so every Reader that exists has an object to look into.
    Reader(const QJsonValue& value, QString path)
        : m_path(std::move(path)) {
        // Uses m_path, since `path` has already been moved from.
        if (!value.isObject())
            wrongType(m_path, QStringLiteral("an object"), value);
        m_object = value.toObject();
    }

    const QString& path() const { return m_path; }
    // The path of one field. A nested decoder must be given this and not path(), or its errors
    // point at the parent object.
    QString at(const QString& key) const { return keyPath(m_path, key); }
    // True for a key holding null too. Together with raw() it lets a caller tell null from a
    // missing key, which optional() treats alike.
    bool has(const QString& key) const { return m_object.contains(key); }
    QJsonValue raw(const QString& key) const { return m_object.value(key); }

    // Refuses only a missing key. A null goes through and is judged by the typed reader, so
    // string() reports it as "expected a string, found null" while value() accepts it.
    QJsonValue required(const QString& key) const {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined())
            fail(at(key), QStringLiteral("missing required field \"%1\"").arg(key));
        return value;
    }
    // Absent keys and null give nothing.
    std::optional<QJsonValue> optional(const QString& key) const {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return value;
    }

    QString string(const QString& key) const { return asString(required(key), at(key)); }
    // Optional excuses absence and null, not a wrong type: a number under this key still throws.
    // The other opt… readers follow the same rule.
    std::optional<QString> optString(const QString& key) const {
        auto value = optional(key);
        return value ? std::optional<QString>(asString(*value, at(key))) : std::nullopt;
    }
    bool boolean(const QString& key) const { return asBool(required(key), at(key)); }
    std::optional<bool> optBool(const QString& key) const {
        auto value = optional(key);
        return value ? std::optional<bool>(asBool(*value, at(key))) : std::nullopt;
    }
    qint64 int64(const QString& key) const { return asInt64(required(key), at(key)); }
    int int32(const QString& key) const { return asInt32(required(key), at(key)); }
    std::optional<int> optInt32(const QString& key) const {
        auto value = optional(key);
        return value ? std::optional<int>(asInt32(*value, at(key))) : std::nullopt;
    }
    std::optional<double> optDouble(const QString& key) const {
        auto value = optional(key);
        return value ? std::optional<double>(asDouble(*value, at(key))) : std::nullopt;
    }
    std::optional<QDateTime> optDate(const QString& key) const {
        auto value = optional(key);
        return value ? std::optional<QDateTime>(asDate(*value, at(key))) : std::nullopt;
    }
    // The one required reader for which null is a proper answer.
    JSEncodableValue value(const QString& key) const { return asValue(required(key), at(key)); }

    // `parse` turns the raw text into an optional enumerator. A text it does not know throws, so a
    // value added by the service makes the surrounding message unreadable until the parser learns
    // it.
    template <typename Enum, typename Parse> Enum enumeration(const QString& key, Parse parse) const {
        const QString raw = string(key);
        auto parsed = parse(raw);
        if (!parsed)
            fail(at(key), QStringLiteral("unknown value \"%1\"").arg(raw.left(64)));
        return *parsed;
    }

    template <typename T, typename Decode> QList<T> list(const QString& key, Decode decode) const {
        return listOf<T>(required(key), at(key), decode);
    }
    // Keeps absent and empty apart: a missing key or null gives no list, while [] gives a list
    // with no elements. putList() writes the same difference.
    template <typename T, typename Decode>
    std::optional<QList<T>> optList(const QString& key, Decode decode) const {
        auto value = optional(key);
        if (!value)
            return std::nullopt;
        return listOf<T>(*value, at(key), decode);
    }

    // Static because decodeEvents() has an array at the top and no object to open a Reader on.
    // Elements are decoded in order with paths such as "$[2]", and the first fault throws, so a
    // partly read list is never returned.
    template <typename T, typename Decode>
    static QList<T> listOf(const QJsonValue& value, const QString& path, Decode decode) {
        if (!value.isArray())
            wrongType(path, QStringLiteral("an array"), value);
        const QJsonArray array = value.toArray();
        QList<T> result;
        result.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            result.append(decode(array.at(i), indexPath(path, i)));
        return result;
    }

private:
    // A copy, which Qt shares cheaply, so the Reader does not depend on the JSON value it was
    // built from.
    QJsonObject m_object;
    QString m_path;
};

// ---- writing --------------------------------------------------------------

void put(QJsonObject& object, const QString& key, const std::optional<QString>& value) {
    // An absent value leaves the key out instead of writing null. Reader's opt… functions read the
    // missing key back as absent, so a record survives the round trip. The overloads below do the
    // same for their types.
    if (value)
        object.insert(key, *value);
}
void put(QJsonObject& object, const QString& key, const std::optional<bool>& value) {
    if (value)
        object.insert(key, *value);
}
void put(QJsonObject& object, const QString& key, const std::optional<int>& value) {
    if (value)
        object.insert(key, *value);
}
void put(QJsonObject& object, const QString& key, const std::optional<double>& value) {
    if (value)
        object.insert(key, *value);
}
void put(QJsonObject& object, const QString& key, const std::optional<QDateTime>& value) {
    // Written in UTC with milliseconds, whatever zone the value is in: 12:00 at +02:00 becomes
    // 10:00:00.000Z. The instant is kept, but the original offset is not.
    if (value)
        object.insert(key, value->toUTC().toString(Qt::ISODateWithMs));
}
// Keeps the order of the list. `encode` may return anything that converts to a QJsonValue; the
// encoders used here return objects.
template <typename T, typename Encode> QJsonArray arrayOf(const QList<T>& list, Encode encode) {
    QJsonArray array;
    for (const T& element : list)
        array.append(encode(element));
    return array;
}
template <typename T, typename Encode>
void putList(QJsonObject& object, const QString& key, const std::optional<QList<T>>& list, Encode encode) {
    // A present but empty list is written as [], which differs from leaving the key out.
    if (list)
        object.insert(key, arrayOf(*list, encode));
}

// ---- records --------------------------------------------------------------

QJsonObject encodeSourceType(const SourceTypeMessage& value) {
    QJsonObject object{{QStringLiteral("type"), value.type}, {QStringLiteral("value"), value.value.json()}};
    put(object, QStringLiteral("property"), value.property);
    put(object, QStringLiteral("partial"), value.partial);
    return object;
}

SourceTypeMessage decodeSourceType(const QJsonValue& json, const QString& path) {
    Reader r(json, path);
    // Arguments in parentheses may be evaluated in any order, so when two fields are faulty either
    // one may be the one reported.
    return SourceTypeMessage(r.string(QStringLiteral("type")), r.optString(QStringLiteral("property")),
                             r.value(QStringLiteral("value")), r.optBool(QStringLiteral("partial")));
}

QJsonObject encodeCollect(const InquireCollectMessage& value) {
    QJsonObject object{{QStringLiteral("targetType"), value.targetType}};
    put(object, QStringLiteral("targetProperty"), value.targetProperty);
    // A record inside an optional cannot go through put(), which handles only plain values and
    // dates.
    if (value.data)
        object.insert(QStringLiteral("data"), encodeSourceType(*value.data));
    return object;
}

InquireCollectMessage decodeCollect(const QJsonValue& json, const QString& path) {
    Reader r(json, path);
    InquireCollectMessage value;
    value.targetType = r.string(QStringLiteral("targetType"));
    value.targetProperty = r.optString(QStringLiteral("targetProperty"));
    // The nested decoder gets the longer path, so a missing type inside shows up as "….data.type".
    if (auto data = r.optional(QStringLiteral("data")))
        value.data = decodeSourceType(*data, r.at(QStringLiteral("data")));
    return value;
}

QJsonObject encodeCitation(const CitedReference& value) {
    QJsonObject object{{QStringLiteral("id"), value.id},
                       {QStringLiteral("type"), citedReferenceTypeRawValue(value.type)},
                       {QStringLiteral("value"), value.value}};
    put(object, QStringLiteral("recordId"), value.recordId);
    put(object, QStringLiteral("label"), value.label);
    put(object, QStringLiteral("citationIndex"), value.citationIndex);
    // Each entry is an object with a single number, not the bare number; the decoder expects the
    // same wrapping.
    putList(object, QStringLiteral("inlineMetadata"), value.inlineMetadata,
            [](const InlineReferenceMetadata& m) {
                return QJsonObject{{QStringLiteral("location"), m.location}};
            });
    return object;
}

CitedReference decodeCitation(const QJsonValue& json, const QString& path) {
    Reader r(json, path);
    CitedReference value;
    value.id = r.string(QStringLiteral("id"));
    // A citation type without an enumerator throws, and with it goes the whole message that
    // carries the citation.
    value.type = r.enumeration<CitedReference::CitedReferenceType>(QStringLiteral("type"),
                                                                   citedReferenceTypeFromRawValue);
    value.value = r.string(QStringLiteral("value"));
    value.recordId = r.optString(QStringLiteral("recordId"));
    value.label = r.optString(QStringLiteral("label"));
    value.citationIndex = r.optInt32(QStringLiteral("citationIndex"));
    // The lambda opens a Reader per entry, so an entry that is not an object is reported under its
    // own index, such as "inlineMetadata[1]".
    value.inlineMetadata = r.optList<InlineReferenceMetadata>(
        QStringLiteral("inlineMetadata"), [](const QJsonValue& element, const QString& elementPath) {
            Reader m(element, elementPath);
            return InlineReferenceMetadata{m.int64(QStringLiteral("location"))};
        });
    return value;
}

QJsonObject encodeFormField(const ZorbFormField& field) {
    // These eight keys are required by decodeFormField and so are written even when they hold 0,
    // false or an empty text.
    QJsonObject object{{QStringLiteral("identifier"), field.identifier},
                       {QStringLiteral("name"), field.name},
                       {QStringLiteral("label"), field.label},
                       {QStringLiteral("type"), zorbFormFieldTypeRawValue(field.type)},
                       {QStringLiteral("order"), field.order},
                       {QStringLiteral("isRequired"), field.isRequired},
                       {QStringLiteral("isHidden"), field.isHidden},
                       {QStringLiteral("maxLength"), field.maxLength}};
    put(object, QStringLiteral("placeholder"), field.placeholder);
    put(object, QStringLiteral("prefixText"), field.prefixText);
    put(object, QStringLiteral("dateFormat"), field.dateFormat);
    put(object, QStringLiteral("isDateAndTime"), field.isDateAndTime);
    // The three dates go through the QDateTime overload and leave as UTC text.
    put(object, QStringLiteral("startDate"), field.startDate);
    put(object, QStringLiteral("minimumDate"), field.minimumDate);
    put(object, QStringLiteral("maximumDate"), field.maximumDate);
    putList(object, QStringLiteral("options"), field.options, [](const ZorbFormFieldOption& option) {
        return QJsonObject{{QStringLiteral("label"), option.label}, {QStringLiteral("value"), option.value}};
    });
    put(object, QStringLiteral("keyboardType"), field.keyboardType);
    put(object, QStringLiteral("textContentType"), field.textContentType);
    return object;
}

ZorbFormField decodeFormField(const QJsonValue& json, const QString& path) {
    Reader r(json, path);
    ZorbFormField field;
    field.identifier = r.string(QStringLiteral("identifier"));
    field.name = r.string(QStringLiteral("name"));
    field.label = r.string(QStringLiteral("label"));
    // One field of unknown type makes the whole form fail; no field is skipped.
    field.type = r.enumeration<ZorbFormFieldType>(QStringLiteral("type"), zorbFormFieldTypeFromRawValue);
    field.order = r.int32(QStringLiteral("order"));
    field.isRequired = r.boolean(QStringLiteral("isRequired"));
    field.isHidden = r.boolean(QStringLiteral("isHidden"));
    field.maxLength = r.int32(QStringLiteral("maxLength"));
    field.placeholder = r.optString(QStringLiteral("placeholder"));
    field.prefixText = r.optString(QStringLiteral("prefixText"));
    field.dateFormat = r.optString(QStringLiteral("dateFormat"));
    field.isDateAndTime = r.optBool(QStringLiteral("isDateAndTime"));
    // Absent or null leaves the date out, but a text that is no ISO 8601 date throws.
    field.startDate = r.optDate(QStringLiteral("startDate"));
    field.minimumDate = r.optDate(QStringLiteral("minimumDate"));
    field.maximumDate = r.optDate(QStringLiteral("maximumDate"));
    // Both texts of an option are required. A field without "options" keeps no list at all, which
    // differs from one offering an empty list.
    field.options = r.optList<ZorbFormFieldOption>(
        QStringLiteral("options"), [](const QJsonValue& element, const QString& elementPath) {
            Reader o(element, elementPath);
            return ZorbFormFieldOption{o.string(QStringLiteral("label")), o.string(QStringLiteral("value"))};
        });
    field.keyboardType = r.optString(QStringLiteral("keyboardType"));
    field.textContentType = r.optString(QStringLiteral("textContentType"));
    return field;
}

QJsonObject encodeForm(const ZorbForm& form) {
    QJsonObject object{{QStringLiteral("type"), zorbFormTypeRawValue(form.type)},
                       {QStringLiteral("fields"), arrayOf(form.fields, encodeFormField)}};
    put(object, QStringLiteral("title"), form.title);
    put(object, QStringLiteral("description"), form.description);
    // Each title sits in an object of its own, giving {"formTitle": {"title": …}}. The decoder
    // unwraps the same two levels.
    if (form.secureFormMetadata) {
        QJsonObject metadata{
            {QStringLiteral("formTitle"),
             QJsonObject{{QStringLiteral("title"), form.secureFormMetadata->formTitle.title}}}};
        if (form.secureFormMetadata->message)
            metadata.insert(QStringLiteral("message"),
                            QJsonObject{{QStringLiteral("title"), form.secureFormMetadata->message->title}});
        object.insert(QStringLiteral("secureFormMetadata"), metadata);
    }
    return object;
}

ZorbForm decodeForm(const QJsonValue& json, const QString& path) {
    Reader r(json, path);
    ZorbForm form;
    form.type = r.enumeration<ZorbFormType>(QStringLiteral("type"), zorbFormTypeFromRawValue);
    form.fields = r.list<ZorbFormField>(QStringLiteral("fields"), decodeFormField);
    form.title = r.optString(QStringLiteral("title"));
    form.description = r.optString(QStringLiteral("description"));
    // Metadata may be missing, but once present it must be complete: without "formTitle" and its
    // "title" the form is refused.
    if (auto metadata = r.optional(QStringLiteral("secureFormMetadata"))) {
        Reader m(*metadata, r.at(QStringLiteral("secureFormMetadata")));
        SecureFormMetadata value;
        // The inner Reader lives only for this expression. That is enough, since string() returns
        // the text by value.
        value.formTitle.title =
            Reader(m.required(QStringLiteral("formTitle")), m.at(QStringLiteral("formTitle")))
                .string(QStringLiteral("title"));
        // A null message counts as none; an object without a title is an error.
        if (auto message = m.optional(QStringLiteral("message")))
            value.message = SecureFormTitle{
                Reader(*message, m.at(QStringLiteral("message"))).string(QStringLiteral("title"))};
        form.secureFormMetadata = value;
    }
    return form;
}

QJsonObject encodeTitleItem(const ZorbTitleItem& item) {
    QJsonObject object{{QStringLiteral("title"), item.title}};
    put(object, QStringLiteral("subTitle"), item.subTitle);
    put(object, QStringLiteral("imageId"), item.imageId);
    return object;
}

ZorbTitleItem decodeTitleItem(const QJsonValue& json, const QString& path) {
    Reader r(json, path);
    // The fields are filled by position, so their order here must follow the struct. Inside braces
    // they are also evaluated from left to right, so the first faulty one in this order is
    // reported.
    return ZorbTitleItem{r.string(QStringLiteral("title")), r.optString(QStringLiteral("subTitle")),
                         r.optString(QStringLiteral("imageId"))};
}

QJsonObject encodeOptionItem(const ZorbOptionItem& item) {
    return QJsonObject{{QStringLiteral("optionIdentifier"), item.optionIdentifier},
                       {QStringLiteral("titleItem"), encodeTitleItem(item.titleItem)}};
}

ZorbOptionItem decodeOptionItem(const QJsonValue& json, const QString& path) {
    Reader r(json, path);
    // "titleItem" is required and is passed on with its own path, so an error names the option and
    // the title inside it.
    return ZorbOptionItem{
        r.string(QStringLiteral("optionIdentifier")),
        decodeTitleItem(r.required(QStringLiteral("titleItem")), r.at(QStringLiteral("titleItem")))};
}

// Picks the layout from the held alternative and records it under "kind", which decodeChoices
// reads to find the way back. A new alternative needs a branch in both functions.
QJsonObject encodeChoices(const ZorbChoicesContent& content) {
    return std::visit(
        [](const auto& choices) -> QJsonObject {
            using T = std::decay_t<decltype(choices)>;
            QJsonObject object;
            if constexpr (std::is_same_v<T, ZorbChoicesButtons> ||
                          std::is_same_v<T, ZorbChoicesQuickReplies>) {
                // Buttons and quick replies differ in their kind alone and share the other keys,
                // so one branch writes both.
                object.insert(QStringLiteral("kind"), std::is_same_v<T, ZorbChoicesButtons>
                                                          ? QStringLiteral("buttons")
                                                          : QStringLiteral("quickReplies"));
                object.insert(QStringLiteral("text"), choices.text);
                object.insert(QStringLiteral("optionItems"), arrayOf(choices.optionItems, encodeOptionItem));
                put(object, QStringLiteral("timestamp"), choices.timestamp);
            } else if constexpr (std::is_same_v<T, ZorbChoicesCarousel>) {
                object.insert(QStringLiteral("kind"), QStringLiteral("carousel"));
                object.insert(QStringLiteral("items"),
                              arrayOf(choices.items, [](const ZorbTitleItemWithInteractions& item) {
                                  // Each carousel entry nests twice: its own title item, and a
                                  // list of options that each hold a title item again.
                                  return QJsonObject{
                                      {QStringLiteral("titleItem"), encodeTitleItem(item.titleItem)},
                                      {QStringLiteral("interactionItems"),
                                       arrayOf(item.interactionItems, encodeOptionItem)}};
                              }));
                // Images are optional, unlike "items": a carousel without them gets no key.
                putList(object, QStringLiteral("images"), choices.images, [](const ZorbImageAsset& image) {
                    return QJsonObject{{QStringLiteral("id"), image.id},
                                       {QStringLiteral("assetUrl"), image.assetUrl}};
                });
                put(object, QStringLiteral("timestamp"), choices.timestamp);
            } else {
                // An unfamiliar kind is written back under the text it was read with. Null content
                // counts as present and is written; only an undefined one leaves the key out.
                object.insert(QStringLiteral("kind"), choices.kind);
                if (!choices.content.isUndefined())
                    object.insert(QStringLiteral("content"), choices.content);
            }
            return object;
        },
        content);
}

ZorbChoicesContent decodeChoices(const QJsonValue& json, const QString& path) {
    Reader r(json, path);
    // Read first, since it decides which other keys are required.
    const QString kind = r.string(QStringLiteral("kind"));
    if (kind == QLatin1String("buttons") || kind == QLatin1String("quickReplies")) {
        const QString text = r.string(QStringLiteral("text"));
        auto items = r.list<ZorbOptionItem>(QStringLiteral("optionItems"), decodeOptionItem);
        // A date in text form, unlike the integer timestamps of the messages.
        auto timestamp = r.optDate(QStringLiteral("timestamp"));
        // Only one of the two returns runs, so moving `items` in both is fine.
        if (kind == QLatin1String("buttons"))
            return ZorbChoicesButtons{text, std::move(items), timestamp};
        return ZorbChoicesQuickReplies{text, std::move(items), timestamp};
    }
    if (kind == QLatin1String("carousel")) {
        ZorbChoicesCarousel carousel;
        carousel.items = r.list<ZorbTitleItemWithInteractions>(
            QStringLiteral("items"), [](const QJsonValue& element, const QString& elementPath) {
                Reader item(element, elementPath);
                // A missing "titleItem" or "interactionItems" fails the whole carousel; an empty
                // array of options is accepted.
                return ZorbTitleItemWithInteractions{
                    decodeTitleItem(item.required(QStringLiteral("titleItem")),
                                    item.at(QStringLiteral("titleItem"))),
                    item.list<ZorbOptionItem>(QStringLiteral("interactionItems"), decodeOptionItem)};
            });
        carousel.images = r.optList<ZorbImageAsset>(
            QStringLiteral("images"), [](const QJsonValue& element, const QString& elementPath) {
                Reader image(element, elementPath);
                return ZorbImageAsset{image.string(QStringLiteral("id")),
                                      image.string(QStringLiteral("assetUrl"))};
            });
        carousel.timestamp = r.optDate(QStringLiteral("timestamp"));
        return carousel;
    }
    // Other formats are kept whole; the kit reports them as unknown choices.
    QJsonValue content = r.raw(QStringLiteral("content"));
    // The limit is checked here because the content stays a plain QJsonValue and does not pass
    // through asValue(). Missing content is allowed and stays undefined.
    if (!content.isUndefined() && JSEncodableValue::exceedsMaxDepth(content))
        fail(r.at(QStringLiteral("content")),
             QStringLiteral("value nested deeper than %1 levels").arg(JSEncodableValue::maxDepth));
    return ZorbChoicesOther{kind, content};
}

QJsonObject encodeParticipant(const ParticipantMessage& participant) {
    // "timestamp" goes out as an integer and is read back with int64(), so no digits are lost on
    // the way.
    QJsonObject object{
        {QStringLiteral("id"), participant.id},
        {QStringLiteral("participantRole"), participantRoleRawValue(participant.participantRole)},
        {QStringLiteral("timestamp"), participant.timestamp}};
    put(object, QStringLiteral("participantId"), participant.participantId);
    put(object, QStringLiteral("participantName"), participant.participantName);
    return object;
}

// Takes the open Reader instead of JSON because the participant's fields lie directly in the
// message object, beside "type". Errors thus carry the message's path without an extra step.
ParticipantMessage decodeParticipant(const Reader& r) {
    ParticipantMessage participant;
    participant.id = r.string(QStringLiteral("id"));
    participant.participantId = r.optString(QStringLiteral("participantId"));
    participant.participantName = r.optString(QStringLiteral("participantName"));
    participant.participantRole =
        r.enumeration<ParticipantRole>(QStringLiteral("participantRole"), participantRoleFromRawValue);
    participant.timestamp = r.int64(QStringLiteral("timestamp"));
    return participant;
}

// ---- messages -------------------------------------------------------------

// The payload's fields, without "type".
QJsonObject encodePayload(const AbstractResponseMessage::Payload& payload) {
    // The chain of branches has no final else: an alternative without a branch compiles and yields
    // an empty object, so toJson() would write nothing but its type. Add the branch together with
    // the case in decodeMessage.
    return std::visit(
        [](const auto& m) -> QJsonObject {
            using T = std::decay_t<decltype(m)>;
            QJsonObject o;
            if constexpr (std::is_same_v<T, InformMessage>) {
                // Assigning to `o` replaces the whole object, so the required fields have to come
                // before the put() calls; the other way round the optional ones would be lost. The
                // branches below keep this order.
                o = {{QStringLiteral("id"), m.id},
                     {QStringLiteral("isContentSafe"), m.isContentSafe},
                     {QStringLiteral("message"), m.message}};
                put(o, QStringLiteral("feedbackId"), m.feedbackId);
                put(o, QStringLiteral("planId"), m.planId);
                putList(o, QStringLiteral("result"), m.result, encodeSourceType);
                putList(o, QStringLiteral("citedReferences"), m.citedReferences, encodeCitation);
            } else if constexpr (std::is_same_v<T, InquireMessage>) {
                o = {{QStringLiteral("id"), m.id}};
                put(o, QStringLiteral("feedbackId"), m.feedbackId);
                put(o, QStringLiteral("planId"), m.planId);
                // Optional here and in the next two kinds, while an Inform message must always
                // state it.
                put(o, QStringLiteral("isContentSafe"), m.isContentSafe);
                put(o, QStringLiteral("message"), m.message);
                putList(o, QStringLiteral("collect"), m.collect, encodeCollect);
            } else if constexpr (std::is_same_v<T, ConfirmMessage>) {
                o = {{QStringLiteral("id"), m.id}};
                put(o, QStringLiteral("feedbackId"), m.feedbackId);
                put(o, QStringLiteral("planId"), m.planId);
                put(o, QStringLiteral("isContentSafe"), m.isContentSafe);
                put(o, QStringLiteral("message"), m.message);
                putList(o, QStringLiteral("confirm"), m.confirm, encodeSourceType);
            } else if constexpr (std::is_same_v<T, FailureMessage>) {
                o = {{QStringLiteral("id"), m.id}};
                put(o, QStringLiteral("feedbackId"), m.feedbackId);
                put(o, QStringLiteral("isContentSafe"), m.isContentSafe);
                put(o, QStringLiteral("message"), m.message);
                // Plain strings, so no element encoder is needed. The errors of a form result
                // below are objects instead.
                if (m.errors)
                    o.insert(QStringLiteral("errors"), QJsonArray::fromStringList(*m.errors));
                put(o, QStringLiteral("code"), m.code);
            } else if constexpr (std::is_same_v<T, ErrorMessage>) {
                o = {{QStringLiteral("id"), m.id}};
                put(o, QStringLiteral("feedbackId"), m.feedbackId);
                put(o, QStringLiteral("message"), m.message);
                put(o, QStringLiteral("code"), m.code);
            } else if constexpr (std::is_same_v<T, EscalateMessage>) {
                o = {{QStringLiteral("id"), m.id}};
                put(o, QStringLiteral("feedbackId"), m.feedbackId);
                put(o, QStringLiteral("message"), m.message);
            } else if constexpr (std::is_same_v<T, SessionEndedMessage>) {
                o = {{QStringLiteral("id"), m.id}};
                put(o, QStringLiteral("feedbackId"), m.feedbackId);
                put(o, QStringLiteral("message"), m.message);
                put(o, QStringLiteral("reason"), m.reason);
            } else if constexpr (std::is_same_v<T, TextChunkMessage>) {
                o = {{QStringLiteral("id"), m.id},
                     {QStringLiteral("message"), m.message},
                     {QStringLiteral("offset"), m.offset}};
            } else if constexpr (std::is_same_v<T, FlarionChunkMessage>) {
                // The value may be null, but its key is always written because the decoder
                // requires it.
                o = {{QStringLiteral("id"), m.id},
                     {QStringLiteral("value"), m.value.json()},
                     {QStringLiteral("offset"), m.offset}};
                put(o, QStringLiteral("flarionType"), m.flarionType);
                put(o, QStringLiteral("message"), m.message);
            } else if constexpr (std::is_same_v<T, ValidationFailureChunkMessage>) {
                o = {{QStringLiteral("id"), m.id}, {QStringLiteral("offset"), m.offset}};
                put(o, QStringLiteral("reason"), m.reason);
                put(o, QStringLiteral("message"), m.message);
            } else if constexpr (std::is_same_v<T, ProgressIndicatorMessage>) {
                o = {{QStringLiteral("id"), m.id}, {QStringLiteral("message"), m.message}};
            } else if constexpr (std::is_same_v<T, EndOfTurnMessage>) {
                o = {{QStringLiteral("id"), m.id}};
                put(o, QStringLiteral("message"), m.message);
            } else if constexpr (std::is_same_v<T, ChoicesMessage>) {
                // The choices get an object of their own, which keeps their "kind" apart from the
                // "type" of the message.
                o = {{QStringLiteral("id"), m.id}, {QStringLiteral("choices"), encodeChoices(m.choices)}};
                put(o, QStringLiteral("message"), m.message);
            } else if constexpr (std::is_same_v<T, FormMessage>) {
                o = {{QStringLiteral("id"), m.id}, {QStringLiteral("form"), encodeForm(m.form)}};
            } else if constexpr (std::is_same_v<T, FormResponseMessage>) {
                o = {{QStringLiteral("id"), m.id}, {QStringLiteral("formId"), m.formId}};
            } else if constexpr (std::is_same_v<T, FormResultMessage>) {
                o = {{QStringLiteral("id"), m.id},
                     {QStringLiteral("formId"), m.formId},
                     {QStringLiteral("success"), m.success}};
                put(o, QStringLiteral("inReplyToEntryId"), m.inReplyToEntryId);
                // Both fields of a record are optional, so {} is a proper entry and reads back as
                // a record with neither.
                putList(o, QStringLiteral("records"), m.records, [](const FormRecord& record) {
                    QJsonObject r;
                    put(r, QStringLiteral("id"), record.id);
                    put(r, QStringLiteral("message"), record.message);
                    return r;
                });
                putList(o, QStringLiteral("errors"), m.errors, [](const FormError& error) {
                    QJsonObject e{{QStringLiteral("message"), error.message}};
                    put(e, QStringLiteral("field"), error.field);
                    return e;
                });
            } else if constexpr (std::is_same_v<T, TypingIndicatorMessage>) {
                o = {{QStringLiteral("id"), m.id},
                     {QStringLiteral("participantId"), m.participantId},
                     {QStringLiteral("isTyping"), m.isTyping},
                     {QStringLiteral("timestamp"), m.timestamp}};
                put(o, QStringLiteral("participantName"), m.participantName);
            } else if constexpr (std::is_same_v<T, ParticipantJoinedMessage> ||
                                 std::is_same_v<T, ParticipantLeftMessage>) {
                // The participant's fields become the message's fields without a level between
                // them. Joining and leaving look alike except for the type that toJson() adds.
                o = encodeParticipant(m.participant);
            } else if constexpr (std::is_same_v<T, EscalationStatusMessage>) {
                o = {{QStringLiteral("id"), m.id},
                     {QStringLiteral("escalationState"), escalationStateRawValue(m.escalationState)},
                     {QStringLiteral("timestamp"), m.timestamp}};
                put(o, QStringLiteral("message"), m.message);
                // Queue information that is present but empty is written as {}, so it reads back
                // as present with both numbers absent. Leaving the key out would turn it into
                // none.
                if (m.queueInfo) {
                    QJsonObject queue;
                    put(queue, QStringLiteral("position"), m.queueInfo->position);
                    put(queue, QStringLiteral("estimatedWaitTime"), m.queueInfo->estimatedWaitTime);
                    o.insert(QStringLiteral("queueInfo"), queue);
                }
                if (m.agentInfo) {
                    // The agent type is required as soon as there is agent information; the name
                    // may be missing.
                    QJsonObject agent{{QStringLiteral("agentType"), m.agentInfo->agentType}};
                    put(agent, QStringLiteral("agentName"), m.agentInfo->agentName);
                    o.insert(QStringLiteral("agentInfo"), agent);
                }
            } else if constexpr (std::is_same_v<T, SystemStatusMessage>) {
                o = {{QStringLiteral("id"), m.id},
                     {QStringLiteral("message"), m.message},
                     {QStringLiteral("severity"), statusSeverityRawValue(m.severity)},
                     {QStringLiteral("statusType"), systemStatusTypeRawValue(m.statusType)},
                     {QStringLiteral("timestamp"), m.timestamp}};
            } else if constexpr (std::is_same_v<T, MessageDeliveryStatus>) {
                o = {{QStringLiteral("id"), m.id},
                     {QStringLiteral("deliveryStatus"), deliveryStatusRawValue(m.deliveryStatus)},
                     {QStringLiteral("timestamp"), m.timestamp}};
            } else if constexpr (std::is_same_v<T, QueuePositionMessage>) {
                // The position is optional, so a queue message can be sent without one.
                o = {{QStringLiteral("id"), m.id}, {QStringLiteral("timestamp"), m.timestamp}};
                put(o, QStringLiteral("position"), m.position);
            } else if constexpr (std::is_same_v<T, RoutingResultMessage>) {
                o = {{QStringLiteral("id"), m.id}, {QStringLiteral("isEWTAvailable"), m.isEWTAvailable}};
                if (m.estimatedWaitTimeInSeconds)
                    o.insert(QStringLiteral("estimatedWaitTimeInSeconds"), *m.estimatedWaitTimeInSeconds);
            } else if constexpr (std::is_same_v<T, UserTranscriptionMessage>) {
                o = {{QStringLiteral("id"), m.id}, {QStringLiteral("message"), m.message}};
            } else if constexpr (std::is_same_v<T, UserTranscriptionChunk>) {
                o = {{QStringLiteral("id"), m.id},
                     {QStringLiteral("message"), m.message},
                     {QStringLiteral("offset"), m.offset}};
            }
            return o;
        },
        payload);
}

AbstractResponseMessage decodeMessage(const QJsonValue& json, const QString& path) {
    using Types = AbstractResponseMessage::Types;
    Reader r(json, path);
    // Decides which fields are required, so it is read before all of them. An unknown type is
    // reported at "….type" and never yields a default message.
    const QString rawType = r.string(QStringLiteral("type"));
    const auto kind = AbstractResponseMessage::typesFromRawValue(rawType);
    if (!kind)
        fail(r.at(QStringLiteral("type")),
             QStringLiteral("unknown message type \"%1\"").arg(rawType.left(64)));
    // Short readers for the cases below. S and I64 throw when the key is missing; OS and OB give
    // nothing for a missing or null one. They refer to `r`, so they must not outlive this call.
    const auto S = [&r](const char16_t* key) { return r.string(QString::fromUtf16(key)); };
    const auto OS = [&r](const char16_t* key) { return r.optString(QString::fromUtf16(key)); };
    const auto OB = [&r](const char16_t* key) { return r.optBool(QString::fromUtf16(key)); };
    const auto I64 = [&r](const char16_t* key) { return r.int64(QString::fromUtf16(key)); };

    // There is no default, so a compiler that checks switches over enums can point out a kind
    // without a case.
    switch (*kind) {
    case Types::Inform: {
        InformMessage m;
        m.id = S(u"id");
        m.feedbackId = OS(u"feedbackId");
        m.planId = OS(u"planId");
        // Required, so an Inform message without this flag is refused and not assumed to be one or
        // the other.
        m.isContentSafe = r.boolean(QStringLiteral("isContentSafe"));
        m.message = S(u"message");
        // The decoder is passed by name and called for every entry with a path such as
        // "….result[0]".
        m.result = r.optList<SourceTypeMessage>(QStringLiteral("result"), decodeSourceType);
        m.citedReferences = r.optList<CitedReference>(QStringLiteral("citedReferences"), decodeCitation);
        return m;
    }
    case Types::Inquire: {
        InquireMessage m;
        m.id = S(u"id");
        m.feedbackId = OS(u"feedbackId");
        m.planId = OS(u"planId");
        m.isContentSafe = OB(u"isContentSafe");
        m.message = OS(u"message");
        m.collect = r.optList<InquireCollectMessage>(QStringLiteral("collect"), decodeCollect);
        return m;
    }
    case Types::Confirm: {
        ConfirmMessage m;
        m.id = S(u"id");
        m.feedbackId = OS(u"feedbackId");
        m.planId = OS(u"planId");
        m.isContentSafe = OB(u"isContentSafe");
        m.message = OS(u"message");
        m.confirm = r.optList<SourceTypeMessage>(QStringLiteral("confirm"), decodeSourceType);
        return m;
    }
    case Types::Failure: {
        FailureMessage m;
        m.id = S(u"id");
        m.feedbackId = OS(u"feedbackId");
        m.isContentSafe = OB(u"isContentSafe");
        m.message = OS(u"message");
        // asString serves as the element decoder, so a null or a number among the errors throws
        // with its index.
        if (auto errors = r.optList<QString>(QStringLiteral("errors"), asString))
            m.errors = QStringList(*errors);
        m.code = OS(u"code");
        return m;
    }
    case Types::Error:
        // In the cases that return a struct in braces the fields follow the order of its
        // declaration. Swapping two texts would still compile, so compare with the struct before
        // changing the order.
        return ErrorMessage{S(u"id"), OS(u"feedbackId"), OS(u"message"), OS(u"code")};
    case Types::Escalate:
        return EscalateMessage{S(u"id"), OS(u"feedbackId"), OS(u"message")};
    case Types::SessionEnded:
        return SessionEndedMessage{S(u"id"), OS(u"feedbackId"), OS(u"message"), OS(u"reason")};
    case Types::TextChunk:
        return TextChunkMessage{S(u"id"), S(u"message"), I64(u"offset")};
    case Types::FlarionChunk:
        // "value" has to be there but may be null; the two optional texts may be missing.
        return FlarionChunkMessage{S(u"id"), OS(u"flarionType"), r.value(QStringLiteral("value")),
                                   I64(u"offset"), OS(u"message")};
    case Types::ValidationFailureChunk:
        return ValidationFailureChunkMessage{S(u"id"), OS(u"reason"), OS(u"message"), I64(u"offset")};
    case Types::ProgressIndicator:
        return ProgressIndicatorMessage{S(u"id"), S(u"message")};
    case Types::EndOfTurn:
        return EndOfTurnMessage{S(u"id"), OS(u"message")};
    case Types::Choices:
        return ChoicesMessage{
            S(u"id"), decodeChoices(r.required(QStringLiteral("choices")), r.at(QStringLiteral("choices"))),
            OS(u"message")};
    case Types::Form:
        return FormMessage{S(u"id"),
                           decodeForm(r.required(QStringLiteral("form")), r.at(QStringLiteral("form")))};
    case Types::FormResponse:
        return FormResponseMessage{S(u"id"), S(u"formId")};
    case Types::FormResult: {
        FormResultMessage m;
        m.id = S(u"id");
        m.formId = S(u"formId");
        m.inReplyToEntryId = OS(u"inReplyToEntryId");
        m.success = r.boolean(QStringLiteral("success"));
        // An absent list stays absent; a present one may hold records with no fields at all.
        m.records =
            r.optList<FormRecord>(QStringLiteral("records"), [](const QJsonValue& element, const QString& p) {
                Reader record(element, p);
                return FormRecord{record.optString(QStringLiteral("id")),
                                  record.optString(QStringLiteral("message"))};
            });
        // For each error the message is required and the field is not, so an error can concern the
        // form as a whole.
        m.errors =
            r.optList<FormError>(QStringLiteral("errors"), [](const QJsonValue& element, const QString& p) {
                Reader error(element, p);
                return FormError{error.optString(QStringLiteral("field")),
                                 error.string(QStringLiteral("message"))};
            });
        return m;
    }
    case Types::TypingIndicator:
        return TypingIndicatorMessage{S(u"id"), S(u"participantId"), OS(u"participantName"),
                                      r.boolean(QStringLiteral("isTyping")), I64(u"timestamp")};
    case Types::ParticipantJoined:
        // Uses the Reader already open, since the participant is not nested under a key.
        return ParticipantJoinedMessage{decodeParticipant(r)};
    case Types::ParticipantLeft:
        return ParticipantLeftMessage{decodeParticipant(r)};
    case Types::AgentEscalation: {
        EscalationStatusMessage m;
        m.id = S(u"id");
        m.escalationState =
            r.enumeration<EscalationState>(QStringLiteral("escalationState"), escalationStateFromRawValue);
        m.message = OS(u"message");
        // Missing or null queue information is skipped. The position must be a 32-bit integer,
        // while the waiting time may have a fraction.
        if (auto queue = r.optional(QStringLiteral("queueInfo"))) {
            Reader q(*queue, r.at(QStringLiteral("queueInfo")));
            m.queueInfo = EscalationQueueInfo{q.optInt32(QStringLiteral("position")),
                                              q.optDouble(QStringLiteral("estimatedWaitTime"))};
        }
        // An agent object without "agentType" fails the whole message, although the object itself
        // is optional.
        if (auto agent = r.optional(QStringLiteral("agentInfo"))) {
            Reader a(*agent, r.at(QStringLiteral("agentInfo")));
            m.agentInfo = EscalationAgentInfo{a.optString(QStringLiteral("agentName")),
                                              a.string(QStringLiteral("agentType"))};
        }
        m.timestamp = I64(u"timestamp");
        return m;
    }
    case Types::SystemStatus:
        return SystemStatusMessage{
            S(u"id"), S(u"message"),
            r.enumeration<StatusSeverity>(QStringLiteral("severity"), statusSeverityFromRawValue),
            r.enumeration<SystemStatusType>(QStringLiteral("statusType"), systemStatusTypeFromRawValue),
            I64(u"timestamp")};
    case Types::MessageDeliveryStatus:
        return MessageDeliveryStatus{S(u"id"),
                                     r.enumeration<MessageDeliveryStatus::DeliveryStatus>(
                                         QStringLiteral("deliveryStatus"), deliveryStatusFromRawValue),
                                     I64(u"timestamp")};
    case Types::QueuePosition:
        return QueuePositionMessage{S(u"id"), r.optInt32(QStringLiteral("position")), I64(u"timestamp")};
    case Types::RoutingResult:
        return RoutingResultMessage{S(u"id"), r.boolean(QStringLiteral("isEWTAvailable")),
                                    r.optInt32(QStringLiteral("estimatedWaitTimeInSeconds"))};
    case Types::UserTranscriptionMessage:
        return UserTranscriptionMessage{S(u"id"), S(u"message")};
    case Types::UserTranscriptionChunk:
        return UserTranscriptionChunk{S(u"id"), S(u"message"), I64(u"offset")};
    }
    // Reached only by a kind that has no case above. Since fail() does not return, the function
    // needs no value here.
    fail(r.at(QStringLiteral("type")), QStringLiteral("unknown message type \"%1\"").arg(rawType.left(64)));
}

// All five fields are required. One missing field, or a message that cannot be read, throws, so no
// half-filled event gets out.
OrivexEvent decodeEvent(const QJsonValue& json, const QString& path) {
    Reader r(json, path);
    OrivexEvent event;
    event.timestamp = r.int64(QStringLiteral("timestamp"));
    event.originEventId = r.string(QStringLiteral("originEventId"));
    event.traceId = r.string(QStringLiteral("traceId"));
    event.offset = r.int64(QStringLiteral("offset"));
    // The longer path goes along, so a bad id in the first event of a list is reported as
    // "$[0].message.id".
    event.message = decodeMessage(r.required(QStringLiteral("message")), r.at(QStringLiteral("message")));
    return event;
}

} // namespace

// Writes the five keys that decodeEvent requires, with the message as an object of its own.
QJsonObject toJson(const OrivexEvent& event) {
    return QJsonObject{{QStringLiteral("timestamp"), event.timestamp},
                       {QStringLiteral("originEventId"), event.originEventId},
                       {QStringLiteral("traceId"), event.traceId},
                       {QStringLiteral("offset"), event.offset},
                       {QStringLiteral("message"), toJson(event.message)}};
}

QJsonObject toJson(const AbstractResponseMessage& message) {
    QJsonObject object = encodePayload(message.payload());
    // Added here because encodePayload() leaves it out. The text comes from the held alternative,
    // so it cannot disagree with the fields: an end of turn with id "a" becomes
    // {"id":"a","type":"EndOfTurn"}.
    object.insert(QStringLiteral("type"), message.type());
    return object;
}

QJsonObject toJson(const SourceTypeMessage& value) {
    return encodeSourceType(value);
}
QJsonObject toJson(const CitedReference& citation) {
    return encodeCitation(citation);
}
QJsonObject toJson(const ZorbForm& form) {
    return encodeForm(form);
}

QJsonObject toJson(const OrivexVariable& variable) {
    QJsonObject object{{QStringLiteral("name"), variable.name}, {QStringLiteral("type"), variable.type}};
    // A value that is present and null is written as null, and only an absent one leaves the key
    // out; fromJson makes the same distinction.
    if (variable.value)
        object.insert(QStringLiteral("value"), variable.value->json());
    return object;
}

QJsonObject toJson(const AgentInfo& agent) {
    // The id and the label are required when reading, so both are written even if empty.
    QJsonObject object{{QStringLiteral("agentId"), agent.agentId}, {QStringLiteral("label"), agent.label}};
    put(object, QStringLiteral("agentType"), agent.agentType);
    put(object, QStringLiteral("description"), agent.description);
    put(object, QStringLiteral("isDefault"), agent.isDefault);
    put(object, QStringLiteral("stopRecPrompts"), agent.stopRecPrompts);
    put(object, QStringLiteral("stopWelcomePrompts"), agent.stopWelcomePrompts);
    return object;
}

// In this and the specializations below, `path` is the text that error paths begin with, so a
// caller reading from a larger document can pass its own position.
template <> OrivexEvent fromJson<OrivexEvent>(const QJsonValue& json, const QString& path) {
    return decodeEvent(json, path);
}

template <>
AbstractResponseMessage fromJson<AbstractResponseMessage>(const QJsonValue& json, const QString& path) {
    return decodeMessage(json, path);
}

template <> SourceTypeMessage fromJson<SourceTypeMessage>(const QJsonValue& json, const QString& path) {
    return decodeSourceType(json, path);
}

template <> CitedReference fromJson<CitedReference>(const QJsonValue& json, const QString& path) {
    return decodeCitation(json, path);
}

template <> ZorbForm fromJson<ZorbForm>(const QJsonValue& json, const QString& path) {
    return decodeForm(json, path);
}

// Cannot use optional() for the value, as that would turn null into nothing.
template <> OrivexVariable fromJson<OrivexVariable>(const QJsonValue& json, const QString& path) {
    Reader r(json, path);
    OrivexVariable variable;
    variable.name = r.string(QStringLiteral("name"));
    variable.type = r.string(QStringLiteral("type"));
    // A present null is a null value; only a missing key is an absent value.
    if (r.has(QStringLiteral("value")))
        variable.value = asValue(r.raw(QStringLiteral("value")), r.at(QStringLiteral("value")));
    return variable;
}

template <> AgentInfo fromJson<AgentInfo>(const QJsonValue& json, const QString& path) {
    Reader r(json, path);
    // The order follows AgentInfo's constructor. Several neighbours have the same type, so a swap
    // would compile and put a text or flag in the wrong place.
    return AgentInfo(r.optString(QStringLiteral("agentType")), r.string(QStringLiteral("agentId")),
                     r.optString(QStringLiteral("description")), r.string(QStringLiteral("label")),
                     r.optBool(QStringLiteral("isDefault")), r.optBool(QStringLiteral("stopRecPrompts")),
                     r.optBool(QStringLiteral("stopWelcomePrompts")));
}

// The top is an array even for one event, and no events give []. This is the form decodeEvents()
// requires.
QByteArray encodeEvents(const QList<OrivexEvent>& events, QJsonDocument::JsonFormat format) {
    QJsonArray array;
    for (const OrivexEvent& event : events)
        array.append(toJson(event));
    return QJsonDocument(array).toJson(format);
}

QList<OrivexEvent> decodeEvents(const QByteArray& jsonText) {
    // Bytes that are not UTF-8 anywhere in the text make it unreadable as a
    // whole, like any other fault of the JSON.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(jsonText, &error);
    // Checked before looking at the document, which is empty after a parse error and would
    // otherwise be reported as a wrong type instead of with its byte position.
    if (error.error != QJsonParseError::NoError)
        fail(QStringLiteral("$"),
             QStringLiteral("not valid JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset));
    // An event on its own, without the array around it, is valid JSON but is refused here.
    if (!document.isArray())
        fail(QStringLiteral("$"),
             QStringLiteral("expected an array of events, found %1")
                 .arg(document.isObject() ? QStringLiteral("an object") : QStringLiteral("nothing")));
    // All or nothing: one unreadable event throws and discards those decoded before it. An unknown
    // type in the third event is reported at "$[2].message.type".
    return Reader::listOf<OrivexEvent>(QJsonValue(document.array()), QStringLiteral("$"), decodeEvent);
}

} // namespace OrivexService
