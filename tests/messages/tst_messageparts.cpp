// The parts of a row's view model (content, attachment, feedback,
// presentation): owned by the row and the same objects for its whole life,
// and the decisions the row views take from them: what an attachment is
// drawn as, whether a text is shown, whether a response is its chat-status
// banner only, whether the delivery line shows, and the utility row as the
// row's state moves.

#include "messages/ConversationUIMessageViewModel.h"
#include "support/ImageBytes.h"

#include <QMetaProperty>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

using Kind = MessageRow::AttachmentKind;

// A null text and an empty one stay apart here: the optional is passed on as it is, and the tables
// below expect different answers for the two. Properties start as an empty map, which a test may
// replace.
ConversationMessage response(std::optional<QString> text) {
    ConversationMessage content;
    content.message = std::move(text);
    content.isResponse = true;
    content.properties = QVariantMap();
    return content;
}

// The id is the same on each call, so repeated updates of one row describe the same response and
// only the content differs between them.
OrivexMessage finishedMessage() {
    OrivexMessage message;
    message.responseId = u"r1"_s;
    message.state = OrivexMessageState::finished();
    return message;
}

// Each call makes a new id, so two actions on one row never share one even when their type and
// label agree.
Action action(OrivexActionType type, const QString& label) {
    Action a;
    a.id = QUuid::createUuid();
    a.actionType = type;
    a.actionLabel = label;
    return a;
}

// Stands in for the clipboard. The tests ask only whether a copy button is offered, so nothing has
// to arrive anywhere.
class NullCopier : public OrivexCopying {
public:
    void copyToClipboard(const QString&) override {}
};

// A row of an agent-API conversation whose host supplies a copier (without
// one such a row offers no copy button).
std::unique_ptr<ConversationUIMessageViewModel> row(ConversationMessage content,
                                                    bool humanAgentMode = false) {
    ConversationUIMessageViewModel::Flags flags;
    // The mode goes in with the flags at construction; a test that needs both modes builds two
    // rows.
    flags.wasCreatedDuringHumanAgentMode = humanAgentMode;
    MessageRowEnvironment environment;
    environment.copier = std::make_shared<NullCopier>();
    // The content came in by value, so moving it here leaves the caller's own copy intact. Tests
    // rely on that: they edit their copy and hand it to update() afterwards.
    return std::make_unique<ConversationUIMessageViewModel>(std::move(content), std::move(environment),
                                                            flags);
}

} // namespace

// Qt Test runs the private slots one by one and calls a test once for each row of the table its
// _data twin fills. Each test builds its own view model, so no state passes from one to the next
// and their order does not matter.
class TestMessageParts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void partsAreConstantChildrenOfTheRow();
    void attachmentKind_data();
    void attachmentKind();
    void attachmentNamesShownUndisguised();
    void attachmentAnnouncesOnlyChanges();
    void shownText_data();
    void shownText();
    void chatStatusOnly_data();
    void chatStatusOnly();
    void chatStatusOnlyFollowsTheBody();
    void deliveryLine_data();
    void deliveryLine();
    void utilityRowFollowsTheRowState();
    void viewAllTitle_data();
    void viewAllTitle();
    void citationLinks_data();
    void citationLinks();
};

