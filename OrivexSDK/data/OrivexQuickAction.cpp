/*
 * Converts quick actions between JSON and their struct, and dates between a count of seconds and
 * QDateTime. Decoding reads the fields through one keyed reader; encoding writes the present ones
 * under the same keys. A field added to one direction has to be added to the other, or it is lost
 * on a round trip.
 */
#include "data/OrivexQuickAction.h"

#include "data/JSONDecoding.h"

#include <QTimeZone>
#include <cmath>

namespace Orivex {

namespace {
const QDateTime& referenceDate() {
    // Fixed to UTC, since in local time the instant would shift with the machine's zone. The
    // static is built once, on first use.
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

// An absent value writes no key at all, rather than a null.
template <typename T>
void insertIfPresent(QJsonObject& object, const QString& key, const std::optional<T>& value) {
    if (value)
        object.insert(key, *value);
}

std::optional<ReferenceDate> optionalDate(const JSONKeyedReader& reader, const QString& key) {
    if (const auto seconds = reader.optionalDouble(key))
        return ReferenceDate{*seconds};
    return std::nullopt;
}
} // namespace

QDateTime ReferenceDate::toDateTime() const {
    // Rounds instead of truncating: 1.005 * 1000 comes out just below 1005 in binary floating
    // point, and a plain cast would give 1004.
    return referenceDate().addMSecs(static_cast<qint64>(std::llround(secondsSinceReferenceDate * 1000.0)));
}

ReferenceDate ReferenceDate::fromDateTime(const QDateTime& dateTime) {
    // Counts whole milliseconds, so half past the first second of 2001 UTC is 1500 ms and gives
    // 1.5. Earlier dates give negative numbers, and an invalid QDateTime gives 0, the reference
    // date itself.
    return ReferenceDate{static_cast<double>(referenceDate().msecsTo(dateTime)) / 1000.0};
}

OrivexQuickAction OrivexQuickAction::fromJson(const QJsonValue& json, const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    OrivexQuickAction action;
    action.type = reader.optionalString(QStringLiteral("type"));
    action.label = reader.optionalString(QStringLiteral("label"));
    action.icon = reader.optionalString(QStringLiteral("icon"));
    action.description = reader.optionalString(QStringLiteral("description"));
    action.planTemplateId = reader.optionalString(QStringLiteral("planTemplateId"));
    action.intent = reader.optionalString(QStringLiteral("intent"));
    action.userUtterance = reader.optionalString(QStringLiteral("userUtterance"));
    action.actionApiName = reader.optionalString(QStringLiteral("actionApiName"));
    action.createdDate = optionalDate(reader, QStringLiteral("createdDate"));
    action.lastModifiedDate = optionalDate(reader, QStringLiteral("lastModifiedDate"));
    action.isGlobal = reader.optionalBool(QStringLiteral("isGlobal"));
    action.planTemplateInput = reader.optional<QMap<QString, OrivexService::JSEncodableValue>>(
        QStringLiteral("planTemplateInput"), [](const QJsonValue& value, const QStringList& path) {
            QMap<QString, OrivexService::JSEncodableValue> inputs;
            // A name before "::" is looked up among namespaces and types, so this is the json
            // helper and not the parameter of that name.
            const QJsonObject object = json::toObject(value, path);
            for (auto it = object.begin(); it != object.end(); ++it)
                inputs.insert(it.key(), OrivexService::JSEncodableValue(it.value()));
            return inputs;
        });
    action.isStandard = reader.optionalBool(QStringLiteral("isStandard"));
    action.orgAccess = reader.optionalString(QStringLiteral("orgAccess"));
    action.namespace_ = reader.optionalString(QStringLiteral("namespace"));
    return action;
}

QJsonObject OrivexQuickAction::toJson() const {
    QJsonObject object;
    insertIfPresent(object, QStringLiteral("type"), type);
    insertIfPresent(object, QStringLiteral("label"), label);
    insertIfPresent(object, QStringLiteral("icon"), icon);
    insertIfPresent(object, QStringLiteral("description"), description);
    insertIfPresent(object, QStringLiteral("planTemplateId"), planTemplateId);
    insertIfPresent(object, QStringLiteral("intent"), intent);
    insertIfPresent(object, QStringLiteral("userUtterance"), userUtterance);
    insertIfPresent(object, QStringLiteral("actionApiName"), actionApiName);
    // Writes the stored number directly; going through QDateTime would cut it to whole
    // milliseconds.
    if (createdDate)
        object.insert(QStringLiteral("createdDate"), createdDate->secondsSinceReferenceDate);
    if (lastModifiedDate)
        object.insert(QStringLiteral("lastModifiedDate"), lastModifiedDate->secondsSinceReferenceDate);
    insertIfPresent(object, QStringLiteral("isGlobal"), isGlobal);
    // A present but empty map is written as an empty object, which keeps it apart from an absent
    // one.
    if (planTemplateInput) {
        QJsonObject inputs;
        for (auto it = planTemplateInput->begin(); it != planTemplateInput->end(); ++it)
            inputs.insert(it.key(), it->json());
        object.insert(QStringLiteral("planTemplateInput"), inputs);
    }
    insertIfPresent(object, QStringLiteral("isStandard"), isStandard);
    insertIfPresent(object, QStringLiteral("orgAccess"), orgAccess);
    insertIfPresent(object, QStringLiteral("namespace"), namespace_);
    return object;
}

} // namespace Orivex
