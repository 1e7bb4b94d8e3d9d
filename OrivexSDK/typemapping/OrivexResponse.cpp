/*
 * Derives what the type mapper needs from the kind of the message held in a response: the feedback
 * id, the content mark and the typed values. The methods read only the message and change nothing.
 * For the typed values, an absent list and an empty one are different answers, and both are kept
 * apart here.
 */
#include "typemapping/OrivexResponse.h"

#include <QJsonValue>

namespace Orivex {

using namespace OrivexService;

std::optional<QString> OrivexResponse::feedbackId() const {
    if (const auto* inform = message.asInform())
        return inform->feedbackId;
    if (const auto* inquire = message.asInquire())
        return inquire->feedbackId;
    if (const auto* confirm = message.asConfirm())
        return confirm->feedbackId;
    if (const auto* failure = message.asFailure())
        return failure->feedbackId;
    if (const auto* escalate = message.asEscalate())
        return escalate->feedbackId;
    if (const auto* ended = message.asSessionEnded())
        return ended->feedbackId;
    if (const auto* error = message.asError())
        return error->feedbackId;
    return std::nullopt;
}

// An inform message carries a plain mark, which is returned as it stands; the other three carry an
// optional one, which counts as true when absent.
bool OrivexResponse::isContentSafe() const {
    if (const auto* inform = message.asInform())
        return inform->isContentSafe;
    if (const auto* inquire = message.asInquire())
        return inquire->isContentSafe.value_or(true);
    if (const auto* confirm = message.asConfirm())
        return confirm->isContentSafe.value_or(true);
    if (const auto* failure = message.asFailure())
        return failure->isContentSafe.value_or(true);
    return true;
}

std::optional<QList<ComponentRespresentable>> OrivexResponse::componentRepresentables() const {
    using Types = AbstractResponseMessage::Types;
    // Shared by inform and confirm, whose entries have the same type. An absent list stays absent,
    // while a present list without entries gives an empty one.
    auto fromValues = [](const std::optional<QList<SourceTypeMessage>>& entries)
        -> std::optional<QList<ComponentRespresentable>> {
        if (!entries)
            return std::nullopt;
        QList<ComponentRespresentable> result;
        result.reserve(entries->size());
        for (const SourceTypeMessage& entry : *entries)
            result.append(ComponentRespresentable::fromValue(entry));
        return result;
    };

    switch (message.kind()) {
    // The accessors are dereferenced without a check because kind() has already picked the
    // matching one; a new case must pair its kind with its own accessor.
    case Types::Inform:
        return fromValues(message.asInform()->result);
    case Types::Confirm:
        return fromValues(message.asConfirm()->confirm);
    // Collected values are of another entry type and need fromInquiry, so they cannot go through
    // the helper above.
    case Types::Inquire: {
        const auto& collect = message.asInquire()->collect;
        if (!collect)
            return std::nullopt;
        QList<ComponentRespresentable> result;
        result.reserve(collect->size());
        for (const InquireCollectMessage& entry : *collect)
            result.append(ComponentRespresentable::fromInquiry(entry));
        return result;
    }
    case Types::TextChunk:
    case Types::FlarionChunk:
    case Types::UserTranscriptionChunk:
    case Types::UserTranscriptionMessage:
    case Types::Form:
    case Types::FormResult:
        return QList<ComponentRespresentable>{};
    // Failure, escalate, session-ended and error messages end here: they have a feedback id but no
    // typed values.
    default:
        return std::nullopt;
    }
}

} // namespace Orivex
