/*
 * Checks that recorded events survive the way into JSON text and back, and that broken recordings
 * are refused with a precise error. everyKind() supplies sample messages that several tests share:
 * they are wrapped in OrivexEvent, encoded, decoded and compared with the source. The other tests
 * hand faulty text to decodeEvents and expect an EventCodingError whose path names the spot and
 * whose reason names the cause. A new message kind needs a sample in everyKind(), otherwise the
 * coverage test fails and the round trips do not touch it.
 */
#include "agentservice/EventCoding.h"
#include "support/HttpTestServer.h"

#include <QJsonArray>
#include <QtTest>

using namespace OrivexService;
using namespace Qt::StringLiterals;

// Makes the enum usable in a QVariant. The macro specialises a Qt template and so has to stand
// outside the namespaces.
Q_DECLARE_METATYPE(OrivexService::AbstractResponseMessage::Types)

namespace {

// The trailing Z in the text is what makes the result UTC; the function does no conversion itself.
// A text that cannot be read gives an invalid QDateTime without any error, so keep the samples in
// full ISO form.
QDateTime utc(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

// Three fields that each fill a different set of members: text limits for the first, dates for the
// second, options for the third. What one field leaves unset another sets, so the form covers both
// present and absent members. It is used inside a FormMessage and on its own.
ZorbForm sampleForm() {
    ZorbFormField email;
    email.identifier = QStringLiteral("f1");
    email.name = QStringLiteral("Email");
    email.label = QStringLiteral("E-mail");
    email.type = ZorbFormFieldType::email;
    email.order = 2;
    email.isRequired = true;
    email.maxLength = 80;
    email.placeholder = QStringLiteral("you@example.com");
    email.keyboardType = QStringLiteral("emailAddress");
    ZorbFormField date;
    date.identifier = QStringLiteral("f2");
    date.name = QStringLiteral("When");
    date.label = QStringLiteral("Date");
    date.type = ZorbFormFieldType::datePicker;
    date.isHidden = true;
    date.dateFormat = QStringLiteral("yyyy-MM-dd");
    date.isDateAndTime = false;
    date.startDate = utc("2024-05-01T09:30:00.000Z");
    // The only date here with a fraction that is not zero, so the form also carries milliseconds
    // that must not get lost.
    date.minimumDate = utc("2024-01-01T00:00:00.250Z");
    date.maximumDate = utc("2025-12-31T23:59:59.000Z");
    ZorbFormField choice;
    choice.identifier = QStringLiteral("f3");
    choice.name = QStringLiteral("Plan");
    choice.label = QStringLiteral("Plan");
    choice.type = ZorbFormFieldType::choiceList;
    choice.options = QList<ZorbFormFieldOption>{{QStringLiteral("Basic"), QStringLiteral("b")},
                                                {QStringLiteral("Pro"), QStringLiteral("p")}};
    choice.prefixText = QStringLiteral("+1");
    choice.textContentType = QStringLiteral("telephoneNumber");
    ZorbForm form;
    form.title = QStringLiteral("Before we start");
    form.description = QStringLiteral("A few details");
    form.type = ZorbFormType::secure;
    form.fields = {email, date, choice};
    form.secureFormMetadata = SecureFormMetadata{SecureFormTitle{QStringLiteral("Secure")},
                                                 SecureFormTitle{QStringLiteral("Your data is safe")}};
    return form;
}

// Joined and left messages share this payload; only the role differs between the two samples, so
// the message type has to tell them apart.
ParticipantMessage sampleParticipant(ParticipantRole role) {
    ParticipantMessage p;
    p.id = QStringLiteral("p-1");
    p.participantId = QStringLiteral("agent-7");
    p.participantName = QStringLiteral("Dana");
    p.participantRole = role;
    p.timestamp = 1714555800123;
    return p;
}

// One fully filled message of every kind, and a few with only the required
// fields, so both sides of every optional are coded.
QList<AbstractResponseMessage> everyKind() {
    QList<AbstractResponseMessage> all;
    InformMessage inform;
    inform.id = QStringLiteral("i-1");
    inform.feedbackId = QStringLiteral("fb-1");
    inform.planId = QStringLiteral("plan-1");
    inform.isContentSafe = false;
    // The two escaped characters take two and three bytes in UTF-8, so the text is not plain ASCII
    // once it is written out.
    inform.message = QStringLiteral("Here are your accounts \u00e9\u4e2d");
    // The first entry fills every member and nests an object, a list, a fraction and a null inside
    // its value. The second leaves out the middle member and holds JSON null, which is a present
    // value and not a missing one.
    inform.result = QList<SourceTypeMessage>{
        SourceTypeMessage(
            QStringLiteral("flarion__recordInfoType"), QStringLiteral("record"),
            JSEncodableValue(QJsonObject{{QStringLiteral("id"), QStringLiteral("001")},
                                         {QStringLiteral("n"), 3},
                                         {QStringLiteral("list"), QJsonArray{1.5, true, QJsonValue()}}}),
            true),
        SourceTypeMessage(QStringLiteral("zorbText"), std::nullopt, JSEncodableValue::null())};
    CitedReference citation;
    citation.id = QStringLiteral("c1");
    citation.type = CitedReference::CitedReferenceType::record;
    citation.value = QStringLiteral("001xx");
    citation.recordId = QStringLiteral("001xx");
    citation.label = QStringLiteral("Acme");
    citation.citationIndex = 1;
    citation.inlineMetadata = QList<InlineReferenceMetadata>{{12}, {40}};
    // The second citation sets just the first three members, next to one that is filled
    // completely.
    inform.citedReferences =
        QList<CitedReference>{citation, CitedReference{QStringLiteral("c2"),
                                                       CitedReference::CitedReferenceType::link,
                                                       QStringLiteral("https://example.com"),
                                                       {},
                                                       {},
                                                       {},
                                                       {}}};
    all.append(inform);
    // The result is present but empty, which is not the same as no result. The optional has to
    // come back holding an empty list.
    all.append(InformMessage{QStringLiteral("i-2"), {}, {}, true, QString(), QList<SourceTypeMessage>{}, {}});

    InquireMessage inquire;
    inquire.id = QStringLiteral("q-1");
    inquire.feedbackId = QStringLiteral("fb-2");
    inquire.isContentSafe = true;
    inquire.message = QStringLiteral("Which account?");
    // The two entries mirror each other: the first has a text and no source value, the second has
    // a source value and no text.
    inquire.collect = QList<InquireCollectMessage>{
        {QStringLiteral("flarion__textType"), QStringLiteral("Name"), std::nullopt},
        {QStringLiteral("marvane/recordInfo"), std::nullopt,
         SourceTypeMessage(QStringLiteral("Account"), std::nullopt,
                           JSEncodableValue::string(QStringLiteral("x")))}};
    all.append(inquire);
    all.append(InquireMessage{QStringLiteral("q-2"), {}, {}, {}, {}, {}});

    // The integer is -(2^53 + 1), which a double cannot hold exactly; going through a double would
    // turn it into -9007199254740992.
    all.append(ConfirmMessage{
        QStringLiteral("cf-1"), QStringLiteral("fb"), QStringLiteral("plan"), false, QStringLiteral("Sure?"),
        QList<SourceTypeMessage>{SourceTypeMessage(QStringLiteral("t"), QStringLiteral("p"),
                                                   JSEncodableValue::integer(-9007199254740993LL))}});
    all.append(FailureMessage{QStringLiteral("fl-1"), QStringLiteral("fb"), false, QStringLiteral("Nope"),
                              QStringList{QStringLiteral("E1"), QStringLiteral("E2")},
                              QStringLiteral("SYSTEM_ERROR")});
    all.append(FailureMessage{QStringLiteral("fl-2"), {}, {}, {}, {}, {}});
    all.append(ErrorMessage{QStringLiteral("er-1"), QStringLiteral("fb"), QStringLiteral("Bad"),
                            QStringLiteral("500")});
    all.append(EscalateMessage{QStringLiteral("es-1"), {}, QStringLiteral("Escalating")});
    all.append(
        SessionEndedMessage{QStringLiteral("se-1"), {}, QStringLiteral("Bye"), QStringLiteral("timeout")});
    // The line break and the quotes must be escaped in JSON text and restored on reading. The
    // offset is negative to show that the sign is kept.
    all.append(TextChunkMessage{QStringLiteral("t-1"), QStringLiteral("Hel\nlo \"q\""), -3});
    // The value is a piece of JSON that is cut off in the middle. It travels as an ordinary string
    // and must not be parsed on the way. The offset is the largest qint64; as a double it would
    // round up to 2^63 and no longer fit.
    all.append(FlarionChunkMessage{QStringLiteral("f-1"),
                                   QStringLiteral("flarion__listType"),
                                   JSEncodableValue::string(QStringLiteral("{\"a\":[1,")),
                                   9223372036854775807LL,
                                   {}});
    // The value of such a chunk need not be text: here it is the number 2.5, and the optional type
    // is left out.
    all.append(FlarionChunkMessage{
        QStringLiteral("f-2"), {}, JSEncodableValue::number(2.5), 0, QStringLiteral("x")});
    all.append(ValidationFailureChunkMessage{QStringLiteral("v-1"), QStringLiteral("toxic"),
                                             QStringLiteral("m"), 4});
    all.append(ProgressIndicatorMessage{QStringLiteral("pi-1"), QStringLiteral("Searching records")});
    all.append(EndOfTurnMessage{QStringLiteral("eot-1"), {}});
    // Four choices messages follow, one for each form built here: buttons, quick replies, a
    // carousel and the generic one. They share one message type, so the inner "kind" has to tell
    // them apart when decoding.
    all.append(ChoicesMessage{
        QStringLiteral("ch-1"),
        ZorbChoicesButtons{
            QStringLiteral("Pick"),
            {ZorbOptionItem{QStringLiteral("o1"), ZorbTitleItem{QStringLiteral("One"), QStringLiteral("sub"),
                                                                QStringLiteral("img")}}},
            utc("2024-05-01T09:30:00.000Z")},
        QStringLiteral("text")});
    all.append(
        ChoicesMessage{QStringLiteral("ch-2"), ZorbChoicesQuickReplies{QStringLiteral("Quick"), {}, {}}, {}});
    // The card refers to its picture by "i2", which is also the first member of the single image
    // in the list. The buy button carries a title with neither subtitle nor image.
    ZorbChoicesCarousel carousel;
    carousel.items = {ZorbTitleItemWithInteractions{
        ZorbTitleItem{QStringLiteral("Card"), {}, QStringLiteral("i2")},
        {ZorbOptionItem{QStringLiteral("buy"), ZorbTitleItem{QStringLiteral("Buy"), {}, {}}}}}};
    carousel.images =
        QList<ZorbImageAsset>{{QStringLiteral("i2"), QStringLiteral("https://example.com/a.png")}};
    all.append(ChoicesMessage{QStringLiteral("ch-3"), carousel, {}});
    // Holds its kind as free text and its content as a raw JSON object, so both have to come back
    // unchanged without a typed structure to decode into.
    all.append(
        ChoicesMessage{QStringLiteral("ch-4"),
                       ZorbChoicesOther{QStringLiteral("listPicker"), QJsonObject{{QStringLiteral("k"), 1}}},
                       {}});
    all.append(FormMessage{QStringLiteral("fo-1"), sampleForm()});
    all.append(FormResponseMessage{QStringLiteral("fr-1"), QStringLiteral("form-9")});
    // The second record has neither of its two members set; the list must still come back with two
    // entries and not drop the empty one.
    all.append(FormResultMessage{QStringLiteral("fs-1"), QStringLiteral("form-9"), QStringLiteral("entry-3"),
                                 true,
                                 QList<FormRecord>{{QStringLiteral("r1"), QStringLiteral("Saved")}, {{}, {}}},
                                 QList<FormError>{{QStringLiteral("Email"), QStringLiteral("Invalid")}}});
    all.append(FormResultMessage{QStringLiteral("fs-2"), QStringLiteral("form-9"), {}, false, {}, {}});
    all.append(TypingIndicatorMessage{QStringLiteral("ty-1"), QStringLiteral("agent-7"),
                                      QStringLiteral("Dana"), true, 17});
    all.append(ParticipantJoinedMessage{sampleParticipant(ParticipantRole::agent)});
    all.append(ParticipantLeftMessage{sampleParticipant(ParticipantRole::chatbot)});
    all.append(EscalationStatusMessage{QStringLiteral("ag-1"), EscalationState::queued,
                                       QStringLiteral("Hold on"), EscalationQueueInfo{3, 120.5},
                                       EscalationAgentInfo{QStringLiteral("Dana"), QStringLiteral("human")},
                                       99});
    // The same kind as above with text, queue and agent details left out, so their absence is
    // coded as well.
    all.append(EscalationStatusMessage{QStringLiteral("ag-2"), EscalationState::completed, {}, {}, {}, 0});
    all.append(SystemStatusMessage{QStringLiteral("ss-1"), QStringLiteral("Reconnecting"),
                                   StatusSeverity::warning, SystemStatusType::connectionStatus, 5});
    all.append(MessageDeliveryStatus{QStringLiteral("m-5"), MessageDeliveryStatus::DeliveryStatus::read,
                                     1714555800999});
    all.append(QueuePositionMessage{QStringLiteral("qp-1"), 4, 7});
    all.append(QueuePositionMessage{QStringLiteral("qp-2"), {}, 0});
    all.append(RoutingResultMessage{QStringLiteral("rr-1"), true, 300});
    all.append(UserTranscriptionMessage{QStringLiteral("ut-1"), QStringLiteral("show my accounts")});
    all.append(UserTranscriptionChunk{QStringLiteral("uc-1"), QStringLiteral("show"), 1});
    return all;
}

} // namespace

// The class has no members and no setup slots. What the tests share comes from the free functions
// above, which build fresh values on each call, so a test can be run alone by name.
class TestEventCoding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyKindIsCovered();
    void roundTrip_data();
    void roundTrip();
    void fileRoundTripKeepsOrderAndSortsKeys();
    void messageTypeTexts();
    void readsHandWrittenFixture();
    void malformed_data();
    void malformed();
    void truncatedTextIsRejected();
    void textNotInUtf8IsRefusedWhole_data();
    void textNotInUtf8IsRefusedWhole();
    void topLevelMustBeAnArray();
    void deepValueIsRejected();
    void hugePayloadDecodes();
    void otherRecordsRoundTrip();
};

