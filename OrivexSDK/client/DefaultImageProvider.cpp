/*
 * Turns an image URL string into a decoded QImage and decides on the way whether the request may
 * carry the user's credentials. The fetch is a fixed sequence: parse the URL, check the scheme,
 * decide on credentials, send the GET, then check status and size before decoding. Failed checks
 * go through one helper that throws the coded error, and since the fetch is a coroutine, the
 * caller sees that error when awaiting the task.
 */
#include "client/DefaultImageProvider.h"

#include "client/BoundedImage.h"
#include "data/RESTClientSupport.h"

namespace Orivex {

namespace {

// A port left out compares as -1, so a host without a port and the same host with :443 count as
// different origins, and credentials are then withheld.
bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

// A URL such as //host/a.png has a host but no scheme, so it is not relative; its empty scheme
// then fails the http check in fetchImageBy.
bool isRelative(const QUrl& url) {
    return url.scheme().isEmpty() && url.host().isEmpty();
}

[[noreturn]] void fail(DefaultImageProviderErrorCode code, int status = 0) {
    QString text;
    switch (code) {
    case DefaultImageProviderErrorCode::unableToConvertUrl:
        text = QStringLiteral("The image URL is not a valid URL");
        break;
    case DefaultImageProviderErrorCode::invalidImageData:
        text = QStringLiteral("The response is not an image");
        break;
    case DefaultImageProviderErrorCode::unsupportedScheme:
        text = QStringLiteral("Only http and https images are loaded");
        break;
    case DefaultImageProviderErrorCode::badStatus:
        text = status ? QStringLiteral("The image request failed with HTTP status %1").arg(status)
                      : QStringLiteral("The image request could not be sent");
        break;
    case DefaultImageProviderErrorCode::tooLarge:
        text = QStringLiteral("The image is too large");
        break;
    }
    throw DefaultImageProviderError(code, text, status);
}

} // namespace

// The fallback lookup reads m_network, because the parameter has been moved from by then;
// m_network must therefore stay declared before m_instanceURL.
DefaultImageProvider::DefaultImageProvider(Kestrin::NetworkPtr network,
                                           OrivexService::CredentialProviderPtr credentialProvider,
                                           std::optional<QUrl> instanceURL, qint64 maximumBytes)
    : m_network(std::move(network))
    , m_credentialProvider(std::move(credentialProvider))
    , m_instanceURL(instanceURL ? std::move(instanceURL) : instanceURLOf(m_network))
    , m_maximumBytes(maximumBytes) {}

bool DefaultImageProvider::mayCarryCredentials(const QUrl& url) const {
    if (isRelative(url))
        return !m_instanceURL || isCredentialSafeURL(*m_instanceURL);
    return m_instanceURL && sameOrigin(url, *m_instanceURL) && isCredentialSafeURL(url);
}

QCoro::Task<QImage> DefaultImageProvider::fetchImageBy(QString iconUrl) {
    const QUrl url(iconUrl, QUrl::StrictMode);
    if (iconUrl.isEmpty() || !url.isValid())
        fail(DefaultImageProviderErrorCode::unableToConvertUrl);
    const QString scheme = url.scheme().toLower();
    if (!isRelative(url) && scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        fail(DefaultImageProviderErrorCode::unsupportedScheme);
    if (!m_network)
        fail(DefaultImageProviderErrorCode::badStatus);

    Kestrin::URLRequest request(url);
    request.httpMethod = QByteArrayLiteral("GET");
    request.timeoutInterval = 60.0;
    // Counted while it arrives: an oversized image is refused after at most
    // this many bytes, never read whole first.
    request.maximumBodyBytes = m_maximumBytes;
    Kestrin::NetworkRequest networkRequest(request);
    const bool credentialed = mayCarryCredentials(url);
    if (credentialed && m_credentialProvider)
        applyCredentials(networkRequest.baseRequest, m_credentialProvider, m_instanceURL);
    // The flag follows the URL rule alone, so it is set even when there is no provider to supply
    // credentials here.
    networkRequest.requiresAuthentication = credentialed;

    // Copies: the provider may be released while the request is in flight.
    const auto network = m_network;
    const qint64 maximumBytes = m_maximumBytes;
    Kestrin::NetworkResult result;
    bool tooLarge = false;
    try {
        result = co_await network->data(std::move(networkRequest));
    } catch (const Kestrin::NetworkError& error) {
        // Only the size limit becomes an image error; other network errors reach the caller
        // unchanged.
        if (error.kind() != Kestrin::NetworkError::Kind::dataLengthExceedsMaximum)
            throw;
        tooLarge = true;
    }
    if (tooLarge)
        fail(DefaultImageProviderErrorCode::tooLarge);
    const int status = result.response.statusCode;
    // A result without a status (0) goes on to the size and decode checks; 204 also passes here,
    // 304 does not.
    if (status != 0 && (status < 200 || status > 299))
        fail(DefaultImageProviderErrorCode::badStatus, status);
    // A host's own network may not honour the request's limit.
    if (result.data.size() > maximumBytes)
        fail(DefaultImageProviderErrorCode::tooLarge);
    // The header is checked before decoding: a small body may claim a canvas
    // of gigabytes.
    QImage image = BoundedImage::decode(result.data);
    if (image.isNull())
        fail(DefaultImageProviderErrorCode::invalidImageData);
    co_return image;
}

} // namespace Orivex
