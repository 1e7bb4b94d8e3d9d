/*
 * Defines the plain records that carry what the agent service reports: answers and their chunks,
 * forms, participants, escalation, delivery and queue news. Optional fields keep "not given" apart
 * from an empty or zero value, while plain fields start empty or at the default written beside
 * them. The raw texts of the enumerations come from tables indexed by enumerator value, so the
 * order in which the cases are declared matters. Equality is memberwise, so a new field joins the
 * comparison without further code.
 */
#pragma once

#include "agentservice/JSEncodableValue.h"
#include "agentservice/SourceTypeMessage.h"
#include "agentservice/ZorbChoices.h"
#include "agentservice/ZorbForm.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

// The payloads of the agent service's response messages, one record per kind.
namespace OrivexService {

struct InformMessage {
    QString id;
    std::optional<QString> feedbackId;
    std::optional<QString> planId;
    // Reads as safe until set otherwise. The inquire, confirm and failure records hold an optional
    // flag instead, so code that treats them all alike must decide what an absent flag means.
    bool isContentSafe = true;
    QString message;
    // An absent list and an empty one are different states and compare unequal.
    std::optional<QList<SourceTypeMessage>> result;
    std::optional<QList<CitedReference>> citedReferences;

    bool operator==(const InformMessage&) const = default;
};

struct InquireMessage {
    QString id;
    std::optional<QString> feedbackId;
    std::optional<QString> planId;
    // Test for presence and then for the value: used as a condition, the optional is true as soon
    // as it holds anything, even false.
    std::optional<bool> isContentSafe;
    std::optional<QString> message;
    std::optional<QList<InquireCollectMessage>> collect;

    bool operator==(const InquireMessage&) const = default;
};

struct ConfirmMessage {
    QString id;
    std::optional<QString> feedbackId;
    std::optional<QString> planId;
    std::optional<bool> isContentSafe;
    std::optional<QString> message;
    std::optional<QList<SourceTypeMessage>> confirm;

    bool operator==(const ConfirmMessage&) const = default;
};

// The message, the list of errors and the code are each optional on their own, so a reader must
// cope with none of them being there.
struct FailureMessage {
    QString id;
    std::optional<QString> feedbackId;
    std::optional<bool> isContentSafe;
    std::optional<QString> message;
    std::optional<QStringList> errors;
    std::optional<QString> code; // raw value of the failure code

    bool operator==(const FailureMessage&) const = default;
};

// Carries less than FailureMessage: a message and a code, with no list of errors and no content
// flag.
struct ErrorMessage {
    QString id;
    std::optional<QString> feedbackId;
    std::optional<QString> message;
    std::optional<QString> code;

    bool operator==(const ErrorMessage&) const = default;
};

struct EscalateMessage {
    QString id;
    std::optional<QString> feedbackId;
    std::optional<QString> message;

    bool operator==(const EscalateMessage&) const = default;
};

struct SessionEndedMessage {
    QString id;
    std::optional<QString> feedbackId;
    std::optional<QString> message;
    std::optional<QString> reason;

    bool operator==(const SessionEndedMessage&) const = default;
};

// A stretch of an answer's text.
struct TextChunkMessage {
    QString id;
    QString message;
    qint64 offset = 0;

    bool operator==(const TextChunkMessage&) const = default;
};

// A stretch of the JSON text of one typed value; `value` holds the piece as a
// string.
struct FlarionChunkMessage {
    QString id;
    std::optional<QString> flarionType;
    // One piece need not parse as JSON by itself. A value split into {"a": and 1} can be read only
    // after the pieces are joined.
    JSEncodableValue value;
    qint64 offset = 0;
    std::optional<QString> message;

    bool operator==(const FlarionChunkMessage&) const = default;
};

// Has an offset like the text and typed chunks, but both of its texts may be absent.
struct ValidationFailureChunkMessage {
    QString id;
    std::optional<QString> reason;
    std::optional<QString> message;
    qint64 offset = 0;

    bool operator==(const ValidationFailureChunkMessage&) const = default;
};

struct ProgressIndicatorMessage {
    QString id;
    // Not optional, so having nothing to show appears as an empty string.
    QString message;

    bool operator==(const ProgressIndicatorMessage&) const = default;
};

struct EndOfTurnMessage {
    QString id;
    std::optional<QString> message;

