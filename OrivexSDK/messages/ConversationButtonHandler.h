#pragma once

#include "agentservice/SourceTypeMessage.h"
#include "data/KestrinRecordInfoViewModel.h"
#include "messages/MessageRowServices.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <optional>

namespace Orivex {

class ConversationUIMessageViewModel;

// The kit's button handling of a chat row: replies, confirmations and
// cancellations go to the row's conversation; copy, view-all, navigation,
// record edits and quick actions act locally or through the host's hooks.
//
// Contract: called on the row's (UI) thread; every read and write of row
// state happens there, and only the send to the conversation suspends. While
// a reply or cancellation is on its way the row's buttons are disabled; the
// answered state (buttons disabled, form read-only and confirmed, message
// finished) is kept only when the conversation accepted the request. A
// refused or failed send re-enables the buttons, clears their tapped state and
// raises an error toast on the row, so the user can answer again.
class ConversationButtonHandler : public ConversationButtonHandling {
public:
    QCoro::Task<bool> handleButtonAction(ConversationUIMessageViewModel* row, Action action) override;
    QCoro::Task<bool> handleFormSubmission(ConversationUIMessageViewModel* row, QVariantMap properties,
                                           OrivexActionType actionType) override;

    // The values a reply of `actionType` carries: for confirm the entries of
    // the "confirm" property (map values rebuilt), otherwise every
    // SourceTypeMessage of the row's form data, in the map's order.
    static QList<OrivexService::SourceTypeMessage> replyValues(const ConversationUIMessageViewModel& row,
                                                               const QVariantMap& properties,
                                                               OrivexActionType actionType);
    // The record an edit action works on: the form data's
    // "recordAttributeInfo", else the message's first "marvane/recordInfo"
    // component. Needs the row's navigation.
    static std::optional<RecordAttributeInfo> recordAttributeInfo(const ConversationUIMessageViewModel& row);
    // Sends the page reference of a navigate action to the row's navigation;
    // logs (debug) and does nothing when the reference is incomplete.
    static void navigate(const ConversationUIMessageViewModel& row, const QVariantMap& attributes);

    // The one handler every row without its own uses.
    static ConversationButtonHandlingPtr shared();

private:
    // Sends a reply; answers true when nothing needed sending or the
    // conversation accepted it.
    static QCoro::Task<bool> sendReply(ConversationUIMessageViewModel* row, QVariantMap properties,
                                       OrivexActionType actionType);
    static QCoro::Task<bool> sendCancel(ConversationUIMessageViewModel* row, QString inReplyToMessageId);
    static QCoro::Task<bool> answer(ConversationUIMessageViewModel* row, Action action);
};

} // namespace Orivex