// A set counts each kind once, however many samples it has: the 36 samples give 26 kinds. The
// count is compared with the number of alternatives in the payload variant, so adding an
// alternative without a sample makes this fail.
void TestEventCoding::everyKindIsCovered() {
    QSet<int> kinds;
    for (const auto& message : everyKind())
        kinds.insert(static_cast<int>(message.kind()));
    QCOMPARE(kinds.size(), int(std::variant_size_v<AbstractResponseMessage::Payload>));
}

void TestEventCoding::roundTrip_data() {
    QTest::addColumn<AbstractResponseMessage>("message");
    // Type and id together name the row, which keeps several samples of one kind apart in the
    // output. newRow copies the name, so the temporary text may go away after the statement.
    for (const auto& message : everyKind())
        QTest::newRow(qPrintable(message.type() + QLatin1Char(' ') + message.id())) << message;
}

void TestEventCoding::roundTrip() {
    QFETCH(AbstractResponseMessage, message);
    // The members around the message are the same in every row; only the payload varies, so a
    // failing row points at the coding of that kind.
    const OrivexEvent event(1714555800123, QStringLiteral("origin-1"), QStringLiteral("trace-1"), 42,
                            message);
    const QJsonObject json = toJson(event);
    // The type text is stored inside the message object next to the payload members. The decoder
    // needs it to choose the payload, so it is checked before anything is decoded.
    QCOMPARE(json.value(QStringLiteral("message")).toObject().value(QStringLiteral("type")).toString(),
             message.type());
    // Through text, as a recording file would carry it.
    const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
    const OrivexEvent decoded = fromJson<OrivexEvent>(QJsonDocument::fromJson(text).object());
    QCOMPARE(decoded, event);
    // Read through the accessors as well, which have to find id and text in the decoded payload
    // just as in the source.
    QCOMPARE(decoded.message.id(), message.id());
    QCOMPARE(decoded.message.message(), message.message());
}

