#pragma once

#include "agentservice/OrivexService.h"

#include <QCoro/QCoroTask>
#include <memory>

namespace Orivex {

class AgentConversation;

// The host's delegate of a chat screen. Every method has a default that
// does nothing (or returns the utterance unchanged). Called on the UI thread.
class OrivexUIDelegate {
public:
    virtual ~OrivexUIDelegate() = default;

    // May rewrite an utterance (text and attachment) before it is sent.
    virtual QCoro::Task<OrivexService::OrivexUtterance>
    modifyUtteranceBeforeSending(OrivexService::OrivexUtterance utterance) {
        co_return utterance;
    }
    // The utterance that was handed to the conversation.
    virtual void didSendUtterance(const OrivexService::OrivexUtterance&) {}
    // The user started the voice mode from the chat's input bar, in this
    // conversation; the host decides what voice mode means.
    virtual void userInitiatedVoice(QSharedPointer<AgentConversation>) {}
    // A switch of agents made a new conversation, which the chat now shows.
    virtual void userDidSwitchAgents(QSharedPointer<AgentConversation>) {}
};

using OrivexUIDelegatePtr = std::shared_ptr<OrivexUIDelegate>;

} // namespace Orivex
