// The message transformer: content-hash cache and its lifetime, rows kept for
// every message still in the list, in-place updates of streamed rows, the
// list operations (form-update messages, carried-over status rows, order,
// welcome filter), attachments, form links with their saved data and
// defaults, and form-submission updates applied once.

#include "core/OriVexLocalization.h"
#include "messages/MessageTransformer.h"

#include <QSignalSpy>
#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

// Each call draws a new UUID, so two components with the same definition and properties still
// differ in their id. A test that needs two equal messages therefore copies a whole message
// instead of building it twice, as contentHashInputs does.
OrivexComponent component(const QString& definition, QVariantMap properties = {}) {
    return OrivexComponent{QUuid::createUuid(), definition, std::move(properties), {}};
}

// The message is finished, which makes its row one the transformer caches. Timestamps are in
// milliseconds: the content record test turns 5'999 into 5 seconds. Tests that depend on order
// pass their own timestamp, because the default gives every message the same one.
OrivexMessage agentMessage(const QString& id, const QString& text, qint64 timestamp = 1'000'000) {
    OrivexMessage message;
    message.responseId = id;
    message.message = text;
    message.state = OrivexMessageState::finished();
    message.timestamp = timestamp;
    return message;
}

// The offset goes into both the state and the "offset" property. The two can be set apart:
// lateOrBackwardUpdatesLeaveTheRow removes just the property to get a chunk that has no offset for
// the ordering check.
OrivexMessage streaming(const QString& id, const QString& text, qint64 offset) {
    OrivexMessage message = agentMessage(id, text);
    message.state = OrivexMessageState::streamingText(offset);
    message.properties.insert(u"offset"_s, offset);
    return message;
}

OrivexService::ZorbForm form(OrivexService::ZorbFormType type,
                             QList<OrivexService::ZorbFormField> fields = {},
                             std::optional<QString> title = std::nullopt) {
    OrivexService::ZorbForm result;
    result.type = type;
    result.fields = std::move(fields);
    result.title = std::move(title);
    return result;
}

// Builds a row that carries a form and no text. Without a form id the "formId" property is left
// out altogether rather than set to an empty string, which is the case where the transformer binds
// no form callbacks.
OrivexMessage formLinkMessage(const QString& id, const OrivexService::ZorbForm& zorbForm,
                              std::optional<QString> formId) {
    OrivexMessage message = agentMessage(id, QString());
    // agentMessage has stored an empty string; the reset turns that into an absent text.
    message.message.reset();
    QVariantMap properties{{u"form"_s, QVariant::fromValue(zorbForm)}};
    if (formId)
        properties.insert(u"formId"_s, *formId);
    message.components.append(component(u"marvane/formLink"_s, properties));
    return message;
}

// The "formId" here is the response id of the message that shows the form, not the id the form
// link itself carries. In formUpdatesAreAppliedOnce the update names "form-row" while the link's
// own form id is "F1".
OrivexMessage formUpdate(const QString& id, const QString& formId, const QString& state,
                         QVariantMap extra = {}) {
    OrivexMessage message;
    message.responseId = id;
    message.state = OrivexMessageState::finished();
    message.properties = extra;
    // The state and form id are inserted after the extra properties were copied, so they win if a
    // caller passes the same keys.
    message.properties.insert(u"formSubmissionState"_s, state);
    message.properties.insert(u"formId"_s, formId);
    return message;
}

// Stands in for the host's form sheet and records what the transformer asks of it. Tests read how
// often a form was presented and which submission flags arrived, without a real sheet on screen.
class RecordingPresenter : public FormSheetPresenter {
public:
    QStringList presented;
    int clears = 0;
    bool hasOnClose = false;
    std::function<void()> onClose;
    QList<std::pair<bool, bool>> flags;

    void presentForm(ChatMessageFormData*, const QVariantMap&, const QString& title, bool isSecure,
                     bool) override {
        // The suffix makes a secure presentation visible in the recorded title, so comparing the
        // list with the plain title also proves that the form was presented as not secure.
        presented.append(title + (isSecure ? u" (secure)"_s : QString()));
    }
    void setActiveFormSubmissionFlags(bool submitting, bool success) override {
        flags.append({submitting, success});
    }
    void setOnCloseActiveForm(std::function<void()> close) override {
        hasOnClose = bool(close);
        onClose = std::move(close);
    }
    void clearActiveForm() override { ++clears; }
};

// A clock the tests move by hand, counting milliseconds. The returned function reads the member
// through this, so a change to now shows at the next call, and the Clock has to outlive the
// transformer that uses it. The tests declare it before the transformer for that reason.
struct Clock {
    qint64 now = 1'700'000'000'000;
    std::function<qint64()> function() {
        return [this] { return now; };
    }
};

} // namespace

// The test slots share no state: each one builds its own transformer, so cache contents and
// counters start from nothing. A slot whose name ends in _data supplies the rows for the slot of
// the same name without that ending.
class TestMessageTransformer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unchangedMessageGetsTheSameRow();
    void rowLeavingTheListExpiresAfterItsLifetime();
    void contentHashInputs_data();
    void contentHashInputs();
    void evictionSparesRowsStillListed();
    void streamedMessageUpdatesItsRowInPlace();
    void lateOrBackwardUpdatesLeaveTheRow_data();
    void lateOrBackwardUpdatesLeaveTheRow();
    void contentRecordOfUserAndAgentMessages();
    void formUpdateMessagesHaveNoRowAndStatusRowsCarryOver();
    void welcomeFilterInVoiceMode();
    void pruneWithEmptySetEmptiesCache();
    void attachments();
    void viewModelFlags();
    void formUpdatesAreAppliedOnce();
    void formUpdateErrorsAndUnmatchedUpdates();
    void reboundFormLinkKeepsItsFormData();
    void savedFormDataIsRestoredButNeverForSecureForms();
    void formDefaults();
};

