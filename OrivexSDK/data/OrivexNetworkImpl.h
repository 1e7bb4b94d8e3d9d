#pragma once

#include "logging/Logger.h"
#include "network/Network.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace Orivex {

// The kit's own `Network`, used when the host gives none. A request whose URL
// has no scheme is sent to `baseURL` joined with the request's path and query;
// a request with a scheme goes out unchanged. Credentials are never added
// here: the REST clients put them on the request (see applyCredentials).
// HTTP error statuses are returned like any other reply.
class OrivexNetworkImpl : public Kestrin::Network {
public:
    // Both are read afresh by every call; set them before the first request.
    Kestrin::LoggerPtr logger;
    // Absolute URL of the platform instance, e.g. "https://acme.my.example.com".
    std::optional<QString> baseURL;

    QCoro::Task<Kestrin::NetworkResult> data(Kestrin::NetworkRequest request) override;

    // The URL a request is sent to: `requestURL` unchanged when it is empty,
    // has a scheme, or there is no usable base; otherwise the base URL with the
    // request's percent-encoded path appended after exactly one "/" and the
    // request's encoded query copied verbatim. Encoded "/" and "?" inside a
    // path segment therefore stay inside that segment.
    static QUrl resolvedURL(const QUrl& requestURL, const std::optional<QString>& baseURL);
};

} // namespace Orivex
