/*
 * Checks how MessagingComponentTypeMapper turns choices, inform results and forms from the service
 * into an OrivexMessage with a single component. The mapping tests build a service message by
 * hand, pass it to a temporary mapper and compare the text, actions and component properties that
 * come back. Shared helpers check what the different kinds of message have in common, and the
 * tests add what is special to one kind. The last test covers the static functions that decide
 * whether an inform message belongs to this mapper and which component definition it gets. The
 * tests share no state, so they can run in any order.
 */
#include "agentservice/AbstractResponseMessage.h"
#include "core/OriVexLocalization.h"
#include "engine/MessagingComponentTypeMapper.h"

#include <QtTest>

using namespace Orivex;
using namespace OrivexService;

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Leaves the two optional fields of the title item unset, so the mapped data of such an option
// holds nothing but its title.
ZorbOptionItem option(const char* id, const char* title) {
    return ZorbOptionItem{s(id), ZorbTitleItem{s(title), {}, {}}};
}

// A failed check marks the running test as failed but returns only from this helper. The calling
// test carries on with its own checks.
void verifyChannelMessage(const OrivexMessage& message, const QString& responseId) {
    QCOMPARE(message.responseId, responseId);
    QCOMPARE(message.state, OrivexMessageState::finished());
    QVERIFY(!message.isUserMessage && !message.isWelcomeMessage && !message.shouldShowChatStatus);
    // The mapper stamps the message with the current time, so the test can only ask for a value
    // within five seconds of now.
    QVERIFY(qAbs(message.timestamp - QDateTime::currentMSecsSinceEpoch()) < 5000);
    QCOMPARE(message.components.size(), 1);
    QVERIFY(!message.components.first().id.isNull());
    QVERIFY(message.components.first().subComponents.isEmpty());
}

// Quick replies and the carousel need one Submit action to send the selection. Plain buttons have
// none, which their own test checks.
void verifySubmit(const QList<Action>& actions) {
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.first().actionType, OrivexActionType::Submit);
    // Compares with the looked-up label rather than fixed words, so a changed translation does not
    // break the test.
    QCOMPARE(actions.first().actionLabel, OriVexLocalization::lookup(s("QX_SUBMIT")));
    // The attributes are not an empty map: they hold one entry whose key and value are both empty,
    // and the two maps do not compare equal.
    QCOMPARE(actions.first().actionAttributes, (QVariantMap{{QString(), QString()}}));
}
} // namespace

class MessagingMapperTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buttons();
    void buttonsWithoutOptions();
    void quickReplies();
    void timestampFormat_data();
    void timestampFormat();
    void carousel();
    void unknownChoices();
    void informResult();
    void informResultExternalMarksWin();
    void informWithoutResults();
    void form();
    void routeSelection();
};

void MessagingMapperTest::buttons() {
    // There is no timestamp here, which is why the property entry checked below is an empty
    // string.
    ZorbChoicesButtons buttons{s("Pick one"), {option("o1", "First"), option("o2", "Second")}, std::nullopt};
    const OrivexMessage message =
        MessagingComponentTypeMapper().mapChoices(ChoicesMessage{s("ch1"), buttons, {}});
    verifyChannelMessage(message, s("ch1"));
    QCOMPARE(message.message.value_or(QString()), s("Pick one"));
    QVERIFY(message.actions.isEmpty());
    QCOMPARE(message.properties, (QVariantMap{{s("inReplyToMessageId"), s("ch1")}}));

    const OrivexComponent& component = message.components.first();
    QCOMPARE(component.definition, s("marvane/button"));
    // The four entries are name, esType, property and value, all read below. The size check
    // catches any extra one.
    QCOMPARE(component.properties.size(), 4);
    QCOMPARE(component.properties.value(s("name")).toString(), s("ch1"));
    QCOMPARE(component.properties.value(s("esType")).toString(), QString());
    QCOMPARE(component.properties.value(s("property")).toString(), QString());
    const QVariantList items = component.properties.value(s("value")).toList();
    QCOMPARE(items.size(), 2);
    // Items keep the order of the options, so index 1 is the option with id o2.
    QCOMPARE(items[1].toMap().value(s("id")).toString(), s("o2"));
    QCOMPARE(items[1].toMap().value(s("data")).toMap(), (QVariantMap{{s("title"), s("Second")}}));
}