// Rows are compared by view model pointer, so a rebuilt row with the same text would fail. The
// counter confirms it: three passes over one unchanged message build a single view model.
void TestMessageTransformer::unchangedMessageGetsTheSameRow() {
    Clock clock;
    MessageTransformer transformer({});
    transformer.setClock(clock.function());
    const QList<OrivexMessage> messages{agentMessage(u"a"_s, u"Hello"_s)};
    const auto first = transformer.transform(messages, {}, std::nullopt);
    QCOMPARE(first.size(), 1);
    clock.now += 10 * 60 * 1000;
    const auto again = transformer.transform(messages, first, std::nullopt);
    QCOMPARE(again.at(0).viewModel, first.at(0).viewModel);
    // A message still in the list keeps its row however old the entry is.
    clock.now += 3600 * 1000;
    // By now 70 minutes have passed since the row was stored, well beyond the 1800 seconds or so
    // after which a row that left the list expires. The row survives because its message was in
    // the list on every pass.
    const auto later = transformer.transformApplyingFormUpdate(messages, again, std::nullopt);
    QCOMPARE(later.at(0).viewModel, first.at(0).viewModel);
    QCOMPARE(transformer.counters().viewModelsBuilt, 1);
}

// The lifetime counts from the moment the row was stored. At 1799 seconds the lookup still finds
// it, and two seconds later, at 1801, it is rebuilt. If a hit renewed the entry, the second lookup
// would find a row only two seconds old and the last check would fail.
void TestMessageTransformer::rowLeavingTheListExpiresAfterItsLifetime() {
    Clock clock;
    MessageTransformer transformer({});
    transformer.setClock(clock.function());
    const QList<OrivexMessage> messages{agentMessage(u"a"_s, u"Hello"_s)};
    const auto first = transformer.transform(messages, {}, std::nullopt);
    transformer.transform({}, {}, std::nullopt); // the message left the list
    clock.now += 1799 * 1000;
    QCOMPARE(transformer.transform(messages, {}, std::nullopt).at(0).viewModel, first.at(0).viewModel);
    // The lookup just before put the message back in the list, and a listed row does not expire.
    // This empty pass takes it out again, so that age alone decides the next lookup.
    transformer.transform({}, {}, std::nullopt);
    clock.now += 2 * 1000; // 1801 s after the store: the hit did not renew it
    // The first list still holds the old view model, so its address cannot be reused and differing
    // pointers really mean a new object.
    QVERIFY(transformer.transform(messages, {}, std::nullopt).at(0).viewModel != first.at(0).viewModel);
}

// A row marked true names a change that the hash does not see, so such a change alone does not
// make the content look different. Of the properties, the keys count and the values do not:
// changing "one" to "two" under the same key keeps the hash, and adding a key changes it.
void TestMessageTransformer::contentHashInputs_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("sameHash");
    QTest::newRow("timestamp") << u"timestamp"_s << true;
    QTest::newRow("chat status flag") << u"chatStatus"_s << true;
    QTest::newRow("property value") << u"propertyValue"_s << true;
    QTest::newRow("property added") << u"propertyAdded"_s << false;
    QTest::newRow("action label") << u"actionLabel"_s << false;
    QTest::newRow("component text") << u"componentText"_s << false;
    QTest::newRow("message text") << u"text"_s << false;
    QTest::newRow("text moved between id and text") << u"runTogether"_s << false;
}

void TestMessageTransformer::contentHashInputs() {
    QFETCH(QString, change);
    QFETCH(bool, sameHash);
    OrivexMessage base = agentMessage(u"ab"_s, u"c"_s);
    base.properties.insert(u"key"_s, u"one"_s);
    base.components.append(component(u"marvane/richText"_s, {{u"value"_s, u"text"_s}}));
    base.actions.append(Action{QUuid::createUuid(), OrivexActionType::Confirm, u"OK"_s, {}});
    // A copy keeps the UUIDs of the component and the action, so the one change made below is the
    // only difference between the two messages.
    OrivexMessage other = base;
    if (change == u"timestamp"_s)
        other.timestamp += 5;
    else if (change == u"chatStatus"_s)
        other.shouldShowChatStatus = true;
    else if (change == u"propertyValue"_s)
        other.properties.insert(u"key"_s, u"two"_s);
    else if (change == u"propertyAdded"_s)
        other.properties.insert(u"other"_s, 1);
    else if (change == u"actionLabel"_s)
        other.actions[0].actionLabel = u"Yes"_s;
    else if (change == u"componentText"_s)
        other.components[0].properties.insert(u"value"_s, u"changed"_s);
    else if (change == u"text"_s)
        other.message = u"d"_s;
    else if (change == u"runTogether"_s) {
        // Id and text joined give "abc" both before ("ab" and "c") and after ("a" and "bc"). The
        // hash must therefore keep the two fields apart instead of hashing them run together.
        other.responseId = u"a"_s;
        other.message = u"bc"_s;
    }
    // Comparing the equality with the flag checks both directions: a hash that ignores too much
    // fails the false rows, and one that includes too much fails the true rows.
    QCOMPARE(MessageTransformer::contentHash(base) == MessageTransformer::contentHash(other), sameHash);
}

