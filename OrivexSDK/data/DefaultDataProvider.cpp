/*
 * Fetches records, object descriptions and query results over the host's network and decodes the
 * JSON replies. Each operation builds a path or a GraphQL body, passes it through requestURL() and
 * makeRequest(), sends it with performRequest() and maps the reply to the kit's types. Text from
 * callers is treated by where it lands: percent-encoded in URLs, checked as a name where GraphQL
 * takes bare words, escaped inside string literals. Bad input throws before anything is sent, and
 * as the operations are coroutines, the exception arrives when the task is awaited.
 */
#include "data/DefaultDataProvider.h"

#include "data/JSONDecoding.h"
#include "data/RESTClientSupport.h"
#include "data/UIAPIReplyModels.h"
#include "data/UntypedJSON.h"

#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <utility>

namespace Orivex {

namespace {
constexpr double kTimeout = 60.0;

// Shared by the REST paths and the GraphQL endpoint, so the API version is changed here for all of
// them.
const QString& dataPrefix() {
    static const QString prefix = QStringLiteral("/services/data/v57.0/");
    return prefix;
}

// Being noreturn, it can end a function that returns a value, as in graphQLLiteral().
[[noreturn]] void invalidQuery(const QString& detail) {
    throw DefaultDataProviderException(DefaultDataProviderError::InvalidQuery, detail);
}

// Names stand unquoted in the query, where escaping is impossible, so a bad one can only be
// refused. The message quotes at most 80 characters of it, and the two-argument arg() fills both
// markers in one pass, so a percent sign in the text is not taken for a marker.
void requireName(const QString& text, const QString& what) {
    if (!DefaultDataProvider::isGraphQLName(text))
        invalidQuery(QStringLiteral("%1 is not a GraphQL name: %2").arg(what, text.left(80)));
}

Kestrin::URLRequest makeRequest(const QUrl& url) {
    Kestrin::URLRequest request(url);
    request.timeoutInterval = kTimeout;
    request.cachePolicy = Kestrin::URLRequest::CachePolicy::useProtocolCachePolicy;
    return request;
}

// Recursive-descent check of one GraphQL input value (no variables, no
// comments: a "#" would turn the rest of the one-line query into a comment).
class GraphQLValueScanner {
public:
    explicit GraphQLValueScanner(const QString& text)
        : m_text(text) {}

    // The object must be the whole text: "{eq: 1}" passes, "{eq: 1} x" does not, because the
    // position is then short of the end.
    bool scanWholeObject() {
        skipIgnored();
        if (!scanObject(0))
            return false;
        skipIgnored();
        return m_pos == m_text.size();
    }

private:
    // At the end of the text this gives the null character, which equals none of the characters
    // the scanners look for, so they need no bounds check of their own.
    QChar peek() const { return m_pos < m_text.size() ? m_text.at(m_pos) : QChar(); }

    // GraphQL treats commas as blank space, so "{a: 1 b: 2}" passes just as "{a: 1, b: 2}" does. A
    // "#" is not skipped and makes the scan fail.
    void skipIgnored() {
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u',' || c == QChar(0xFEFF))
                ++m_pos;
            else
                break;
        }
    }

