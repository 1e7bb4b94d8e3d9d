/*
 * Fetches follow-up actions for a list of descriptors and converts the request and reply between
 * JSON and typed values. fetchFollowUpActions drives the work: debug settings may make it fail or
 * answer from a mock, otherwise createRequest builds a POST, performRequest sends it and
 * MarvaneFollowUpActionsResponse decodes the bytes. Decoders nest from response to representation
 * to property actions to action config, handing down a coding path that locates an error. Mocks
 * share that decoder and come from a map of JSON texts, which loadMockResponses must fill from the
 * bundled resources before those names can answer.
 */
#include "data/FollowUpActionsAPI.h"

#include "core/OrivexDebugSettingsModel.h"
#include "data/JSONDecoding.h"
#include "data/RESTClientSupport.h"
#include "data/SupportedLocales.h"
#include "data/UntypedJSON.h"

#include <QCoroTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

// Stays outside the namespace because Q_INIT_RESOURCE declares an external function, which would
// otherwise get the namespace's name and fail to link. The call registers the resource file when
// this code is linked in as a static library.
static void initDataResources() {
    Q_INIT_RESOURCE(data);
}

namespace Orivex {

namespace {
const QString kTarget = QStringLiteral("FlarionMobileMarvane");

// Supplies a short label for log messages. With several descriptors just the first is named, and
// an empty list logs as "unknown".
QString firstDescriptor(const QList<DescriptorInfo>& infos) {
    return infos.isEmpty() ? QStringLiteral("unknown") : infos.first().descriptor;
}

// Extends a coding path by an array position: {"actions"} with index 2 becomes {"actions", "Index
// 2"}. Positions count from 0.
QStringList indexPath(const QStringList& path, qsizetype index) {
    return path + QStringList{QStringLiteral("Index %1").arg(index)};
}

// A byte order mark selects the encoding, and bytes without one are read as UTF-8. The caller must
// look at ok before using the text, since malformed input still returns a string.
QString readDetectingEncoding(const QByteArray& bytes, bool* ok) {
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    // decode returns a lazy result, and the conversion runs when it is assigned to the QString.
    // The error flag can therefore be read only after this line.
    QString text = decoder.decode(bytes);
    *ok = !decoder.hasError();
    return text;
}

} // namespace

// FollowUpActionsInput

QJsonObject FollowUpActionsInput::toJson() const {
    QJsonArray inputs;
    for (const Input& input : followUpActionsInputs) {
        QJsonObject rendition{{QStringLiteral("target"), input.renditionConfig.target}};
        // An unset optional is left out rather than written as null. createRequest leaves this one
        // unset, so its entries carry only "target" in their renditionConfig.
        if (input.renditionConfig.subViewDefinitions)
            rendition.insert(QStringLiteral("subViewDefinitions"), *input.renditionConfig.subViewDefinitions);
        inputs.append(QJsonObject{{QStringLiteral("descriptor"), input.descriptor},
                                  {QStringLiteral("renditionConfig"), rendition}});
    }
    QJsonObject object{{QStringLiteral("followUpActionsInputs"), inputs}};
    if (language)
        object.insert(QStringLiteral("language"), *language);
    return object;
}

FollowUpActionsInput FollowUpActionsInput::fromJson(const QJsonValue& value, const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    FollowUpActionsInput result;
    const QString key = QStringLiteral("followUpActionsInputs");
    const QJsonArray inputs = json::toArray(reader.required(key), reader.pathFor(key));
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        // Each element gets its own reader with a path such as followUpActionsInputs, Index 0, so
        // a decoding error points at the exact entry. One bad element fails the whole decode,
        // because nothing here catches the exception.
        const JSONKeyedReader item(inputs.at(i), indexPath(reader.pathFor(key), i));
        const JSONKeyedReader rendition(item.required(QStringLiteral("renditionConfig")),
                                        item.pathFor(QStringLiteral("renditionConfig")));
        result.followUpActionsInputs.append(
            Input{item.requiredString(QStringLiteral("descriptor")),
                  RenditionConfig{rendition.requiredString(QStringLiteral("target")),
                                  rendition.optionalBool(QStringLiteral("subViewDefinitions"))}});
    }
    result.language = reader.optionalString(QStringLiteral("language"));
    return result;
}