// Covers both sides of the size bound. Rows whose messages left the list are dropped oldest first
// once the cache passes fifty entries, while rows of listed messages stay even when there are more
// of them than that.
void TestMessageTransformer::evictionSparesRowsStillListed() {
    Clock clock;
    MessageTransformer transformer({});
    transformer.setClock(clock.function());
    // Fifty rows that left the list: a store past the bound drops the ten
    // oldest and keeps the size.
    for (int i = 0; i < 50; ++i) {
        transformer.transform({agentMessage(u"old-"_s + QString::number(i), u"x"_s)}, {}, std::nullopt);
        // One second between stores gives each entry its own age, so which ten are oldest is
        // certain. The whole loop spans 50 seconds, too short for any entry to expire by age.
        clock.now += 1000;
    }
    // The last transform left "old-49" as a listed message. Clearing the live ids makes all fifty
    // rows candidates for eviction.
    transformer.setLiveIds({});
    QCOMPARE(transformer.cache().size(), 50);
    transformer.transform({agentMessage(u"new"_s, u"y"_s)}, {}, std::nullopt);
    // The new row is the 51st entry, and dropping ten leaves 41. Those dropped are "old-0" to
    // "old-9", so "old-10" is the oldest one left.
    QCOMPARE(transformer.cache().size(), 41);
    QVERIFY(!transformer.cache().contains(u"old-0"_s));
    QVERIFY(transformer.cache().contains(u"old-10"_s));

    // Eighty messages in the list: every row stays cached, and republishing
    // the list builds nothing again.
    MessageTransformer listed({});
    listed.setClock(clock.function());
    QList<OrivexMessage> messages;
    for (int i = 0; i < 80; ++i)
        messages.append(agentMessage(u"m-"_s + QString::number(i), u"text "_s + QString::number(i), i));
    auto rows = listed.transformApplyingFormUpdate(messages, {}, std::nullopt);
    QCOMPARE(listed.counters().viewModelsBuilt, 80);
    for (int pass = 0; pass < 3; ++pass)
        rows = listed.transformApplyingFormUpdate(messages, rows, std::nullopt);
    QCOMPARE(listed.counters().viewModelsBuilt, 80);
    // Neither counter moves on the repeated passes: the rows are taken as they are, not refreshed
    // in place with equal content.
    QCOMPARE(listed.counters().viewModelsUpdated, 0);
    QCOMPARE(listed.cache().size(), 80);
}

// Follows one message through two streamed chunks and its finished form. The view model must stay
// the same object throughout, because it holds state that the message does not carry, here a typed
// form value and a shown toast.
void TestMessageTransformer::streamedMessageUpdatesItsRowInPlace() {
    MessageTransformer transformer({});
    auto rows = transformer.transformApplyingFormUpdate({streaming(u"s"_s, u"Hel"_s, 1)}, {}, std::nullopt);
    // The raw pointer serves for comparing identity and for reading. The rows own the object, and
    // it lives on through each pass because the new rows take over the same view model.
    auto* viewModel = rows.at(0).viewModel.get();
    viewModel->formData()->setValue(u"field"_s, u"typed"_s);
    viewModel->showToast(u"kept"_s, ToastStyle::Style::Info);
    // A row that is still streaming stays out of the cache, so the next chunk finds its view model
    // through the previous rows passed to the transformer. Passing an empty list there would lose
    // the typed value and the toast.
    QVERIFY(!transformer.cache().contains(u"s"_s));
    rows = transformer.transformApplyingFormUpdate({streaming(u"s"_s, u"Hello"_s, 2)}, rows, std::nullopt);
    QCOMPARE(rows.at(0).viewModel.get(), viewModel);
    QCOMPARE(viewModel->content()->textValue(), u"Hello"_s);
    QCOMPARE(viewModel->revision(), quint64(1));
    QVERIFY(!transformer.cache().contains(u"s"_s));
    QCOMPARE(viewModel->messageContent()->property(u"isPartialMessage"_s), QVariant(true));
    QVERIFY(!viewModel->messageContent()->buttonActions);

    OrivexMessage done = agentMessage(u"s"_s, u"Hello world"_s);
    // Actions show once the message is finished: the streamed content above had no button actions,
    // and this final version yields one button.
    done.actions.append(Action{QUuid::createUuid(), OrivexActionType::Confirm, u"OK"_s, {}});
    rows = transformer.transformApplyingFormUpdate({done}, rows, std::nullopt);
    QCOMPARE(rows.at(0).viewModel.get(), viewModel);
    QVERIFY(transformer.cache().contains(u"s"_s));
    QCOMPARE(viewModel->content()->textValue(), u"Hello world"_s);
    QCOMPARE(viewModel->actionButtons().size(), 1);
    QCOMPARE(viewModel->formData()->stringValue(u"field"_s), u"typed"_s);
    QCOMPARE(viewModel->presentation()->toastMessage(), u"kept"_s);
    // Three passes, one build: the second chunk and the finished message were both applied as
    // updates.
    QCOMPARE(transformer.counters().viewModelsBuilt, 1);
}