// Reaches each part in two ways, by the C++ accessor and by the property of the same name, and
// requires the same object from both, before and after an update.
void TestMessageParts::partsAreConstantChildrenOfTheRow() {
    auto vm = row(response(u"Hello"_s));
    // The name in each pair serves twice: as the property to look up and as the message printed
    // when a check fails.
    const QList<std::pair<const char*, QObject*>> parts = {{"content", vm->content()},
                                                           {"attachment", vm->attachment()},
                                                           {"feedback", vm->feedback()},
                                                           {"presentation", vm->presentation()}};
    // A QPointer turns null when its object is destroyed. Plain pointers would dangle after the
    // row is reset below, and the last loop could not tell.
    QList<QPointer<QObject>> held;
    for (const auto& [name, part] : parts) {
        QVERIFY2(part, name);
        // The QObject parent is what ties the lifetimes together: deleting the row deletes its
        // children.
        QCOMPARE(part->parent(), vm.get());
        const QMetaObject* meta = vm->metaObject();
        // An unknown name gives index -1 and so an invalid property, which the isValid() check
        // below catches before anything is read from it.
        const QMetaProperty property = meta->property(meta->indexOfProperty(name));
        QVERIFY2(property.isValid() && property.isConstant(), name);
        QCOMPARE(property.read(vm.get()).value<QObject*>(), part);
        held.append(part);
    }

    // A streamed update keeps every part.
    vm->update(response(u"Hello again"_s), finishedMessage(), {});
    // The indexes follow the order of the list above: 0 content, 1 attachment, 2 feedback, 3
    // presentation. Reordering that list means changing these lines too.
    QCOMPARE(vm->content(), held.at(0).data());
    QCOMPARE(vm->attachment(), held.at(1).data());
    QCOMPARE(vm->feedback(), held.at(2).data());
    QCOMPARE(vm->presentation(), held.at(3).data());
    // Shows that the update did arrive. Without this check an update that did nothing would also
    // keep every part.
    QCOMPARE(vm->content()->text(), std::optional<QString>(u"Hello again"_s));

    // The parts go with the row.
    vm.reset();
    for (const auto& part : held)
        QVERIFY(part.isNull());
}

// The table fixes an order of decision: no bytes means no attachment whatever the properties say,
// then audio, then PDF, then an image recognised from its bytes, and video for what is left. A PDF
// needs both a name that is not empty and an address.
void TestMessageParts::attachmentKind_data() {
    QTest::addColumn<std::optional<QByteArray>>("bytes");
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<Kind>("kind");

    const QVariantMap pdf{{u"pdfName"_s, u"Summary.pdf"_s}, {u"pdfURL"_s, QUrl(u"file:///tmp/s.pdf"_s)}};
    const QVariantMap audio{{u"audioName"_s, u"Note.m4a"_s}, {u"audioURL"_s, QUrl(u"file:///tmp/n.m4a"_s)}};
    // Inserting one map into the other merges them, so this one holds the name and address of both
    // kinds, four keys in all.
    QVariantMap both = pdf;
    both.insert(audio);
    const QByteArray png = TestSupport::pngBytes(Qt::red, QSize(8, 8));
    // The length must be given because the data begins with zero bytes, and a plain C string would
    // end at the first. The literal is split because an "f" straight after \x18 would be read as
    // another hex digit. Four bytes and eight make the 12.
    const QByteArray other("\x00\x00\x00\x18"
                           "ftypmp42",
                           12);

    // Full PDF properties are given on purpose: without bytes they must count for nothing.
    QTest::newRow("no bytes") << std::optional<QByteArray>() << pdf << Kind::NoAttachment;
    QTest::newRow("audio") << std::optional(other) << audio << Kind::AudioAttachment;
    QTest::newRow("pdf") << std::optional(QByteArray("%PDF-1.4")) << pdf << Kind::PdfAttachment;
    QTest::newRow("audio before pdf") << std::optional(other) << both << Kind::AudioAttachment;
    QTest::newRow("image") << std::optional(png) << QVariantMap() << Kind::ImageAttachment;
    // A name alone does not make a PDF. With no address the decision falls through to the bytes,
    // which are a picture.
    QTest::newRow("image named as a pdf without address")
        << std::optional(png) << QVariantMap{{u"pdfName"_s, u"Scan.pdf"_s}} << Kind::ImageAttachment;
    // The reverse case: the address is there but the name is empty, so it is no PDF. The bytes are
    // no picture either, which leaves the video kind.
    QTest::newRow("pdf with an empty name")
        << std::optional(QByteArray("%PDF-1.4"))
        << QVariantMap{{u"pdfName"_s, QString()}, {u"pdfURL"_s, QUrl(u"file:///tmp/s.pdf"_s)}}
        << Kind::VideoAttachment;
    QTest::newRow("other bytes") << std::optional(other) << QVariantMap() << Kind::VideoAttachment;
    // 100000 by 100000 is 10,000,000,000 pixels, about 40 GB at four bytes each. The claimed size
    // alone has to keep such data out of the image kind.
    QTest::newRow("image claiming a huge canvas")
        << std::optional(TestSupport::pngClaimingSize(QSize(100000, 100000))) << QVariantMap()
        << Kind::VideoAttachment;
}