void TestEventCoding::fileRoundTripKeepsOrderAndSortsKeys() {
    QList<OrivexEvent> events;
    qint64 offset = 0;
    for (const auto& message : everyKind()) {
        // Timestamp and offset grow with each event, from 1000 and 0 upwards. No two events are
        // equal, so a swapped pair would show up in the list comparison.
        events.append(OrivexEvent(1000 + offset, QStringLiteral("o"), QStringLiteral("t"), offset, message));
        ++offset;
    }
    const QByteArray file = encodeEvents(events);
    QCOMPARE(decodeEvents(file), events);
    // Keys of every object are written in sorted order.
    const QByteArray first = encodeEvents({events.first()});
    // indexOf finds the first match, and the quotes in the search text keep it to a whole key.
    // Each check compares two neighbours, which together fix the order message, offset,
    // originEventId, timestamp, traceId.
    QVERIFY(first.indexOf("\"message\"") < first.indexOf("\"offset\""));
    QVERIFY(first.indexOf("\"offset\"") < first.indexOf("\"originEventId\""));
    QVERIFY(first.indexOf("\"originEventId\"") < first.indexOf("\"timestamp\""));
    QVERIFY(first.indexOf("\"timestamp\"") < first.indexOf("\"traceId\""));
    // Without a format argument the output is indented over several lines; compact output has to
    // be asked for.
    QVERIFY(first.contains('\n'));
    // A recording without events is valid and gives an empty list, unlike an empty text, which is
    // refused.
    QCOMPARE(decodeEvents("[]"), QList<OrivexEvent>{});
}

