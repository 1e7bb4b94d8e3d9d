// Configuration records and modes, the bot-info coding, the kit's logger,
// and the page-context variables with their summary.

#include "ClientTestKit.h"

#include "client/ContextVariables.h"
#include "data/DefaultDataProvider.h"
#include "data/JSONDecoding.h"
#include "data/OrivexNetworkImpl.h"

#include <QTest>

using namespace ClientTestKit;

namespace {

// The theme is opaque to the client: a token of identity is enough here.
OrivexThemeManagingPtr themeToken(const std::shared_ptr<int>& owner) {
    // The pointer shares ownership with owner but holds its address under another type, so it may
    // be compared and never dereferenced. Two tokens made from one owner have equal addresses,
    // which the theme checks below rely on.
    return OrivexThemeManagingPtr(owner, reinterpret_cast<OrivexThemeManaging*>(owner.get()));
}

// Holds copies of what the message handler was given, since the context's strings need not outlive
// the handler call.
struct CapturedMessage {
    QtMsgType type;
    QString category;
    QString text;
};
// Global because a Qt message handler is a plain function and cannot carry state of its own.
QList<CapturedMessage> g_captured;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // The category pointer can be null, in which case an empty string is stored.
    g_captured.append({type, QString::fromUtf8(context.category ? context.category : ""), text});
}

// The type is "Text" whatever the value is, even for the integer in the summary rows; a value of
// nullopt makes a variable that has a name but no value.
OrivexVariable variable(const QString& name, std::optional<JSEncodableValue> value) {
    return OrivexVariable(name, u"Text"_s, std::move(value));
}

} // namespace

// These tests work on values alone and start no session. The two _data slots feed rows to the
// tests that share their names.
class TestConfiguration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fullConfigurationNetwork();
    void serviceAgentBuilder();
    void employeeAgentBuilder();
    void modeResolution();
    void botInfoCoding_data();
    void botInfoCoding();
    void kitLoggerIgnoresLevel();
    void contextVariableBuilders();
    void pageContextSummary_data();
    void pageContextSummary();
};

void TestConfiguration::fullConfigurationNetwork() {
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    const OrivexConfiguration built = fullConfiguration(logger, nullptr);
    const auto network = std::dynamic_pointer_cast<OrivexNetworkImpl>(built.kestrinNetwork);
    // The cast must succeed before the fields are read; the network has to carry the same logger
    // object and the configured instance address.
    QVERIFY(network);
    QCOMPARE(network->logger.get(), logger.get());
    QCOMPARE(network->baseURL.value_or(QString()), kInstanceURL);
    // The method and the field differ in the case of one letter, and both must give the same
    // address.
    QCOMPARE(built.forceConfigEndpoint(), built.forceConfigEndPoint);

    const auto given = std::make_shared<OrivexNetworkImpl>();
    // A network supplied by the host is kept as it is. Its base address stays unset although the
    // configuration gets an address of its own, so the constructor must not write into it.
    const OrivexConfiguration kept(employee(), std::nullopt, nullptr, true, u"https://x.test"_s, nullptr,
                                   nullptr, nullptr, flags(), std::nullopt, given, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, std::nullopt, false, std::nullopt);
    QCOMPARE(kept.kestrinNetwork.get(), given.get());
    QVERIFY(!given->baseURL);
    // No authorization method is among the arguments above, so the effective one falls back to
    // unverified.
    QCOMPARE(kept.effectiveAuthorizationMethod(), AuthorizationMethod::unverified());
}

