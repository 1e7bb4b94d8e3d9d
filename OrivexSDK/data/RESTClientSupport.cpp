/*
 * Decides whether a REST request may carry credential headers, and traces REST exchanges to a
 * logger. A client looks up the network's base with instanceURLOf and passes it to
 * applyCredentials while it builds the request, so the headers are in place before
 * sendTracedRequest takes the request over. That coroutine awaits the network between two debug
 * traces and hands back the body. No state is kept between calls; everything travels through the
 * parameters.
 */
#include "data/RESTClientSupport.h"

#include "data/OrivexNetworkImpl.h"

#include <QHostAddress>
#include <QStringDecoder>

namespace Orivex {

namespace {

// The name "localhost" is matched as text and other hosts only as literal IP addresses. No name
// lookup takes place, so a host name that merely resolves to a loopback address gives false.
bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// port(-1) yields -1 for a URL that names no port, and default ports are not filled in: https with
// an explicit 443 and https without a port count as different origins.
bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

// Empty input gives an empty text, not nullopt; nullopt means that the bytes are not valid UTF-8.
std::optional<QString> utf8Text(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy result, and the conversion to QString does the work. Declaring this
    // variable as auto would make hasError() run before anything was decoded.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// User information in a URL is a credential and never reaches a log line.
QString describeURL(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded | QUrl::RemoveUserInfo);
}

} // namespace

// Accepts https to any host, and plain http to a loopback host only; other schemes are refused
// even for localhost. A relative URL has no host and is refused too, which is why applyCredentials
// tests the base URL for relative requests.
bool isCredentialSafeURL(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return (scheme == QLatin1String("http")) && isLoopbackHost(url.host());
}

std::optional<QUrl> instanceURLOf(const Kestrin::NetworkPtr& network) {
    // The cast gives null both for a null network and for another implementation, so both end in
    // nullopt.
    const auto impl = std::dynamic_pointer_cast<OrivexNetworkImpl>(network);
    if (!impl || !impl->baseURL)
        return std::nullopt;
    // A malformed base yields an invalid QUrl, not nullopt. applyCredentials then sees a known
    // base that fails the credential check, instead of an unknown one that passes.
    return QUrl(*impl->baseURL, QUrl::StrictMode);
}

bool applyCredentials(Kestrin::URLRequest& request, const OrivexService::CredentialProviderPtr& provider,
                      const std::optional<QUrl>& instanceBaseURL, const Kestrin::LoggerPtr& logger,
                      const QLoggingCategory& category) {
    if (!provider)
        return false;
    const QUrl& url = request.url;
    bool allowed = false;
    // Both parts must be empty: a URL with a host but no scheme takes the absolute branch, where
    // isCredentialSafeURL refuses it.
    if (url.scheme().isEmpty() && url.host().isEmpty()) {
        allowed = !instanceBaseURL || isCredentialSafeURL(*instanceBaseURL);
    } else {
        // The order matters, as the optional must be tested before sameOrigin dereferences it.
        allowed = instanceBaseURL && sameOrigin(url, *instanceBaseURL) && isCredentialSafeURL(url);
    }
    if (!allowed) {
        Kestrin::log(logger, Kestrin::LogLevel::warning,
                     QStringLiteral("Credentials withheld from a request outside the platform instance: %1")
                         .arg(url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString()),
                     category);
        return false;
    }
    // The provider is asked only after the target has been accepted, so a withheld request never
    // fetches credentials.
    const auto credentials = provider->getAuthCredentials();
    if (!credentials)
        return false;
    const auto headers = credentials->getHeaders();
    if (!headers)
        return false;
    for (auto it = headers->begin(); it != headers->end(); ++it)
        request.headers.append({it.key().toUtf8(), it.value().toUtf8()});
    // Also reached with an empty header set, so true does not prove that a header was added.
    return true;
}

void debugPrintRequest(const Kestrin::LoggerPtr& logger, const Kestrin::URLRequest& request,
                       const QLoggingCategory& category) {
    if (!logger || request.url.isEmpty())
        return;
    // A body that is not UTF-8 drops the whole trace line, not just the body.
    const auto body = utf8Text(request.httpBody);
    if (!body)
        return;
    // The multi-argument arg() substitutes in a single pass, so sequences such as %2F in the
    // encoded URL are not taken for place markers. Chained arg() calls could corrupt the line.
    Kestrin::log(logger, Kestrin::LogLevel::debug,
                 QStringLiteral("%1 %2 with %3")
                     .arg(QString::fromLatin1(request.httpMethod), describeURL(request.url), *body),
                 category);
}

void debugPrintResponse(const Kestrin::LoggerPtr& logger, const Kestrin::URLRequest& request,
                        const Kestrin::NetworkResult& result, const QLoggingCategory& category) {
    if (!logger || request.url.isEmpty())
        return;
    const auto body = utf8Text(result.data);
    if (!body)
        return;
    Kestrin::log(logger, Kestrin::LogLevel::debug,
                 QStringLiteral("Responded to %1 (HTTP %2) with %3")
                     .arg(describeURL(request.url), QString::number(result.response.statusCode), *body),
                 category);
}

void debugPrintResponseError(const Kestrin::LoggerPtr& logger, const Kestrin::URLRequest& request,
                             const std::exception_ptr& error, const QLoggingCategory& category) {
    if (!logger || request.url.isEmpty())
        return;
    Kestrin::log(logger, Kestrin::LogLevel::debug,
                 QStringLiteral("Responded to %1 with error: %2")
                     .arg(describeURL(request.url), Kestrin::describeException(error)),
                 category);
}

QCoro::Task<QByteArray> sendTracedRequest(Kestrin::NetworkPtr network, Kestrin::NetworkRequest request,
                                          Kestrin::LoggerPtr logger, QString failurePrefix,
                                          const QLoggingCategory& category) {
    // Copied because the request is moved into the network call, while the later traces still need
    // its URL.
    const Kestrin::URLRequest sent = request.baseRequest;
    debugPrintRequest(logger, sent, category);
    Kestrin::NetworkResult result;
    try {
        // The network is dereferenced unchecked, so callers must pass a non-null one, as
        // performRequest in RecommendedUtterancesAPI does.
        result = co_await network->data(std::move(request));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        debugPrintResponseError(logger, sent, error, category);
        Kestrin::log(logger, Kestrin::LogLevel::error, failurePrefix + Kestrin::describeException(error),
                     category);
        // A bare throw rethrows the same exception object, so callers can still catch it by its
        // concrete type.
        throw;
    }
    debugPrintResponse(logger, sent, result, category);
    // The explicit move avoids a copy of the body, since a member of a local is not moved
    // implicitly. It must follow the trace, which reads the same data.
    co_return std::move(result.data);
}

} // namespace Orivex