// These texts are what a recording stores and what the decoder looks up. Changing one would make
// recordings written before the change unreadable, since an unknown type is an error.
void TestEventCoding::messageTypeTexts() {
    QCOMPARE(AbstractResponseMessage(TextChunkMessage{}).type(), QStringLiteral("TextChunk"));
    QCOMPARE(AbstractResponseMessage(InformMessage{}).type(), QStringLiteral("Inform"));
    QCOMPARE(AbstractResponseMessage(ParticipantLeftMessage{}).type(), QStringLiteral("ParticipantLeft"));
    // The stored text differs from the C++ type name here, so it cannot be derived from the name.
    QCOMPARE(AbstractResponseMessage(EscalationStatusMessage{}).type(), QStringLiteral("AgentEscalation"));
    // Runs the lookup backwards for every sample: the text from type() has to lead to the same
    // kind again.
    for (const auto& message : everyKind())
        QCOMPARE(AbstractResponseMessage::typesFromRawValue(message.type()), std::optional(message.kind()));
    // The lookup is case-sensitive and gives no value for a text it does not know, leaving the
    // error to the caller.
    QCOMPARE(AbstractResponseMessage::typesFromRawValue(QStringLiteral("inform")), std::nullopt);
    QVERIFY(AbstractResponseMessage::isUserType(AbstractResponseMessage::Types::UserTranscriptionChunk));
    QVERIFY(!AbstractResponseMessage::isUserType(AbstractResponseMessage::Types::Inform));
    QCOMPARE(participantRoleRawValue(ParticipantRole::agent), QStringLiteral("agent"));
    QCOMPARE(participantRoleFromRawValue(QStringLiteral("chatbot")), std::optional(ParticipantRole::chatbot));
    QCOMPARE(streamingCapabilityRawValue(StreamingCapability::FlarionChunk), QStringLiteral("FlarionChunk"));
}