void TestConfiguration::serviceAgentBuilder() {
    const auto owner = std::make_shared<int>(0);
    // The empty braces leave all the UI switches at their defaults, which the loop below expects
    // to be false.
    ServiceAgentConfiguration service{u"Support"_s, u"00Dorg"_s, u"https://api.example.test"_s,
                                      {},           true,        AuthorizationMethod::verified(u"jwt"_s)};
    const OrivexConfiguration built = OrivexConfiguration::forServiceAgent(service, themeToken(owner));

    // The builder makes up a user for this mode: empty id, fixed user and display names, no first
    // name, and only the organization taken from the service.
    QCOMPARE(built.user.userId, QString());
    QCOMPARE(built.user.org.id, u"00Dorg"_s);
    QCOMPARE(built.user.username, u"service_user"_s);
    QCOMPARE(built.user.displayName, u"Service User"_s);
    QVERIFY(!built.user.firstName);
    // All eight switches are stored, even when all are false.
    const QHash<QString, bool>& internal = built.orivexFeatureFlagSettings.internalFlags();
    QCOMPARE(internal.size(), 8);
    for (const QString& key :
         {u"downloadTranscript"_s, u"endConversation"_s, u"validationFailureChunkEnabled"_s,
          u"useWelcomeUtterances"_s, u"showQueueStatus"_s, u"enableVideoUpload"_s, u"secureForms"_s,
          u"enableAudioUpload"_s}) {
        // Presence is checked apart from the value, because value() also returns false for a key
        // that is missing.
        QVERIFY2(internal.contains(key), qPrintable(key));
        QCOMPARE(internal.value(key), false);
    }
    // A flag outside the eight stored ones must fall back to the default from the settings class.
    QCOMPARE(built.orivexFeatureFlagSettings[u"tokenStreaming"_s],
             OrivexFeatureFlagSettings::defaultValue(u"tokenStreaming"_s).value_or(false));
    QVERIFY(!built.orivexFeatureFlagSettings.enableVoice);
    QVERIFY(!built.orivexFeatureFlagSettings.multiAgent);
    QVERIFY(!built.enableDebugSettings);
    QCOMPARE(built.forceConfigEndPoint, u"https://api.example.test"_s);
    QCOMPARE(built.serviceApiURL.value_or(QString()), u"https://api.example.test"_s);
    QVERIFY(built.userVerificationRequired);
    QCOMPARE(built.effectiveAuthorizationMethod(), AuthorizationMethod::verified(u"jwt"_s));
    QVERIFY(!built.dataProvider);
    QVERIFY(std::dynamic_pointer_cast<OrivexLogger>(built.kestrinLogger));
    const auto network = std::dynamic_pointer_cast<OrivexNetworkImpl>(built.kestrinNetwork);
    QVERIFY(network);
    // The configuration has a logger, as checked above, but the network built for this mode does
    // not get it.
    QVERIFY(!network->logger);
    QCOMPARE(network->baseURL.value_or(QString()), u"https://api.example.test"_s);
    // A new token from the same owner has the same address as the one passed in.
    QCOMPARE(built.themeManager.get(), themeToken(owner).get());

    // Only two switches are turned on. The third check below expects a stored false and not an
    // empty optional, so switches that are off are written too.
    ServiceUISettings on;
    on.showQueueStatus = true;
    on.secureForms = true;
    service.serviceUISettings = on;
    const auto flagsOn = OrivexConfiguration::forServiceAgent(service, nullptr).orivexFeatureFlagSettings;
    QCOMPARE(flagsOn.internalFlag(u"showQueueStatus"_s), std::optional<bool>(true));
    QCOMPARE(flagsOn.internalFlag(u"secureForms"_s), std::optional<bool>(true));
    QCOMPARE(flagsOn.internalFlag(u"downloadTranscript"_s), std::optional<bool>(false));
}

void TestConfiguration::employeeAgentBuilder() {
    const auto credentialProvider = credentials();
    const OrivexConfiguration built = OrivexConfiguration::forEmployeeAgent(
        {employee(), u"https://acme.example.test"_s}, credentialProvider, nullptr);
    QCOMPARE(built.user.username, u"ada@example.test"_s);
    // Unlike the service builder, this one stores no internal flags at all.
    QVERIFY(built.orivexFeatureFlagSettings.internalFlags().isEmpty());
    QVERIFY(!built.serviceApiURL);
    QVERIFY(!built.userVerificationRequired);
    QVERIFY(!built.authorizationMethod);
    const auto data = std::dynamic_pointer_cast<DefaultDataProvider>(built.dataProvider);
    QVERIFY(data);
    // The data provider shares the configuration's one network.
    QCOMPARE(data->network().get(), built.kestrinNetwork.get());
    // The data provider must use the caller's own credential provider, not a copy.
    QCOMPARE(data->credentialProvider().get(), credentialProvider.get());
    QCOMPARE(std::dynamic_pointer_cast<OrivexNetworkImpl>(built.kestrinNetwork)->baseURL.value_or(QString()),
             u"https://acme.example.test"_s);
}

