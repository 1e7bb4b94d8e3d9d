/*
 * Translates the service's enumerations to and from the texts that stand for them. Apart from
 * FeedbackValue, each enumeration has one table of names that serves both directions, so the two
 * cannot drift apart. The enumerator's numeric value is the index into the table, so the names
 * must stand in the order in which the enumeration declares its cases. Unknown input shows in the
 * result, as an empty text or as nullopt, and raises no exception.
 */
#include "agentservice/OrivexServiceDelegates.h"
#include "agentservice/RequestMessages.h"
#include "agentservice/ResponseMessages.h"
#include "agentservice/ServiceRecords.h"
#include "agentservice/SourceTypeMessage.h"
#include "agentservice/ZorbForm.h"

#include <array>
#include <utility>

namespace OrivexService {

namespace {

// Raw texts of an enumeration, indexed by the enumerator's value.
template <typename Enum, std::size_t N>
QString rawOf(const std::array<const char16_t*, N>& names, Enum value) {
    // A negative value would wrap to a huge index here, so the one upper bound below covers both
    // ends.
    const auto index = static_cast<std::size_t>(value);
    // A value past the table gives a null QString, which cannot be mistaken for a name because no
    // table holds an empty one.
    return index < N ? QString::fromUtf16(names[index]) : QString();
}

// Looks for an exact, case-sensitive match and turns its position back into the enumerator:
// "queued" stands at 1 in escalationStates and gives EscalationState::queued. Names must be unique
// within a table, as the first match wins.
template <typename Enum, std::size_t N>
std::optional<Enum> enumOf(const std::array<const char16_t*, N>& names, const QString& raw) {
    for (std::size_t i = 0; i < N; ++i) {
        if (raw == QString::fromUtf16(names[i]))
            return static_cast<Enum>(i);
    }
    return std::nullopt;
}

// The size N comes from the table, not from the enumeration, so the compiler does not notice an
// enumerator without a name. Its raw value would be empty and no text would lead to it.
constexpr std::array<const char16_t*, 2> citedReferenceTypes{u"record", u"link"};
constexpr std::array<const char16_t*, 2> formTypes{u"preChat", u"secure"};
constexpr std::array<const char16_t*, 10> formFieldTypes{
    u"text", u"textArea", u"email",      u"phone",       u"number",
    u"url",  u"checkbox", u"choiceList", u"multiSelect", u"datePicker"};
// Follows the declaration of ParticipantRole, which is not alphabetical; sorting these names would
// silently swap roles.
constexpr std::array<const char16_t*, 6> participantRoles{u"endUser", u"agent",  u"system",
                                                          u"chatbot", u"router", u"supervisor"};
constexpr std::array<const char16_t*, 7> escalationStates{
    u"requested", u"queued", u"assigned", u"connected", u"failed", u"cancelled", u"completed"};
constexpr std::array<const char16_t*, 4> severities{u"info", u"warning", u"error", u"success"};
constexpr std::array<const char16_t*, 5> statusTypes{u"connectionStatus", u"serviceAvailability",
                                                     u"queueStatus", u"systemMessage", u"conversationState"};
constexpr std::array<const char16_t*, 5> deliveryStatuses{u"sending", u"sent", u"delivered", u"read",
                                                          u"failed"};
// Capitalised, unlike the tables above, and compared as written: "text" finds nothing here, though
// it is a form field type.
constexpr std::array<const char16_t*, 2> capabilities{u"Text", u"FlarionChunk"};
// "FlarionChunk" is also a capability, at 1 there and at 6 here, so an index from one table means
// nothing in the other.
constexpr std::array<const char16_t*, 10> serverSentEventTypes{u"Inform",
                                                               u"Inquire",
                                                               u"Confirm",
                                                               u"Failure",
                                                               u"Error",
                                                               u"TextChunk",
                                                               u"FlarionChunk",
                                                               u"ValidationFailureChunk",
                                                               u"ProgressIndicator",
                                                               u"EndOfTurn"};

} // namespace

QString citedReferenceTypeRawValue(CitedReference::CitedReferenceType type) {
    return rawOf(citedReferenceTypes, type);
}
std::optional<CitedReference::CitedReferenceType> citedReferenceTypeFromRawValue(const QString& raw) {
    // The enumeration is named explicitly because it occurs only in the template's return type,
    // where the compiler cannot deduce it.
    return enumOf<CitedReference::CitedReferenceType>(citedReferenceTypes, raw);
}

QString zorbFormTypeRawValue(ZorbFormType type) {
    return rawOf(formTypes, type);
}
std::optional<ZorbFormType> zorbFormTypeFromRawValue(const QString& raw) {
    return enumOf<ZorbFormType>(formTypes, raw);
}

QString zorbFormFieldTypeRawValue(ZorbFormFieldType type) {
    return rawOf(formFieldTypes, type);
}
std::optional<ZorbFormFieldType> zorbFormFieldTypeFromRawValue(const QString& raw) {
    return enumOf<ZorbFormFieldType>(formFieldTypes, raw);
}

QString participantRoleRawValue(ParticipantRole role) {
    return rawOf(participantRoles, role);
}
std::optional<ParticipantRole> participantRoleFromRawValue(const QString& raw) {
    return enumOf<ParticipantRole>(participantRoles, raw);
}

QString escalationStateRawValue(EscalationState state) {
    return rawOf(escalationStates, state);
}
std::optional<EscalationState> escalationStateFromRawValue(const QString& raw) {
    return enumOf<EscalationState>(escalationStates, raw);
}

QString statusSeverityRawValue(StatusSeverity severity) {
    return rawOf(severities, severity);
}
std::optional<StatusSeverity> statusSeverityFromRawValue(const QString& raw) {
    return enumOf<StatusSeverity>(severities, raw);
}

QString systemStatusTypeRawValue(SystemStatusType type) {
    return rawOf(statusTypes, type);
}
std::optional<SystemStatusType> systemStatusTypeFromRawValue(const QString& raw) {
    return enumOf<SystemStatusType>(statusTypes, raw);
}

QString deliveryStatusRawValue(MessageDeliveryStatus::DeliveryStatus status) {
    return rawOf(deliveryStatuses, status);
}
std::optional<MessageDeliveryStatus::DeliveryStatus> deliveryStatusFromRawValue(const QString& raw) {
    return enumOf<MessageDeliveryStatus::DeliveryStatus>(deliveryStatuses, raw);
}

QString streamingCapabilityRawValue(StreamingCapability capability) {
    return rawOf(capabilities, capability);
}
std::optional<StreamingCapability> streamingCapabilityFromRawValue(const QString& raw) {
    return enumOf<StreamingCapability>(capabilities, raw);
}

QString serverSentEventTypeRawValue(OrivexServerSentEventType type) {
    return rawOf(serverSentEventTypes, type);
}
std::optional<OrivexServerSentEventType> serverSentEventTypeFromRawValue(const QString& raw) {
    return enumOf<OrivexServerSentEventType>(serverSentEventTypes, raw);
}

// Uses no table: whatever is not good reads "bad", so a third enumerator would need a branch of
// its own.
QString feedbackValueRawValue(FeedbackValue value) {
    return value == FeedbackValue::good ? QStringLiteral("good") : QStringLiteral("bad");
}

} // namespace OrivexService