// ActionMetadata

QJsonObject ActionMetadata::toJson() const {
    QJsonObject object;
    // Both members are optional, so metadata with neither set encodes as an empty object.
    // ActionConfig still writes that object, which its own decoder requires to be there.
    if (label)
        object.insert(QStringLiteral("label"), *label);
    if (singleUse)
        object.insert(QStringLiteral("singleUse"), *singleUse);
    return object;
}

ActionMetadata ActionMetadata::fromJson(const QJsonValue& value, const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    return {reader.optionalString(QStringLiteral("label")), reader.optionalBool(QStringLiteral("singleUse"))};
}

// ActionConfig

QJsonObject ActionConfig::toJson() const {
    return QJsonObject{{QStringLiteral("definition"), definition},
                       {QStringLiteral("metadata"), metadata.toJson()},
                       {QStringLiteral("attributes"),
                        encodeAnyDictionary(attributes, {JSONCodingKeys(QStringLiteral("attributes"))})}};
}

ActionConfig ActionConfig::fromJson(const QJsonValue& value, const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    ActionConfig config;
    config.definition = reader.requiredString(QStringLiteral("definition"));
    // Reads the raw member instead of using required, so a missing value or one of another kind
    // leaves the map empty and does not throw. The definition and metadata around it do throw.
    const QJsonValue attributes = reader.object().value(QStringLiteral("attributes"));
    if (attributes.isObject())
        config.attributes = decodeAnyDictionary(attributes.toObject());
    config.metadata = ActionMetadata::fromJson(reader.required(QStringLiteral("metadata")),
                                               reader.pathFor(QStringLiteral("metadata")));
    return config;
}

// PropertyActions

QJsonObject PropertyActions::toJson() const {
    QJsonObject nested;
    for (auto it = propertyActions.begin(); it != propertyActions.end(); ++it)
        nested.insert(it.key(), it.value().toJson());
    return QJsonObject{{QStringLiteral("propertyActions"), nested}};
}

PropertyActions PropertyActions::fromJson(const QJsonValue& value, const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    const QString key = QStringLiteral("propertyActions");
    const QStringList path = reader.pathFor(key);
    const QJsonObject object = json::toObject(reader.required(key), path);
    PropertyActions result;
    // The property name becomes both the map key and the last part of the coding path. A failing
    // action ends the loop with an exception, which FollowUpActionsRepresentation::fromJson
    // catches.
    for (auto it = object.begin(); it != object.end(); ++it)
        result.propertyActions.insert(it.key(),
                                      ActionConfig::fromJson(it.value(), path + QStringList{it.key()}));
    return result;
}

// FollowUpActionsRepresentation

QJsonObject FollowUpActionsRepresentation::toJson() const {
    QJsonObject nested;
    for (auto it = actions.begin(); it != actions.end(); ++it)
        nested.insert(it.key(), it.value().toJson());
    return QJsonObject{
        {QStringLiteral("actions"), nested},
        {QStringLiteral("blockRenderers"),
         encodeAnyDictionary(blockRenderers, {JSONCodingKeys(QStringLiteral("blockRenderers"))})}};
}

FollowUpActionsRepresentation FollowUpActionsRepresentation::fromJson(const QJsonValue& value,
                                                                      const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    FollowUpActionsRepresentation result;
    const QJsonValue actions = reader.object().value(QStringLiteral("actions"));
    if (actions.isObject()) {
        try {
            const QStringList path = reader.pathFor(QStringLiteral("actions"));
            const QJsonObject object = actions.toObject();
            // Entries collect in a local map that is moved into the result only after the last one
            // decodes. If "a" is good and "b" is broken, "a" is discarded with it, so callers do
            // not see a partly filled map.
            QMap<QString, PropertyActions> decoded;
            for (auto it = object.begin(); it != object.end(); ++it)
                decoded.insert(it.key(), PropertyActions::fromJson(it.value(), path + QStringList{it.key()}));
            result.actions = std::move(decoded);
        } catch (const JSONDecodingError&) {
            // The error stops here without being passed on, so one representation with broken
            // actions does not fail the response, and its blockRenderers are still read below.
            result.actions.clear();
        }
    }
    const QJsonValue renderers = reader.object().value(QStringLiteral("blockRenderers"));
    if (renderers.isObject())
        result.blockRenderers = decodeAnyDictionary(renderers.toObject());
    return result;
}

