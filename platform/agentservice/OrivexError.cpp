/*
 * Turns an error into text: a name for each kind, and a sentence that describes the error. A
 * message carried by the error takes precedence over the fixed sentence for its kind. Neither
 * switch has a default label, so a compiler that warns about unhandled enumerators can point at
 * both when a kind is added.
 */
#include "agentservice/OrivexError.h"

namespace OrivexService {

QString orivexErrorKindName(OrivexError::Kind kind) {
    switch (kind) {
    case OrivexError::Kind::OrivexErrorEvent:
        return QStringLiteral("OrivexErrorEvent");
    case OrivexError::Kind::MissingSession:
        return QStringLiteral("MissingSession");
    case OrivexError::Kind::OrivexStreamError:
        return QStringLiteral("OrivexStreamError");
    case OrivexError::Kind::RequestFailed:
        return QStringLiteral("RequestFailed");
    case OrivexError::Kind::InvalidResponse:
        return QStringLiteral("InvalidResponse");
    case OrivexError::Kind::NotConnected:
        return QStringLiteral("NotConnected");
    case OrivexError::Kind::InvalidAttachment:
        return QStringLiteral("InvalidAttachment");
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return QStringLiteral("OrivexError");
}

QString OrivexError::localizedDescription() const {
    // An error event with the text "Quota used up" reads exactly so; with an empty text it falls
    // through to "The agent service reported an error."
    if (!m_message.isEmpty())
        return m_message;
    switch (m_kind) {
    case Kind::OrivexErrorEvent:
        return QStringLiteral("The agent service reported an error.");
    case Kind::MissingSession:
        return QStringLiteral("The agent service did not resume the requested session.");
    case Kind::OrivexStreamError:
        return QStringLiteral("The agent service's event stream failed.");
    case Kind::RequestFailed:
        return QStringLiteral("A request to the agent service failed.");
    case Kind::InvalidResponse:
        return QStringLiteral("The agent service sent a response that could not be read.");
    case Kind::NotConnected:
        return QStringLiteral("No session with the agent service is open.");
    case Kind::InvalidAttachment:
        return QStringLiteral("The attachment cannot be sent.");
    }
    return QStringLiteral("Agent service error.");
}

} // namespace OrivexService