    bool operator==(const EndOfTurnMessage&) const = default;
};

struct ChoicesMessage {
    QString id;
    ZorbChoicesContent choices;
    std::optional<QString> message;

    bool operator==(const ChoicesMessage&) const = default;
};

struct FormMessage {
    QString id;
    ZorbForm form;

    bool operator==(const FormMessage&) const = default;
};

// Refers to the form by formId alone; the form's content travels in FormMessage.
struct FormResponseMessage {
    QString id;
    QString formId;

    bool operator==(const FormResponseMessage&) const = default;
};

struct FormRecord {
    std::optional<QString> id;
    std::optional<QString> message;

    bool operator==(const FormRecord&) const = default;
};

struct FormError {
    // An error can come without a field, so code that places errors beside form fields needs
    // somewhere to show the rest.
    std::optional<QString> field;
    QString message;

    bool operator==(const FormError&) const = default;
};

struct FormResultMessage {
    QString id;
    QString formId;
    std::optional<QString> inReplyToEntryId;
    // Starts as false, so a result left unfilled does not pass for a success. The type does not
    // tie it to the two lists below; read the flag instead of inferring the outcome from which
    // list is present.
    bool success = false;
    std::optional<QList<FormRecord>> records;
    std::optional<QList<FormError>> errors;

    bool operator==(const FormResultMessage&) const = default;
};

struct TypingIndicatorMessage {
    QString id;
    QString participantId;
    std::optional<QString> participantName;
    bool isTyping = false;
    qint64 timestamp = 0; // milliseconds since 1970

    bool operator==(const TypingIndicatorMessage&) const = default;
};

// Raw values: "agent", "chatbot", "endUser", "router", "supervisor", "system".
enum class ParticipantRole { endUser, agent, system, chatbot, router, supervisor };

// Uses the enumerator's value as an index into the table of texts. If a role were inserted before
// router without its text, router would move from 4 to 5 and read "supervisor", and supervisor, at
// 6, would read as an empty string.
QString participantRoleRawValue(ParticipantRole role);
// Gives nothing for a text outside the table, including one that differs only in case, such as
// "enduser".
std::optional<ParticipantRole> participantRoleFromRawValue(const QString& raw);

struct ParticipantMessage {
    QString id;
    std::optional<QString> participantId;
    std::optional<QString> participantName;
    // The default is a real role and not a mark for unknown, so a record whose role was left unset
    // passes for an end user.
    ParticipantRole participantRole = ParticipantRole::endUser;
    qint64 timestamp = 0;

    bool operator==(const ParticipantMessage&) const = default;
};

// The two participant kinds carry the same record; these wrappers keep them
// apart inside the message variant.
struct ParticipantJoinedMessage {
    ParticipantMessage participant;
    bool operator==(const ParticipantJoinedMessage&) const = default;
};
struct ParticipantLeftMessage {
    ParticipantMessage participant;
    bool operator==(const ParticipantLeftMessage&) const = default;
};

// Raw values are the case names.
enum class EscalationState { requested, queued, assigned, connected, failed, cancelled, completed };

QString escalationStateRawValue(EscalationState state);
std::optional<EscalationState> escalationStateFromRawValue(const QString& raw);

struct EscalationQueueInfo {
    // Position and waiting time can be given independently. Zero is a value of its own, so test
    // for presence and not for a number above zero.
    std::optional<int> position;
    std::optional<double> estimatedWaitTime; // seconds

    bool operator==(const EscalationQueueInfo&) const = default;
};

struct EscalationAgentInfo {
    std::optional<QString> agentName;
    // Free text, unlike ParticipantRole, so a comparison has to use the exact word.
    QString agentType; // "human" for a human agent

    bool operator==(const EscalationAgentInfo&) const = default;
};

struct EscalationStatusMessage {
    QString id;
    // A default record describes an escalation that has only been requested.
    EscalationState escalationState = EscalationState::requested;
    std::optional<QString> message;
    // The type binds neither this nor agentInfo to a state, so check each for presence even when
    // the state is queued or assigned.
    std::optional<EscalationQueueInfo> queueInfo;
    std::optional<EscalationAgentInfo> agentInfo;
    qint64 timestamp = 0;

