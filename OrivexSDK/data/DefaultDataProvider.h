#pragma once

#include "agentservice/OrivexAuthCredentials.h"
#include "data/OrivexDataProviding.h"
#include "foundation/KestrinError.h"
#include "network/Network.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <optional>

namespace Orivex {

enum class DefaultDataProviderError {
    APINotImplemented,
    BadURL,
    NoNetworkAPI,
    DecodeFailure,
    unknown,
    // A query whose names, directions or filter would not stay what they are
    // inside the GraphQL text; raised before anything is sent.
    InvalidQuery,
};

QString errorDescription(DefaultDataProviderError error);

// The thrown form of DefaultDataProviderError; `detail` names what was wrong
// with an invalid query.
class DefaultDataProviderException : public Kestrin::Error {
public:
    explicit DefaultDataProviderException(DefaultDataProviderError error, QString detail = {})
        : m_error(error)
        , m_detail(std::move(detail)) {}
    DefaultDataProviderError error() const { return m_error; }
    const QString& detail() const { return m_detail; }
    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("Orivex.DefaultDataProviderError"); }
    int code() const override { return static_cast<int>(m_error); }

private:
    DefaultDataProviderError m_error;
    QString m_detail;
};

// A GraphQL reply that reports errors and holds no data for the queried
// object type.
class GraphQLQueryError : public Kestrin::Error {
public:
    explicit GraphQLQueryError(QStringList messages)
        : m_messages(std::move(messages)) {}
    const QStringList& messages() const { return m_messages; }
    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("Orivex.GraphQLQueryError"); }

private:
    QStringList m_messages;
};

// The kit's data provider over the platform's UI API and GraphQL endpoint.
// Stateless: it keeps no cache and reads neither the cache policy, the
// transaction id nor the access modes. Requests use relative URLs under
// "/services/data/v57.0/" resolved by the network; every argument placed in a
// path segment or query value is percent-encoded so that it stays there, and
// a path whose argument would be a dot-segment ("." or ".."), or an empty
// record id or object type, fails with BadURL before anything is sent.
// Credential headers go only to the platform instance (applyCredentials) and
// not at all when a request already carries "Authorization". HTTP statuses
// are not examined: an error body fails the reply's decoding.
class DefaultDataProvider : public OrivexDataProviding {
public:
    DefaultDataProvider(Kestrin::NetworkPtr network, OrivexService::CredentialProviderPtr credentialProvider);

    const Kestrin::NetworkPtr& network() const { return m_network; }
    const OrivexService::CredentialProviderPtr& credentialProvider() const { return m_credentialProvider; }

    // query answers the connection object under the object type inside
    // "data", "uiapi", "query" (an empty map when there is none); a reply that
    // lists errors and holds no such object throws GraphQLQueryError.
    ORIVEX_DATA_PROVIDING_OVERRIDES;

    // MARK: request building (pure)

    // Percent-encodes a text for one path segment or one query value (all but
    // letters, digits and "-", ".", "_", "~").
    static QString encodePathSegment(const QString& text);
    static QString encodeQueryValue(const QString& text);
    // Parses a relative path-and-query text and re-forms it; throws BadURL,
    // also for a "." or ".." path segment.
    static QUrl requestURL(const QString& pathAndQuery);
    static QString recordPath(const QString& objectType, const QString& recordId, const QStringList& fields);
    static QString objectInfoPath(const QString& objectType);
    static QString recordLayoutPath(const QString& layoutType, const QStringList& recordIds);
    static QString objectInfoBatchPath(const QStringList& objectTypes);

    // MARK: GraphQL text (pure)
    //
    // The builders produce GraphQL text: a where value becomes a GraphQL string
    // literal escaped for GraphQL, and graphQLQueryBody escapes the whole query
    // once as a JSON string. Names must match the GraphQL name grammar and
    // directions must be ASC or DESC; a raw operator object (a where value
    // text that begins with "{") must be one well-formed GraphQL input object.
    // Anything else throws InvalidQuery.

    static constexpr int maxWhereDepth = 32;

    static bool isGraphQLName(const QString& text);
    static QString graphQLStringLiteral(const QString& text);
    static QString jsonStringContent(const QString& text);
    // Whether `text` is exactly one GraphQL input object value.
    static bool isGraphQLObjectValue(const QString& text);

    static std::optional<QString> whereMapText(const std::optional<QVariantMap>& whereMap, bool nested);
    static QString whereEntryText(const QString& field, const QString& op, const QString& valueText);
    static QString orderByText(const QList<QMap<QString, QString>>& orderBy);
    // "where: {IsDeleted: {eq: false}" + (", " + where-map text) + "}".
    static QString whereText(const std::optional<QVariantMap>& whereMap);
    // The request body: {"query":\n"<GraphQL text, JSON-escaped>"\n}.
    static QString graphQLQueryBody(const QString& objectType, const QMap<QString, QString>& fields,
                                    const QString& orderBy, const QString& where);
    // The text a where value stands for before it is quoted (strings as they
    // are, integers in decimal, Booleans as true or false; a map as a GraphQL
    // input object).
    static QString whereValueDescription(const QVariant& value, int depth = 0);

private:
    QCoro::Task<QByteArray> performRequest(Kestrin::NetworkRequest request);

    Kestrin::NetworkPtr m_network;
    OrivexService::CredentialProviderPtr m_credentialProvider;
};

} // namespace Orivex