// MarvaneFollowUpActionsResponse

MarvaneFollowUpActionsResponse MarvaneFollowUpActionsResponse::decode(const QByteArray& data) {
    return fromJson(parseJSON(data));
}

MarvaneFollowUpActionsResponse MarvaneFollowUpActionsResponse::fromJson(const QJsonValue& value,
                                                                        const QStringList& codingPath) {
    const JSONKeyedReader reader(value, codingPath);
    MarvaneFollowUpActionsResponse response;
    const QString key = QStringLiteral("actions");
    // This outer "actions" must be an array, and its absence throws. It differs from the member of
    // the same name inside each representation, which is an object and may be missing.
    const QJsonArray actions = json::toArray(reader.required(key), reader.pathFor(key));
    response.actions.reserve(actions.size());
    for (qsizetype i = 0; i < actions.size(); ++i)
        response.actions.append(
            FollowUpActionsRepresentation::fromJson(actions.at(i), indexPath(reader.pathFor(key), i)));
    response.errorMessage = reader.optionalString(QStringLiteral("errorMessage"));
    // A reply that reports false here still decodes normally, and fetchFollowUpActions returns it
    // without looking at the flag. Callers have to check isSuccess and errorMessage themselves.
    response.isSuccess = reader.requiredBool(QStringLiteral("isSuccess"));
    return response;
}

QJsonObject MarvaneFollowUpActionsResponse::toJson() const {
    QJsonArray array;
    for (const auto& representation : actions)
        array.append(representation.toJson());
    QJsonObject object{{QStringLiteral("actions"), array}, {QStringLiteral("isSuccess"), isSuccess}};
    if (errorMessage)
        object.insert(QStringLiteral("errorMessage"), *errorMessage);
    return object;
}

// FollowUpActionsAPIError

QString FollowUpActionsAPIError::localizedDescription() const {
    // The wrapped exception is described only for kind other. Every remaining case prints the
    // position of the kind in the enum, so invalidInput reads as error 3, and other without a
    // wrapped exception as error 0.
    if (m_kind == Kind::other && m_underlying)
        return Kestrin::describeException(m_underlying);
    return QStringLiteral("The operation couldn't be completed. (Orivex.FollowUpActionsAPIError error %1.)")
        .arg(static_cast<int>(m_kind));
}

// FollowUpActionsAPI

FollowUpActionsAPI::FollowUpActionsAPI(Kestrin::NetworkPtr network,
                                       OrivexService::CredentialProviderPtr credentialProvider,
                                       QMap<QString, QString> mockResponses, Kestrin::LoggerPtr logger,
                                       bool navAndQuickActionsEnabled, std::optional<QUrl> instanceURL)
    : m_network(std::move(network))
    , m_credentialProvider(std::move(credentialProvider))
    , m_mockResponses(std::move(mockResponses))
    , m_logger(std::move(logger))
    , m_navAndQuickActionsEnabled(navAndQuickActionsEnabled)
    , m_instanceURL(std::move(instanceURL)) {}