    bool operator==(const EscalationStatusMessage&) const = default;
};

// The order matches the table of texts and is no ranking: success is 3 and error is 2, so
// comparing with < does not find the worst.
enum class StatusSeverity { info, warning, error, success };
enum class SystemStatusType {
    connectionStatus,
    serviceAvailability,
    queueStatus,
    systemMessage,
    conversationState
};

QString statusSeverityRawValue(StatusSeverity severity);
std::optional<StatusSeverity> statusSeverityFromRawValue(const QString& raw);
QString systemStatusTypeRawValue(SystemStatusType type);
std::optional<SystemStatusType> systemStatusTypeFromRawValue(const QString& raw);

struct SystemStatusMessage {
    QString id;
    QString message;
    StatusSeverity severity = StatusSeverity::info;
    SystemStatusType statusType = SystemStatusType::systemMessage;
    qint64 timestamp = 0;

    bool operator==(const SystemStatusMessage&) const = default;
};

struct MessageDeliveryStatus {
    // Raw values are the case names.
    enum class DeliveryStatus { sending, sent, delivered, read, failed };

    QString id; // the id of the message whose delivery is reported
    DeliveryStatus deliveryStatus = DeliveryStatus::sending;
    qint64 timestamp = 0;

    bool operator==(const MessageDeliveryStatus&) const = default;
};

// Declared after the struct because a nested enumeration cannot be named before its enclosing type
// is defined.
QString deliveryStatusRawValue(MessageDeliveryStatus::DeliveryStatus status);
std::optional<MessageDeliveryStatus::DeliveryStatus> deliveryStatusFromRawValue(const QString& raw);

// What a conversation publishes for a delivery status.
struct MessageDeliveryStatusEvent {
    // Corresponds to the field that MessageDeliveryStatus calls id.
    QString messageId;
    MessageDeliveryStatus::DeliveryStatus deliveryStatus = MessageDeliveryStatus::DeliveryStatus::sending;
    qint64 timestamp = 0;

    // The constructor below would otherwise leave the type without a default one, which Qt asks
    // for in a declared metatype.
    MessageDeliveryStatusEvent() = default;
    MessageDeliveryStatusEvent(QString messageId_, MessageDeliveryStatus::DeliveryStatus status,
                               qint64 timestamp_)
        : messageId(std::move(messageId_))
        , deliveryStatus(status)
        , timestamp(timestamp_) {}

    bool operator==(const MessageDeliveryStatusEvent&) const = default;
};

struct QueuePositionMessage {
    QString id;
    std::optional<int> position;
    qint64 timestamp = 0;

    bool operator==(const QueuePositionMessage&) const = default;
};

struct RoutingResultMessage {
    QString id;
    // The type does not tie the flag to the number below, so check the optional too before reading
    // the seconds; value() on an empty one throws.
    bool isEWTAvailable = false;
    std::optional<qint32> estimatedWaitTimeInSeconds;

    bool operator==(const RoutingResultMessage&) const = default;
};

struct UserTranscriptionMessage {
    QString id;
    QString message;

    bool operator==(const UserTranscriptionMessage&) const = default;
};

// Adds an offset to the fields of the full transcription, much as TextChunkMessage has one for a
// stretch of an answer.
struct UserTranscriptionChunk {
    QString id;
    QString message;
    qint64 offset = 0;

    bool operator==(const UserTranscriptionChunk&) const = default;
};

} // namespace OrivexService

// These stand after the closing brace because the macro has to be used at global scope. The joined
// and left wrappers are not listed, but the ParticipantMessage they hold is.
Q_DECLARE_METATYPE(OrivexService::TypingIndicatorMessage)
Q_DECLARE_METATYPE(OrivexService::ParticipantMessage)
Q_DECLARE_METATYPE(OrivexService::ParticipantRole)
Q_DECLARE_METATYPE(OrivexService::EscalationStatusMessage)
Q_DECLARE_METATYPE(OrivexService::SystemStatusMessage)
Q_DECLARE_METATYPE(OrivexService::MessageDeliveryStatusEvent)
Q_DECLARE_METATYPE(OrivexService::QueuePositionMessage)
Q_DECLARE_METATYPE(OrivexService::RoutingResultMessage)