// Reads a recording that this code did not write. A round trip alone would not notice a key
// misspelt the same way in encoder and decoder; here the expected values are stated independently.
void TestEventCoding::readsHandWrittenFixture() {
    const auto events = decodeEvents(readFixture(QStringLiteral("fixtures/events/answer.json")));
    // Comes first because the lines below index up to events[3], and a shorter list would be read
    // past its end.
    QCOMPARE(events.size(), 4);
    QCOMPARE(events[0].message.kind(), AbstractResponseMessage::Types::ProgressIndicator);
    QCOMPARE(events[0].message.message(), std::optional<QString>(QStringLiteral("Looking up accounts")));
    const auto* chunk = events[1].message.asFlarionChunk();
    QVERIFY(chunk);
    QCOMPARE(chunk->flarionType, std::optional<QString>(QStringLiteral("flarion__textType")));
    // A streamed piece stays the text it was, even though it looks like the start of an object.
    QCOMPARE(chunk->value.stringValue(), std::optional<QString>(QStringLiteral("{\"text\":\"Hi")));
    const auto* inform = events[2].message.asInform();
    QVERIFY(inform);
    QCOMPARE(inform->feedbackId, std::optional<QString>(QStringLiteral("fb-7")));
    QVERIFY(inform->isContentSafe);
    QCOMPARE(inform->result->size(), 1);
    // Goes from the first result entry to its JSON value, then through value() to a QVariantMap,
    // where "text" is looked up.
    QCOMPARE(inform->result->first().value.value().toMap().value(QStringLiteral("text")).toString(),
             QStringLiteral("Hi there"));
    QCOMPARE(events[2].offset, 2);
    QCOMPARE(events[3].message.kind(), AbstractResponseMessage::Types::EndOfTurn);
    QCOMPARE(events[3].timestamp, 1714555800300);
}

