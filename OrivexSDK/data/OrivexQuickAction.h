#pragma once

#include "agentservice/JSEncodableValue.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace Orivex {

// A point in time in the default JSON date form of the platform's coders: a
// number of seconds since 2001-01-01T00:00:00Z, fractions allowed. Kept as
// that number so that decoding and encoding give back the same value.
struct ReferenceDate {
    double secondsSinceReferenceDate = 0;

    QDateTime toDateTime() const;
    static ReferenceDate fromDateTime(const QDateTime& dateTime);
    bool operator==(const ReferenceDate& other) const = default;
};

// One recommended (quick) action for the host screen the user is on. Every
// field is optional: an absent or null key leaves it absent, a value of the
// wrong type fails the whole record (JSONDecodingError), unknown keys are
// ignored, and absent fields are not written.
struct OrivexQuickAction {
    std::optional<QString> type;
    std::optional<QString> label;
    std::optional<QString> icon;
    std::optional<QString> description;
    std::optional<QString> planTemplateId;
    std::optional<QString> intent;
    std::optional<QString> userUtterance;
    std::optional<QString> actionApiName;
    std::optional<ReferenceDate> createdDate;
    std::optional<ReferenceDate> lastModifiedDate;
    std::optional<bool> isGlobal;
    std::optional<QMap<QString, OrivexService::JSEncodableValue>> planTemplateInput;
    std::optional<bool> isStandard;
    std::optional<QString> orgAccess;
    std::optional<QString> namespace_; // JSON key "namespace"

    static OrivexQuickAction fromJson(const QJsonValue& json, const QStringList& codingPath = {});
    QJsonObject toJson() const;
};

} // namespace Orivex