// Compares the kind from the accessor with the one read through the property system, the route a
// QML view takes, so the two cannot drift apart.
void TestMessageParts::attachmentKind() {
    QFETCH(std::optional<QByteArray>, bytes);
    QFETCH(QVariantMap, properties);
    QFETCH(Kind, kind);
    ConversationMessage content;
    content.message = u"Sent"_s;
    content.isResponse = false;
    content.properties = properties;
    content.attachmentData = bytes;
    auto vm = row(content);
    QCOMPARE(vm->attachment()->kind(), kind);
    QCOMPARE(vm->attachment()->property("kind").value<Kind>(), kind);
    // Only an image offers the view a picture (no row of the table holds
    // image bytes under another kind).
    QCOMPARE(!vm->attachment()->attachmentImageSource().isEmpty(), kind == Kind::ImageAttachment);
}

// A name a message carries is shown as a picked file's is: a bidirectional
// override or a control character cannot make it read as another name.
void TestMessageParts::attachmentNamesShownUndisguised() {
    ConversationMessage content;
    content.message = u"Sent"_s;
    content.isResponse = false;
    content.properties = QVariantMap{{u"pdfName"_s, u"invoice\u202Efdp.exe"_s},
                                     {u"pdfURL"_s, QUrl(u"file:///tmp/s.pdf"_s)},
                                     {u"audioName"_s, u"memo\n.m4a"_s}};
    content.attachmentData = QByteArray("%PDF-1.4");
    auto vm = row(content);
    // The override is replaced by U+FFFD and the letters after it keep their stored order, so the
    // real ending ".exe" stays at the end.
    QCOMPARE(vm->attachment()->pdfNameText(), u"invoice\uFFFDfdp.exe"_s);
    QCOMPARE(vm->attachment()->property("pdfName").toString(), u"invoice\uFFFDfdp.exe"_s);
    // The line feed, code 0x0A, turns into its visible symbol at 0x2400 + 0x0A = 0x240A instead of
    // being dropped, so the name still shows that something was there.
    QCOMPARE(vm->attachment()->audioNameText(), u"memo\u240A.m4a"_s);
}

// The spy is never cleared, so the counts add up over the three updates: 0 for the same bytes, 1
// for another picture, 2 once the bytes are gone.
void TestMessageParts::attachmentAnnouncesOnlyChanges() {
    ConversationMessage content = response(u"See the picture"_s);
    content.attachmentData = TestSupport::pngBytes(Qt::red, QSize(8, 8));
    auto vm = row(content);
    const QString firstSource = vm->attachment()->attachmentImageSource();
    QVERIFY(firstSource.startsWith(u"data:image/png;base64,"_s));
    // Attached after the row is built, so signals sent while it was being set up are not counted.
    QSignalSpy changed(vm->attachment(), &MessageAttachmentViewModel::changed);

    // The message is new to the row while the attachment bytes are equal, so a change elsewhere in
    // the row must not make the picture reload.
    vm->update(content, finishedMessage(), {});
    QCOMPARE(changed.size(), 0);

    content.attachmentData = TestSupport::pngBytes(Qt::blue, QSize(8, 8));
    vm->update(content, finishedMessage(), {});
    QCOMPARE(changed.size(), 1);
    QVERIFY(vm->attachment()->attachmentImageSource() != firstSource);

    // Resetting the optional means no attachment at all, so the kind and the picture source both
    // have to clear with a single signal.
    content.attachmentData.reset();
    vm->update(content, finishedMessage(), {});
    QCOMPARE(changed.size(), 2);
    QCOMPARE(vm->attachment()->kind(), Kind::NoAttachment);
    QVERIFY(vm->attachment()->attachmentImageSource().isEmpty());
}

// Two questions are kept apart: hasText asks whether a text is present, even an empty one, and
// showsText whether it has characters to draw. Nothing is trimmed, so a single space counts as
// text.
void TestMessageParts::shownText_data() {
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<bool>("hasText");
    QTest::addColumn<bool>("showsText");
    QTest::newRow("no text") << std::optional<QString>() << false << false;
    QTest::newRow("empty text") << std::optional(QString()) << true << false;
    QTest::newRow("text") << std::optional(u"Hi"_s) << true << true;
    QTest::newRow("blank text is a text") << std::optional(u" "_s) << true << true;
}