// Each row gives a text, the exact path of the fault and a part of the reason. In a path $ is the
// whole document, [n] an element counted from 0 and .name a member, so $[0].message.offset is the
// offset of the first event's message.
void TestEventCoding::malformed_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reasonFragment");

    // Puts a message into an event that is otherwise complete, so the message is the only thing
    // left to fail and the expected paths begin with $[0].message.
    const auto event = [](const char* message) {
        return QByteArray(R"([{"timestamp":1,"originEventId":"o","traceId":"t","offset":0,"message":)") +
               message + "}]";
    };
    // For a missing member the path names the member itself, not the object that lacks it.
    QTest::newRow("missing event field")
        << QByteArray(R"([{"timestamp":1,"traceId":"t","offset":0,"message":{"type":"EndOfTurn","id":"e"}}])")
        << QStringLiteral("$[0].originEventId") << QStringLiteral("missing required field");
    QTest::newRow("missing message")
        << QByteArray(R"([{"timestamp":1,"originEventId":"o","traceId":"t","offset":0}])")
        << QStringLiteral("$[0].message") << QStringLiteral("missing required field \"message\"");
    QTest::newRow("missing payload field")
        << event(R"({"type":"TextChunk","id":"x","offset":1})") << QStringLiteral("$[0].message.message")
        << QStringLiteral("missing required field");
    QTest::newRow("wrong type offset string")
        << event(R"({"type":"TextChunk","id":"x","message":"a","offset":"1"})")
        << QStringLiteral("$[0].message.offset") << QStringLiteral("expected an integer, found a string");
    // 1.5 is refused and not rounded, so a faulty offset cannot quietly turn into a neighbouring
    // one.
    QTest::newRow("fractional offset")
        << event(R"({"type":"TextChunk","id":"x","message":"a","offset":1.5})")
        << QStringLiteral("$[0].message.offset") << QStringLiteral("expected an integer");
    // 1e19 is a whole number but lies above the qint64 limit of about 9.22e18, so it is reported
    // like any other value that is not an integer.
    QTest::newRow("offset beyond 64 bits")
        << event(R"({"type":"TextChunk","id":"x","message":"a","offset":1e19})")
        << QStringLiteral("$[0].message.offset") << QStringLiteral("expected an integer");
    QTest::newRow("wrong type id") << event(R"({"type":"EndOfTurn","id":5})")
                                   << QStringLiteral("$[0].message.id")
                                   << QStringLiteral("expected a string, found a number");
    QTest::newRow("message not an object") << event(R"("EndOfTurn")") << QStringLiteral("$[0].message")
                                           << QStringLiteral("expected an object, found a string");
    QTest::newRow("unknown kind") << event(R"({"type":"Telepathy","id":"x"})")
                                  << QStringLiteral("$[0].message.type")
                                  << QStringLiteral("unknown message type \"Telepathy\"");
    QTest::newRow("kind is case-sensitive")
        << event(R"({"type":"textChunk","id":"x","message":"a","offset":1})")
        << QStringLiteral("$[0].message.type") << QStringLiteral("unknown message type");
    // Text outside the enum is an error and does not fall back to a default role.
    QTest::newRow("unknown enum value")
        << event(R"({"type":"ParticipantJoined","id":"p","participantRole":"wizard","timestamp":1})")
        << QStringLiteral("$[0].message.participantRole") << QStringLiteral("unknown value \"wizard\"");
    // The first entry is complete, so the index in the path has to be 1 and not merely point at
    // the list.
    QTest::newRow("nested list element")
        << event(
               R"({"type":"Inform","id":"i","isContentSafe":true,"message":"m","result":[{"type":"a","value":1},{"value":2}]})")
        << QStringLiteral("$[0].message.result[1].type") << QStringLiteral("missing required field");
    QTest::newRow("bad date")
        << event(
               R"({"type":"Choices","id":"c","choices":{"kind":"buttons","text":"t","optionItems":[],"timestamp":"yesterday"}})")
        << QStringLiteral("$[0].message.choices.timestamp") << QStringLiteral("expected an ISO 8601 date");
    // The field object is empty, and identifier is pinned as the missing member that gets
    // reported.
    QTest::newRow("form field type")
        << event(R"({"type":"Form","id":"f","form":{"type":"preChat","fields":[{}]}})")
        << QStringLiteral("$[0].message.form.fields[0].identifier")
        << QStringLiteral("missing required field");
    // The first event is fine, yet the call still fails as a whole: readable events before the
    // fault are not returned.
    QTest::newRow("second event")
        << QByteArray(
               R"([{"timestamp":1,"originEventId":"o","traceId":"t","offset":0,"message":{"type":"EndOfTurn","id":"e"}},7])")
        << QStringLiteral("$[1]") << QStringLiteral("expected an object, found a number");
}

void TestEventCoding::malformed() {
    QFETCH(QByteArray, json);
    QFETCH(QString, path);
    QFETCH(QString, reasonFragment);
    try {
        decodeEvents(json);
        // Reached only if decodeEvents returns normally. An exception of another type is not
        // caught below and fails the test too.
        QFAIL("malformed input was accepted");
    } catch (const EventCodingError& error) {
        QCOMPARE(error.path(), path);
        // Only a part of the reason is compared, so its wording may grow around the fragment,
        // while the path above must match exactly.
        QVERIFY2(error.reason().contains(reasonFragment), qPrintable(error.reason()));
        // The description has to contain the path, so a caller that shows only this text still
        // tells where the fault is.
        QVERIFY(error.localizedDescription().contains(path));
    }
}