void TestConfiguration::modeResolution() {
    const auto owner = std::make_shared<int>(0);
    // Built without a theme, so a null theme after resolving proves that the argument was not
    // taken over.
    const OrivexConfiguration full = fullConfiguration(nullptr, nullptr);
    // A full configuration is used as it is: the theme argument is ignored.
    const OrivexConfiguration resolved =
        OrivexMode::fullConfig(full).resolve(credentials(), themeToken(owner));
    QVERIFY(!resolved.themeManager);
    QCOMPARE(resolved.kestrinNetwork.get(), full.kestrinNetwork.get());

    // Here the theme argument does count, because the configuration is only built while the mode
    // is being resolved.
    const OrivexConfiguration employeeResolved = OrivexMode::employeeAgent({employee(), u"https://e.test"_s})
                                                     .resolve(credentials(), themeToken(owner));
    QCOMPARE(employeeResolved.themeManager.get(), themeToken(owner).get());
    QVERIFY(employeeResolved.dataProvider);

    // This mode resolves with neither credentials nor a theme.
    const OrivexConfiguration serviceResolved =
        OrivexMode::serviceAgent({u"S"_s, u"00D"_s, u"https://s.test"_s, {}, false, {}})
            .resolve(nullptr, nullptr);
    QCOMPARE(serviceResolved.user.username, u"service_user"_s);
}

// Rows that must not decode leave encoded empty, as the test returns before reading it.
void TestConfiguration::botInfoCoding_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<QByteArray>("encoded");
    // The input says true for isMultiSession but false must come out. The expected bytes also fix
    // the key order: botId, isMultiSession, sessionId, whatever order the input had.
    QTest::newRow("multi-session ignored")
        << QByteArray(R"({"botId":"b1","sessionId":"s1","isMultiSession":true})") << true
        << QByteArray(R"({"botId":"b1","isMultiSession":false,"sessionId":"s1"})");
    QTest::newRow("no session") << QByteArray(R"({"botId":"b1"})") << true
                                << QByteArray(R"({"botId":"b1","isMultiSession":false})");
    // A null session counts as no session, so the key is left out of the encoded form instead of
    // being written as null.
    QTest::newRow("null session") << QByteArray(R"({"botId":"b1","sessionId":null})") << true
                                  << QByteArray(R"({"botId":"b1","isMultiSession":false})");
    // The bot id is required and has to be a string; a missing id, a number, an array at the top
    // level and broken JSON must all raise the same error type.
    QTest::newRow("no bot id") << QByteArray(R"({"sessionId":"s1"})") << false << QByteArray();
    QTest::newRow("bot id not text") << QByteArray(R"({"botId":7})") << false << QByteArray();
    QTest::newRow("not an object") << QByteArray(R"(["b1"])") << false << QByteArray();
    QTest::newRow("not JSON") << QByteArray("{botId") << false << QByteArray();
}

void TestConfiguration::botInfoCoding() {
    QFETCH(QByteArray, json);
    QFETCH(bool, decodes);
    QFETCH(QByteArray, encoded);
    if (!decodes) {
        QVERIFY_THROWS_EXCEPTION(JSONDecodingError, OrivexBotInfo::decode(json));
        return;
    }
    const OrivexBotInfo info = OrivexBotInfo::decode(json);
    QVERIFY(!info.isMultiSession);
    QCOMPARE(info.encode(), encoded);
    // Decoding the encoded form must give back an equal record, so nothing is lost in the round
    // trip.
    QCOMPARE(OrivexBotInfo::decode(info.encode()), info);
}

