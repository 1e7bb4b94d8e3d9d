#pragma once

#include "agentservice/AbstractResponseMessage.h"

#include <QMetaType>
#include <QString>

namespace OrivexService {

// One event of the service's stream. All events of one answer share
// `originEventId`; `offset` orders the streamed pieces of that answer.
struct OrivexEvent {
    qint64 timestamp = 0; // milliseconds since 1970
    QString originEventId;
    QString traceId;
    qint64 offset = 0;
    AbstractResponseMessage message;

    OrivexEvent() = default;
    OrivexEvent(qint64 timestamp_, QString originEventId_, QString traceId_, qint64 offset_,
                AbstractResponseMessage message_)
        : timestamp(timestamp_)
        , originEventId(std::move(originEventId_))
        , traceId(std::move(traceId_))
        , offset(offset_)
        , message(std::move(message_)) {}

    bool operator==(const OrivexEvent&) const = default;
};

} // namespace OrivexService

Q_DECLARE_METATYPE(OrivexService::OrivexEvent)
