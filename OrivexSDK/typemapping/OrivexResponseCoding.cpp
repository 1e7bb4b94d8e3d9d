/*
 * Converts a response to a JSON object and back. Reading checks the kind of a value before
 * converting it, because Qt's JSON conversions quietly give defaults for a wrong kind. The message
 * itself is left to the service's own coding in both directions. Failures found here are thrown as
 * one error type derived from Kestrin::Error.
 */
#include "agentservice/EventCoding.h"
#include "typemapping/OrivexResponse.h"
#include "typemapping/TypedValues.h"

namespace Orivex {

using namespace OrivexService;

namespace {

// The domain and code are the same for all failures, so only the text tells which key was at
// fault.
class ResponseDecodingError : public Kestrin::Error {
public:
    explicit ResponseDecodingError(QString text)
        : m_text(std::move(text)) {}
    QString localizedDescription() const override { return m_text; }
    QString domain() const override { return QStringLiteral("Orivex.OrivexResponse"); }
    int code() const override { return 4864; }

private:
    QString m_text;
};

// A missing key reads as an undefined value, which is not a string, so it throws the same error as
// a mistyped one. An empty string passes.
QString requiredString(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isString())
        throw ResponseDecodingError(
            QStringLiteral("OrivexResponse: \"%1\" must be a string").arg(QLatin1String(key)));
    return value.toString();
}

} // namespace

QJsonObject OrivexResponse::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("originEventId"), originEventId);
    json.insert(QStringLiteral("offset"), offset);
    json.insert(QStringLiteral("traceId"), traceId);
    json.insert(QStringLiteral("message"), OrivexService::toJson(message));
    // A present but empty map is written as an empty object, so reading it back gives a present
    // map again and the two responses stay equal.
    if (properties) {
        QJsonObject map;
        for (auto it = properties->cbegin(); it != properties->cend(); ++it)
            map.insert(it.key(), it.value());
        json.insert(QStringLiteral("properties"), map);
    }
    return json;
}

OrivexResponse OrivexResponse::fromJson(const QJsonObject& json) {
    OrivexResponse response;
    response.originEventId = requiredString(json, "originEventId");
    response.traceId = requiredString(json, "traceId");

    // The variant's type is tested before it is converted, since toLongLong would turn a missing
    // value into 0. Unsigned 64-bit values are turned away because they may lie above the signed
    // range; a double counts only if exactInteger yields a value for it.
    const QVariant offset = json.value(QLatin1String("offset")).toVariant();
    std::optional<qint64> integer;
    if (TypedValues::isIntegerKind(offset) && offset.typeId() != QMetaType::ULongLong)
        integer = offset.toLongLong();
    else if (offset.typeId() == QMetaType::Double)
        integer = TypedValues::exactInteger(offset.toDouble());
    if (!integer)
        throw ResponseDecodingError(
            QStringLiteral("OrivexResponse: \"offset\" must be a signed 64-bit integer"));
    response.offset = *integer;

    // Tested separately so that an absent message is reported as such; a null one is present and
    // goes on to the service's decoder.
    if (!json.contains(QLatin1String("message")))
        throw ResponseDecodingError(QStringLiteral("OrivexResponse: \"message\" is missing"));
    response.message = OrivexService::fromJson<AbstractResponseMessage>(json.value(QLatin1String("message")),
                                                                        QStringLiteral("$.message"));

    const QJsonValue properties = json.value(QLatin1String("properties"));
    // Missing and null both leave the properties absent. Any other kind throws, and so does a
    // single value that is not a string: the whole response is refused rather than the entry
    // dropped.
    if (properties.isObject()) {
        QMap<QString, QString> map;
        const QJsonObject object = properties.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!it.value().isString())
                throw ResponseDecodingError(
                    QStringLiteral("OrivexResponse: property \"%1\" must be a string").arg(it.key()));
            map.insert(it.key(), it.value().toString());
        }
        response.properties = map;
    } else if (!properties.isNull() && !properties.isUndefined()) {
        throw ResponseDecodingError(QStringLiteral("OrivexResponse: \"properties\" must be an object"));
    }
    return response;
}

} // namespace Orivex
