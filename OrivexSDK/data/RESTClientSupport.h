#pragma once

#include "agentservice/OrivexAuthCredentials.h"
#include "logging/Logger.h"
#include "network/Network.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QUrl>
#include <optional>

// Shared steps of the kit's platform REST clients (type definitions,
// follow-up actions, recommended utterances, the default data provider).
namespace Orivex {

// True when credentials may travel to `url`: https, or any scheme to a
// loopback host (plain local test servers).
bool isCredentialSafeURL(const QUrl& url);

// The instance URL a relative request will be resolved against, when the
// network is the kit's own OrivexNetworkImpl with a base URL; nothing for a
// host-provided network, which resolves relative URLs to its own platform.
std::optional<QUrl> instanceURLOf(const Kestrin::NetworkPtr& network);

// Adds the provider's current credential headers to `request` (appended, never
// replacing an existing header of the same name) only when the request is
// bound for the platform instance:
//  - a relative request (no scheme, no host) goes wherever the network's base
//    points: allowed when `instanceBaseURL` is unknown, or is credential-safe;
//  - an absolute request must have the origin (scheme, host, port) of
//    `instanceBaseURL` and be credential-safe.
// Otherwise nothing is added and a warning (without header values) is logged.
// Returns whether credentials were attached. A provider without headers adds
// nothing and is no error.
bool applyCredentials(Kestrin::URLRequest& request, const OrivexService::CredentialProviderPtr& provider,
                      const std::optional<QUrl>& instanceBaseURL, const Kestrin::LoggerPtr& logger = {},
                      const QLoggingCategory& category = lcOrivexData());

// Debug-level traces of a REST exchange through `logger` (nothing without
// one). They name the URL, the HTTP status and the UTF-8 body, never headers.
void debugPrintRequest(const Kestrin::LoggerPtr& logger, const Kestrin::URLRequest& request,
                       const QLoggingCategory& category = lcOrivexData());
void debugPrintResponse(const Kestrin::LoggerPtr& logger, const Kestrin::URLRequest& request,
                        const Kestrin::NetworkResult& result,
                        const QLoggingCategory& category = lcOrivexData());
void debugPrintResponseError(const Kestrin::LoggerPtr& logger, const Kestrin::URLRequest& request,
                             const std::exception_ptr& error,
                             const QLoggingCategory& category = lcOrivexData());

// Sends `request` on `network` between the debug traces above and answers the
// body whatever the HTTP status. A transport failure is logged at level error
// as `failurePrefix` followed by its description, then rethrown unchanged.
// Everything it needs is passed in, so the client that called it may go away
// while the request is in flight. `category` is one of the kit's logging categories, which live as long as
// the process.
QCoro::Task<QByteArray> sendTracedRequest(Kestrin::NetworkPtr network, Kestrin::NetworkRequest request,
                                          Kestrin::LoggerPtr logger, QString failurePrefix,
                                          const QLoggingCategory& category);

} // namespace Orivex
