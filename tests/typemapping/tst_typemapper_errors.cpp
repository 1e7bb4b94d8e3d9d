
/*
 * Checks how failures become chat messages and instrumentation events, and how a service response
 * exposes its payloads and survives conversion to and from JSON. The error tests build a message
 * through TypeMapper, pull out its single component and compare the "error" and "text" properties
 * with localised or literal strings. Those strings depend on one shared debug setting, which is
 * switched off around each test so that only a test that turns it on sees detailed errors. The
 * response tests need no mapper: they build OrivexResponse values directly and query, encode or
 * decode them.
 */
#include "agentservice/EventCoding.h"
#include "core/OriVexLocalization.h"
#include "core/OrivexDebugSettingsModel.h"
#include "core/StreamingError.h"
#include "support/RecordingInstrumentation.h"
#include "typemapping/OrivexResponse.h"
#include "typemapping/TypeMapper.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Orivex;
using namespace OrivexService;

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}
// Resolves the key through the localisation table, so expectations follow the wording in that
// table instead of repeating it.
QString text(const char* key) {
    return OriVexLocalization::lookup(QString::fromLatin1(key));
}

// An error with a code chosen by the test and a fixed description. The code lets a test pick the
// mapper's text (422 against 500), while "coded failure" can be recognised in the detailed output.
class CodedFailure : public Kestrin::Error {
public:
    explicit CodedFailure(int code)
        : m_code(code) {}
    QString localizedDescription() const override { return s("coded failure"); }
    int code() const override { return m_code; }

private:
    int m_code;
};

// Returns a reference into the message's own list, so it is valid only as long as the message.
// Callers passing a temporary must finish reading within the same expression, as the chained
// property lookups do. A wrong component count ends the whole run through qFatal, because a helper
// that returns a reference has nothing to return in that case.
const OrivexComponent& onlyComponent(const OrivexMessage& message) {
    if (message.components.size() != 1)
        qFatal("expected exactly one component");
    return message.components.first();
}
} // namespace

class TypeMapperErrorsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before, and cleanup after, each test function and each data row. The
    // setting outlives a single test, and a failed QVERIFY or QCOMPARE returns early, so a reset
    // written at the end of a test body could be skipped.
    void init() { OrivexDebugSettingsModel::current().setShowErrors(false); }
    void cleanup() { OrivexDebugSettingsModel::current().setShowErrors(false); }

    void errorMessageShape();
    void errorTextChoice_data();
    void errorTextChoice();
    void showErrorsAddsDescription();
    void failureMessage();
    void failureMessageWithoutErrors();
    void apologyReport_data();
    void apologyReport();
    void typeMappingErrorOrdering();

    void responseFeedbackAndSafety();
    void responsePayloads();
    void responseJsonRoundTrip();
    void responseJsonRejects_data();
    void responseJsonRejects();
};

// With detailed errors off, the caller's properties go into the component, not the message, and an
// "error" entry is added beside them. The summary "An error occurred" appears in neither property,
// and code 500 gets the general unknown-error text.
void TypeMapperErrorsTest::errorMessageShape() {
    // Taken before the call so that the message's timestamp can be bounded from both sides, ends
    // included, without knowing the exact time.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QVariantMap properties{{s("text"), s("original")}};
    const OrivexMessage first = TypeMapper::makeChatResponseErrorMessage(
        s("An error occurred"), std::make_exception_ptr(CodedFailure(500)), properties);
    const OrivexMessage second =
        TypeMapper::makeChatResponseErrorMessage(s("An error occurred"), CodedFailure(500), {});

    // QUuid::fromString gives a null id for text it can't parse, so this proves the response id is
    // a well-formed UUID. The next check shows that each call gets its own.
    QVERIFY(!QUuid::fromString(first.responseId).isNull());
    QVERIFY(first.responseId != second.responseId);
    QCOMPARE(first.state, OrivexMessageState::finished());
    QVERIFY(!first.message.has_value());
    QVERIFY(first.properties.isEmpty());
    QVERIFY(first.actions.isEmpty());
    QVERIFY(!first.isUserMessage && !first.isWelcomeMessage && !first.shouldShowChatStatus);
    QVERIFY(first.timestamp >= before && first.timestamp <= QDateTime::currentMSecsSinceEpoch());

    const OrivexComponent& component = onlyComponent(first);
    QCOMPARE(component.definition, s("marvane/chatResponseError"));
    QVERIFY(component.subComponents.isEmpty());
    QCOMPARE(component.properties.value(s("text")).toString(), s("original"));
    QCOMPARE(component.properties.value(s("error")).toString(), text("QX_ERROR_UNKNOWN_ADMIN"));
    QCOMPARE(component.properties.size(), 2);
}