void TestEventCoding::truncatedTextIsRejected() {
    const QByteArray whole = readFixture(QStringLiteral("fixtures/events/answer.json"));
    // The cuts run from a single byte to nearly the whole text. Taking off two bytes at the end
    // also removes the closing bracket when the file ends in a line break, where taking off one
    // would leave valid JSON.
    for (const qsizetype cut : {qsizetype(1), whole.size() / 3, whole.size() / 2, whole.size() - 2}) {
        try {
            decodeEvents(whole.left(cut));
            QFAIL("truncated text was accepted");
        } catch (const EventCodingError& error) {
            // A syntax error belongs to the text as a whole, so the path stays at $ however far
            // the text was readable.
            QCOMPARE(error.path(), QStringLiteral("$"));
            QVERIFY2(error.reason().startsWith(QStringLiteral("not valid JSON")), qPrintable(error.reason()));
        }
    }
    QVERIFY_THROWS_EXCEPTION(EventCodingError, decodeEvents(QByteArray()));
}

namespace {
// A text event as a recording holds it, with `text` as its raw bytes.
QByteArray textEventJson(const QByteArray& id, const QByteArray& text) {
    // Joined as bytes with no escaping, because going through QString or QJsonObject would replace
    // the invalid sequences that the tests want to keep. Text passed in must therefore contain no
    // quotes, backslashes or control characters.
    return R"({"timestamp":1,"originEventId":"o","traceId":"t","offset":0,"message":{"type":"TextChunk","id":")" +
           id + R"(","message":")" + text + R"(","offset":0}})";
}
} // namespace

void TestEventCoding::textNotInUtf8IsRefusedWhole_data() {
    QTest::addColumn<QList<QByteArray>>("texts");
    const QByteArray fine = "caf\xc3\xa9";
    // The faulty event stands between two good ones, so neither a good start nor a good end may
    // save the recording.
    QTest::newRow("middle one") << QList<QByteArray>{fine, "bad \xff byte", "three"};
    // \xc3 opens a two-byte sequence, but the closing quote of the JSON string follows in place of
    // the second byte.
    QTest::newRow("first one, cut sequence") << QList<QByteArray>{"\xc3", fine, "x"};
    // \xed\xa0\x80 would be the surrogate U+D800, which UTF-8 does not allow, and \xc0\xaf is an
    // overlong form of the slash. Both look like well-formed sequences if only the lead and
    // continuation bits are checked.
    QTest::newRow("two of them, a surrogate encoded")
        << QList<QByteArray>{fine, "\xed\xa0\x80", "y", "\xc0\xaf"};
    // \xfe occurs nowhere in UTF-8, and \x80 is a continuation byte with no lead byte before it.
    QTest::newRow("all of them") << QList<QByteArray>{"\xfe", "\x80"};
}

// One event whose bytes are not UTF-8 makes the whole recording unreadable:
// nothing of it is decoded, the error names the encoding.
void TestEventCoding::textNotInUtf8IsRefusedWhole() {
    QFETCH(QList<QByteArray>, texts);
    QByteArray json = "[\n";
    // The separator goes before each event except the first, so the list has no trailing comma
    // that would make it invalid for another reason.
    for (qsizetype i = 0; i < texts.size(); ++i)
        json += (i > 0 ? ",\n" : "") + textEventJson("e" + QByteArray::number(i), texts[i]);
    json += "\n]";
    try {
        const QList<OrivexEvent> events = decodeEvents(json);
        QFAIL(qPrintable(u"decoded %1 events of a text that is not UTF-8"_s.arg(events.size())));
    } catch (const EventCodingError& error) {
        QVERIFY2(error.localizedDescription().contains(u"not valid JSON"_s),
                 qPrintable(error.localizedDescription()));
    }

    // The same recording in valid UTF-8 decodes whole.
    QByteArray whole = "[\n";
    // Same frame, ids and number of events as above with only the texts replaced, which shows that
    // the bytes caused the refusal and not the way the text was put together.
    for (qsizetype i = 0; i < texts.size(); ++i)
        whole += (i > 0 ? ",\n" : "") + textEventJson("e" + QByteArray::number(i), "fine");
    whole += "\n]";
    QCOMPARE(decodeEvents(whole).size(), texts.size());
}

void TestEventCoding::topLevelMustBeAnArray() {
    try {
        // Valid JSON with a plausible key is still refused: the events are not searched for inside
        // an object.
        decodeEvents(R"({"events":[]})");
        QFAIL("an object was accepted as the top level");
    } catch (const EventCodingError& error) {
        QCOMPARE(error.path(), QStringLiteral("$"));
        QVERIFY(error.reason().contains(QStringLiteral("expected an array of events")));
    }
}

