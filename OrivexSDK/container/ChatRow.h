#pragma once

#include "agentservice/OrivexService.h"
#include "container/ContainerTypes.h"
#include "core/OrivexMessage.h"
#include "messages/ConversationUIMessageViewModel.h"

#include <QPointer>
#include <QString>
#include <optional>

namespace Orivex {

// A row of the chat list as a value, for code that reads the list outside
// its views: a conversation message or a row the container makes itself
// (stand-by, participant, conversation ended).
struct ChatRow {
    QString id;
    OrivexContainer::RowKind kind = OrivexContainer::RowKind::Message;
    // Message and stand-by rows.
    std::optional<OrivexMessage> message;
    // Participant rows.
    std::optional<OrivexService::ParticipantMessage> participant;
    bool joined = false;
    // The agent label shown beside answers.
    std::optional<QString> agentLabel;
    // Chat-status rows.
    QString chatStatusTitle;
    // Delivery line of the user's own messages ("Delivered 10:42").
    QString deliveryStatus;
    // Forms in older rows are locked once a newer row arrives.
    bool formReadOnly = false;
    // Time the row was made (participant rows), milliseconds since 1970.
    qint64 createdAt = 0;
    // The row's view model in the chat list.
    QPointer<ConversationUIMessageViewModel> viewModel;
    // How the message module draws it (MessageRow::Kind).
    int rowKind = 0;

    bool isResponse() const {
        return kind != OrivexContainer::RowKind::Participant && !(message && message->isUserMessage);
    }
    QString text() const { return message ? message->message.value_or(QString()) : QString(); }
};

} // namespace Orivex