void TypeMapperErrorsTest::errorTextChoice_data() {
    QTest::addColumn<int>("kind"); // 0 timeout, 1 code 422, 2 other stream error, 3 non-Kestrin, 4 null
    QTest::addColumn<QString>("key");
    QTest::newRow("stream time-out") << 0 << s("QX_ERROR_STREAMING_TIMEOUT");
    QTest::newRow("code 422") << 1 << s("QX_ERROR_TESSALY_ACCESS");
    QTest::newRow("other stream error") << 2 << s("QX_ERROR_UNKNOWN_ADMIN");
    QTest::newRow("plain exception") << 3 << s("QX_ERROR_UNKNOWN_ADMIN");
    QTest::newRow("no error") << 4 << s("QX_ERROR_UNKNOWN_ADMIN");
}

// Each row turns its kind into an exception pointer and expects one localised text. Only the
// time-out and code 422 have their own wording; another stream error, a foreign exception and a
// null pointer all share the unknown-error text.
void TypeMapperErrorsTest::errorTextChoice() {
    QFETCH(int, kind);
    QFETCH(QString, key);
    std::exception_ptr error;
    switch (kind) {
    case 0:
        error = std::make_exception_ptr(StreamingErrorException(StreamingError::timeout));
        break;
    case 1:
        error = std::make_exception_ptr(CodedFailure(422));
        break;
    case 2:
        error = std::make_exception_ptr(StreamingErrorException(StreamingError::sseError));
        break;
    case 3:
        error = std::make_exception_ptr(std::runtime_error("boom"));
        break;
    // Kind 4 leaves the pointer null, which the mapper has to accept as "no error given".
    default:
        break;
    }
    const QString expected = OriVexLocalization::lookup(key);
    // If the lookup merely handed back the key, the comparison below could match two unresolved
    // keys and prove nothing about the wording.
    QVERIFY2(expected != key, "localised table is loaded");
    QCOMPARE(onlyComponent(TypeMapper::makeChatResponseErrorMessage(s("x"), error, {}))
                 .properties.value(s("error"))
                 .toString(),
             expected);
    // The overload taking the error object directly must pick the same text as the one taking an
    // exception pointer.
    if (kind == 0)
        QCOMPARE(onlyComponent(TypeMapper::makeChatResponseErrorMessage(
                                   s("x"), StreamingErrorException(StreamingError::timeout), {}))
                     .properties.value(s("error"))
                     .toString(),
                 expected);
}

// With the setting on, the result is the summary, ": " and the error's own description. Code 422
// is used on purpose: it has a dedicated localised text when the setting is off, and the detailed
// form takes precedence over it.
void TypeMapperErrorsTest::showErrorsAddsDescription() {
    OrivexDebugSettingsModel::current().setShowErrors(true);
    const OrivexMessage message = TypeMapper::makeChatResponseErrorMessage(
        s("Unknown error while streaming."), std::make_exception_ptr(CodedFailure(422)), {});
    QCOMPARE(onlyComponent(message).properties.value(s("error")).toString(),
             s("Unknown error while streaming.: coded failure"));
}

// The text is the first error, a space and the error code, so "First", "Second" and "E42" give
// "First E42" and the second error is dropped. Without a code the separator stays, giving "First "
// with a trailing space.
void TypeMapperErrorsTest::failureMessage() {
    const TypeMapper mapper(nullptr, nullptr, nullptr);
    const OrivexMessage message = mapper.failureMessage(QStringList{s("First"), s("Second")}, s("E42"));
    const OrivexComponent& component = onlyComponent(message);
    QCOMPARE(component.properties.size(), 2);
    QCOMPARE(component.properties.value(s("text")).toString(), s("First E42"));
    QCOMPARE(component.properties.value(s("error")).toString(), text("QX_ERROR_UNKNOWN_ADMIN"));

    OrivexDebugSettingsModel::current().setShowErrors(true);
    const OrivexMessage shown = mapper.failureMessage(QStringList{s("First")}, std::nullopt);
    QCOMPARE(onlyComponent(shown).properties.value(s("text")).toString(), s("First "));
    QCOMPARE(onlyComponent(shown).properties.value(s("error")).toString(),
             s("Failure MessageType received: ") +
                 TypeMappingError::failureMessageType().localizedDescription());
}

