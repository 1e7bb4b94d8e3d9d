/*
 * Builds, sends and decodes the requests for recommended utterances and recommended quick actions.
 * Each public fetch runs the same path: a create function assembles the query items, makeRequest
 * turns them into a relative URL with headers and credentials, performRequest sends it, and
 * decodeLogged turns the body into a response struct whose list is returned. The coroutines read
 * the object's fields only before the request is in flight, and continue on local copies
 * afterwards.
 */
#include "data/RecommendedUtterancesAPI.h"

#include "data/JSONDecoding.h"
#include "data/RESTClientSupport.h"

#include <QUrl>

namespace Orivex {

namespace {
constexpr double kTimeout = 120.0;

// Everything except letters, digits and "-._~" is escaped, so a value cannot break up the query:
// "a&b=c" becomes "a%26b%3Dc".
QString encoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Parsing and decoding share one try block, so malformed JSON and a wrong structure are logged
// alike. Exceptions not derived from Kestrin::Error pass through without a log line.
template <typename T>
T decodeLogged(const QByteArray& body, const Kestrin::LoggerPtr& logger,
               T (*decode)(const QJsonValue&, const QStringList&)) {
    try {
        return decode(parseJSON(body), {});
    } catch (const Kestrin::Error& error) {
        Kestrin::log(
            logger, Kestrin::LogLevel::error,
            QStringLiteral("Error decoding Recommended Utterances: %1").arg(error.localizedDescription()),
            lcOrivexData());
        throw;
    }
}
} // namespace

// The carried error speaks for itself. Otherwise the text shows the position of the case in the
// enum, for example 2 for invalidInput, so reordering the enum changes both this message and
// code().
QString RecommendedUtterancesAPIError::localizedDescription() const {
    if (m_case == Case::other && m_underlying)
        return Kestrin::describeException(m_underlying);
    return QStringLiteral(
               "The operation couldn't be completed. (Orivex.RecommendedUtterancesAPIError error %1.)")
        .arg(static_cast<int>(m_case));
}

RecommendedUtterances RecommendedUtterances::fromJson(const QJsonValue& json, const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    RecommendedUtterances response;
    response.isSuccess = reader.requiredBool(QStringLiteral("isSuccess"));
    // An absent list stays nullopt here; recommendedUtterances turns it into an empty one.
    response.utterances = reader.optionalStringList(QStringLiteral("utterances"));
    return response;
}

QuickActionsResponse QuickActionsResponse::fromJson(const QJsonValue& json, const QStringList& codingPath) {
    const JSONKeyedReader reader(json, codingPath);
    QuickActionsResponse response;
    response.isSuccess = reader.requiredBool(QStringLiteral("isSuccess"));
    // The lambda adapts toList to the reader's callback and passes the coding path on, with
    // OrivexQuickAction::fromJson as the element decoder.
    response.marvaneQuickActions = reader.optional<QList<OrivexQuickAction>>(
        QStringLiteral("marvaneQuickActions"), [](const QJsonValue& value, const QStringList& path) {
            return json::toList<OrivexQuickAction>(value, path, &OrivexQuickAction::fromJson);
        });
    return response;
}

RecommendedUtterancesAPI::RecommendedUtterancesAPI(Kestrin::NetworkPtr network_,
                                                   OrivexService::CredentialProviderPtr credentialProvider_,
                                                   QMap<QString, QString> mockResponses_,
                                                   Kestrin::LoggerPtr logger_,
                                                   OrivexInstrumentationHandlerPtr instrumentationHandler_)
    : network(std::move(network_))
    , credentialProvider(std::move(credentialProvider_))
    , mockResponses(std::move(mockResponses_))
    , logger(std::move(logger_))
    , instrumentationHandler(std::move(instrumentationHandler_)) {}

// The path is used as it stands, so it must already be valid in a URL; only the query items are
// encoded here.
Kestrin::NetworkRequest
RecommendedUtterancesAPI::makeRequest(const QString& path,
                                      const QList<std::pair<QString, std::optional<QString>>>& query) const {
    QStringList items;
    items.reserve(query.size());
    // No value and an empty value differ: nullopt gives the bare name "pageType", an empty string
    // gives "pageType=".
    for (const auto& [name, value] : query)
        items.append(value ? encoded(name) + QLatin1Char('=') + encoded(*value) : encoded(name));
    // The items are already percent-encoded, hence fromEncoded. Strict mode makes a malformed
    // string an invalid URL instead of repairing it, which the next check turns into invalidInput.
    const QUrl url =
        QUrl::fromEncoded((path + QLatin1Char('?') + items.join(u'&')).toUtf8(), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        throw RecommendedUtterancesAPIError(RecommendedUtterancesAPIError::Case::invalidInput);

    Kestrin::URLRequest request(url);
    request.cachePolicy = Kestrin::URLRequest::CachePolicy::useProtocolCachePolicy;
    request.timeoutInterval = kTimeout;
    request.setValue(QByteArrayLiteral("false"), QByteArrayLiteral("X-Grellin-Entity-Encoding"));
    // The URL is relative, so the decision rests on the network's base URL. The result is ignored
    // on purpose of control flow: without credentials the request is still built and sent.
    applyCredentials(request, credentialProvider, instanceURLOf(network), logger, lcOrivexData());
    return Kestrin::NetworkRequest(request);
}

// With session "s1" and bot "b2" the query is "sessionId=s1&agentId=b2"; without a session it is
// just "agentId=b2".
Kestrin::NetworkRequest
RecommendedUtterancesAPI::createRecommendedUtterancesRequest(const QString& botID,
                                                             const std::optional<QString>& sessionID) const {
    QList<std::pair<QString, std::optional<QString>>> query;
    if (sessionID)
        query.append({QStringLiteral("sessionId"), *sessionID});
    query.append({QStringLiteral("agentId"), botID});
    return makeRequest(QStringLiteral("/services/data/v62.0/connect/recommended-utterances"), query);
}

Kestrin::NetworkRequest RecommendedUtterancesAPI::createRecommendedActionsRequest(
    const std::optional<QString>& sessionID, const std::optional<QString>& botID,
    const QList<OrivexService::OrivexVariable>& variable) const {
    // Maps context variable names to query names and also acts as the filter: a variable not
    // listed here is never sent. The lookup is case-sensitive.
    static const QMap<QString, QString> itemNames{
        {QStringLiteral("currentAppName"), QStringLiteral("customApplicationName")},
        {QStringLiteral("currentObjectApiName"), QStringLiteral("objectApiName")},
        {QStringLiteral("currentPageType"), QStringLiteral("pageType")},
    };
    QList<std::pair<QString, std::optional<QString>>> query;
    query.append({QStringLiteral("formFactor"), QStringLiteral("SMALL")});
    // Repeated variables produce repeated items. For example, currentPageType "home" followed by
    // an unlisted variable, with bot "b2" and no session, gives
    // "formFactor=SMALL&pageType=home&agentId=b2".
    for (const auto& contextVariable : variable) {
        const auto name = itemNames.constFind(contextVariable.name);
        if (name == itemNames.constEnd())
            continue;
        // Stays nullopt when the variable has no value, which makeRequest writes as a bare name.
        std::optional<QString> value;
        if (contextVariable.value)
            value = contextVariable.value->stringValue();
        query.append({*name, value});
    }
    if (sessionID)
        query.append({QStringLiteral("sessionId"), *sessionID});
    if (botID)
        query.append({QStringLiteral("agentId"), *botID});
    return makeRequest(QStringLiteral("/services/data/v62.0/connect/recommended-actions"), query);
}

QCoro::Task<QByteArray> RecommendedUtterancesAPI::performRequest(Kestrin::NetworkRequest request) {
    // Checked here because sendTracedRequest dereferences the network without a test. The
    // exception reaches the caller when the task is awaited.
    if (!network)
        throw RecommendedUtterancesAPIError(RecommendedUtterancesAPIError::Case::NetworkAPIRequired);
    // The network and logger are passed by value, so the transfer holds its own references to
    // them.
    co_return co_await sendTracedRequest(network, std::move(request), logger,
                                         QStringLiteral("Error retrieving Recommended Utterances: "),
                                         lcOrivexData());
}

// The parameters are taken by value because a coroutine may outlive its caller's arguments.
QCoro::Task<QStringList> RecommendedUtterancesAPI::recommendedUtterances(QString botID,
                                                                         std::optional<QString> sessionID) {
    // Copied before the first suspension, since this object may be gone when the body arrives and
    // decodeLogged still needs the logger.
    const Kestrin::LoggerPtr log = logger;
    // Built before anything is sent, so invalidInput surfaces without network traffic.
    Kestrin::NetworkRequest request = createRecommendedUtterancesRequest(botID, sessionID);
    const QByteArray body = co_await performRequest(std::move(request));
    const RecommendedUtterances response =
        decodeLogged<RecommendedUtterances>(body, log, &RecommendedUtterances::fromJson);
    co_return response.utterances.value_or(QStringList{});
}

QCoro::Task<QList<OrivexQuickAction>>
RecommendedUtterancesAPI::welcomeRecommendedUtterances(QString botID, std::optional<QString> sessionID,
                                                       QList<OrivexService::OrivexVariable> variable) {
    // The local logger serves the decoding step after the await, where members must not be
    // touched.
    const Kestrin::LoggerPtr log = logger;
    Kestrin::NetworkRequest request = createRecommendedActionsRequest(sessionID, botID, variable);
    const QByteArray body = co_await performRequest(std::move(request));
    const QuickActionsResponse response =
        decodeLogged<QuickActionsResponse>(body, log, &QuickActionsResponse::fromJson);
    // An absent list and an empty one look the same to the caller; a decoding failure is thrown
    // instead.
    co_return response.marvaneQuickActions.value_or(QList<OrivexQuickAction>{});
}

} // namespace Orivex