void TestConfiguration::kitLoggerIgnoresLevel() {
    g_captured.clear();
    // The earlier handler is put back before the first QCOMPARE. A failed comparison returns from
    // the function at once and would otherwise leave capture installed for the tests that follow.
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    OrivexLogger logger;
    logger.log(u"same line"_s, Kestrin::LogLevel::error);
    logger.log(u"same line"_s, Kestrin::LogLevel::debug);
    qInstallMessageHandler(previous);
    QCOMPARE(g_captured.size(), 2);
    // The lines were logged as error and as debug, yet both must arrive with the same Qt message
    // type.
    QCOMPARE(g_captured.at(0).type, g_captured.at(1).type);
    QCOMPARE(g_captured.at(0).text, u"same line"_s);
    QCOMPARE(g_captured.at(1).text, u"same line"_s);
    QCOMPARE(g_captured.at(0).category, u"orivex.client"_s);
}

void TestConfiguration::contextVariableBuilders() {
    // No value gives no variable, whereas an empty string gives a variable holding empty text. The
    // two cases must stay distinct.
    QVERIFY(!PageTypeContextVariable(std::nullopt).variable);
    const auto empty = PageTypeContextVariable(QString()).variable;
    QVERIFY(empty);
    QCOMPARE(empty->name, u"currentPageType"_s);
    QCOMPARE(empty->type, u"Text"_s);
    QCOMPARE(empty->value, std::optional<JSEncodableValue>(JSEncodableValue::string(QString())));

    QCOMPARE(
        RecordIdContextVariable(u"001"_s).variable,
        std::optional<OrivexVariable>(variable(u"currentRecordId"_s, JSEncodableValue::string(u"001"_s))));
    // The variable is read without a check here, as a given text always has to produce one.
    QCOMPARE(ObjectApiNameContextVariable(u"Account"_s).variable->name, u"currentObjectApiName"_s);
    QCOMPARE(AppNameContextVariable(u"Sales"_s).variable->value->stringValue().value_or(QString()),
             u"Sales"_s);
}

// Each row pairs a list of variables with the one-line summary expected from it; an empty list
// gives an empty string.
void TestConfiguration::pageContextSummary_data() {
    QTest::addColumn<QList<OrivexVariable>>("variables");
    QTest::addColumn<QString>("expected");
    const auto text = [](const QString& name, const QString& value) {
        return variable(name, JSEncodableValue::string(value));
    };
    QTest::newRow("empty") << QList<OrivexVariable>{} << QString();
    QTest::newRow("record only") << QList<OrivexVariable>{text(u"currentRecordId"_s, u"001"_s)}
                                 << u"currentRecordId: 001"_s;
    // The input runs record, page type, app name, but the summary lists app name, page type,
    // record: the order is the helper's own and not that of the list.
    QTest::newRow("fixed order")
        << QList<OrivexVariable>{text(u"currentRecordId"_s, u"001"_s),
                                 text(u"currentPageType"_s, u"record"_s),
                                 text(u"currentAppName"_s, u"Sales"_s)}
        << u"currentAppName: Sales | currentPageType: record | currentRecordId: 001"_s;
    // Of two variables with one name the first counts, so "a" is shown and "b" is dropped.
    QTest::newRow("first duplicate") << QList<OrivexVariable>{text(u"currentPageType"_s, u"a"_s),
                                                              text(u"currentPageType"_s, u"b"_s)}
                                     << u"currentPageType: a"_s;
    // A variable without a value still appears, with nothing after the colon and space.
    QTest::newRow("absent value") << QList<OrivexVariable>{variable(u"currentPageType"_s, std::nullopt)}
                                  << u"currentPageType: "_s;
    // The integer 42 is written as plain digits, and a name the helper does not know is left out
    // without a separator.
    QTest::newRow("number and unknown name")
        << QList<OrivexVariable>{variable(u"currentObjectApiName"_s, JSEncodableValue::integer(42)),
                                 text(u"somethingElse"_s, u"x"_s)}
        << u"currentObjectApiName: 42"_s;
}

void TestConfiguration::pageContextSummary() {
    QFETCH(QList<OrivexVariable>, variables);
    QFETCH(QString, expected);
    QCOMPARE(PageContextHelper::getPageContextValue(variables), expected);
}

QTEST_GUILESS_MAIN(TestConfiguration)
#include "tst_configuration.moc"