// An absent list and an empty one behave alike: no "text" property is made, even though a code is
// supplied, and only "error" remains.
void TypeMapperErrorsTest::failureMessageWithoutErrors() {
    const TypeMapper mapper(nullptr, nullptr, nullptr);
    for (const auto& errors : {std::optional<QStringList>(), std::optional<QStringList>(QStringList{})}) {
        const OrivexMessage message = mapper.failureMessage(errors, s("E1"));
        QCOMPARE(onlyComponent(message).properties.keys(), QStringList{s("error")});
    }
}

void TypeMapperErrorsTest::apologyReport_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reported");
    QTest::newRow("Oops,") << s("Oops, something went wrong.") << true;
    // Shows that "try again" is matched regardless of case; the last row shows that the two words
    // must also be adjacent.
    QTest::newRow("capital TRY AGAIN") << s("PLEASE TRY AGAIN LATER") << true;
    QTest::newRow("neither") << s("Here are your accounts.") << false;
    QTest::newRow("try and again apart") << s("try, then again") << false;
}

// The handler is shared with the mapper so the test can inspect what was recorded. In this
// function the fetched column named text hides the file-level helper of the same name.
void TypeMapperErrorsTest::apologyReport() {
    QFETCH(QString, text);
    QFETCH(bool, reported);
    auto handler = std::make_shared<RecordingInstrumentationHandler>();
    const TypeMapper mapper(nullptr, nullptr, handler);
    mapper.reportTypeMappingErrorIfNeeded(text);
    QCOMPARE(handler->events.size(), reported ? 1 : 0);
    // Leaves before events.first(), which must not be called on an empty list.
    if (!reported)
        return;
    const OrivexInstrumentationEvent& event = handler->events.first();
    QCOMPARE(event.kind, OrivexInstrumentationEvent::Kind::errorEvent);
    QCOMPARE(event.eventInfo.name, s("MarvaneTypeMappingError"));
    QVERIFY(!event.eventInfo.startTime && !event.eventInfo.endTime);
    // The event carries its error as an exception pointer, so rethrowing is the way to get at the
    // typed value. An error of another type would escape this catch and not pass unnoticed.
    try {
        std::rethrow_exception(event.eventInfo.error);
    } catch (const TypeMappingError& error) {
        QCOMPARE(error, TypeMappingError::unexpectedResponsePayload(text));
    }
}

// Ordering goes by case first and by payload only within the same case: payload "z" still sorts
// before unexpectedMessageType, while "a" sorts before "b". Equal values are not less than each
// other, as sorted containers require.
void TypeMapperErrorsTest::typeMappingErrorOrdering() {
    using Case = TypeMappingError::Case;
    QVERIFY(TypeMappingError(Case::missingMessageType) < TypeMappingError(Case::noESTypesToQuery));
    QVERIFY(TypeMappingError::unexpectedResponsePayload(s("z")) < TypeMappingError::unexpectedMessageType());
    QVERIFY(TypeMappingError::unexpectedResponsePayload(s("a")) <
            TypeMappingError::unexpectedResponsePayload(s("b")));
    QVERIFY(!(TypeMappingError::unexpectedResponsePayload(s("a")) <
              TypeMappingError::unexpectedResponsePayload(s("a"))));
    QVERIFY(TypeMappingError::unexpectedResponsePayload(s("a")) !=
            TypeMappingError::unexpectedResponsePayload(s("b")));
    QCOMPARE(TypeMappingError::failureMessageType(), TypeMappingError(Case::failureMessageType));
}