void MessagingMapperTest::buttonsWithoutOptions() {
    const OrivexMessage message = MessagingComponentTypeMapper().mapChoices(
        ChoicesMessage{s("ch0"), ZorbChoicesButtons{s("Nothing"), {}, {}}, {}});
    QCOMPARE(message.components.first().definition, s("marvane/button"));
    QVERIFY(message.components.first().properties.value(s("value")).toList().isEmpty());
    // toList() also returns an empty list for a missing value. The type check proves that the
    // entry is there and really holds a list.
    QCOMPARE(message.components.first().properties.value(s("value")).typeId(), QMetaType::QVariantList);
    QVERIFY(message.actions.isEmpty());
}

void MessagingMapperTest::quickReplies() {
    ZorbChoicesQuickReplies replies{s("Yes or no?"), {option("y", "Yes"), option("n", "No")}, std::nullopt};
    const OrivexMessage message =
        MessagingComponentTypeMapper().mapChoices(ChoicesMessage{s("q1"), replies, {}});
    verifyChannelMessage(message, s("q1"));
    // Quick replies differ from buttons in the component definition and in the added Submit
    // action. The options themselves are mapped to items in the same way.
    QCOMPARE(message.components.first().definition, s("marvane/radioGroup"));
    QCOMPARE(message.message.value_or(QString()), s("Yes or no?"));
    verifySubmit(message.actions);
    const QVariantList items = message.components.first().properties.value(s("value")).toList();
    QCOMPARE(items[0].toMap().value(s("id")).toString(), s("y"));
}

void MessagingMapperTest::timestampFormat_data() {
    QTest::addColumn<QDateTime>("timestamp");
    QTest::addColumn<QString>("expected");
    // The 750 milliseconds are cut off: the expected text stops at whole seconds.
    QTest::newRow("utc") << QDateTime(QDate(2024, 5, 1), QTime(9, 30, 0, 750), Qt::UTC)
                         << s("2024-05-01T09:30:00Z");
    // The offset of 7200 seconds is two hours, so 11:30 local time becomes 09:30 in UTC.
    QTest::newRow("offset converted")
        << QDateTime(QDate(2024, 5, 1), QTime(11, 30), Qt::OffsetFromUTC, 7200) << s("2024-05-01T09:30:00Z");
    // An invalid date gives an empty string, the same result as no date at all.
    QTest::newRow("invalid") << QDateTime() << QString();
}

void MessagingMapperTest::timestampFormat() {
    QFETCH(QDateTime, timestamp);
    QFETCH(QString, expected);
    QCOMPARE(MessagingComponentTypeMapper::timestampFormat(timestamp), expected);
    // Sends the same timestamp through a whole mapping to show that the formatted text ends up in
    // the component's property entry.
    ZorbChoicesButtons buttons{s("t"), {}, timestamp};
    const OrivexMessage message =
        MessagingComponentTypeMapper().mapChoices(ChoicesMessage{s("c"), buttons, {}});
    QCOMPARE(message.components.first().properties.value(s("property")).toString(), expected);
    QCOMPARE(MessagingComponentTypeMapper::timestampFormat(std::nullopt), QString());
}