    bool scanName() {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
            const bool digit = c >= u'0' && c <= u'9';
            // A digit is accepted from the second character on: "a1" is a name, "1a" is not.
            if (letter || (digit && m_pos > start))
                ++m_pos;
            else
                break;
        }
        return m_pos > start;
    }

    bool scanDigits() {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text.at(m_pos) >= u'0' && m_text.at(m_pos) <= u'9')
            ++m_pos;
        return m_pos > start;
    }

    bool scanNumber() {
        if (peek() == u'-')
            ++m_pos;
        // A leading zero must stand alone. In "012" the scan stops after the zero, and the check
        // of the following character refuses the number.
        if (peek() == u'0') {
            ++m_pos;
        } else if (!scanDigits()) {
            return false;
        }
        if (peek() == u'.') {
            ++m_pos;
            if (!scanDigits())
                return false;
        }
        if (peek() == u'e' || peek() == u'E') {
            ++m_pos;
            if (peek() == u'+' || peek() == u'-')
                ++m_pos;
            if (!scanDigits())
                return false;
        }
        // The number has to end here, so "1.2.3" and "12ab" are refused instead of being read as
        // two tokens.
        const QChar next = peek();
        return !(next.isLetterOrNumber() || next == u'_' || next == u'.');
    }

    // Expects the position on the opening quote. Returns true just past the closing one, and false
    // for a raw control character, an unknown escape or a text that ends first.
    bool scanString() {
        ++m_pos; // opening quote
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c == u'"')
                return true;
            if (c == u'\n' || c == u'\r' || c.unicode() < 0x20)
                return false;
            if (c == u'\\') {
                if (m_pos >= m_text.size())
                    return false;
                // Consumes the escaped character together with its backslash, so an escaped quote
                // does not end the string.
                const QChar escaped = m_text.at(m_pos++);
                if (escaped == u'u') {
                    for (int i = 0; i < 4; ++i) {
                        // Needs exactly four hex digits. toLatin1() gives 0 for a character
                        // outside Latin-1, which is no hex digit, and the cast keeps the argument
                        // in the range isxdigit accepts.
                        if (m_pos >= m_text.size() ||
                            !std::isxdigit(static_cast<unsigned char>(m_text.at(m_pos).toLatin1())))
                            return false;
                        ++m_pos;
                    }
                } else if (!QStringLiteral("\"\\/bfnrt").contains(escaped)) {
                    return false;
                }
            }
        }
        return false;
    }

    bool scanValue(int depth) {
        skipIgnored();
        const QChar c = peek();
        if (c == u'{')
            return scanObject(depth + 1);
        if (c == u'[')
            return scanList(depth + 1);
        if (c == u'"')
            return scanString();
        if (c == u'-' || (c >= u'0' && c <= u'9'))
            return scanNumber();
        // Covers true, false, null and enum values, which are all spelled like names. A variable
        // such as "$x" fails because "$" cannot start a name.
        return scanName();
    }

    bool scanList(int depth) {
        // Bounds the recursion, so a deeply nested text is refused before it can exhaust the
        // stack. The outer object has depth 0; in "{a: [{b: 1}]}" the list has depth 1 and the
        // inner object 2.
        if (depth > DefaultDataProvider::maxWhereDepth)
            return false;
        ++m_pos; // [
        for (;;) {
            // Skipping first lets "[]" and "[1, 2, ]" end at the bracket.
            skipIgnored();
            if (m_pos >= m_text.size())
                return false;
            if (peek() == u']') {
                ++m_pos;
                return true;
            }
            if (!scanValue(depth))
                return false;
        }
    }

    bool scanObject(int depth) {
        if (depth > DefaultDataProvider::maxWhereDepth || peek() != u'{')
            return false;
        ++m_pos;
        for (;;) {
            skipIgnored();
            if (m_pos >= m_text.size())
                return false;
            if (peek() == u'}') {
                ++m_pos;
                return true;
            }
            // Each member is a name, a colon and a value. An empty object is accepted, as the
            // closing brace is tested before a member is required.
            if (!scanName())
                return false;
            skipIgnored();
            if (peek() != u':')
                return false;
            ++m_pos;
            if (!scanValue(depth))
                return false;
        }
    }

    // A reference, so the text must outlive the scanner.
    const QString& m_text;
    qsizetype m_pos = 0;
};