// Decides in a fixed order: simulated failure, then mock, then the network, so the failure switch
// wins when both debug switches are on. Since this is a coroutine, its exceptions reach the caller
// when the task is awaited, not from the call itself.
QCoro::Task<MarvaneFollowUpActionsResponse>
FollowUpActionsAPI::fetchFollowUpActions(QList<DescriptorInfo> descriptorInfos) {
    const OrivexDebugSettingsModel& settings = OrivexDebugSettingsModel::current();
    if (settings.simulateFollowUpActionsAPIFailure()) {
        throw Kestrin::NetworkError(
            Kestrin::NetworkError::Kind::badServerResponse,
            QStringLiteral("The operation couldn't be completed. (NSURLErrorDomain error -1011.)"));
    }
    const QString mockName = settings.mockFollowUpActionsName();
    if (settings.mockFollowUpActions()) {
        // A mock that is absent or does not decode gives nullopt, and execution continues to the
        // real request below. Turning mocks on is therefore no guarantee that the network stays
        // unused.
        if (auto mock = mockResponse(mockName))
            co_return co_await mockAPIDelay(std::move(*mock));
    }

    // A request in flight keeps the client alive.
    const std::shared_ptr<FollowUpActionsAPI> self = shared_from_this();
    // Built before the first log entry and before anything is sent, so a request that cannot be
    // formed ends the call here.
    Kestrin::NetworkRequest request = createRequest(descriptorInfos);
    const QString first = firstDescriptor(descriptorInfos);
    Kestrin::log(m_logger, Kestrin::LogLevel::info,
                 QStringLiteral("Follow up action request for: %1").arg(first), lcOrivexData());
    // Kept outside the try block below, so a network failure goes straight to the caller and is
    // not logged as a decoding error.
    const QByteArray body = co_await performRequest(std::move(request));
    MarvaneFollowUpActionsResponse response;
    try {
        response = MarvaneFollowUpActionsResponse::decode(body);
    } catch (const Kestrin::Error& error) {
        Kestrin::log(self->m_logger, Kestrin::LogLevel::error,
                     QStringLiteral("Error decoding follow up action: %1").arg(error.localizedDescription()),
                     lcOrivexData());
        // The catch block exists for the log entry; the caller still receives the original
        // exception with its type intact.
        throw;
    }
    Kestrin::log(self->m_logger, Kestrin::LogLevel::info,
                 QStringLiteral("Follow up action response received for: %1").arg(first), lcOrivexData());
    co_return response;
}