void MessagingMapperTest::carousel() {
    ZorbChoicesCarousel carousel;
    // The three items cover the steps by which an item gets its id: the first interaction's id,
    // then the subtitle, then the word unknown.
    ZorbTitleItemWithInteractions withInteraction{ZorbTitleItem{s("A"), s("subA"), s("img2")},
                                                  {option("pick-a", "Pick")}};
    // No image in the list has the id none, so this item tests a reference that cannot be
    // resolved.
    ZorbTitleItemWithInteractions withSubtitle{ZorbTitleItem{s("B"), s("subB"), s("none")}, {}};
    ZorbTitleItemWithInteractions bare{ZorbTitleItem{s("C"), std::nullopt, std::nullopt}, {}};
    carousel.items = {withInteraction, withSubtitle, bare};
    // The first item refers to img2, which is second in this list. Matching by position instead of
    // by id would give it the address of img1.
    carousel.images = QList<ZorbImageAsset>{{s("img1"), s("https://x.test/1.png")},
                                            {s("img2"), s("https://x.test/2.png")},
                                            {s("img3"), s("https://x.test/3.png")}};
    const OrivexMessage message =
        MessagingComponentTypeMapper().mapChoices(ChoicesMessage{s("car"), carousel, {}});
    verifyChannelMessage(message, s("car"));
    QVERIFY(!message.message.has_value());
    verifySubmit(message.actions);
    const OrivexComponent& component = message.components.first();
    QCOMPARE(component.definition, s("marvane/carousel"));
    // One entry more than the buttons have: the alignment checked below.
    QCOMPARE(component.properties.size(), 5);
    QCOMPARE(component.properties.value(s("actionButtonAlignment")).toString(), s("center"));

    const QVariantList items = component.properties.value(s("value")).toList();
    QCOMPARE(items.size(), 3);
    // The id comes from the interaction, while the title comes from the item: A, not Pick.
    QCOMPARE(items[0].toMap().value(s("id")).toString(), s("pick-a"));
    QCOMPARE(items[0].toMap().value(s("data")).toMap().value(s("imageURL")).toString(),
             s("https://x.test/2.png"));
    QCOMPARE(items[0].toMap().value(s("data")).toMap().value(s("title")).toString(), s("A"));
    QCOMPARE(items[1].toMap().value(s("id")).toString(), s("subB"));
    // An unresolved image keeps its key with an invalid value. Both checks are needed, because
    // value() returns an invalid variant for a missing key too.
    QVERIFY(items[1].toMap().value(s("data")).toMap().contains(s("imageURL")));
    QVERIFY(!items[1].toMap().value(s("data")).toMap().value(s("imageURL")).isValid());
    QCOMPARE(items[2].toMap().value(s("id")).toString(), s("unknown"));

    // Without any image list, even the first item loses the address it had before, but its
    // imageURL key stays.
    carousel.images.reset();
    const OrivexMessage noImages =
        MessagingComponentTypeMapper().mapChoices(ChoicesMessage{s("car"), carousel, {}});
    const QVariantMap firstData = noImages.components.first()
                                      .properties.value(s("value"))
                                      .toList()
                                      .first()
                                      .toMap()
                                      .value(s("data"))
                                      .toMap();
    QVERIFY(firstData.contains(s("imageURL")));
    QVERIFY(!firstData.value(s("imageURL")).isValid());
}

void MessagingMapperTest::unknownChoices() {
    const ChoicesMessage choices{s("x"), ZorbChoicesOther{s("listPicker"), QJsonValue()}, {}};
    // The flag is set only if the expected exception type arrives with the expected error code.
    // When nothing is thrown it stays false, and the check after the block fails.
    bool threw = false;
    try {
        MessagingComponentTypeMapper().mapChoices(choices);
    } catch (const MessagingComponentTypeMappingException& error) {
        threw = error.error() == MessagingComponentTypeMappingError::UnknownChoicesType;
    }
    QVERIFY(threw);
}

void MessagingMapperTest::informResult() {
    InformMessage inform;
    inform.id = s("inf1");
    inform.message = s("Your case");
    // Only the first result feeds the component. It brings name, esType and caseNumber, and the
    // mapper adds property, which makes the four entries counted at the end.
    inform.result = QList<SourceTypeMessage>{
        SourceTypeMessage(s("zorb:caseCard"), std::nullopt,
                          JSEncodableValue::from(QVariantMap{{s("name"), s("own name")},
                                                             {s("esType"), s("own type")},
                                                             {s("caseNumber"), s("00001")}})
                              .value()),
        SourceTypeMessage(s("zorb:ignored"), std::nullopt, JSEncodableValue::string(s("second")))};
    const OrivexMessage message =
        MessagingComponentTypeMapper().mapInformResult(inform, s("marvane/caseCard"), {});
    verifyChannelMessage(message, s("inf1"));
    QCOMPARE(message.message.value_or(QString()), s("Your case"));
    // Unlike choices and forms, an inform message gets no inReplyToMessageId.
    QVERIFY(message.properties.isEmpty());
    QVERIFY(message.actions.isEmpty());
    const OrivexComponent& component = message.components.first();
    QCOMPARE(component.definition, s("marvane/caseCard"));
    // The result's own name and type replace the defaults, which would be the message id inf1 and
    // the source type zorb:caseCard.
    QCOMPARE(component.properties.value(s("name")).toString(), s("own name"));
    QCOMPARE(component.properties.value(s("esType")).toString(), s("own type"));
    QCOMPARE(component.properties.value(s("property")).toString(), QString());
    QCOMPARE(component.properties.value(s("caseNumber")).toString(), s("00001"));
    QCOMPARE(component.properties.size(), 4);
}

