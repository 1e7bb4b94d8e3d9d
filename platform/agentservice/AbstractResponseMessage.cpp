/*
 * Translates message kinds to their wire names and back, and answers questions that depend on
 * which payload a message holds. The name table, the Types enum and the Payload variant share one
 * order, so a kind's number serves as index into all three. id() and message() visit the payload
 * and choose at compile time how to read it, while the event tests look only at the kind.
 */
#include "agentservice/AbstractResponseMessage.h"

#include <array>

namespace OrivexService {

namespace {

// The size follows the variant, so one name too many does not compile. One too few leaves a null
// entry at the end, and two swapped names compile unnoticed, so a new alternative needs its name
// at the same position.
constexpr std::array<const char16_t*, std::variant_size_v<AbstractResponseMessage::Payload>> typeNames{
    u"Inform",
    u"Inquire",
    u"Confirm",
    u"Failure",
    u"Error",
    u"Escalate",
    u"SessionEnded",
    u"TextChunk",
    u"FlarionChunk",
    u"ValidationFailureChunk",
    u"ProgressIndicator",
    u"EndOfTurn",
    u"Choices",
    u"Form",
    u"FormResponse",
    u"FormResult",
    u"TypingIndicator",
    u"ParticipantJoined",
    u"ParticipantLeft",
    u"AgentEscalation",
    u"SystemStatus",
    u"MessageDeliveryStatus",
    u"QueuePosition",
    u"RoutingResult",
    u"UserTranscriptionMessage",
    u"UserTranscriptionChunk",
};

// Chosen when T::message does not exist; the specialization below matches only types where naming
// that member is valid.
template <typename T, typename = void> struct HasMessageMember : std::false_type {};
template <typename T> struct HasMessageMember<T, std::void_t<decltype(T::message)>> : std::true_type {};

template <typename T, typename = void> struct HasIdMember : std::false_type {};
template <typename T> struct HasIdMember<T, std::void_t<decltype(T::id)>> : std::true_type {};

} // namespace

QString AbstractResponseMessage::rawValue(Types kind) {
    // A number outside the table, such as one cast from a bad integer, gives an empty string
    // instead of a read past the end.
    const auto index = static_cast<std::size_t>(kind);
    return index < typeNames.size() ? QString::fromUtf16(typeNames[index]) : QString();
}

std::optional<AbstractResponseMessage::Types> AbstractResponseMessage::typesFromRawValue(const QString& raw) {
    for (std::size_t i = 0; i < typeNames.size(); ++i) {
        if (raw == QString::fromUtf16(typeNames[i]))
            return static_cast<Types>(i);
    }
    return std::nullopt;
}

bool AbstractResponseMessage::isUserType(Types kind) {
    return kind == Types::UserTranscriptionMessage || kind == Types::UserTranscriptionChunk;
}

QString AbstractResponseMessage::id() const {
    return std::visit(
        [](const auto& payload) -> QString {
            using T = std::decay_t<decltype(payload)>;
            // The participant payloads keep their id one level down, in `participant`.
            if constexpr (std::is_same_v<T, ParticipantJoinedMessage> ||
                          std::is_same_v<T, ParticipantLeftMessage>)
                return payload.participant.id;
            else if constexpr (HasIdMember<T>::value)
                return payload.id;
            else
                return QString();
        },
        m_payload);
}

std::optional<QString> AbstractResponseMessage::message() const {
    return std::visit(
        [](const auto& payload) -> std::optional<QString> {
            using T = std::decay_t<decltype(payload)>;
            // A plain string comes back as a present value even when empty; an optional one passes
            // through as it is.
            if constexpr (HasMessageMember<T>::value)
                return payload.message;
            else
                return std::nullopt;
        },
        m_payload);
}

bool AbstractResponseMessage::isSystemEvent() const {
    switch (kind()) {
    case Types::ParticipantJoined:
    case Types::ParticipantLeft:
    case Types::SystemStatus:
    case Types::AgentEscalation:
    case Types::MessageDeliveryStatus:
    case Types::QueuePosition:
    case Types::RoutingResult:
        return true;
    // A new kind lands here until it is listed above.
    default:
        return false;
    }
}

bool AbstractResponseMessage::isStatusEvent() const {
    return kind() == Types::TypingIndicator;
}

} // namespace OrivexService
