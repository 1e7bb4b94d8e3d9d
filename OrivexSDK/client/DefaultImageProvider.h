#pragma once

#include "agentservice/OrivexAuthCredentials.h"
#include "client/OrivexImageProviding.h"
#include "network/Network.h"

#include <QUrl>
#include <optional>

namespace Orivex {

enum class DefaultImageProviderErrorCode {
    unableToConvertUrl, // the string is not a URL
    invalidImageData,   // the body is not an image
    unsupportedScheme,  // neither http nor https
    badStatus,          // a non-2xx HTTP status
    tooLarge,           // the body is larger than the provider's limit
};
using DefaultImageProviderError = Kestrin::CodedError<DefaultImageProviderErrorCode>;

// Fetches images with GET requests on a `Network`.
//
// Only http and https URLs (and relative paths, which the kit's own network
// resolves against the platform instance) are fetched; any other scheme is
// refused. The user's credentials travel only to the platform instance:
// a relative path, or an absolute URL with the instance's origin, over https
// (plain http only to a loopback host). Every other URL, such as an image
// link inside a message, is fetched without them. A non-2xx status, an empty
// or oversized body and bytes that do not decode are failures.
class DefaultImageProvider : public OrivexImageProviding {
public:
    static constexpr qint64 kDefaultMaximumBytes = 10 * 1024 * 1024;

    // `instanceURL`: the platform instance; when absent it is taken from the
    // kit's own network (OrivexNetworkImpl), and without either only relative
    // paths carry credentials.
    explicit DefaultImageProvider(Kestrin::NetworkPtr network,
                                  OrivexService::CredentialProviderPtr credentialProvider = {},
                                  std::optional<QUrl> instanceURL = std::nullopt,
                                  qint64 maximumBytes = kDefaultMaximumBytes);

    QCoro::Task<QImage> fetchImageBy(QString iconUrl) override;

    // Whether a request to `url` may carry the user's credentials.
    bool mayCarryCredentials(const QUrl& url) const;

    const Kestrin::NetworkPtr& network() const { return m_network; }

private:
    Kestrin::NetworkPtr m_network;
    OrivexService::CredentialProviderPtr m_credentialProvider;
    std::optional<QUrl> m_instanceURL;
    qint64 m_maximumBytes;
};

} // namespace Orivex