void TestEventCoding::deepValueIsRejected() {
    // Builds 200 opening brackets, a 1 and 200 closing brackets, a correct JSON text that is
    // merely too deep.
    QByteArray deep;
    for (int i = 0; i < 200; ++i)
        deep += "[";
    deep += "1";
    for (int i = 0; i < 200; ++i)
        deep += "]";
    const QByteArray json =
        R"([{"timestamp":1,"originEventId":"o","traceId":"t","offset":0,"message":{"type":"FlarionChunk","id":"f","offset":0,"value":)" +
        deep + "}}]";
    try {
        decodeEvents(json);
        QFAIL("a value nested 200 levels deep was accepted");
    } catch (const EventCodingError& error) {
        // The path shows which check refused it. A parser error would be reported at $ as "not
        // valid JSON", whereas here the text was parsed and the value itself was found too deep.
        QCOMPARE(error.path(), QStringLiteral("$[0].message.value"));
        QVERIFY(error.reason().contains(QStringLiteral("nested deeper")));
    }
    // Within the bound it decodes.
    QByteArray shallow = QByteArray(20, '[') + "true" + QByteArray(20, ']');
    // Twenty lists around true. Together with the case above this needs the bound to be at least
    // 20 and below 200.
    const auto ok = decodeEvents(
        R"([{"timestamp":1,"originEventId":"o","traceId":"t","offset":0,"message":{"type":"FlarionChunk","id":"f","offset":0,"value":)" +
        shallow + "}}]");
    QCOMPARE(ok.size(), 1);
}

void TestEventCoding::hugePayloadDecodes() {
    // A 4 MiB text chunk and 20000 events in one file.
    const QString bigText(4 * 1024 * 1024, QLatin1Char('x'));
    // The big event is number 0 and the loop adds numbers 1 to 19999, which makes 20000 in all.
    QList<OrivexEvent> events{OrivexEvent(1, QStringLiteral("o"), QStringLiteral("t"), 0,
                                          TextChunkMessage{QStringLiteral("big"), bigText, 0})};
    for (int i = 1; i < 20000; ++i)
        events.append(OrivexEvent(i, QStringLiteral("o"), QStringLiteral("t"), i,
                                  TextChunkMessage{QStringLiteral("c"), QStringLiteral("w "), i}));
    // Compact output spares the indentation of 20000 events. It also shows that decoding does not
    // depend on the layout of the text.
    const auto decoded = decodeEvents(encodeEvents(events, QJsonDocument::Compact));
    QCOMPARE(decoded.size(), events.size());
    // The big text is compared by length and the last event in full; the events between them are
    // covered by the count alone.
    QCOMPARE(decoded.first().message.asTextChunk()->message.size(), bigText.size());
    QCOMPARE(decoded.last(), events.last());
}

void TestEventCoding::otherRecordsRoundTrip() {
    // One variable has no value and the other has the value null. The two mean different things
    // and must not merge in the JSON.
    const OrivexVariable absent(QStringLiteral("currentPageType"), QStringLiteral("Text"), std::nullopt);
    const OrivexVariable null(QStringLiteral("currentRecordId"), QStringLiteral("Text"),
                              JSEncodableValue::null());
    QCOMPARE(fromJson<OrivexVariable>(toJson(absent)), absent);
    QCOMPARE(fromJson<OrivexVariable>(toJson(null)), null);
    // States the difference directly: the decoded variable still has a value, and that value is
    // null.
    QVERIFY(fromJson<OrivexVariable>(toJson(null)).value.has_value());

    const AgentInfo agent(QStringLiteral("employee"), QStringLiteral("0Xx1"), QStringLiteral("desc"),
                          QStringLiteral("Agent"), true, false, std::nullopt);
    // Compared member by member, because AgentInfo counts as equal by id alone and a plain
    // comparison would not notice a lost label or flag.
    const AgentInfo back = fromJson<AgentInfo>(toJson(agent));
    QCOMPARE(back.agentId, agent.agentId);
    QCOMPARE(back.label, agent.label);
    QCOMPARE(back.isDefault, agent.isDefault);
    QCOMPARE(back.stopRecPrompts, agent.stopRecPrompts);
    // This flag was never set and has to stay absent; coming back as false would be a different
    // answer.
    QCOMPARE(back.stopWelcomePrompts, std::optional<bool>());
    // The form is coded here without a message around it, so its conversion has to work on its own
    // as well.
    QCOMPARE(fromJson<ZorbForm>(toJson(sampleForm())), sampleForm());
}

// Defines main(), so these tests need an executable of their own, separate from any other test
// source that does the same.
QTEST_GUILESS_MAIN(TestEventCoding)
#include "tst_eventcoding.moc"
