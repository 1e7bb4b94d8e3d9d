#pragma once

#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace OrivexService {

// The credentials of the signed-in user at one moment.
class OrivexAuthCredentials {
public:
    virtual ~OrivexAuthCredentials() = default;
    // Header names to values to put on a request to the platform, if any.
    virtual std::optional<QMap<QString, QString>> getHeaders() const = 0;
};

// A fixed set of headers, such as a bearer token.
class StaticAuthCredentials : public OrivexAuthCredentials {
public:
    explicit StaticAuthCredentials(QMap<QString, QString> headers)
        : m_headers(std::move(headers)) {}
    std::optional<QMap<QString, QString>> getHeaders() const override {
        if (m_headers.isEmpty())
            return std::nullopt;
        return m_headers;
    }

private:
    QMap<QString, QString> m_headers;
};

// The host's source of credentials; asked afresh for every request.
class OrivexAuthCredentialProviding {
public:
    virtual ~OrivexAuthCredentialProviding() = default;
    virtual std::shared_ptr<const OrivexAuthCredentials> getAuthCredentials() const = 0;
};

using CredentialProviderPtr = std::shared_ptr<OrivexAuthCredentialProviding>;

class StaticCredentialProvider : public OrivexAuthCredentialProviding {
public:
    explicit StaticCredentialProvider(QMap<QString, QString> headers)
        : m_credentials(std::make_shared<StaticAuthCredentials>(std::move(headers))) {}
    std::shared_ptr<const OrivexAuthCredentials> getAuthCredentials() const override { return m_credentials; }

private:
    std::shared_ptr<const OrivexAuthCredentials> m_credentials;
};

} // namespace OrivexService
