/*
 * Holds one message of the agent service as a variant with a type-safe face. The payload is the
 * only state: kind() is computed from the index of the held alternative, type() turns that into
 * the wire name, and the as… accessors give a pointer that is null for other kinds. A message is
 * made by converting a payload struct, so replacing the payload changes the kind with it. This
 * rests on Types, Payload and the name table in the source file keeping the same order.
 */
#pragma once

#include "agentservice/ResponseMessages.h"

#include <QMetaType>
#include <QString>
#include <optional>
#include <variant>

namespace OrivexService {

// One message the agent service streams: exactly one of its kinds. `type()`
// is the raw text of the kind (`Types`), `id()` and `message()` read the
// payload's own id and optional text.
class AbstractResponseMessage {
public:
    // Declaration order matches the alternatives of `Payload`.
    enum class Types {
        // Counting starts at 0 here and ends at 25 with UserTranscriptionChunk, matching the 26
        // alternatives. An entry added in the middle must go to the same place in all the lists,
        // or later kinds are reported under a wrong name.
        Inform,
        Inquire,
        Confirm,
        Failure,
        Error,
        Escalate,
        SessionEnded,
        TextChunk,
        FlarionChunk,
        ValidationFailureChunk,
        ProgressIndicator,
        EndOfTurn,
        Choices,
        Form,
        FormResponse,
        FormResult,
        TypingIndicator,
        ParticipantJoined,
        ParticipantLeft,
        // Carried by EscalationStatusMessage; Escalate above is a separate kind with its own
        // payload.
        AgentEscalation,
        SystemStatus,
        MessageDeliveryStatus,
        QueuePosition,
        RoutingResult,
        UserTranscriptionMessage,
        UserTranscriptionChunk,
    };

    using Payload =
        std::variant<InformMessage, InquireMessage, ConfirmMessage, FailureMessage, ErrorMessage,
                     EscalateMessage, SessionEndedMessage, TextChunkMessage, FlarionChunkMessage,
                     ValidationFailureChunkMessage, ProgressIndicatorMessage, EndOfTurnMessage,
                     ChoicesMessage, FormMessage, FormResponseMessage, FormResultMessage,
                     TypingIndicatorMessage, ParticipantJoinedMessage, ParticipantLeftMessage,
                     EscalationStatusMessage, SystemStatusMessage, OrivexService::MessageDeliveryStatus,
                     QueuePositionMessage, RoutingResultMessage, OrivexService::UserTranscriptionMessage,
                     OrivexService::UserTranscriptionChunk>;

    // Starts as an end of turn; the variant left to itself would start as its first alternative,
    // InformMessage.
    AbstractResponseMessage()
        : m_payload(EndOfTurnMessage{}) {}
    // Implicit on purpose of use: a function returning a message can simply return a payload
    // struct, as decodeMessage does. The condition removes this constructor for types from which
    // no Payload can be built.
    template <typename T, typename = std::enable_if_t<std::is_constructible_v<Payload, T&&>>>
    AbstractResponseMessage(T&& payload)
        : m_payload(std::forward<T>(payload)) {}

    // Raw text of a kind ("Inform", "TextChunk", "ParticipantJoined", ...).
    static QString rawValue(Types kind);
    // The kind of a raw text; nothing for a text that names no kind.
    static std::optional<Types> typesFromRawValue(const QString& raw);
    // Kinds that stand for the user's own words (transcriptions).
    static bool isUserType(Types kind);

    // Should the variant ever be left valueless by an exception, its index lies outside the enum
    // and rawValue() answers with an empty string.
    Types kind() const { return static_cast<Types>(m_payload.index()); }
    QString type() const { return rawValue(kind()); }
    QString id() const;
    // Nothing for kinds without a message field, which differs from a message that is present but
    // empty.
    std::optional<QString> message() const;

    const Payload& payload() const { return m_payload; }
    // Assigning another alternative through this reference changes kind() and type() too.
    Payload& payload() { return m_payload; }

    // The pointer leads into this object: it must not be used after the message is destroyed or
    // given another payload. A T that is not an alternative does not compile.
    template <typename T> const T* as() const { return std::get_if<T>(&m_payload); }
    template <typename T> bool is() const { return std::holds_alternative<T>(m_payload); }

    const InformMessage* asInform() const { return as<InformMessage>(); }
    const InquireMessage* asInquire() const { return as<InquireMessage>(); }
    const ConfirmMessage* asConfirm() const { return as<ConfirmMessage>(); }
    const FailureMessage* asFailure() const { return as<FailureMessage>(); }
    const ErrorMessage* asError() const { return as<ErrorMessage>(); }
    const EscalateMessage* asEscalate() const { return as<EscalateMessage>(); }
    const SessionEndedMessage* asSessionEnded() const { return as<SessionEndedMessage>(); }
    const TextChunkMessage* asTextChunk() const { return as<TextChunkMessage>(); }
    const FlarionChunkMessage* asFlarionChunk() const { return as<FlarionChunkMessage>(); }
    const ValidationFailureChunkMessage* asValidationFailureChunk() const {
        return as<ValidationFailureChunkMessage>();
    }
    const ProgressIndicatorMessage* asProgressIndicator() const { return as<ProgressIndicatorMessage>(); }
    const EndOfTurnMessage* asEndOfTurn() const { return as<EndOfTurnMessage>(); }
    const ChoicesMessage* asChoices() const { return as<ChoicesMessage>(); }
    const FormMessage* asForm() const { return as<FormMessage>(); }
    const FormResponseMessage* asFormResponse() const { return as<FormResponseMessage>(); }
    const FormResultMessage* asFormResult() const { return as<FormResultMessage>(); }
    const TypingIndicatorMessage* asTypingIndicator() const { return as<TypingIndicatorMessage>(); }
    // Unwraps the shared participant record. Joining and leaving give the same type, so the caller
    // must remember which accessor answered.
    const ParticipantMessage* asParticipantJoined() const {
        auto p = as<ParticipantJoinedMessage>();
        return p ? &p->participant : nullptr;
    }
    const ParticipantMessage* asParticipantLeft() const {
        auto p = as<ParticipantLeftMessage>();
        return p ? &p->participant : nullptr;
    }
    const EscalationStatusMessage* asAgentEscalation() const { return as<EscalationStatusMessage>(); }
    const SystemStatusMessage* asSystemStatus() const { return as<SystemStatusMessage>(); }
    const OrivexService::MessageDeliveryStatus* asMessageDeliveryStatus() const {
        return as<OrivexService::MessageDeliveryStatus>();
    }
    const QueuePositionMessage* asQueuePosition() const { return as<QueuePositionMessage>(); }
    const RoutingResultMessage* asRoutingResult() const { return as<RoutingResultMessage>(); }
    const OrivexService::UserTranscriptionMessage* asUserTranscriptionMessage() const {
        return as<OrivexService::UserTranscriptionMessage>();
    }
    const OrivexService::UserTranscriptionChunk* asUserTranscriptionChunk() const {
        return as<OrivexService::UserTranscriptionChunk>();
    }

    // System events (participants, system status, escalation, delivery
    // status, queue, routing) and status events (typing) as the service's
    // filtered streams sort them; everything else is a message event.
    bool isSystemEvent() const;
    bool isStatusEvent() const;

    // Equal means the same kind and equal fields, so every payload type needs its own equality.
    bool operator==(const AbstractResponseMessage&) const = default;

private:
    Payload m_payload;
};

} // namespace OrivexService

// Lets a message travel in a QVariant; the macro has to stand outside the namespace.
Q_DECLARE_METATYPE(OrivexService::AbstractResponseMessage)
