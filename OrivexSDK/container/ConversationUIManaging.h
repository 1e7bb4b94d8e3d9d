#pragma once

#include <QVariantMap>

namespace Orivex {

// For hosts whose own chat screens accept messages pushed in from outside
// the conversation (a notification, a deep link). The kit calls nothing on
// it and none of its types implements it; a host adopts it on its own types.
class ConversationUIManaging {
public:
    virtual ~ConversationUIManaging() = default;

    // `message`: the host's own keys and values, passed through unread.
    virtual void injectMessage(const QVariantMap& message) = 0;

protected:
    ConversationUIManaging() = default;
    ConversationUIManaging(const ConversationUIManaging&) = default;
    ConversationUIManaging& operator=(const ConversationUIManaging&) = default;
};

} // namespace Orivex
