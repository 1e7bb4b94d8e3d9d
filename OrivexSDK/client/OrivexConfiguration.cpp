/*
 * Produces the configuration value a client runs with. OrivexMode::resolve picks the path: a full
 * configuration is copied, while the other two modes go through a builder. Each builder makes one
 * network first and shares that object between the image provider, the configuration and, for
 * employees, the data provider, then fills the long positional constructor. The logger set by the
 * builders writes to a Qt logging category. The bot info conversions at the end stand apart from
 * this and turn JSON into a value and back.
 */
#include "client/OrivexConfiguration.h"

#include "client/DefaultImageProvider.h"
#include "data/DefaultDataProvider.h"
#include "data/JSONDecoding.h"
#include "data/OrivexNetworkImpl.h"

#include <QJsonDocument>
#include <QLoggingCategory>

namespace Orivex {

namespace {

Q_LOGGING_CATEGORY(lcOrivexLogger, "orivex.client")

std::shared_ptr<OrivexNetworkImpl> makeNetwork(Kestrin::LoggerPtr logger, QString baseURL) {
    // The logger is stored as given and may be null: both builders pass nullptr, while the
    // constructor's fallback passes the configuration's own logger.
    auto network = std::make_shared<OrivexNetworkImpl>();
    network->logger = std::move(logger);
    network->baseURL = std::move(baseURL);
    return network;
}

// The six fixed switches are off in every built configuration, so the two builders can differ in
// the internal map alone: eight entries for a service agent, none for an employee.
OrivexFeatureFlagSettings builtFlags(QHash<QString, bool> internalFlags) {
    return OrivexFeatureFlagSettings(false, false, false, false, false, false, std::move(internalFlags));
}

} // namespace

// The initialisers follow the order in which the header declares the members, not the order of the
// parameters, because C++ initialises members in declaration order. Keep the two lists in step
// when a field is added.
OrivexConfiguration::OrivexConfiguration(
    Kestrin::User user_, std::optional<QList<OrivexService::AgentInfo>> availableAgents_,
    OrivexCopyingPtr orivexCopier_, bool enableDebugSettings_, QString forceConfigEndpoint_,
    OrivexDataProvidingPtr dataProvider_, OrivexImageProvidingPtr imageProvider_,
    OrivexInstrumentationHandlerPtr instrumentationHandler_,
    OrivexFeatureFlagSettings orivexFeatureFlagSettings_,
    std::optional<OrivexService::OrivexConnectionInfo> orivexConnectionInfo_,
    Kestrin::NetworkPtr kestrinNetwork_, Kestrin::NavigationPtr kestrinNavigation_,
    Kestrin::LoggerPtr kestrinLogger_, OrivexReadbackHandlerPtr ttsVoiceProvider_,
    OrivexSpeechTranscriberPtr speechRecognizer_, OrivexThemeManagingPtr themeManager_,
    std::optional<QString> serviceApiURL_, bool userVerificationRequired_,
    std::optional<OrivexService::AuthorizationMethod> authorizationMethod_)
    : user(std::move(user_))
    , enableDebugSettings(enableDebugSettings_)
    , orivexFeatureFlagSettings(std::move(orivexFeatureFlagSettings_))
    , availableAgents(std::move(availableAgents_))
    , forceConfigEndPoint(std::move(forceConfigEndpoint_))
    , orivexConnectionInfo(std::move(orivexConnectionInfo_))
    , dataProvider(std::move(dataProvider_))
    , imageProvider(std::move(imageProvider_))
    , orivexCopier(std::move(orivexCopier_))
    , instrumentationHandler(std::move(instrumentationHandler_))
    , kestrinNetwork(std::move(kestrinNetwork_))
    , kestrinNavigation(std::move(kestrinNavigation_))
    , kestrinLogger(std::move(kestrinLogger_))
    , ttsVoiceProvider(std::move(ttsVoiceProvider_))
    , speechRecognizer(std::move(speechRecognizer_))
    , themeManager(std::move(themeManager_))
    , serviceApiURL(std::move(serviceApiURL_))
    , userVerificationRequired(userVerificationRequired_)
    , authorizationMethod(std::move(authorizationMethod_)) {
    // Reads the members and not the underscored parameters, which have been moved from by now.
    // Logger and endpoint are copied into the network, so the configuration keeps its own.
    if (!kestrinNetwork)
        kestrinNetwork = makeNetwork(kestrinLogger, forceConfigEndPoint);
}

// The service builder stores a method each time, so the fallback serves employee configurations
// and full ones that were given none.
OrivexService::AuthorizationMethod OrivexConfiguration::effectiveAuthorizationMethod() const {
    return authorizationMethod.value_or(OrivexService::AuthorizationMethod::unverified());
}

// The built configurations load images through DefaultImageProvider on their
// network: credentials (employee mode) only to the platform instance.
OrivexConfiguration OrivexConfiguration::forServiceAgent(const ServiceAgentConfiguration& configuration,
                                                         OrivexThemeManagingPtr themeManager) {
    // This chat has no signed-in user, so a fixed identity stands in and only the organisation
    // comes from the configuration.
    Kestrin::User serviceUser;
    serviceUser.userId = QString();
    serviceUser.org = Kestrin::Org{configuration.organizationId, false};
    serviceUser.username = QStringLiteral("service_user");
    serviceUser.displayName = QStringLiteral("Service User");

    // The service URL is used three times: as the base of this network, as the forced endpoint and
    // as serviceApiURL.
    const auto network = makeNetwork(nullptr, configuration.serviceApiURL);
    auto imageProvider = std::make_shared<DefaultImageProvider>(network);
    // The arguments are positional and several neighbours are plain nullptr, so count them when
    // editing. The sixth, the data provider, is null here, unlike in the employee builder.
    return OrivexConfiguration(std::move(serviceUser), std::nullopt, nullptr, false,
                               configuration.serviceApiURL, nullptr, std::move(imageProvider), nullptr,
                               builtFlags(configuration.serviceUISettings.internalFlags()), std::nullopt,
                               network, nullptr, std::make_shared<OrivexLogger>(), nullptr, nullptr,
                               std::move(themeManager), configuration.serviceApiURL,
                               configuration.userVerificationRequired, configuration.authorizationMethod);
}

OrivexConfiguration
OrivexConfiguration::forEmployeeAgent(const EmployeeAgentConfiguration& configuration,
                                      OrivexService::CredentialProviderPtr credentialProvider,
                                      OrivexThemeManagingPtr themeManager) {
    const auto network = makeNetwork(nullptr, configuration.forceConfigEndpoint);
    // The credential provider is copied here because the next line moves it away. Swapping the two
    // lines would hand the image provider a moved-from pointer.
    auto imageProvider = std::make_shared<DefaultImageProvider>(network, credentialProvider);
    auto dataProvider = std::make_shared<DefaultDataProvider>(network, std::move(credentialProvider));
    // The last three arguments leave the service URL unset, verification off and the method
    // absent, so effectiveAuthorizationMethod answers unverified for an employee.
    return OrivexConfiguration(configuration.user, std::nullopt, nullptr, false,
                               configuration.forceConfigEndpoint, std::move(dataProvider),
                               std::move(imageProvider), nullptr, builtFlags({}), std::nullopt, network,
                               nullptr, std::make_shared<OrivexLogger>(), nullptr, nullptr,
                               std::move(themeManager), std::nullopt, false, std::nullopt);
}

// Switches that are off are listed too, with the value false: with only secureForms on, the result
// has one true entry and seven false ones. The keys are typed by hand, so a renamed field needs
// its string checked.
QHash<QString, bool> ServiceUISettings::internalFlags() const {
    return {
        {QStringLiteral("downloadTranscript"), downloadTranscript},
        {QStringLiteral("endConversation"), endConversation},
        {QStringLiteral("validationFailureChunkEnabled"), validationFailureChunkEnabled},
        {QStringLiteral("useWelcomeUtterances"), useWelcomeUtterances},
        {QStringLiteral("showQueueStatus"), showQueueStatus},
        {QStringLiteral("enableVideoUpload"), enableVideoUpload},
        {QStringLiteral("secureForms"), secureForms},
        {QStringLiteral("enableAudioUpload"), enableAudioUpload},
    };
}

OrivexConfiguration OrivexMode::resolve(const OrivexService::CredentialProviderPtr& credentialProvider,
                                        const OrivexThemeManagingPtr& themeManager) const {
    if (const auto* full = std::get_if<OrivexConfiguration>(&value))
        return *full;
    if (const auto* service = std::get_if<ServiceAgentConfiguration>(&value))
        return OrivexConfiguration::forServiceAgent(*service, themeManager);
    // Relies on the variant having just three alternatives. A fourth one without its own branch
    // above would reach this std::get and throw std::bad_variant_access.
    return OrivexConfiguration::forEmployeeAgent(std::get<EmployeeAgentConfiguration>(value),
                                                 credentialProvider, themeManager);
}

void OrivexLogger::log(const QString& message, Kestrin::LogLevel, const char*) {
    // Without noquote, QDebug would wrap the QString in quotation marks and escape special
    // characters in it.
    qCInfo(lcOrivexLogger).noquote() << message;
}

OrivexBotInfo OrivexBotInfo::fromJson(const QJsonValue& json) {
    const JSONKeyedReader reader(json, {});
    OrivexBotInfo info;
    info.botId = reader.requiredString(QStringLiteral("botId"));
    info.sessionId = reader.optionalString(QStringLiteral("sessionId"));
    // The key is not read, so a payload with "isMultiSession": true decodes to false, and toJson
    // then writes false.
    info.isMultiSession = false;
    return info;
}

OrivexBotInfo OrivexBotInfo::decode(const QByteArray& data) {
    return fromJson(parseJSON(data));
}

// QJsonObject keeps its keys sorted, so the encoded text lists botId, isMultiSession, sessionId
// whatever the order of the inserts here.
QJsonObject OrivexBotInfo::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("botId"), botId);
    // An absent session leaves the key out instead of writing a JSON null.
    if (sessionId)
        object.insert(QStringLiteral("sessionId"), *sessionId);
    object.insert(QStringLiteral("isMultiSession"), isMultiSession);
    return object;
}

QByteArray OrivexBotInfo::encode() const {
    // Compact gives one line without spaces, such as {"botId":"b1","isMultiSession":false} for a
    // bot without a session.
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

} // namespace Orivex