void MessagingMapperTest::informResultExternalMarksWin() {
    InformMessage inform;
    inform.id = s("inf2");
    inform.result = QList<SourceTypeMessage>{SourceTypeMessage(
        s("zorb:card"), std::nullopt,
        JSEncodableValue::from(QVariantMap{{s("validationFailureChunk"), s("false")}}).value())};
    // The three entries show the three outcomes: the first overrides the result's own false, the
    // second is added although the result lacks it, and the third is left out because its key is
    // not one the mapper copies.
    const QMap<QString, QString> external{{s("validationFailureChunk"), s("true")},
                                          {s("validationFailureChunkReason"), s("policy")},
                                          {s("other"), s("not copied")}};
    const OrivexMessage message = MessagingComponentTypeMapper().mapInformResult(inform, s("card"), external);
    const QVariantMap& properties = message.components.first().properties;
    QCOMPARE(properties.value(s("validationFailureChunk")).toString(), s("true"));
    QCOMPARE(properties.value(s("validationFailureChunkReason")).toString(), s("policy"));
    QVERIFY(!properties.contains(s("other")));
    // This result has no esType of its own, so the source type fills it.
    QCOMPARE(properties.value(s("esType")).toString(), s("zorb:card"));
}

void MessagingMapperTest::informWithoutResults() {
    InformMessage inform;
    inform.id = s("inf3");
    // The result list was never set, yet the mapper still returns a component with the default
    // entries. The name falls back to the message id, and there is no source type to fill esType.
    const OrivexMessage message = MessagingComponentTypeMapper().mapInformResult(inform, s("card"), {});
    const QVariantMap& properties = message.components.first().properties;
    QCOMPARE(properties,
             (QVariantMap{{s("name"), s("inf3")}, {s("esType"), QString()}, {s("property"), QString()}}));
}

void MessagingMapperTest::form() {
    FormMessage formMessage;
    formMessage.id = s("form1");
    formMessage.form.title = s("Contact details");
    const OrivexMessage message = MessagingComponentTypeMapper().mapForm(formMessage);
    verifyChannelMessage(message, s("form1"));
    QVERIFY(!message.message.has_value());
    QVERIFY(message.actions.isEmpty());
    // The message refers to the form's own id, just as mapped choices refer to theirs.
    QCOMPARE(message.properties, (QVariantMap{{s("inReplyToMessageId"), s("form1")}}));
    const OrivexComponent& component = message.components.first();
    QCOMPARE(component.definition, s("marvane/formLink"));
    QCOMPARE(component.properties.value(s("formId")).toString(), s("form1"));
    QCOMPARE(component.properties.value(s("esType")).toString(),
             AbstractResponseMessage::rawValue(AbstractResponseMessage::Types::Form));
    // The form travels as a whole inside the variant and is read back as a ZorbForm, not as a map
    // of its fields.
    QCOMPARE(component.properties.value(s("form")).value<ZorbForm>(), formMessage.form);
    QCOMPARE(component.properties.size(), 5);
}

void MessagingMapperTest::routeSelection() {
    InformMessage inform;
    QVERIFY(!MessagingComponentTypeMapper::isMessagingChannelResult(inform));
    // A list that is set but empty is a different case from one that is absent, and neither may
    // select this mapper.
    inform.result = QList<SourceTypeMessage>{};
    QVERIFY(!MessagingComponentTypeMapper::isMessagingChannelResult(inform));
    // The second entry would qualify by itself. The answer is still no, so a matching entry
    // further down the list is not enough.
    inform.result =
        QList<SourceTypeMessage>{SourceTypeMessage(s("flarion__textType"), {}, JSEncodableValue()),
                                 SourceTypeMessage(s("zorb:x"), {}, JSEncodableValue())};
    QVERIFY(!MessagingComponentTypeMapper::isMessagingChannelResult(inform));
    inform.result =
        QList<SourceTypeMessage>{SourceTypeMessage(s("zorb:marvane/card"), {}, JSEncodableValue())};
    QVERIFY(MessagingComponentTypeMapper::isMessagingChannelResult(inform));
    // The definition is the source type without its zorb: prefix, so zorb:marvane/card becomes
    // marvane/card.
    QCOMPARE(MessagingComponentTypeMapper::messagingChannelDefinition(inform), s("marvane/card"));
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(MessagingMapperTest)
#include "tst_messagingmapper.moc"
