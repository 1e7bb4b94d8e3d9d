/*
 * Sends requests on the shared session, first turning a URL without a scheme into an absolute one.
 * data() resolves the URL, logs the start, suspends for the send, then logs the status or the
 * error and passes the outcome on to its caller.
 */
#include "data/OrivexNetworkImpl.h"

namespace Orivex {

namespace {

// User information in a URL is a credential and never reaches a log line.
QString urlText(const QUrl& url) {
    return url.isEmpty() ? QStringLiteral("unknown URL")
                         : url.toString(QUrl::FullyEncoded | QUrl::RemoveUserInfo);
}
} // namespace

QUrl OrivexNetworkImpl::resolvedURL(const QUrl& requestURL, const std::optional<QString>& baseURL) {
    if (requestURL.isEmpty() || !requestURL.scheme().isEmpty() || !baseURL)
        return requestURL;
    QUrl base(*baseURL, QUrl::StrictMode);
    // A base without a scheme or host could not make the request absolute.
    if (!base.isValid() || base.scheme().isEmpty() || base.host().isEmpty())
        return requestURL;

    QString basePath = base.path(QUrl::FullyEncoded);
    // Slashes at the joint are stripped on both sides and one is put back: "/a//" and "/b" give
    // "/a/b".
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    QString requestPath = requestURL.path(QUrl::FullyEncoded);
    while (requestPath.startsWith(QLatin1Char('/')))
        requestPath.remove(0, 1);

    QUrl resolved = base;
    // The copy keeps the base's scheme, host and port, but its fragment and query must not leak
    // into the request.
    resolved.setFragment(QString());
    // Strict mode takes the text as already encoded, so "a%2Fb" stays one segment. Text it rejects
    // makes the URL invalid, which the check below catches.
    resolved.setPath(basePath + QLatin1Char('/') + requestPath, QUrl::StrictMode);
    if (requestURL.hasQuery())
        resolved.setQuery(requestURL.query(QUrl::FullyEncoded), QUrl::StrictMode);
    else
        resolved.setQuery(QString());
    if (!resolved.isValid())
        return requestURL;
    return resolved;
}

QCoro::Task<Kestrin::NetworkResult> OrivexNetworkImpl::data(Kestrin::NetworkRequest request) {
    // The network may be released while a request is in flight: nothing of
    // `this` is read after the suspension.
    const Kestrin::LoggerPtr logger = this->logger;
    Kestrin::URLRequest copy = request.baseRequest;
    copy.url = resolvedURL(copy.url, baseURL);

    Kestrin::log(logger, Kestrin::LogLevel::info,
                 QStringLiteral("Making network request: %1").arg(urlText(copy.url)), lcOrivexData());
    // The request is moved into the send, so the log lines after it need their own copy of the
    // URL.
    const QUrl sentTo = copy.url;
    try {
        Kestrin::NetworkResult result = co_await Kestrin::sendOnSharedSession(std::move(copy));
        Kestrin::log(logger, Kestrin::LogLevel::info,
                     QStringLiteral("Network request completed successfully for: %1 (HTTP %2)")
                         .arg(urlText(sentTo), QString::number(result.response.statusCode)),
                     lcOrivexData());
        co_return result;
    } catch (const Kestrin::Error& error) {
        Kestrin::log(logger, Kestrin::LogLevel::error,
                     QStringLiteral("Network request failed for: %1 with error: %2")
                         .arg(urlText(sentTo), error.localizedDescription()),
                     lcOrivexData());
        throw;
    }
}

} // namespace Orivex