void TestMessageTransformer::lateOrBackwardUpdatesLeaveTheRow_data() {
    QTest::addColumn<int>("oldOffset"); // -1: the old message is finished
    QTest::addColumn<int>("newOffset"); // -1: no offset
    QTest::addColumn<bool>("updated");
    QTest::newRow("late chunk") << 9 << 5 << false;
    // An equal offset is accepted, so the rule refuses only a chunk that is strictly older: 5
    // after 9 is dropped, while 9 after 9 and 12 after 9 are applied.
    QTest::newRow("same offset") << 9 << 9 << true;
    QTest::newRow("newer chunk") << 9 << 12 << true;
    QTest::newRow("no offset") << 9 << -1 << true;
    QTest::newRow("finished row never streams again") << -1 << 12 << false;
}

// Calls convert directly with the previous rows. Whether or not the update is applied, the row
// keeps its id and view model, so only the text tells the two outcomes apart.
void TestMessageTransformer::lateOrBackwardUpdatesLeaveTheRow() {
    QFETCH(int, oldOffset);
    QFETCH(int, newOffset);
    QFETCH(bool, updated);
    MessageTransformer transformer({});
    const OrivexMessage old =
        oldOffset < 0 ? agentMessage(u"r"_s, u"old"_s) : streaming(u"r"_s, u"old"_s, oldOffset);
    const auto rows = transformer.transform({old}, {}, std::nullopt);
    // The state needs some offset, so the "no offset" case uses 0 there and then loses the
    // property. Since 0 is lower than 9 and the update is still applied, the ordering check must
    // rest on the property and not on the state.
    OrivexMessage next = streaming(u"r"_s, u"new"_s, std::max(newOffset, 0));
    if (newOffset < 0)
        next.properties.remove(u"offset"_s);
    const auto row = transformer.convert(next, rows, std::nullopt);
    QCOMPARE(row.viewModel, rows.at(0).viewModel);
    QCOMPARE(row.id, u"r"_s);
    QCOMPARE(row.viewModel->content()->textValue(), updated ? u"new"_s : u"old"_s);
}