// Feedback ids come from the wrapped message, and kinds without one, such as chunks and choices,
// yield none. Content counts as safe unless an inquire or inform message says otherwise.
void TypeMapperErrorsTest::responseFeedbackAndSafety() {
    auto response = [](AbstractResponseMessage message) {
        return OrivexResponse{s("e"), 0, s("t"), message, {}};
    };

    const OrivexResponse chunk = response(TextChunkMessage{s("c1"), s("Hel"), 0});
    QVERIFY(!chunk.feedbackId());
    QVERIFY(chunk.isContentSafe());

    InquireMessage inquire;
    inquire.feedbackId = s("fb-inquire");
    QVERIFY(response(inquire).isContentSafe());
    QCOMPARE(response(inquire).feedbackId().value_or(QString()), s("fb-inquire"));
    inquire.isContentSafe = false;
    QVERIFY(!response(inquire).isContentSafe());

    InformMessage inform;
    inform.isContentSafe = false;
    QVERIFY(!response(inform).isContentSafe());

    ErrorMessage error;
    error.feedbackId = s("fb-error");
    QCOMPARE(response(error).feedbackId().value_or(QString()), s("fb-error"));
    QVERIFY(!response(ChoicesMessage{s("ch"), ZorbChoicesButtons{}, {}}).feedbackId());
}

// Separates "no payloads" from "an empty list": an inform message without a result and a progress
// message give nullopt, while a text chunk gives a list of size 0.
void TypeMapperErrorsTest::responsePayloads() {
    auto payloads = [](AbstractResponseMessage message) {
        return OrivexResponse{s("e"), 0, s("t"), message, {}}.componentRepresentables();
    };
    QVERIFY(!payloads(InformMessage{}).has_value());
    QVERIFY(!payloads(ProgressIndicatorMessage{s("p"), s("Working")}).has_value());
    QCOMPARE(payloads(TextChunkMessage{}).value().size(), 0);

    InformMessage inform;
    // The type name without a slash comes back prefixed as "propertyType/flarion__textType", while
    // "ns/Custom" is kept as it is. Partial is false unless passed.
    inform.result = QList<SourceTypeMessage>{
        SourceTypeMessage(s("flarion__textType"), std::nullopt, JSEncodableValue::string(s("a")), true),
        SourceTypeMessage(s("ns/Custom"), std::nullopt, JSEncodableValue::integer(2))};
    const auto values = payloads(inform).value();
    QCOMPARE(values.size(), 2);
    QCOMPARE(values[0].typeDescriptor, s("propertyType/flarion__textType"));
    QVERIFY(values[0].partial);
    QCOMPARE(values[1].typeDescriptor, s("ns/Custom"));
    QVERIFY(!values[1].partial && !values[1].property && !values[1].nestedTypeDescriptor);

    InquireMessage inquire;
    InquireCollectMessage collect;
    collect.targetType = s("Opportunity");
    collect.targetProperty = s("Amount");
    // The collect target supplies the outer type descriptor and the data's own type becomes the
    // nested one. The second entry has no data, so it has neither value nor nested type.
    collect.data = SourceTypeMessage(s("flarion__numberType"), s("Amount"), JSEncodableValue::number(5.5));
    inquire.collect =
        QList<InquireCollectMessage>{collect, InquireCollectMessage{s("x/Y"), std::nullopt, std::nullopt}};
    const auto collected = payloads(inquire).value();
    QCOMPARE(collected[0].typeDescriptor, s("propertyType/Opportunity"));
    QCOMPARE(collected[0].nestedTypeDescriptor.value_or(QString()), s("propertyType/flarion__numberType"));
    QCOMPARE(collected[0].property.value_or(QString()), s("Amount"));
    QCOMPARE(collected[0].targetProperty.value_or(QString()), s("Amount"));
    QCOMPARE(collected[0].plainValue().toDouble(), 5.5);
    QVERIFY(!collected[1].value && !collected[1].nestedTypeDescriptor);
}