// Builds the complete POST without sending it. The URL starts out as a bare service path, and
// applyCredentials then receives the request together with the credential provider and instance
// URL.
Kestrin::NetworkRequest FollowUpActionsAPI::createRequest(const QList<DescriptorInfo>& descriptorInfos) {
    const QUrl url(QString::fromLatin1(path), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        throw FollowUpActionsAPIError(FollowUpActionsAPIError::Kind::invalidInput);
    Kestrin::URLRequest request(url);
    request.timeoutInterval = 60.0;
    request.cachePolicy = Kestrin::URLRequest::CachePolicy::useProtocolCachePolicy;
    request.httpMethod = "POST";
    // An instance URL given at construction takes precedence; the one belonging to the network is
    // looked up only when none was given.
    applyCredentials(request, m_credentialProvider, m_instanceURL ? m_instanceURL : instanceURLOf(m_network),
                     m_logger, lcOrivexData());

    FollowUpActionsInput input;
    // Adds one entry per descriptor in the given order, keeping duplicates. An empty list yields
    // an empty followUpActionsInputs array, and the request is still built.
    for (const DescriptorInfo& info : descriptorInfos)
        input.followUpActionsInputs.append({info.descriptor, {kTarget, std::nullopt}});
    // The language is worked out anew for each request from the current device locale, so a change
    // of locale takes effect on the next fetch.
    input.language = bestSupportedLocale(currentDeviceLocale()).identifier;
    request.httpBody = QJsonDocument(input.toJson()).toJson(QJsonDocument::Compact);
    return Kestrin::NetworkRequest(std::move(request));
}

// The network is checked here and not in the constructor, so a client created without one can
// still answer from mocks. The failure shows up as NetworkAPIRequired when a request is about to
// be sent.
QCoro::Task<QByteArray> FollowUpActionsAPI::performRequest(Kestrin::NetworkRequest request) {
    if (!m_network)
        throw FollowUpActionsAPIError(FollowUpActionsAPIError::Kind::NetworkAPIRequired);
    co_return co_await sendTracedRequest(m_network, std::move(request), m_logger,
                                         QStringLiteral("Error retrieving follow up action: "),
                                         lcOrivexData());
}

// These names serve both as resource file names and as keys of the mock map. A new name needs a
// matching JSON file in the resources, otherwise loadMockResponses passes over it without a
// message.
const QStringList& FollowUpActionsAPI::mockNames() {
    static const QStringList names{QStringLiteral("Copy"),
                                   QStringLiteral("Navigate"),
                                   QStringLiteral("GetTopAmountOpportunities"),
                                   QStringLiteral("ViewMore"),
                                   QStringLiteral("NavigateHome"),
                                   QStringLiteral("GetRecentlyUpdatedAccounts"),
                                   QStringLiteral("FindAccountsCreatedByMe")};
    return names;
}

void FollowUpActionsAPI::loadMockResponses() {
    // Must run before the files are opened; where the resources are not yet registered, every open
    // would fail and no mock would load.
    initDataResources();
    // Starts from the mocks already present, so those passed to the constructor survive unless a
    // bundled file of the same name replaces them.
    QMap<QString, QString> responses = mockResponses();
    for (const QString& name : mockNames()) {
        // "Copy" gives ":/followupactions/Copy.json". If the file cannot be opened or decoded as
        // text, an existing entry under that name is left as it was.
        QFile file(QStringLiteral(":/followupactions/%1.json").arg(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const QString text = readDetectingEncoding(file.readAll(), &ok);
        if (!ok)
            continue;
        responses.insert(name, text);
    }
    // The finished map is stored in one step, after all names have been tried. Going through the
    // virtual setter and getter lets a subclass keep the mocks elsewhere.
    setMockResponses(std::move(responses));
}

std::optional<MarvaneFollowUpActionsResponse> FollowUpActionsAPI::mockResponse(const QString& name) const {
    // The getter returns by value, so the map is held in a local: the iterator below needs it
    // alive, and comparing iterators from two separate calls would be invalid.
    const QMap<QString, QString> responses = mockResponses();
    const auto entry = responses.constFind(name);
    if (entry == responses.constEnd())
        return std::nullopt;
    try {
        // The stored text goes back to UTF-8 because decode takes bytes. A bundled file in UTF-16
        // therefore works too, as loading has already turned it into text.
        return MarvaneFollowUpActionsResponse::decode(entry->toUtf8());
    } catch (const Kestrin::Error& error) {
        Kestrin::log(m_logger, Kestrin::LogLevel::error, error.localizedDescription(), lcOrivexData());
        // A broken mock is reported in the log and then looks the same as a missing one to the
        // caller, which goes on to the live request.
        return std::nullopt;
    }
}

// The response is taken by value so that it lives in the coroutine frame and outlasts the pause.
// With the delay switch off the task finishes without suspending.
QCoro::Task<MarvaneFollowUpActionsResponse>
FollowUpActionsAPI::mockAPIDelay(MarvaneFollowUpActionsResponse response) {
    if (OrivexDebugSettingsModel::current().mockFollowUpActionsDelay())
        co_await QCoro::sleepFor(mockDelay);
    co_return response;
}

std::optional<std::pair<QString, QVariantMap>> componentActionReference(const QString& definition,
                                                                        const QVariantMap& attributes) {
    if (definition != QLatin1String("flarion/componentAction"))
        return std::nullopt;
    const QVariant reference = attributes.value(QStringLiteral("componentRef"));
    // A missing key gives an invalid QVariant, whose type differs as well, so this single test
    // covers both absent and wrong values. Calling toMap directly would turn either into an empty
    // map and hide the difference.
    if (reference.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap referenceMap = reference.toMap();
    const QVariant innerDefinition = referenceMap.value(QStringLiteral("definition"));
    if (innerDefinition.metaType().id() != QMetaType::QString)
        return std::nullopt;
    // The inner attributes must exist as a map, though an empty one is accepted. A componentRef
    // holding a definition of "x" and empty attributes gives the pair of "x" and an empty map;
    // without the attributes it gives nothing.
    const QVariant innerAttributes = referenceMap.value(QStringLiteral("attributes"));
    if (innerAttributes.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    return std::make_pair(innerDefinition.toString(), innerAttributes.toMap());
}

} // namespace Orivex