// The content of a string literal; GraphQL and JSON escape the same set: the
// quote, the backslash and the short control escapes by name, every other
// control character and DEL as \uXXXX.
QString escaped(const QString& text) {
    static constexpr std::pair<char16_t, QLatin1String> shortEscapes[] = {
        {u'"', QLatin1String("\\\"")}, {u'\\', QLatin1String("\\\\")}, {u'\b', QLatin1String("\\b")},
        {u'\f', QLatin1String("\\f")}, {u'\n', QLatin1String("\\n")},  {u'\r', QLatin1String("\\r")},
        {u'\t', QLatin1String("\\t")},
    };
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        const auto shortEscape = std::find_if(std::begin(shortEscapes), std::end(shortEscapes),
                                              [c](const auto& entry) { return entry.first == c.unicode(); });
        if (shortEscape != std::end(shortEscapes))
            out += shortEscape->second;
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// Writes the map's entries as conditions separated by commas. With nested set, each entry gets its
// own braces, as the list of an "and" or "or" needs: an "and" map with A = "x" and B = "y" gives
// and: [{A: {eq: "x"}}, {B: {eq: "y"}}]. Entries come out in key order, because a QVariantMap is
// sorted. An empty map gives nullopt.
std::optional<QString> whereMapTextAt(const QVariantMap& map, bool nested, int depth) {
    if (depth > DefaultDataProvider::maxWhereDepth)
        invalidQuery(QStringLiteral("the where map is nested too deeply"));
    if (map.isEmpty())
        return std::nullopt;
    QString text;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString& key = it.key();
        QString entry;
        // The two words act as groups only when their value is a map; otherwise they are handled
        // like a field name.
        if ((key == QLatin1String("and") || key == QLatin1String("or")) &&
            it->typeId() == QMetaType::QVariantMap) {
            const auto inner = whereMapTextAt(it->toMap(), true, depth + 1);
            // A group without conditions is left out, so no empty list is written.
            if (!inner || inner->isEmpty())
                continue;
            entry = key + QLatin1String(": [") + *inner + QLatin1String("]");
        } else {
            requireName(key, QStringLiteral("A where key"));
            // The value is described without quotes, since whereEntryText() adds them; "eq" is
            // used unless the description is an object that brings its own operators.
            entry = DefaultDataProvider::whereEntryText(
                key, QStringLiteral("eq"), DefaultDataProvider::whereValueDescription(*it, depth + 1));
        }
        text += nested ? QLatin1Char('{') + entry + QLatin1String("}, ") : entry + QLatin1String(", ");
    }
    // Removes the separator after the last entry. The text is empty here when every entry was a
    // group that was left out.
    if (!text.isEmpty())
        text.chop(2);
    return text;
}

// A where value as a GraphQL literal; with `quoteText` false a text stands as
// it is (the value's description), everything else as in GraphQL.
QString graphQLLiteral(const QVariant& value, int depth, bool quoteText = true);

// Keys are operators such as gt and must be names. Texts below this point are quoted, so a map
// with ne = "x" gives {ne: "x"}.
QString graphQLObjectLiteral(const QVariantMap& map, int depth) {
    if (depth > DefaultDataProvider::maxWhereDepth)
        invalidQuery(QStringLiteral("a where value is nested too deeply"));
    QStringList members;
    for (auto it = map.begin(); it != map.end(); ++it) {
        requireName(it.key(), QStringLiteral("A where operator"));
        members.append(it.key() + QLatin1String(": ") + graphQLLiteral(*it, depth + 1));
    }
    return QLatin1Char('{') + members.join(QLatin1String(", ")) + QLatin1Char('}');
}

QString graphQLListLiteral(const QVariantList& list, int depth) {
    if (depth > DefaultDataProvider::maxWhereDepth)
        invalidQuery(QStringLiteral("a where value is nested too deeply"));
    QStringList elements;
    for (const auto& element : list)
        elements.append(graphQLLiteral(element, depth + 1));
    return QLatin1Char('[') + elements.join(QLatin1String(", ")) + QLatin1Char(']');
}

// Writes the shortest digits that read back as the same double. A whole number gets ".0" to stay a
// float: 3 becomes "3.0", while 2.5 and texts with an exponent are left alone. GraphQL has no
// spelling for NaN or infinity, so those are refused.
QString numberText(double number) {
    if (!std::isfinite(number))
        invalidQuery(QStringLiteral("a where value is not a finite number"));
    QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QLatin1String(".0");
    return text;
}

// Chooses the spelling by the stored type, without conversions. Only the listed types match: a
// QStringList, for example, is not a QVariantList and falls past the switch.
QString graphQLLiteral(const QVariant& value, int depth, bool quoteText) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::QString:
        // quoteText matters only for a text at the outermost level, because the object and list
        // writers call back with the default.
        return quoteText ? DefaultDataProvider::graphQLStringLiteral(value.toString()) : value.toString();
    case QMetaType::QVariantMap:
        return graphQLObjectLiteral(value.toMap(), depth);
    case QMetaType::QVariantList:
        return graphQLListLiteral(value.toList(), depth);
    default:
        break;
    }
    // An empty QVariant and a JSON null both become null; whatever else gets here is refused.
    if (!value.isValid() || isJSONNull(value))
        return QStringLiteral("null");
    invalidQuery(quoteText ? QStringLiteral("a where value has no GraphQL form")
                           : QStringLiteral("a where value has no text form"));
}

} // namespace

