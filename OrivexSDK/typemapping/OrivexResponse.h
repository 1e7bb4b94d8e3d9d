#pragma once

#include "agentservice/AbstractResponseMessage.h"
#include "typemapping/ComponentRepresentable.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <optional>

namespace Orivex {

// One agent response as the engine keeps it and the type mapper reads it.
struct OrivexResponse {
    QString originEventId;
    qint64 offset = 0;
    QString traceId;
    OrivexService::AbstractResponseMessage message;
    std::optional<QMap<QString, QString>> properties;

    // The feedback id of an inform, inquire, confirm, failure, escalate,
    // session-ended or error message; absent for every other kind.
    std::optional<QString> feedbackId() const;
    // An inform message's mark; an inquire, confirm or failure message's mark,
    // true when absent; true for every other kind.
    bool isContentSafe() const;
    // The typed values the mapper renders: an inform's results, an inquire's
    // collected values, a confirm's entries (absent when the list is); empty
    // for chunks, transcriptions, forms and form results; absent otherwise.
    std::optional<QList<ComponentRespresentable>> componentRepresentables() const;

    // Keys "originEventId", "offset", "traceId", "message" (the service's own
    // coded form) and "properties" (only when present).
    QJsonObject toJson() const;
    // Throws Kestrin::Error for a missing or mistyped required key, an offset
    // outside the 64-bit range or a message the service cannot decode.
    static OrivexResponse fromJson(const QJsonObject& json);

    bool operator==(const OrivexResponse&) const = default;
};

} // namespace Orivex

Q_DECLARE_METATYPE(Orivex::OrivexResponse)
