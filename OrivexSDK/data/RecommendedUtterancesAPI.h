#pragma once

#include "agentservice/OrivexAuthCredentials.h"
#include "agentservice/RequestMessages.h"
#include "core/OrivexInstrumentation.h"
#include "data/OrivexQuickAction.h"
#include "foundation/KestrinError.h"
#include "logging/Logger.h"
#include "network/Network.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

namespace Orivex {

class RecommendedUtterancesAPIError : public Kestrin::Error {
public:
    enum class Case { other, NetworkAPIRequired, invalidInput, noData };

    explicit RecommendedUtterancesAPIError(Case errorCase, std::exception_ptr underlying = nullptr)
        : m_case(errorCase)
        , m_underlying(std::move(underlying)) {}
    static RecommendedUtterancesAPIError other(std::exception_ptr error) {
        return RecommendedUtterancesAPIError(Case::other, std::move(error));
    }

    Case errorCase() const { return m_case; }
    // The error carried by `other`; null for every other case.
    const std::exception_ptr& underlying() const { return m_underlying; }
    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("Orivex.RecommendedUtterancesAPIError"); }
    int code() const override { return static_cast<int>(m_case); }

private:
    Case m_case;
    std::exception_ptr m_underlying;
};

// {"isSuccess": Bool, "utterances": [String]?}
struct RecommendedUtterances {
    bool isSuccess = false;
    std::optional<QStringList> utterances;

    static RecommendedUtterances fromJson(const QJsonValue& json, const QStringList& codingPath = {});
};

// {"isSuccess": Bool, "marvaneQuickActions": [OrivexQuickAction]?}
struct QuickActionsResponse {
    bool isSuccess = false;
    std::optional<QList<OrivexQuickAction>> marvaneQuickActions;

    static QuickActionsResponse fromJson(const QJsonValue& json, const QStringList& codingPath = {});
};

// Client of the platform's recommended-utterances and recommended-actions
// resources. Requests are relative GETs with a 120 s time-out, the header
// "X-Grellin-Entity-Encoding: false" and the credential headers (only for the
// platform instance, see applyCredentials). HTTP statuses are not examined: an
// error body surfaces as a decoding error. Keeps no state between calls, and
// touches none of its fields after a request has been sent.
class RecommendedUtterancesAPI {
public:
    RecommendedUtterancesAPI(Kestrin::NetworkPtr network,
                             OrivexService::CredentialProviderPtr credentialProvider,
                             QMap<QString, QString> mockResponses, Kestrin::LoggerPtr logger,
                             OrivexInstrumentationHandlerPtr instrumentationHandler = nullptr);
    virtual ~RecommendedUtterancesAPI() = default;

    Kestrin::NetworkPtr network;
    const OrivexService::CredentialProviderPtr credentialProvider;
    // Kept for hosts and tools; no operation reads it.
    QMap<QString, QString> mockResponses;
    const Kestrin::LoggerPtr logger;
    // Not used by the operations.
    OrivexInstrumentationHandlerPtr instrumentationHandler;

    // Query "sessionId" (when given), then "agentId". Throws invalidInput when
    // no URL can be formed.
    virtual Kestrin::NetworkRequest
    createRecommendedUtterancesRequest(const QString& botID, const std::optional<QString>& sessionID) const;
    // Query "formFactor=SMALL", one item per page-context variable in list
    // order ("currentAppName" -> "customApplicationName", "currentObjectApiName"
    // -> "objectApiName", "currentPageType" -> "pageType"; a value that is not
    // text leaves the bare name), then "sessionId" and "agentId" when given.
    virtual Kestrin::NetworkRequest
    createRecommendedActionsRequest(const std::optional<QString>& sessionID,
                                    const std::optional<QString>& botID,
                                    const QList<OrivexService::OrivexVariable>& variable) const;
    // Sends through `network` and answers the body; a transport error is
    // logged ("Error retrieving Recommended Utterances: ") and rethrown.
    virtual QCoro::Task<QByteArray> performRequest(Kestrin::NetworkRequest request);

    // The recommended utterance texts, in the order received.
    virtual QCoro::Task<QStringList> recommendedUtterances(QString botID, std::optional<QString> sessionID);
    // The recommended quick actions for the page the variables describe.
    virtual QCoro::Task<QList<OrivexQuickAction>>
    welcomeRecommendedUtterances(QString botID, std::optional<QString> sessionID,
                                 QList<OrivexService::OrivexVariable> variable);

private:
    Kestrin::NetworkRequest makeRequest(const QString& path,
                                        const QList<std::pair<QString, std::optional<QString>>>& query) const;
};

using RecommendedUtterancesAPIPtr = std::shared_ptr<RecommendedUtterancesAPI>;

} // namespace Orivex