// MARK: errors

QString errorDescription(DefaultDataProviderError error) {
    switch (error) {
    case DefaultDataProviderError::APINotImplemented:
        return QStringLiteral("API method not implemented");
    case DefaultDataProviderError::BadURL:
        return QStringLiteral("Invalid URL for data provider request");
    case DefaultDataProviderError::NoNetworkAPI:
        return QStringLiteral("No network API available");
    case DefaultDataProviderError::DecodeFailure:
        return QStringLiteral("Failed to decode response data");
    case DefaultDataProviderError::unknown:
        return QStringLiteral("An unknown error occurred");
    case DefaultDataProviderError::InvalidQuery:
        return QStringLiteral("Invalid query for data provider request");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("An unknown error occurred");
}

QString DefaultDataProviderException::localizedDescription() const {
    if (m_detail.isEmpty())
        return errorDescription(m_error);
    return QStringLiteral("%1: %2").arg(errorDescription(m_error), m_detail);
}

QString GraphQLQueryError::localizedDescription() const {
    return QStringLiteral("The GraphQL query failed: %1").arg(m_messages.join(QLatin1String("; ")));
}

// MARK: provider

DefaultDataProvider::DefaultDataProvider(Kestrin::NetworkPtr network,
                                         OrivexService::CredentialProviderPtr credentialProvider)
    : m_network(std::move(network))
    , m_credentialProvider(std::move(credentialProvider)) {}

// Sends one request and returns the body of the reply. The operations above the network all pass
// through here, so this is where credentials are added.
QCoro::Task<QByteArray> DefaultDataProvider::performRequest(Kestrin::NetworkRequest request) {
    // Copied before the first suspension: nothing of `this` is touched after it.
    const Kestrin::NetworkPtr network = m_network;
    if (!network)
        throw DefaultDataProviderException(DefaultDataProviderError::NoNetworkAPI);
    Kestrin::URLRequest baseRequest = request.baseRequest;
    // A request that already has an Authorization header keeps it, and the credential provider is
    // not used.
    if (!baseRequest.value("Authorization"))
        applyCredentials(baseRequest, m_credentialProvider, instanceURLOf(network), {}, lcOrivexData());
    // The request is rebuilt around the authorised base request. Only requiresAuthentication is
    // carried over, so another setting made on the incoming NetworkRequest has to be copied here
    // too.
    Kestrin::NetworkRequest authorized(std::move(baseRequest));
    authorized.requiresAuthentication = request.requiresAuthentication;
    const Kestrin::NetworkResult result = co_await network->data(std::move(authorized));
    co_return result.data;
}

// The cache policy is accepted but not used.
QCoro::Task<OrivexRecordRepresentation> DefaultDataProvider::record(QString objectType, QString recordId,
                                                                    QStringList fields, OrivexCachePolicy,
                                                                    std::optional<QString>) {
    const QUrl url = requestURL(recordPath(objectType, recordId, fields));
    const QByteArray body = co_await performRequest(Kestrin::NetworkRequest(makeRequest(url)));

    const QJsonValue json = parseJSON(body);
    const QJsonObject object = json.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue apiName = object.value(QStringLiteral("apiName"));
    const QJsonValue fieldValues = object.value(QStringLiteral("fields"));
    // toObject() turns anything that is not an object into an empty one, so the reads above cannot
    // fail, and this one test catches a wrong shape as well as missing or mistyped members.
    if (!json.isObject() || !id.isString() || !apiName.isString() || !fieldValues.isObject())
        throw DefaultDataProviderException(DefaultDataProviderError::DecodeFailure);

    co_return OrivexRecordRepresentation{
        .recordId = id.toString(),
        .objectType = apiName.toString(),
        .iconUrl = std::nullopt,
        .iconColor = std::nullopt,
        .displayFields = {},
        .fields = fieldValues.toObject().toVariantMap(),
        .fieldmap = std::nullopt,
    };
}

QCoro::Task<OrivexObjectRepresentation> DefaultDataProvider::objectInfo(QString objectType, OrivexCachePolicy,
                                                                        std::optional<QString>) {
    const QUrl url = requestURL(objectInfoPath(objectType));
    const QByteArray body = co_await performRequest(Kestrin::NetworkRequest(makeRequest(url)));
    co_return UIAPIObjectRepresentation::fromJson(parseJSON(body)).makeObjectRepresentation();
}

// The access modes and the cache policy have no effect on the request.
QCoro::Task<QList<OrivexUIAPIRecord>>
DefaultDataProvider::recordsForLayoutType(QString layoutType, QStringList recordIds,
                                          std::optional<QList<OrivexAccessMode>>, OrivexCachePolicy,
                                          std::optional<QString>) {
    const QUrl url = requestURL(recordLayoutPath(layoutType, recordIds));
    const QByteArray body = co_await performRequest(Kestrin::NetworkRequest(makeRequest(url)));
    co_return UIAPIResponse::fromJson(parseJSON(body)).records.values();
}

QCoro::Task<QList<OrivexUIAPIObjectInfo>>
DefaultDataProvider::objectInfos(QStringList objectTypes, OrivexCachePolicy, std::optional<QString>) {
    const QUrl url = requestURL(objectInfoBatchPath(objectTypes));
    const QByteArray body = co_await performRequest(Kestrin::NetworkRequest(makeRequest(url)));
    const UIAPIObjectInfosResponse response = UIAPIObjectInfosResponse::fromJson(parseJSON(body));
    QList<OrivexUIAPIObjectInfo> infos;
    for (const auto& entry : response.results) {
        // The batch reply has a status for each object type. Entries without one or with one other
        // than 200 are skipped silently, so the list can be shorter than the one asked for and
        // must not be matched by position.
        if (entry.statusCode && *entry.statusCode == 200)
            infos.append(entry.result);
    }
    co_return infos;
}

// Builds the GraphQL text first, so an invalid name, direction or value throws before the network
// is used. The reply's rows are found under data, uiapi, query and the object type.
QCoro::Task<QVariantMap> DefaultDataProvider::query(OrivexQueryData queryData, OrivexCachePolicy,
                                                    std::optional<QString>) {
    const QUrl url = requestURL(dataPrefix() + QLatin1String("graphql"));
    const QString where = whereText(queryData.whereMap);
    // Without an order the argument list ends in a comma, which GraphQL ignores.
    const QString orderBy = queryData.orderBy ? orderByText(*queryData.orderBy) : QString();
    const QByteArray body = graphQLQueryBody(queryData.objectType, queryData.fields, orderBy, where).toUtf8();

    Kestrin::URLRequest urlRequest = makeRequest(url);
    urlRequest.httpBody = body;
    urlRequest.httpMethod = QByteArrayLiteral("POST");
    Kestrin::NetworkRequest request(urlRequest);
    request.baseRequest.httpBody = body;
    request.baseRequest.setValue(QByteArrayLiteral("application/json; charset=utf-8"),
                                 QByteArrayLiteral("Content-Type"));
    const QByteArray reply = co_await performRequest(std::move(request));

    const QJsonValue json = parseJSON(reply);
    const QJsonValue connection = json.toObject()
                                      .value(QStringLiteral("data"))
                                      .toObject()
                                      .value(QStringLiteral("uiapi"))
                                      .toObject()
                                      .value(QStringLiteral("query"))
                                      .toObject()
                                      .value(queryData.objectType);
    const QStringList errors = GraphQLResponse::errorMessages(json);
    // A reply may hold errors and data together. It counts as failed only when there is no object
    // for the requested type; otherwise the data is used and the errors are ignored.
    if (!errors.isEmpty() && !connection.isObject())
        throw GraphQLQueryError(errors);

    const GraphQLResponse response = GraphQLResponse::fromJson(json);
    const QVariant value = response.response.value(queryData.objectType);
    // A reply without errors and without data for the type gives an empty map, not an exception.
    co_return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap{};
}

// MARK: paths

QString DefaultDataProvider::encodePathSegment(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString DefaultDataProvider::encodeQueryValue(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QUrl DefaultDataProvider::requestURL(const QString& pathAndQuery) {
    // URL handling treats "%2E" as ".", so an argument that is a dot-segment
    // would climb out of its resource; such a path is refused.
    const QString path = pathAndQuery.section(u'?', 0, 0);
    // Only the part before the first "?" is examined, since dots in the query do not move the
    // path.
    for (const QString& segment : path.split(u'/')) {
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            throw DefaultDataProviderException(DefaultDataProviderError::BadURL);
    }
    // Strict mode refuses a malformed text instead of repairing it. Paths built by this class
    // start with a slash and have no host, so the result is a relative URL.
    const QUrl parsed = QUrl::fromEncoded(pathAndQuery.toUtf8(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isEmpty())
        throw DefaultDataProviderException(DefaultDataProviderError::BadURL);
    const QUrl reformed(parsed.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!reformed.isValid() || reformed.isEmpty())
        throw DefaultDataProviderException(DefaultDataProviderError::BadURL);
    return reformed;
}

QString DefaultDataProvider::recordPath(const QString& objectType, const QString& recordId,
                                        const QStringList& fields) {
    // An empty id would leave the path pointing at the collection instead of a record.
    if (recordId.isEmpty())
        throw DefaultDataProviderException(DefaultDataProviderError::BadURL);
    QStringList qualified;
    qualified.reserve(fields.size());
    const QString type = encodeQueryValue(objectType);
    // Fields are qualified with their type: Account with Name and Phone gives
    // "fields=Account.Name,Account.Phone". The dots and commas written here are separators, as a
    // comma inside a name is already encoded.
    for (const auto& field : fields)
        qualified.append(type + QLatin1Char('.') + encodeQueryValue(field));
    return dataPrefix() + QLatin1String("ui-api/records/") + encodePathSegment(recordId) +
           QLatin1String("?fields=") + qualified.join(u',');
}

QString DefaultDataProvider::objectInfoPath(const QString& objectType) {
    // Without a type the path would end at the parent resource.
    if (objectType.isEmpty())
        throw DefaultDataProviderException(DefaultDataProviderError::BadURL);
    return dataPrefix() + QLatin1String("ui-api/object-info/") + encodePathSegment(objectType);
}

QString DefaultDataProvider::recordLayoutPath(const QString& layoutType, const QStringList& recordIds) {
    QStringList ids;
    ids.reserve(recordIds.size());
    // Encoded one by one and then joined, so the commas between ids stay literal: "001" and "002"
    // give "001,002".
    for (const auto& id : recordIds)
        ids.append(encodePathSegment(id));
    return dataPrefix() + QLatin1String("ui-api/record-ui/") + ids.join(u',') +
           QLatin1String("?layoutTypes=") + encodeQueryValue(layoutType);
}

QString DefaultDataProvider::objectInfoBatchPath(const QStringList& objectTypes) {
    QStringList types;
    types.reserve(objectTypes.size());
    for (const auto& type : objectTypes)
        types.append(encodePathSegment(type));
    return dataPrefix() + QLatin1String("ui-api/object-info/batch/") + types.join(u',');
}

// MARK: GraphQL text

bool DefaultDataProvider::isGraphQLName(const QString& text) {
    // \A and \z bind to the very ends of the text. With "$" a name followed by a newline would
    // match too.
    static const QRegularExpression name(QStringLiteral("\\A[_A-Za-z][_0-9A-Za-z]*\\z"));
    return name.match(text).hasMatch();
}

QString DefaultDataProvider::graphQLStringLiteral(const QString& text) {
    return QLatin1Char('"') + escaped(text) + QLatin1Char('"');
}

QString DefaultDataProvider::jsonStringContent(const QString& text) {
    return escaped(text);
}

// The scanner keeps a reference to the text, which is valid here because it is used up within the
// one expression.
bool DefaultDataProvider::isGraphQLObjectValue(const QString& text) {
    return GraphQLValueScanner(text).scanWholeObject();
}

// No map and an empty map both give nullopt, so the caller adds no separator.
std::optional<QString> DefaultDataProvider::whereMapText(const std::optional<QVariantMap>& whereMap,
                                                         bool nested) {
    if (!whereMap)
        return std::nullopt;
    return whereMapTextAt(*whereMap, nested, 0);
}

// Writes one condition. A plain text becomes a quoted literal under op, so Name, eq and Acme give
// Name: {eq: "Acme"}. A text that opens with a brace is taken as the complete condition, and op is
// not used.
QString DefaultDataProvider::whereEntryText(const QString& field, const QString& op,
                                            const QString& valueText) {
    requireName(field, QStringLiteral("A where key"));
    if (valueText.startsWith(u'{')) {
        // The object goes into the query as it stands, so it has to be one balanced input object;
        // otherwise it could close the where clause early.
        if (!isGraphQLObjectValue(valueText))
            invalidQuery(QStringLiteral("the condition of %1 is not one GraphQL input object").arg(field));
        return field + QLatin1String(": ") + valueText;
    }
    requireName(op, QStringLiteral("A where operator"));
    return field + QLatin1String(": {") + op + QLatin1String(": ") + graphQLStringLiteral(valueText) +
           QLatin1Char('}');
}

// Terms follow the order of the list. Within one map they come out sorted by key, so a caller who
// cares about precedence gives each field its own map.
QString DefaultDataProvider::orderByText(const QList<QMap<QString, QString>>& orderBy) {
    QString terms;
    for (const auto& term : orderBy) {
        for (auto it = term.begin(); it != term.end(); ++it) {
            requireName(it.key(), QStringLiteral("An order-by field"));
            // The direction is written as a bare enum word, so only these two spellings are
            // accepted; "asc" is refused.
            if (it.value() != QLatin1String("ASC") && it.value() != QLatin1String("DESC"))
                invalidQuery(QStringLiteral("an order-by direction must be ASC or DESC"));
            terms += it.key() + QLatin1String(": {order: ") + it.value() + QLatin1String(", nulls: LAST} ");
        }
    }
    return QLatin1String("orderBy: { ") + terms + QLatin1String(" }");
}

QString DefaultDataProvider::whereText(const std::optional<QVariantMap>& whereMap) {
    // Deleted records are excluded from every query, with or without conditions. A Name equal to
    // Acme gives where: {IsDeleted: {eq: false}, Name: {eq: "Acme"}}.
    QString text = QStringLiteral("where: {IsDeleted: {eq: false}");
    if (const auto conditions = whereMapText(whereMap, false))
        text += QLatin1String(", ") + *conditions;
    text += QLatin1Char('}');
    return text;
}

// Expects where and orderBy as whereText() and orderByText() write them, because both are inserted
// unchecked. Id is selected whatever the fields are.
QString DefaultDataProvider::graphQLQueryBody(const QString& objectType, const QMap<QString, QString>& fields,
                                              const QString& orderBy, const QString& where) {
    requireName(objectType, QStringLiteral("The object type"));
    QString selection = QStringLiteral("Id ");
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        requireName(it.key(), QStringLiteral("A field name"));
        selection += it.key() + QLatin1Char(' ');
        // The map's value names the field's type. Types ending in "Value" are objects in GraphQL
        // and need a selection of their own; other fields are selected by name alone.
        if (it.value().endsWith(QLatin1String("Value")))
            selection += QLatin1String(" { value, displayValue } ");
    }
    // Asks for at most 200 rows and for no cursor, so rows beyond that are not fetched. The six
    // closing braces match the six opened from query to node.
    const QString query = QLatin1String("query { uiapi { query { ") + objectType +
                          QLatin1String("(first: 200, ") + where + QLatin1String(", ") + orderBy +
                          QLatin1String(") { edges { node { ") + selection + QLatin1String(" }}}}}}");
    // The query is escaped a second time, now as a JSON string. A quote inside a value shows both
    // steps: O"Neil is "O\"Neil" in GraphQL and \"O\\\"Neil\" in the body.
    return QLatin1String("{\"query\":\n\"") + jsonStringContent(query) + QLatin1String("\"\n}");
}

// Only an outermost text is left unquoted; quoting it here would make whereEntryText() quote it
// twice.
QString DefaultDataProvider::whereValueDescription(const QVariant& value, int depth) {
    return graphQLLiteral(value, depth, false);
}

} // namespace Orivex