void TestMessageParts::shownText() {
    QFETCH(std::optional<QString>, text);
    QFETCH(bool, hasText);
    QFETCH(bool, showsText);
    auto vm = row(response(text));
    QCOMPARE(vm->content()->hasText(), hasText);
    QCOMPARE(vm->content()->showsText(), showsText);
    QCOMPARE(vm->content()->property("showsText").toBool(), showsText);
}

// The banner stands alone only when it is on and the row has no characters of text, no component
// and no button other than copy. An empty text counts as none here.
void TestMessageParts::chatStatusOnly_data() {
    QTest::addColumn<bool>("banner");
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<bool>("withComponent");
    QTest::addColumn<bool>("withButton");
    QTest::addColumn<bool>("chatStatusOnly");
    QTest::newRow("banner alone") << true << std::optional<QString>() << false << false << true;
    QTest::newRow("banner and empty text") << true << std::optional(QString()) << false << false << true;
    QTest::newRow("banner and text") << true << std::optional(u"Answer"_s) << false << false << false;
    QTest::newRow("banner and component") << true << std::optional<QString>() << true << false << false;
    QTest::newRow("banner and button") << true << std::optional<QString>() << false << true << false;
    QTest::newRow("a copy action is no button") << true << std::optional<QString>() << false << false << true;
    QTest::newRow("no banner") << false << std::optional<QString>() << false << false << false;
}

void TestMessageParts::chatStatusOnly() {
    QFETCH(bool, banner);
    QFETCH(std::optional<QString>, text);
    QFETCH(bool, withComponent);
    QFETCH(bool, withButton);
    QFETCH(bool, chatStatusOnly);
    ConversationMessage content = response(text);
    content.shouldShowChatStatus = banner;
    if (withComponent)
        content.viewContent = QVariantList{QVariantMap{{u"definition"_s, u"marvane/richText"_s}}};
    // Every row of the table gets the copy action, so each case that expects true also proves that
    // copying alone does not count as a button.
    content.buttonActions = QList<Action>{action(OrivexActionType::Copy, u"Copy"_s)};
    if (withButton)
        content.buttonActions->append(action(OrivexActionType::Confirm, u"Confirm"_s));
    auto vm = row(content);
    QCOMPARE(vm->presentation()->shouldShowChatStatus(), banner);
    QCOMPARE(vm->presentation()->chatStatusOnly(), chatStatusOnly);
}

// Takes one row through the states in turn, since the answer has to be worked out again when
// either the body or the banner flag changes, and views learn of it only by the signal.
void TestMessageParts::chatStatusOnlyFollowsTheBody() {
    ConversationMessage content = response(std::nullopt);
    content.shouldShowChatStatus = true;
    auto vm = row(content);
    QVERIFY(vm->presentation()->chatStatusOnly());
    QSignalSpy changed(vm->presentation(), &MessagePresentationViewModel::chatStatusChanged);

    // The answer's text streams in under the banner.
    content.message = u"Revised answer"_s;
    vm->update(content, finishedMessage(), {});
    QVERIFY(!vm->presentation()->chatStatusOnly());
    // A lower bound rather than an exact count: what matters is that the change was announced, not
    // how many times.
    QVERIFY(changed.size() >= 1);

    // The banner is taken away by the chat screen: nothing is banner-only.
    changed.clear();
    // Dropping the text makes the row banner-only again, so the setter below has a true answer to
    // turn false.
    content.message.reset();
    vm->update(content, finishedMessage(), {});
    QVERIFY(vm->presentation()->chatStatusOnly());
    vm->presentation()->setShouldShowChatStatus(false);
    QVERIFY(!vm->presentation()->chatStatusOnly());
    // Counted from the clear above: one announcement at least for the text going and one for the
    // banner going.
    QVERIFY(changed.size() >= 2);
}