void TestMessageTransformer::contentRecordOfUserAndAgentMessages() {
    MessageTransformer transformer({});
    OrivexMessage user = agentMessage(u"u"_s, u"hi"_s, 5'999);
    user.isUserMessage = true;
    user.actions.append(Action{QUuid::createUuid(), OrivexActionType::Submit, u"Send"_s, {}});
    // The agent name is passed in for a user message as well, and the record must leave it out:
    // the participant name belongs to responses only.
    const auto content = transformer.makeMessageContent(user, u"Rep"_s);
    QCOMPARE(content.isResponse, false);
    QVERIFY(!content.participantName);
    QCOMPARE(content.buttonActions->size(), 1);
    // 5'999 milliseconds become 5 seconds, so the conversion cuts off the remainder and does not
    // round up to 6.
    QCOMPARE(content.property(u"timestamp"_s), QVariant(qint64(5)));
    // Without components the view content is absent, not an empty list.
    QVERIFY(!content.viewContent);

    OrivexMessage agent = streaming(u"a"_s, u"Hel"_s, 1);
    agent.components = {component(u"marvane/richText"_s), component(u"marvane/recordInfo"_s),
                        component(u"marvane/richText"_s)};
    const auto agentContent = transformer.makeMessageContent(agent, u"Rep"_s);
    QCOMPARE(agentContent.participantName, u"Rep"_s);
    QCOMPARE(agentContent.property(u"isPartialMessage"_s), QVariant(true));
    // Components are carried over one for one, in order and with repeats: the two rich text
    // entries both stay, with the record info between them at index 1.
    QCOMPARE(agentContent.viewContent->size(), 3);
    QCOMPARE(agentContent.viewContent->at(1).toMap().value(u"definition"_s),
             QVariant(u"marvane/recordInfo"_s));

    const auto row = transformer.buildUIMessage(user, std::nullopt);
    QCOMPARE(row.isResponse, false);
    QCOMPARE(row.kind(), MessageRow::Kind::UserMessage);
    QCOMPARE(row.animationPhase, ConversationUIMessage::AnimationPhase::idle);
    QCOMPARE(row.contentViewOpacity, 1.0);
    QVERIFY(!row.isAnimating && !row.showPDFFullScreen && !row.showAttachmentFullScreen);
}

// The form update takes part in the plain transform and gets a row there, which is why the first
// count is 3. The applying variant drops it, and the third row in its result is the status row
// handed in with the previous rows.
void TestMessageTransformer::formUpdateMessagesHaveNoRowAndStatusRowsCarryOver() {
    MessageTransformer transformer({});
    const QList<OrivexMessage> messages{agentMessage(u"a"_s, u"first"_s, 1000),
                                        formUpdate(u"u"_s, u"a"_s, u"submitting"_s),
                                        agentMessage(u"b"_s, u"second"_s, 3000)};
    QCOMPARE(transformer.transform(messages, {}, std::nullopt).size(), 3);

    ConversationMessage status;
    status.viewContent = QVariantList{QVariantMap{{u"definition"_s, u"orivex/participant"_s}}};
    status.isResponse = false;
    // The status row has its timestamp nested inside the participant data. Its 2000 lies between
    // the 1000 and 3000 of the two messages, which places "joined" between "a" and "b".
    status.properties = QVariantMap{{u"participantData"_s, QVariantMap{{u"timestamp"_s, qint64(2000)}}}};
    ConversationUIMessage statusRow;
    statusRow.id = u"joined"_s;
    statusRow.isResponse = false;
    statusRow.viewModel = makeSharedViewModel(new ConversationUIMessageViewModel(status, {}, {}));
    QVERIFY(MessageTransformer::isCarriedOverRow(statusRow));
    QCOMPARE(statusRow.kind(), MessageRow::Kind::CustomView);

    // No message stands behind the status row; it is known only through the previous rows. A
    // caller must pass the last result back in, or such rows disappear from the list.
    auto rows = transformer.transformApplyingFormUpdate(messages, {statusRow}, std::nullopt);
    QStringList ids;
    for (const auto& row : rows)
        ids.append(row.id);
    QCOMPARE(ids, (QStringList{u"a"_s, u"joined"_s, u"b"_s}));
    rows = transformer.transformApplyingFormUpdate(messages, rows, std::nullopt);
    // The second pass carries the row over from the first pass's own result, with the same view
    // model.
    QCOMPARE(rows.at(1).viewModel, statusRow.viewModel);
}

void TestMessageTransformer::welcomeFilterInVoiceMode() {
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    MessageRowEnvironment environment;
    environment.logger = logger;
    OrivexMessage welcome = agentMessage(u"w"_s, u"Hi, how can I help?"_s, 1);
    welcome.isWelcomeMessage = true;
    const QList<OrivexMessage> messages{welcome, agentMessage(u"r"_s, u"  hi, HOW can I help?\n"_s, 2),
                                        agentMessage(u"x"_s, u"Other"_s, 3),
                                        agentMessage(u"t"_s, u"Hi, how can I help?"_s, 4)};
    // The last argument turns voice mode on. The second transformer below gets the same messages
    // with it off and keeps all four.
    MessageTransformer voice(environment, nullptr, 50, true);
    const auto rows = voice.transformApplyingFormUpdate(messages, {}, std::nullopt);
    QStringList ids;
    for (const auto& row : rows)
        ids.append(row.id);
    QCOMPARE(ids, (QStringList{u"w"_s, u"x"_s, u"t"_s}));
    // The log shows the text trimmed but with its own upper and lower case, so the normalised form
    // is used for comparing only.
    QVERIFY(logger->contains(u"Filtering duplicate message in welcome window: hi, HOW can I help?..."_s));
    MessageTransformer plain(environment, nullptr, 50, false);
    QCOMPARE(plain.transformApplyingFormUpdate(messages, {}, std::nullopt).size(), 4);
}

void TestMessageTransformer::pruneWithEmptySetEmptiesCache() {
    MessageTransformer transformer({});
    transformer.transform({agentMessage(u"a"_s, u"x"_s), agentMessage(u"b"_s, u"y"_s)}, {}, std::nullopt);
    // The argument names the rows to keep. An empty set therefore keeps nothing and clears the
    // cache; it does not mean "no filter".
    transformer.pruneCache({u"a"_s});
    QCOMPARE(transformer.cache().keys(), QStringList{u"a"_s});
    transformer.pruneCache({});
    QVERIFY(transformer.cache().isEmpty());
}

// Components are read in order, and a later attachment replaces the bytes of an earlier one. The
// first entry has no address and is passed over, the second supplies the PDF name and address, and
// the image then supplies the returned bytes. The PDF properties remain beside the image data.
void TestMessageTransformer::attachments() {
    const QUrl url(u"file:///tmp/a.pdf"_s);
    OrivexMessage message = agentMessage(u"a"_s, u"x"_s);
    message.components = {
        component(u"c"_s, {{u"pdfAttachment"_s, QByteArray("first")}, {u"pdfName"_s, u"no-url.pdf"_s}}),
        component(u"c"_s,
                  {{u"pdfAttachment"_s, QByteArray("pdf")}, {u"pdfName"_s, u"a.pdf"_s}, {u"pdfURL"_s, url}}),
        component(u"c"_s, {{u"imageAttachment"_s, QByteArray("img")}}),
        component(u"c"_s, {{u"audioAttachment"_s, QByteArray("aud")},
                           {u"audioName"_s, u"a.m4a"_s},
                           {u"audioURL"_s, QUrl(u"file:///tmp/a.m4a"_s)}})};
    QVariantMap properties;
    QCOMPARE(MessageTransformer::attachmentData(message, properties), QByteArray("img"));
    QCOMPARE(properties.value(u"pdfName"_s), QVariant(u"a.pdf"_s));
    QCOMPARE(properties.value(u"pdfURL"_s), QVariant(url));
    QVERIFY(!properties.contains(u"audioName"_s)); // no MIME type: not an attachment

    // The same PDF with its address given as text instead of a QUrl is not an attachment: no bytes
    // are returned and the properties stay untouched.
    OrivexMessage textUrl = agentMessage(u"b"_s, u"x"_s);
    textUrl.components = {component(u"c"_s, {{u"pdfAttachment"_s, QByteArray("pdf")},
                                             {u"pdfName"_s, u"a.pdf"_s},
                                             {u"pdfURL"_s, url.toString()}})};
    QVariantMap none;
    QVERIFY(!MessageTransformer::attachmentData(textUrl, none));
    QVERIFY(none.isEmpty());
}

// These flags depend on exact values and types. For the validation flag only the string "true"
// counts; "TRUE", an empty string and the boolean true do not.
void TestMessageTransformer::viewModelFlags() {
    OrivexMessage link = agentMessage(u"a"_s, u"x"_s);
    link.components = {component(u"marvane/richLink"_s)};
    QVERIFY(MessageTransformer::viewModelFlags(link, false).isThumbnailView);
    link.components = {component(u"marvane/richText"_s), component(u"marvane/recordInfo"_s)};
    QVERIFY(!MessageTransformer::viewModelFlags(link, false).isThumbnailView);
    for (const auto& [value, expected] : QList<std::pair<QVariant, bool>>{
             {u"true"_s, true}, {u"TRUE"_s, false}, {QString(), false}, {true, false}}) {
        OrivexMessage message = agentMessage(u"v"_s, u"x"_s);
        message.properties.insert(u"validationFailureChunk"_s, value);
        QCOMPARE(MessageTransformer::viewModelFlags(message, false).isValidationFailureChunk, expected);
    }
    OrivexMessage center = agentMessage(u"c"_s, u"x"_s);
    center.components = {component(u"marvane/richText"_s, {{u"actionButtonAlignment"_s, u"center"_s}})};
    const auto configuration = actionButtonConfiguration(center);
    QCOMPARE(configuration.alignment, MessageRow::ButtonAlignment::Center);
    QCOMPARE(configuration.buttonStyle, MessageRow::ButtonStyle::ButtonWithAccent1Background);
    QVERIFY(!configuration.canShowCopyAction);
    // The alignment value is matched with its case: "center" gives the centred configuration,
    // while "Center" falls back to the leading one.
    center.components[0].properties.insert(u"actionButtonAlignment"_s, u"Center"_s);
    QCOMPARE(actionButtonConfiguration(center), ActionButtonConfiguration::leading());

    MessageTransformer transformer({});
    OrivexMessage progress = agentMessage(u"p"_s, QString());
    // A progress state puts the row into processing, and the state's own text becomes the status
    // text, since the message text is empty.
    progress.state = OrivexMessageState::progressIndicator(u"Looking"_s);
    const auto rows = transformer.transform({progress}, {}, std::nullopt);
    QCOMPARE(rows.at(0).viewModel->loadingState(), ContainerState::Processing);
    QCOMPARE(rows.at(0).viewModel->statusTextValue(), u"Looking"_s);
}

// An update message stays in the list after it was applied, so each later pass meets it again. The
// transformer has to remember which ones it has handled; otherwise an old update would overwrite
// whatever happened to the form since.
void TestMessageTransformer::formUpdatesAreAppliedOnce() {
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    MessageRowEnvironment environment;
    environment.logger = logger;
    MessageTransformer transformer(environment);
    auto presenter = std::make_shared<RecordingPresenter>();
    transformer.setFormSheetPresenter(presenter);
    const OrivexMessage link =
        formLinkMessage(u"form-row"_s, form(OrivexService::ZorbFormType::secure), u"F1"_s);
    auto rows = transformer.transformApplyingFormUpdate({link}, {}, std::nullopt);
    ChatMessageFormData* formData = rows.at(0).viewModel->formData();
    QVERIFY(formData->isSecureForm());
    // The spy starts after the form was bound, so it counts only the changes that the updates
    // cause.
    QSignalSpy states(formData, &ChatMessageFormData::submissionStateChanged);

    const QList<OrivexMessage> messages{
        link, formUpdate(u"u1"_s, u"form-row"_s, u"submitting"_s),
        formUpdate(u"u2"_s, u"form-row"_s, u"success"_s, {{u"formSubmissionMessage"_s, u"Thanks"_s}})};
    // Both updates are applied in list order within this one pass: first submitting, then success
    // with its message. They add no rows, so the count stays at 1.
    rows = transformer.transformApplyingFormUpdate(messages, rows, std::nullopt);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(states.count(), 2);
    QCOMPARE(formData->submissionState(), FormSubmissionState::success(u"Thanks"_s));
    QVERIFY(formData->readOnly());
    QVERIFY(logger->contains(u"Updated form entry form-row to submitting state"_s));
    // Later passes see the same updates and leave the form alone.
    formData->setReadOnly(false);
    for (int pass = 0; pass < 3; ++pass)
        rows = transformer.transformApplyingFormUpdate(messages, rows, std::nullopt);
    QCOMPARE(states.count(), 2);
    // Success made the form read-only and the test lifted that by hand. Applying the success
    // update a second time would lock the form again, which this check would catch.
    QVERIFY(!formData->readOnly());
    // The presenter hears of the changes only after the event loop has run, hence the waiting
    // comparison. The last pair means no longer submitting, and successful.
    QTRY_COMPARE(presenter->flags.size(), 2);
    QCOMPARE(presenter->flags.last(), (std::pair<bool, bool>{false, true}));
}

void TestMessageTransformer::formUpdateErrorsAndUnmatchedUpdates() {
    MessageTransformer transformer({});
    const OrivexMessage secure = formLinkMessage(u"s"_s, form(OrivexService::ZorbFormType::secure), u"F"_s);
    const OrivexMessage preChat = formLinkMessage(u"p"_s, form(OrivexService::ZorbFormType::preChat), u"P"_s);
    auto rows = transformer.transformApplyingFormUpdate({secure, preChat}, {}, std::nullopt);
    // These raw pointers stay valid across the passes because each result is assigned back to
    // rows, which keeps the view models and their form data alive.
    auto* secureData = rows.at(0).viewModel->formData();
    auto* preChatData = rows.at(1).viewModel->formData();

    // An update for a form that has no row yet waits for it.
    const OrivexMessage early = formUpdate(u"e0"_s, u"later"_s, u"submitting"_s);
    rows = transformer.transformApplyingFormUpdate({secure, preChat, early}, rows, std::nullopt);
    const OrivexMessage laterForm =
        formLinkMessage(u"later"_s, form(OrivexService::ZorbFormType::secure), u"L"_s);
    rows = transformer.transformApplyingFormUpdate({secure, preChat, laterForm}, rows, std::nullopt);
    // The update came first without its form, then the form without the update, and now both
    // together. It takes effect here, so meeting an update that matches no row must not mark it as
    // handled.
    rows = transformer.transformApplyingFormUpdate({secure, preChat, laterForm, early}, rows, std::nullopt);
    QCOMPARE(rows.at(2).viewModel->formData()->submissionState(), FormSubmissionState::submitting());

    const QList<OrivexMessage> updates{
        formUpdate(u"e1"_s, u"s"_s, u"error"_s,
                   {{u"formSubmissionErrors"_s, QStringList{u"one"_s, u"two"_s}}}),
        formUpdate(u"e2"_s, u"p"_s, u"success"_s)};
    // The form is locked by hand first, so that the check below proves the error unlocks it for
    // another try.
    secureData->setReadOnly(true);
    rows = transformer.transformApplyingFormUpdate(QList<OrivexMessage>{secure, preChat} + updates, rows,
                                                   std::nullopt);
    QCOMPARE(secureData->serverErrors(), (QStringList{u"one"_s, u"two"_s}));
    QVERIFY(!secureData->readOnly());
    QCOMPARE(secureData->submissionState(), FormSubmissionState::notSubmitted());
    QCOMPARE(preChatData->submissionState(), FormSubmissionState::notSubmitted()); // pre-chat: never updated

    // The errors property holds a number instead of a list. The form still ends with one error,
    // which also replaces the two from before instead of adding to them.
    const OrivexMessage noErrors = formUpdate(u"e3"_s, u"s"_s, u"error"_s, {{u"formSubmissionErrors"_s, 7}});
    transformer.transformApplyingFormUpdate({secure, noErrors}, rows, std::nullopt);
    QCOMPARE(secureData->serverErrors().size(), 1);
}

void TestMessageTransformer::reboundFormLinkKeepsItsFormData() {
    MessageTransformer transformer({});
    auto presenter = std::make_shared<RecordingPresenter>();
    transformer.setFormSheetPresenter(presenter);
    OrivexMessage link = formLinkMessage(u"pc"_s, form(OrivexService::ZorbFormType::preChat), u"PC"_s);
    link.state = OrivexMessageState::initializing();
    auto rows = transformer.transformApplyingFormUpdate({link}, {}, std::nullopt);
    // The recorded title has no secure suffix, so a pre-chat form is presented under its localised
    // title and as not secure.
    QCOMPARE(presenter->presented, QStringList{OriVexLocalization::lookup(u"QX_PRE_CHAT_FORM_TITLE"_s)});
    QVERIFY(rows.at(0).viewModel->isPreChatForm());
    ChatMessageFormData* formData = rows.at(0).viewModel->formData();
    formData->setValue(u"name"_s, u"Ada"_s);

    // The same message finished: the row is bound again with its own data,
    // and the form is not shown again.
    link.state = OrivexMessageState::finished();
    rows = transformer.transformApplyingFormUpdate({link}, rows, std::nullopt);
    QCOMPARE(rows.at(0).viewModel->formData(), formData);
    QCOMPARE(formData->stringValue(u"name"_s), u"Ada"_s);
    QCOMPARE(presenter->presented.size(), 1);

    // A fresh transformer binding a submitted pre-chat form does not show it.
    MessageTransformer other({});
    auto otherPresenter = std::make_shared<RecordingPresenter>();
    other.setFormSheetPresenter(otherPresenter);
    // This first pass does present the form, because it has not been marked as submitted at that
    // point. The count must stay at 1 from here on.
    auto submittedRows = other.transformApplyingFormUpdate({link}, {}, std::nullopt);
    QCOMPARE(otherPresenter->presented.size(), 1);
    submittedRows.at(0).viewModel->formData()->setIsPreChatFormSubmitted(true);
    // Changing the text changes the content hash, so the row is really bound again. With an
    // unchanged message the pass could reuse the row, and the check would say nothing about
    // submitted forms.
    link.message = u"changed"_s;
    other.transformApplyingFormUpdate({link}, submittedRows, std::nullopt);
    QCOMPARE(otherPresenter->presented.size(), 1);
}

// The store outlives the transformer in the inner block, and a second transformer reads from it.
// Data is saved when a submitted pre-chat form is dismissed, is kept under the form id, and comes
// back when a form with that id is bound.
void TestMessageTransformer::savedFormDataIsRestoredButNeverForSecureForms() {
    auto store = std::make_shared<SavedFormDataStore>();
    {
        MessageTransformer transformer({}, store);
        const OrivexMessage link =
            formLinkMessage(u"pc"_s, form(OrivexService::ZorbFormType::preChat), u"PC"_s);
        const auto rows = transformer.transformApplyingFormUpdate({link}, {}, std::nullopt);
        auto* formData = rows.at(0).viewModel->formData();
        formData->setData({{u"name"_s, u"Ada"_s}, {u"_message_1"_s, u"answer"_s}});
        bool completed = false;
        formData->dismissModal([&] { completed = true; });
        QVERIFY(store->isEmpty()); // not submitted yet
        // The completion callback runs from the event loop and not inside dismissModal. It runs
        // even though nothing was saved.
        QTRY_VERIFY(completed);
        formData->setIsPreChatFormSubmitted(true);
        formData->dismissModal();
        QVERIFY(store->value(u"PC"_s).has_value());

        const OrivexMessage secure =
            formLinkMessage(u"s"_s, form(OrivexService::ZorbFormType::secure), u"S"_s);
        const auto secureRows = transformer.transformApplyingFormUpdate({secure}, {}, std::nullopt);
        auto* secureData = secureRows.at(0).viewModel->formData();
        secureData->setValue(u"card"_s, u"4111"_s);
        // The secure form goes through the same steps that made the pre-chat form save its data,
        // so only its type can be what keeps the card value out of the store.
        secureData->setIsPreChatFormSubmitted(true);
        secureData->dismissModal();
        QVERIFY(!store->value(u"S"_s).has_value());
    }
    MessageTransformer next({}, store);
    // The message id is new but the form id is the same, so the saved data is found. Only the name
    // comes back; the "_message_1" entry does not.
    const OrivexMessage link = formLinkMessage(u"pc2"_s, form(OrivexService::ZorbFormType::preChat), u"PC"_s);
    const auto rows = next.transformApplyingFormUpdate({link}, {}, std::nullopt);
    QCOMPARE(rows.at(0).viewModel->formData()->data(), (QVariantMap{{u"name"_s, u"Ada"_s}}));
    store->clear();
    // The transformer is a temporary and is gone after this statement. The returned rows share
    // ownership of their view models, so the form data can still be read.
    const auto cleared = MessageTransformer({}, store).transformApplyingFormUpdate({link}, {}, std::nullopt);
    QVERIFY(cleared.at(0).viewModel->formData()->data().isEmpty());

    // A form link without a form id binds nothing.
    const OrivexMessage noId =
        formLinkMessage(u"n"_s, form(OrivexService::ZorbFormType::preChat), std::nullopt);
    const auto unbound = MessageTransformer({}, store).transformApplyingFormUpdate({noId}, {}, std::nullopt);
    QVERIFY(!unbound.at(0).viewModel->formData()->onOpenModal);
    QVERIFY(!unbound.at(0).viewModel->formData()->onDismissModal);
}

void TestMessageTransformer::formDefaults() {
    using OrivexService::ZorbFormField;
    using OrivexService::ZorbFormFieldOption;
    using OrivexService::ZorbFormFieldType;
    const auto field = [](const QString& id, ZorbFormFieldType type,
                          std::optional<QList<ZorbFormFieldOption>> options = std::nullopt) {
        ZorbFormField f;
        f.identifier = id;
        f.type = type;
        f.options = std::move(options);
        return f;
    };
    // One field for each default. Text becomes an empty string; the checkbox takes "False", its
    // second option; the two-way choice takes "n", its first; a list of three has no default and
    // stays empty. The last two fields already have entries, and those are kept, even the empty
    // one.
    const auto secure =
        form(OrivexService::ZorbFormType::secure,
             {field(u"text"_s, ZorbFormFieldType::text),
              field(u"box"_s, ZorbFormFieldType::checkbox,
                    QList<ZorbFormFieldOption>{{u"Yes"_s, u"True"_s}, {u"No"_s, u"False"_s}}),
              field(u"yesno"_s, ZorbFormFieldType::choiceList,
                    QList<ZorbFormFieldOption>{{u"No"_s, u"n"_s}, {u"Yes"_s, u"y"_s}}),
              field(u"three"_s, ZorbFormFieldType::choiceList,
                    QList<ZorbFormFieldOption>{{u"A"_s, u"a"_s}, {u"B"_s, u"b"_s}, {u"C"_s, u"c"_s}}),
              field(u"date"_s, ZorbFormFieldType::datePicker), field(u"kept"_s, ZorbFormFieldType::text),
              field(u"blank"_s, ZorbFormFieldType::email)});
    QVariantMap data{{u"kept"_s, u"mine"_s}, {u"blank"_s, QString()}};
    // The default date has whole seconds only. A start at 12:00:00.700 would yield 12:00:00, which
    // is earlier than the start, so the lower bound is moved back by one second.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    MessageTransformer::applyFormDefaults(secure, data);
    QCOMPARE(data.value(u"text"_s), QVariant(QString()));
    QCOMPARE(data.value(u"box"_s), QVariant(u"False"_s));
    QCOMPARE(data.value(u"yesno"_s), QVariant(u"n"_s));
    QCOMPARE(data.value(u"three"_s), QVariant(QString()));
    QCOMPARE(data.value(u"kept"_s), QVariant(u"mine"_s));
    QCOMPARE(data.value(u"blank"_s), QVariant(QString()));
    const QString date = data.value(u"date"_s).toString();
    QVERIFY2(date.endsWith(u'Z') && !date.contains(u'.'), qPrintable(date));
    QVERIFY(QDateTime::fromString(date, Qt::ISODate) >= before);
    // Only a leading "_message_" marks an entry to drop; the same letters further inside a key do
    // not count.
    QCOMPARE(MessageTransformer::droppingMessageEntries({{u"_message_x"_s, 1}, {u"a_message_"_s, 2}}),
             (QVariantMap{{u"a_message_"_s, 2}}));
}

// The class with Q_OBJECT is defined in this .cpp file, so the generated moc source has to be
// included after it.
QTEST_MAIN(TestMessageTransformer)
#include "tst_messagetransformer.moc"
