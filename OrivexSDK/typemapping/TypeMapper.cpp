/*
 * Turns one agent response into the OrivexMessage shown for it: a list of components plus a
 * property map. Control runs from map() through mapMessage() and mapComponents() to mapPayload(),
 * which handles one payload at a time, first with fetched type definitions and otherwise by the
 * local route. One MappingState is shared by the payloads of a response and read again once they
 * are done. The steps below map() report trouble by throwing; map() catches it and answers with an
 * error message, so one failed payload replaces the whole answer.
 */
#include "typemapping/TypeMapper.h"

#include "core/OriVexLocalization.h"
#include "core/OrivexDebugSettingsModel.h"
#include "core/StreamingError.h"

#include <QDateTime>

namespace Orivex {

using namespace OrivexService;

namespace {

QString cachedLookup(const char* key) {
    return OriVexLocalization::lookup(QString::fromLatin1(key));
}

} // namespace

// Without a type mapping API there is no logger to reach and the text is dropped. Callers build
// the text before the call, so an expensive one needs its own check first.
void TypeMapper::log(Kestrin::LogLevel level, const QString& text) const {
    if (m_typeMappingAPI)
        Kestrin::log(m_typeMappingAPI->logger(), level, text, lcOrivexTypeMapping());
}

// The second argument is ignored. The optional holds a message whenever this returns normally,
// because the other overload answers a failed mapping with an error message rather than with
// nothing.
QCoro::Task<std::optional<OrivexMessage>> TypeMapper::map(OrivexResponse response, QList<QVariant> unused) {
    Q_UNUSED(unused);
    // The engine may drop its mapper while a mapping is in flight.
    const auto keepAlive = weak_from_this().lock();
    co_return co_await map(std::move(response));
}

QCoro::Task<OrivexMessage> TypeMapper::map(OrivexResponse response) {
    const auto keepAlive = weak_from_this().lock();
    const double startTime = instrumentationNow();
    // Read ahead because both outcomes need them: the event names the message even when mapping
    // throws and there is no result to ask.
    const QString messageId = response.message.id();
    const QString messageType = response.message.type();
    const std::optional<QString> text = response.message.message();

    std::optional<OrivexMessage> mapped;
    std::exception_ptr failure;
    try {
        mapped = co_await mapMessage(response);
    } catch (...) {
        failure = std::current_exception();
    }

    EventInfo info;
    info.name = QStringLiteral("ESTypeDecomposer");
    info.startTime = startTime;
    if (mapped && !m_instrumentationHandler && !(m_typeMappingAPI && m_typeMappingAPI->logger())) {
        // Nobody reads the event: its summary walks every component, which a
        // streamed list pays at every chunk.
        co_return std::move(*mapped);
    }
    if (mapped) {
        // Has to come before the result is moved out at the end of this branch.
        const auto o11y = OrivexInstrumentationHelper::o11yInfo(*mapped);
        if (m_typeMappingAPI && m_typeMappingAPI->logger())
            log(Kestrin::LogLevel::debug, QStringLiteral("o11yData = ") + o11y.description());
        info.endTime = instrumentationNow();
        info.properties = QVariantMap{
            {QStringLiteral("messageId"), messageId},
            {QStringLiteral("components"), o11y.components},
            {QStringLiteral("esTypeMessage"), messageType},
            {QStringLiteral("esTypes"), o11y.esTypes ? QVariant(*o11y.esTypes) : QVariant()},
        };
        dispatchInstrumentationEvent(m_instrumentationHandler,
                                     OrivexInstrumentationEvent::perfEvent(std::move(info)));
        co_return std::move(*mapped);
    }

    // Reached only when mapMessage() threw, so `failure` is set. Unlike a success, a failure
    // builds its event even when neither a handler nor a logger is there.
    log(Kestrin::LogLevel::error,
        QStringLiteral("Error in TypeMapping ") + Kestrin::describeException(failure));
    QVariantMap extra;
    if (text) {
        reportTypeMappingErrorIfNeeded(*text);
        extra.insert(QStringLiteral("text"), *text);
    }
    info.endTime = instrumentationNow();
    // The same keys as for a success, with null values for what a failed mapping cannot know, so a
    // consumer of the event finds one shape.
    info.properties = QVariantMap{
        {QStringLiteral("messageId"), messageId},
        {QStringLiteral("components"), QVariant()},
        {QStringLiteral("esTypeMessage"), messageType},
        {QStringLiteral("esTypes"), QVariant()},
    };
    info.error = failure;
    dispatchInstrumentationEvent(m_instrumentationHandler,
                                 OrivexInstrumentationEvent::perfEvent(std::move(info)));
    co_return makeChatResponseErrorMessage(QStringLiteral("Error invoking the type mapping"), failure, extra);
}

// Failure and escalate messages become error messages by a normal return, not by a throw, so map()
// treats them as mapped and sends their event without an error.
QCoro::Task<OrivexMessage> TypeMapper::mapMessage(OrivexResponse response) {
    if (const auto* failure = response.message.asFailure())
        co_return failureMessage(failure->errors, failure->code);
    if (response.message.asEscalate())
        co_return makeChatResponseErrorMessage(QStringLiteral("Failure MessageType received"),
                                               TypeMappingError::failureMessageType(), {});
    co_return co_await mapComponents(std::move(response));
}

QCoro::Task<OrivexMessage> TypeMapper::mapComponents(OrivexResponse response) {
    // A reference into the by-value parameter, which lives in the coroutine frame and so stays
    // valid across the awaits below.
    const AbstractResponseMessage& message = response.message;
    const std::optional<QString> text = message.message();
    // A missing list is an error, but an empty one is not: it skips the loop and gives a message
    // without components.
    const auto representables = response.componentRepresentables();
    if (!representables)
        throw TypeMappingError::unexpectedResponsePayload(
            text.value_or(QStringLiteral("Unexpected Response")));

    // Passed by pointer to every payload, so what one of them changes is seen by the next and by
    // the property code after the loop.
    auto state = std::make_shared<MappingState>();
    if (message.asInform() && text) {
        // The copy action waits until no payload is partial, so the text is not offered for
        // copying while it still grows. An empty list counts as not partial.
        const bool anyPartial = std::any_of(representables->cbegin(), representables->cend(),
                                            [](const ComponentRespresentable& r) { return r.partial; });
        if (!anyPartial)
            state->actions = {Action{QUuid::createUuid(), OrivexActionType::Copy, cachedLookup("QX_COPY"),
                                     QVariantMap{{QStringLiteral("copyText"), *text}}}};
    }

    QList<OrivexComponent> components;
    bool partial = false;
    for (qsizetype i = 0; i < representables->size(); ++i) {
        const ComponentRespresentable& representable = representables->at(i);
        // The flag accumulates: payload flags false, true, false are passed on as false, true,
        // true. A complete payload after a partial one is therefore mapped as partial too, and the
        // last value becomes "isPartialResult".
        partial = i == 0 ? representable.partial : (partial || representable.partial);
        components += co_await mapPayload(representable, message, response, partial, state);
    }

    QVariantMap properties;
    if (text) {
        properties.insert(QStringLiteral("text"), *text);
        reportTypeMappingErrorIfNeeded(*text);
    }
    if (!state->actions.isEmpty())
        properties.insert(QStringLiteral("actions"), QVariant::fromValue(state->actions));
    if (const auto* inform = message.asInform()) {
        if (inform->citedReferences && !inform->citedReferences->isEmpty())
            properties.insert(QStringLiteral("citations"), QVariant::fromValue(*inform->citedReferences));
        if (const auto explanation = reasoningExplanation(*inform))
            properties.insert(QStringLiteral("reasoningExplanation"), *explanation);
    }
    if (const auto* confirm = message.asConfirm(); confirm && confirm->confirm)
        properties.insert(QStringLiteral("confirm"), QVariant::fromValue(*confirm->confirm));
    properties.insert(QStringLiteral("inReplyToMessageId"), message.id());
    if (const auto feedbackId = response.feedbackId())
        properties.insert(QStringLiteral("feedbackId"), *feedbackId);
    properties.insert(QStringLiteral("MessageType"), message.type());
    properties.insert(QStringLiteral("isPartialMessage"), message.asTextChunk() || message.asFlarionChunk());
    properties.insert(QStringLiteral("isPartialResult"), partial);
    properties.insert(QStringLiteral("originEventId"), response.originEventId);
    properties.insert(QStringLiteral("offset"), response.offset);
    // A flagged state leaves the key out altogether instead of storing false. The debug setting
    // otherwise overrides whatever the response says.
    if (!state->contentFlagged)
        properties.insert(QStringLiteral("isContentSafe"),
                          OrivexDebugSettingsModel::current().mockAllResponsesAreToxic()
                              ? false
                              : response.isContentSafe());
    if (response.properties && !response.properties->isEmpty()) {
        // Only these two keys are carried over from the response's own properties; a key that is
        // present with a null value is still copied.
        for (const char* key : {"validationFailureChunkReason", "validationFailureChunk"}) {
            const QString name = QString::fromLatin1(key);
            if (response.properties->contains(name))
                properties.insert(name, response.properties->value(name));
        }
    }

    OrivexMessage result;
    result.responseId = response.originEventId;
    // Without text this is an empty string, while the "text" property is absent, so only the
    // property tells missing text from empty text.
    result.message = text.value_or(QString());
    result.state = OrivexMessageState::initializing();
    result.properties = std::move(properties);
    result.components = std::move(components);
    result.actions = state->actions;
    result.isUserMessage = AbstractResponseMessage::isUserType(message.kind());
    result.timestamp = QDateTime::currentMSecsSinceEpoch();
    co_return result;
}

// `isPartial` is the flag accumulated over the payloads so far, which can be true when
// `representable.partial` is false.
QCoro::Task<QList<OrivexComponent>> TypeMapper::mapPayload(ComponentRespresentable representable,
                                                           AbstractResponseMessage message,
                                                           OrivexResponse response, bool isPartial,
                                                           MappingStatePtr state) {
    DescriptorInfo descriptorInfo;
    descriptorInfo.descriptor = representable.typeDescriptor;
    descriptorInfo.sourceDescriptor = representable.nestedTypeDescriptor;
    descriptorInfo.property = representable.property;

    // Stays null when there is no API or the fetch throws, and either case leads to the local
    // route.
    TypeMappingResponsePtr definitions;
    if (m_typeMappingAPI) {
        try {
            QList<DescriptorInfo> infos;
            infos.append(descriptorInfo);
            definitions = co_await m_typeMappingAPI->fetchTypeDefinitions(std::move(infos));
        } catch (...) {
            // Without definitions the value goes through the local route.
        }
    }

    if (definitions) {
        // A failure inside the server route (an item type that cannot be
        // resolved, say) must not cost the whole answer: the value is mapped
        // by the local route instead, from the state before the attempt.
        const MappingState before = *state;
        std::exception_ptr serverFailure;
        // The await stands inside the try so that a failure during the mapping lands in the catch.
        // The arguments are not moved, since the local route may still need them.
        try {
            co_return co_await mapRenditions(definitions->types, representable, message, response, isPartial,
                                             descriptorInfo, state);
        } catch (...) {
            // Kept for the warning below. The state is then restored through the shared pointer,
            // so mapComponents() and later payloads do not see what the failed attempt assigned to
            // it.
            serverFailure = std::current_exception();
        }
        *state = before;
        log(Kestrin::LogLevel::warning, QStringLiteral("Server type mapping failed for ") +
                                            descriptorInfo.descriptor + QStringLiteral(": ") +
                                            Kestrin::describeException(serverFailure));
    }

    log(Kestrin::LogLevel::info,
        QStringLiteral("Using Local Type Mapper to resolve ") +
            representable.nestedTypeDescriptor.value_or(representable.typeDescriptor));
    // The last use of the arguments, so they can be moved. Nothing here catches a failure of this
    // route: it ends in map() and costs the components of earlier payloads as well.
    co_return co_await localComponents(std::move(representable), std::move(message), std::move(response),
                                       isPartial, std::move(descriptorInfo), std::move(state));
}

} // namespace Orivex
