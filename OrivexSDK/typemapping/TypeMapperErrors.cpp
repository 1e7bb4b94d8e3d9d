/*
 * Turns failures into chat messages and reports replies that read like an apology. Both public
 * error builders reduce their error to the same few facts and pass them to one shared builder, so
 * an exception pointer and the Kestrin error it holds lead to the same text. That text depends
 * first on the debug setting and then on the kind of error. Apologetic replies take another path:
 * they go out as instrumentation events and produce no message.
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

// What the error message builder needs to know of an error, however it came.
struct ErrorFacts {
    QString description;
    bool isStreamingTimeout = false;
    int code = 0;
};

ErrorFacts factsOf(const Kestrin::Error& error) {
    ErrorFacts facts;
    facts.description = error.localizedDescription();
    facts.isStreamingTimeout = streamingErrorOf(error) == StreamingError::timeout;
    facts.code = error.code();
    return facts;
}

// Rethrowing is the way to learn what type the pointer holds. A Kestrin::Error goes to the
// overload above and keeps its code and timeout flag; anything else keeps only a description, so
// without debug errors it ends in the unknown text. Null is answered first because rethrowing a
// null pointer is undefined behaviour.
ErrorFacts factsOf(const std::exception_ptr& error) {
    if (!error)
        return ErrorFacts{QStringLiteral("Unknown error"), false, 0};
    try {
        std::rethrow_exception(error);
    } catch (const Kestrin::Error& kestrinError) {
        return factsOf(kestrinError);
    } catch (...) {
        return ErrorFacts{Kestrin::describeException(error), false, 0};
    }
}

// The order of the tests matters: debug output hides the localised texts, and a streaming timeout
// wins over its own code, so a timeout with code 422 still shows the timeout text.
OrivexMessage errorMessage(const QString& text, const ErrorFacts& facts, const QVariantMap& properties) {
    // Looked up once per process; a function-local static is initialised
    // thread-safely.
    static const QString accessText = cachedLookup("QX_ERROR_TESSALY_ACCESS");
    static const QString unknownText = cachedLookup("QX_ERROR_UNKNOWN_ADMIN");

    QVariantMap componentProperties = properties;
    QString shown;
    if (OrivexDebugSettingsModel::current().showErrors())
        shown = text + QStringLiteral(": ") + facts.description;
    else if (facts.isStreamingTimeout)
        shown = cachedLookup("QX_ERROR_STREAMING_TIMEOUT");
    else if (facts.code == 422)
        shown = accessText;
    else
        shown = unknownText;
    // insert replaces, so an "error" entry from the caller is overwritten, while its other
    // entries, such as the "text" set by failureMessage, reach the component unchanged.
    componentProperties.insert(QStringLiteral("error"), shown);

    OrivexMessage message;
    message.responseId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    message.message = std::nullopt;
    message.state = OrivexMessageState::finished();
    message.components = {OrivexComponent{
        QUuid::createUuid(), QStringLiteral("marvane/chatResponseError"), componentProperties, {}}};
    message.timestamp = QDateTime::currentMSecsSinceEpoch();
    return message;
}

} // namespace

TypeMapper::TypeMapper(std::shared_ptr<TypeMappingAPI> typeMappingAPI,
                       std::shared_ptr<FollowUpActionsAPI> followUpActionsAPI,
                       OrivexInstrumentationHandlerPtr instrumentationHandler)
    : m_typeMappingAPI(std::move(typeMappingAPI))
    , m_followUpActionsAPI(std::move(followUpActionsAPI))
    , m_instrumentationHandler(std::move(instrumentationHandler)) {}

TypeMapper::~TypeMapper() = default;

OrivexMessage TypeMapper::makeChatResponseErrorMessage(const QString& text, const std::exception_ptr& error,
                                                       const QVariantMap& properties) {
    return errorMessage(text, factsOf(error), properties);
}

OrivexMessage TypeMapper::makeChatResponseErrorMessage(const QString& text, const Kestrin::Error& error,
                                                       const QVariantMap& properties) {
    return errorMessage(text, factsOf(error), properties);
}

// Only the first error is shown, followed by the code: errors "A" and "B" with code "7" give the
// text "A 7". A missing or empty list leaves "text" out.
OrivexMessage TypeMapper::failureMessage(std::optional<QStringList> errors,
                                         std::optional<QString> code) const {
    QVariantMap properties;
    if (errors && !errors->isEmpty())
        properties.insert(QStringLiteral("text"),
                          errors->first() + QLatin1Char(' ') + code.value_or(QString()));
    return makeChatResponseErrorMessage(QStringLiteral("Failure MessageType received"),
                                        TypeMappingError::failureMessageType(), properties);
}

void TypeMapper::reportTypeMappingErrorIfNeeded(const QString& text) const {
    static const QStringList keywords{QStringLiteral("Oops"), QStringLiteral("Try Again")};
    // Both sides are lowered, so "please TRY AGAIN later" matches wherever the keyword stands.
    const QString lowered = text.toLower();
    const bool apologetic =
        std::any_of(keywords.cbegin(), keywords.cend(),
                    [&lowered](const QString& keyword) { return lowered.contains(keyword.toLower()); });
    if (!apologetic)
        return;
    EventInfo info;
    info.name = QStringLiteral("MarvaneTypeMappingError");
    info.error = std::make_exception_ptr(TypeMappingError::unexpectedResponsePayload(text));
    dispatchInstrumentationEvent(m_instrumentationHandler,
                                 OrivexInstrumentationEvent::errorEvent(std::move(info)));
}

} // namespace Orivex