// The line shows only when both hold, a human-agent row and a known time; each of the other three
// combinations hides it.
void TestMessageParts::deliveryLine_data() {
    QTest::addColumn<bool>("humanAgentMode");
    QTest::addColumn<bool>("withTimestamp");
    QTest::addColumn<bool>("shows");
    QTest::newRow("human agent, time") << true << true << true;
    QTest::newRow("human agent, no time") << true << false << false;
    QTest::newRow("AI agent, time") << false << true << false;
    QTest::newRow("AI agent, no time") << false << false << false;
}

void TestMessageParts::deliveryLine() {
    QFETCH(bool, humanAgentMode);
    QFETCH(bool, withTimestamp);
    QFETCH(bool, shows);
    ConversationMessage content = response(u"Sent"_s);
    // The helper makes responses, so this turns the row into a message the user sent.
    content.isResponse = false;
    if (withTimestamp)
        content.properties = QVariantMap{{u"timestamp"_s, qint64(1700000000)}, {u"isDelivered"_s, true}};
    auto vm = row(content, humanAgentMode);
    QCOMPARE(vm->presentation()->showsDeliveryLine(), shows);
    // The time text depends on the timestamp alone. A row of the AI agent has it too and simply
    // does not draw it.
    QCOMPARE(vm->presentation()->deliveryTimeText().isEmpty(), !withTimestamp);

    // A read receipt gives every row its time; only the human-agent rows draw it.
    if (!withTimestamp) {
        // Only the cases that began without a time go through this. The human-agent row turns from
        // hidden to shown, while the AI-agent row announces the change and stays hidden.
        QSignalSpy changed(vm->presentation(), &MessagePresentationViewModel::deliveryChanged);
        vm->updateDeliveryStatus(ConversationUIMessageViewModel::DeliveryStatus::read, 1700000000);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(vm->presentation()->showsDeliveryLine(), humanAgentMode);
    }
}

// Follows one row through no message, streaming, finished, processing and ready. The utility row
// signal counts 0, 1, 2, 3 along the way, one for each real flip and none for a step that leaves
// it hidden.
void TestMessageParts::utilityRowFollowsTheRowState() {
    ConversationMessage content = response(u"Done"_s);
    content.buttonActions = QList<Action>{action(OrivexActionType::Copy, u"Copy"_s)};
    content.properties = QVariantMap{{u"feedbackId"_s, u"f1"_s}};
    auto vm = row(content);
    // Without a message the row is not finished, so it stays hidden although the content has a
    // copy action and a feedback id.
    QVERIFY(!vm->presentation()->showsUtilityRow());
    QSignalSpy changed(vm->presentation(), &MessagePresentationViewModel::utilityRowChanged);
    QSignalSpy buttons(vm->feedback(), &MessageFeedbackViewModel::showsFeedbackButtonsChanged);

    OrivexMessage streaming = finishedMessage();
    streaming.state = OrivexMessageState::streamingText(3);
    vm->setMessage(streaming);
    QVERIFY(!vm->presentation()->showsUtilityRow());
    QVERIFY(vm->content()->isStreaming());
    QCOMPARE(changed.size(), 0);

    // Locking the answered row finishes its message: the utility row shows.
    vm->disableActionButtons();
    QVERIFY(vm->content()->isFinished());
    QVERIFY(vm->presentation()->showsUtilityRow());
    QVERIFY(vm->presentation()->showsCopyButton());
    QVERIFY(vm->feedback()->showsFeedbackButtons());
    QCOMPARE(changed.size(), 1);
    // The feedback part sends its own signal, so it is counted apart from the presentation's.
    QCOMPARE(buttons.size(), 1);

    // Processing hides it, ready brings it back.
    vm->setLoadingState(ContainerState::Processing);
    QVERIFY(!vm->presentation()->showsUtilityRow());
    QVERIFY(!vm->presentation()->showsCopyButton());
    QVERIFY(!vm->feedback()->showsFeedbackButtons());
    vm->setLoadingState(ContainerState::Ready);
    QVERIFY(vm->presentation()->showsUtilityRow());
    // One for finishing, one for hiding and one for coming back.
    QCOMPARE(changed.size(), 3);

    // Rows of a human agent never show it.
    auto human = row(content, true);
    human->setMessage(finishedMessage());
    QVERIFY(!human->presentation()->showsUtilityRow());
    QVERIFY(!human->feedback()->showsFeedbackButtons());
}

