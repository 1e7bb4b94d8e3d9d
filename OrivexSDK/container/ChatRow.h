#pragma once

#include "agentservice/OrivexService.h"
#include "core/OrivexMessage.h"
#include "messages/ConversationMessage.h"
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
    // How the chat list draws the row.
    MessageRow::Kind kind = MessageRow::Kind::AgentResponse;
    // The stand-by row while the agent has not answered yet.
    bool standBy = false;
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

    // A conversation message: the user's or an agent's answer.
    bool isMessage() const {
        return !standBy && kind != MessageRow::Kind::Participant &&
               kind != MessageRow::Kind::ConversationEnded;
    }
    bool isResponse() const {
        return kind != MessageRow::Kind::Participant && !(message && message->isUserMessage);
    }
    QString text() const { return message ? message->message.value_or(QString()) : QString(); }
};

} // namespace Orivex
