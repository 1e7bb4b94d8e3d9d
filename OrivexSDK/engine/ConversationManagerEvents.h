#pragma once

#include "agentservice/OrivexService.h"
#include "core/OrivexMessage.h"
#include "engine/ConversationManagerTypes.h"

#include <QObject>
#include <QStringList>
#include <optional>

namespace Orivex {

// What a conversation manager reports. One instance lives inside each
// manager and dies with it, which disconnects every receiver. Emitted on the
// event-loop thread; receivers that may be called after a turn of the loop
// connect with a context object.
class ConversationManagerEvents : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // Turn-status reports; nothing in the kit listens to them.
    void statusUpdated(Orivex::StreamingStatus status);
    // A new agent message (or none) and whether the turn ends with it.
    void messageReceived(std::optional<Orivex::OrivexMessage> message, bool turnEnds);
    // An update of a message already delivered, merged with the stored one,
    // and the parts the merge changed (none when the update repeated what
    // was stored).
    void messageUpdated(Orivex::OrivexMessage message, Orivex::OrivexMessageChanges changes);
    void utterancesReceived(QStringList utterances);
    void utterancesLoadingChanged(bool loading);
    // Participant, system-status, escalation, queue-position and routing events.
    void systemEventReceived(OrivexService::OrivexEvent event);
    // Typing-indicator events.
    void statusEventReceived(OrivexService::OrivexEvent event);
    // Message-delivery-status events.
    void deliveryStatusEventReceived(OrivexService::OrivexEvent event);
};

} // namespace Orivex