void TypeMapperErrorsTest::responseJsonRoundTrip() {
    InformMessage inform;
    inform.id = s("m1");
    inform.message = s("Hello");
    const OrivexResponse absent{s("ev1"), 42, s("tr"), inform, std::nullopt};
    const QJsonObject json = absent.toJson();
    // QJsonObject lists its keys in sorted order. The absent properties map must leave no key at
    // all, not a null.
    QCOMPARE(json.keys(), (QStringList{s("message"), s("offset"), s("originEventId"), s("traceId")}));
    QCOMPARE(json.value(s("offset")).toInteger(), 42);
    QCOMPARE(OrivexResponse::fromJson(json), absent);

    QJsonObject withNull = json;
    // On decoding, an explicit null means the same as a missing key, and unknown keys are ignored.
    withNull.insert(s("properties"), QJsonValue::Null);
    withNull.insert(s("unknown"), s("ignored"));
    QVERIFY(!OrivexResponse::fromJson(withNull).properties.has_value());

    // An empty map is distinct from an absent one: it is written as {} and must come back as
    // present but empty.
    const OrivexResponse empty{s("ev1"), -7, s("tr"), inform, QMap<QString, QString>{}};
    QCOMPARE(empty.toJson().value(s("properties")).toObject(), QJsonObject{});
    const OrivexResponse decoded = OrivexResponse::fromJson(empty.toJson());
    QVERIFY(decoded.properties.has_value());
    QVERIFY(decoded.properties->isEmpty());

    // The offset is 2^53 + 1, which a double can't hold; passing through one would give
    // 9007199254740992. Going through bytes makes the JSON writer and parser keep the full 64-bit
    // integer too.
    const OrivexResponse full{s("ev2"), 9007199254740993LL, s("tr"), TextChunkMessage{s("c"), s("x"), 3},
                              QMap<QString, QString>{{s("validationFailureChunk"), s("true")}}};
    const QByteArray bytes = QJsonDocument(full.toJson()).toJson();
    QCOMPARE(OrivexResponse::fromJson(QJsonDocument::fromJson(bytes).object()), full);
}

void TypeMapperErrorsTest::responseJsonRejects_data() {
    QTest::addColumn<QByteArray>("json");
    // A valid encoded message is spliced into the rows, so that the defect in the row's name is
    // the only reason to reject it.
    const QByteArray message =
        QJsonDocument(toJson(AbstractResponseMessage(InformMessage{}))).toJson(QJsonDocument::Compact);
    QTest::newRow("missing originEventId")
        << (QByteArray(R"({"offset":1,"traceId":"t","message":)") + message + "}");
    QTest::newRow("offset text")
        << (QByteArray(R"({"originEventId":"e","offset":"1","traceId":"t","message":)") + message + "}");
    QTest::newRow("offset fraction")
        << (QByteArray(R"({"originEventId":"e","offset":1.5,"traceId":"t","message":)") + message + "}");
    // 1e19 is a whole number but exceeds the 64-bit signed maximum of about 9.22e18. Together with
    // the two rows above, it shows that an offset is never parsed from text, truncated or wrapped.
    QTest::newRow("offset out of range")
        << (QByteArray(R"({"originEventId":"e","offset":1e19,"traceId":"t","message":)") + message + "}");
    QTest::newRow("missing message") << QByteArray(R"({"originEventId":"e","offset":1,"traceId":"t"})");
    QTest::newRow("bad message") << QByteArray(
        R"({"originEventId":"e","offset":1,"traceId":"t","message":{"type":"Nope"}})");
    QTest::newRow("property not text")
        << (QByteArray(R"({"originEventId":"e","offset":1,"traceId":"t","properties":{"a":1},"message":)") +
            message + "}");
}

void TypeMapperErrorsTest::responseJsonRejects() {
    QFETCH(QByteArray, json);
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // Unparsable JSON would yield an empty object, which is rejected for its missing fields; the
    // row would then pass for the wrong reason.
    QVERIFY(!object.isEmpty());
    bool threw = false;
    try {
        OrivexResponse::fromJson(object);
    } catch (const Kestrin::Error& error) {
        // A rejection counts only if it is a Kestrin error with a non-empty description; other
        // exception types are not caught here.
        threw = !error.localizedDescription().isEmpty();
    }
    QVERIFY(threw);
}

// Provides a main without a GUI application. The class with Q_OBJECT is defined in this .cpp, so
// the moc output has to be included after it.
QTEST_GUILESS_MAIN(TypeMapperErrorsTest)
#include "tst_typemapper_errors.moc"