// Only a string counts as a title. The number 42 is not turned into "42" but gives an empty title,
// the same as a missing key.
void TestMessageParts::viewAllTitle_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("title");
    QTest::newRow("text") << QVariant(u"All opportunities"_s) << u"All opportunities"_s;
    QTest::newRow("number") << QVariant(42) << QString();
    QTest::newRow("absent") << QVariant() << QString();
}

void TestMessageParts::viewAllTitle() {
    QFETCH(QVariant, value);
    QFETCH(QString, title);
    auto vm = row(response(u"Here are your opportunities"_s));
    QSignalSpy changed(vm->presentation(), &MessagePresentationViewModel::viewAllTitleChanged);
    // Each case starts from a title that is set, so the empty results below come from a change and
    // not from a title that was never there.
    vm->formData()->setValue(u"orivexModalTitle"_s, u"First"_s);
    QCOMPARE(vm->presentation()->viewAllTitle(), u"First"_s);
    QCOMPARE(changed.size(), 1);

    // An invalid variant stands for "absent". The else branch replaces the whole form with a map
    // that lacks the key, so the title has to be cleared by a key vanishing as well as by a new
    // value.
    if (value.isValid())
        vm->formData()->setValue(u"orivexModalTitle"_s, value);
    else
        vm->formData()->setData(QVariantMap{{u"other"_s, u"kept"_s}});
    QCOMPARE(vm->presentation()->viewAllTitle(), title);
    QCOMPARE(vm->presentation()->property("viewAllTitle").toString(), title);
    // Another value of the form leaves the title alone.
    const int announced = int(changed.size());
    vm->formData()->setValue(u"unrelated"_s, 1);
    QCOMPARE(changed.size(), announced);
}

// Links come either from a citation with the feature on, or from a citation link the agent wrote
// into the text itself, which needs no citation in the properties.
void TestMessageParts::citationLinks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inlineCitations");
    QTest::addColumn<bool>("withCitation");
    QTest::addColumn<bool>("hasLinks");
    QTest::newRow("inline citation") << u"One two"_s << true << true << true;
    QTest::newRow("inline citations switched off") << u"One two"_s << false << true << false;
    QTest::newRow("no citation") << u"One two"_s << true << false << false;
    QTest::newRow("the agent's own link") << u"See [1](citation://1)"_s << true << false << true;
}

void TestMessageParts::citationLinks() {
    QFETCH(QString, text);
    QFETCH(bool, inlineCitations);
    QFETCH(bool, withCitation);
    QFETCH(bool, hasLinks);
    ConversationMessage content = response(text);
    if (withCitation) {
        OrivexService::CitedReference citation;
        citation.id = u"https://a.example"_s;
        citation.value = u"https://a.example"_s;
        citation.label = u"A"_s;
        citation.inlineMetadata = QList<OrivexService::InlineReferenceMetadata>{{3}};
        content.properties = QVariantMap{
            {u"citations"_s, QVariant::fromValue(QList<OrivexService::CitedReference>{citation})}};
    }
    // Built by hand instead of through row(), which has no way to pass feature flags. There is no
    // copier, which does not matter as no copy button is checked.
    MessageRowEnvironment environment;
    environment.flagProvider = OrivexFeatureFlagSettings(false, false, false, false, false, false,
                                                         {{u"inlineCitations"_s, inlineCitations}});
    ConversationUIMessageViewModel vm(content, environment, {});
    QCOMPARE(vm.content()->hasCitationLinks(), hasLinks);
    // The flag and the rendered HTML are held to the same expectation, so the row cannot report
    // links it does not draw, or draw links it does not report.
    QCOMPARE(vm.content()->displayHtml().contains(u"citation://"_s), hasLinks);
}

// Runs with a core application only, so tests added here cannot open windows. The include after it
// brings in the meta-object code that a Q_OBJECT class declared in a source file needs in order to
// link.
QTEST_GUILESS_MAIN(TestMessageParts)
#include "tst_messageparts.moc"
