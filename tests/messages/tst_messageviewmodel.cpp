// The message view model against a conversation on the in-process agent
// service: feedback (like, withdrawal, dislike with its reason form, a
// rejected or impossible submission, one feedback for a double tap), action
// buttons and their locking, the copy control, links and the Markdown the row
// renders, the revised-answer marking, read-back preparation, toxicity and
// delivery status.

#include "client/ClientTestKit.h"
#include "components/ComponentLinks.h"
#include "core/OriVexLocalization.h"
#include "engine/ConversationManager.h"
#include "messages/MessageText.h"
#include "messages/MessageTransformer.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace ClientTestKit;

namespace {

// Keeps the addresses of link destinations only. Any other destination is accepted and ignored, so
// an empty list means that no link was followed, not that navigation was never called.
class RecordingNavigation : public Kestrin::Navigation {
public:
    QList<QUrl> links;
    void go(Kestrin::DestinationPtr to) override {
        if (const auto link = std::dynamic_pointer_cast<const Kestrin::Link>(to))
            links.append(link->url);
    }
};

class RecordingCopier : public OrivexCopying {
public:
    QStringList copied;
    void copyToClipboard(const QString& text) override { copied.append(text); }
};

// A new text replaces the old one, so the field shows the latest text, while completions counts
// how often a message was declared finished.
class RecordingReadback : public ReadbackTextAppendable {
public:
    QString text;
    int completions = 0;
    void setMessageText(const QString& value) override { text = value; }
    void completeMessage() override { ++completions; }
};

// Hands out one model for each id and returns the same one when the id is asked for again, so the
// size of the map is the number of distinct ids requested. The factory owns the models and callers
// get plain pointers, so it has to outlive the view models that use them.
class RecordingReadbackFactory : public ReadbackTextAppenderFactory {
public:
    QMap<QString, std::shared_ptr<RecordingReadback>> models;
    ReadbackTextAppendable* readbackViewModel(const QString& id) override {
        // The lookup inserts an empty pointer for an unknown id, and the reference lets the next
        // lines fill that very entry.
        auto& model = models[id];
        if (!model)
            model = std::make_shared<RecordingReadback>();
        return model.get();
    }
};

// Sends through the manager after a turn of the event loop, so that a
// second tap arrives while the first rating is still on its way.
QCoro::Task<bool> sendLater(std::shared_ptr<ConversationManaging> manager,
                            OrivexFeedbackProperties feedback) {
    // The zero timer suspends the coroutine until the event loop runs again. The manager and the
    // feedback are taken by value, so the coroutine holds them itself while it is suspended.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
    co_return co_await manager->sendFeedback(std::move(feedback));
}

// Builds an agent answer that is not a welcome message. Tests of welcome rows set that flag
// afterwards.
ConversationMessage response(const QString& text, QVariantMap properties = {}) {
    ConversationMessage content;
    content.message = text;
    content.isResponse = true;
    content.isWelcome = false;
    content.properties = std::move(properties);
    return content;
}

// The location is a character position in the message text, where the inline marker goes: 3 in
// "One two three" is just after "One". Id, value and label are all the address, so two citations
// of the same address and location are equal.
OrivexService::CitedReference linkCitation(const QString& url, qint64 location) {
    OrivexService::CitedReference citation;
    citation.id = url;
    citation.value = url;
    citation.label = url;
    citation.inlineMetadata = QList<OrivexService::InlineReferenceMetadata>{{location}};
    return citation;
}

QVariantMap withCitations(const QList<OrivexService::CitedReference>& citations) {
    return {{u"citations"_s, QVariant::fromValue(citations)}};
}

OrivexMessage finishedMessage(const QString& id) {
    OrivexMessage message;
    message.responseId = id;
    message.state = OrivexMessageState::finished();
    return message;
}

// Starts a conversation on the in-process service and builds rows bound to it. The harness is
// declared first because the conversation's initialiser calls it, and members are initialised in
// the order of their declaration.
struct Fixture {
    ClientHarness h;
    QSharedPointer<OrivexConversation> conversation = h.start();
    std::shared_ptr<RecordingNavigation> navigation = std::make_shared<RecordingNavigation>();
    std::shared_ptr<RecordingCopier> copier = std::make_shared<RecordingCopier>();

    // Returns a fresh value each time, so a test can replace one field, such as the navigation or
    // the copier, without touching the recorders that the fixture keeps.
    MessageRowEnvironment environment() const {
        MessageRowEnvironment e;
        e.session = conversation;
        e.navigation = navigation;
        e.copier = copier;
        e.instrumentationHandler = h.instrumentation;
        e.logger = h.logger;
        return e;
    }
    std::unique_ptr<ConversationUIMessageViewModel> row(ConversationMessage content) const {
        return row(std::move(content), environment());
    }
    std::unique_ptr<ConversationUIMessageViewModel> row(ConversationMessage content,
                                                        MessageRowEnvironment environment) const {
        auto vm = std::make_unique<ConversationUIMessageViewModel>(std::move(content), std::move(environment),
                                                                   ConversationUIMessageViewModel::Flags{});
        // Gives the row a finished source message. Some behaviour depends on it:
        // listSheetRecordsItsLoadOnce shows that a row without one records no sheet load.
        vm->setMessage(finishedMessage(u"r1"_s));
        return vm;
    }
    // Waits until the conversation is active. Tests that send feedback check this first; those
    // that only look at a row's own state leave it out.
    bool ready() { return waitForState(conversation, OrivexConversationState::Active); }
};

} // namespace

class TestMessageViewModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode sends standard paths to separate locations, so a run does not touch the user's own
    // settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // The debug settings are one shared object, so they are reset before each test to keep a
    // change from reaching the next one.
    void init() { OrivexDebugSettingsModel::current().resetToDefaults(); }

    void likeIsSentOnceAndCanBeWithdrawnLocally();
    void doubleTapSendsOneFeedback();
    void feedbackActionsReadTheirTexts();
    void dislikeOpensTheReasonFormAndSendsItsContent();
    void feedbackErrors_data();
    void feedbackErrors();
    void actionButtonsAndLocking();
    void copyControlAndUtilityRow();
    void linksOpenOnlySafeSchemes_data();
    void linksOpenOnlySafeSchemes();
    void withoutHostNavigationLinksAreDiscarded_data();
    void withoutHostNavigationLinksAreDiscarded();
    void withoutHostCopierOnlyCorvaLinkRowsCopy_data();
    void withoutHostCopierOnlyCorvaLinkRowsCopy();
    void markdownWithoutRawHtmlOrRemoteImages();
    void htmlAnchorsBecomeMarkdownLinks();
    void revisedMarkingKeepsTheAgentText_data();
    void revisedMarkingKeepsTheAgentText();
    void readbackKeys();
    void toxicityAndDeliveryStatus();
    void citationsFollowAnUpdate();
    void listSheetRecordsItsLoadOnce();
    void pdfCardNeedsBytesNameAndAddress_data();
    void pdfCardNeedsBytesNameAndAddress();
};

// The first tap goes to the service, records an event and shows the thanks toast. The second tap
// on the same button takes the rating back in the row alone: the state and colour return, while
// the service and event counts stay at 1.
void TestMessageViewModel::likeIsSentOnceAndCanBeWithdrawnLocally() {
    Fixture f;
    QVERIFY(f.ready());
    const auto vm = f.row(response(u"Answer"_s, {{u"feedbackId"_s, u"fb-1"_s}}));
    QVERIFY(vm->feedback()->showsFeedbackButtons());
    awaitTask(vm->handleFeedbackTap(OrivexFeedbackState::Positive));
    QCOMPARE(f.h.service()->feedback().size(), 1);
    QCOMPARE(f.h.instrumentation->named(u"user_thumbs_up"_s).size(), 1);
    QCOMPARE(vm->feedback()->feedbackState(), OrivexFeedbackState::Positive);
    QCOMPARE(vm->presentation()->toastStyle(), ToastStyle::Style::Success);
    QCOMPARE(vm->presentation()->toastMessage(), OriVexLocalization::lookup(u"QX_FEEDBACK_THANKS"_s));
    // Index 0 is the like action. Its glyph is green while selected and grey after the withdrawal,
    // so the colour shows that the action follows the feedback state.
    QCOMPARE(std::get<OrivexGlyphImage>(*vm->feedback()->feedbackActionInfos().at(0)->image()).color,
             QColor(u"#2E844A"_s));

    // The same button again withdraws the rating here only.
    awaitTask(vm->handleFeedbackTap(OrivexFeedbackState::Positive));
    QCOMPARE(vm->feedback()->feedbackState(), OrivexFeedbackState::None);
    QCOMPARE(f.h.service()->feedback().size(), 1);
    QCOMPARE(f.h.instrumentation->named(u"user_thumbs_up"_s).size(), 1);
    QCOMPARE(std::get<OrivexGlyphImage>(*vm->feedback()->feedbackActionInfos().at(0)->image()).color,
             QColor(u"#747474"_s));
}

// The like and dislike actions carry the looked-up texts, never the keys.
void TestMessageViewModel::feedbackActionsReadTheirTexts() {
    Fixture f;
    QVERIFY(f.ready());
    const auto vm = f.row(response(u"Answer"_s, {{u"feedbackId"_s, u"fb-3"_s}}));
    // Flattens the actions into pairs of title and accessibility label, like first and dislike
    // second. After the like only the second entry changes, to "Good response, selected"; the
    // visible title stays as it was.
    const auto titles = [&vm] {
        QStringList out;
        for (const auto& info : vm->feedback()->feedbackActionInfos())
            out << info->title() << info->accessibilityButtonLabel().value_or(QString());
        return out;
    };
    QCOMPARE(titles(),
             QStringList({u"Good response"_s, u"Good response"_s, u"Bad response"_s, u"Bad response"_s}));

    awaitTask(vm->handleFeedbackTap(OrivexFeedbackState::Positive));
    QCOMPARE(titles(), QStringList({u"Good response"_s, u"Good response, selected"_s, u"Bad response"_s,
                                    u"Bad response"_s}));
}

void TestMessageViewModel::doubleTapSendsOneFeedback() {
    Fixture f;
    QVERIFY(f.ready());
    auto environment = f.environment();
    const auto manager = f.conversation->conversationManager();
    // Replaces the direct send with one that waits a turn of the event loop. This opens the window
    // in which the further taps below arrive while the first is still under way.
    environment.feedbackSender = [manager](OrivexFeedbackProperties feedback) {
        return sendLater(manager, std::move(feedback));
    };
    const auto vm = std::make_unique<ConversationUIMessageViewModel>(
        response(u"Answer"_s, {{u"feedbackId"_s, u"fb-1"_s}}), environment,
        ConversationUIMessageViewModel::Flags{});
    vm->setMessage(finishedMessage(u"r1"_s));
    // Two taps before the service answered the first: one feedback.
    vm->tapFeedback(OrivexFeedbackState::Positive);
    // The flag is already set when tapFeedback returns, before the sender has finished. That is
    // what lets the next tap be recognised as a repeat.
    QVERIFY(vm->feedback()->feedbackInFlight());
    vm->tapFeedback(OrivexFeedbackState::Positive);
    // The action's own trigger is a second way in, and it must respect the same flag as
    // tapFeedback.
    vm->feedback()->feedbackActionInfos().at(0)->trigger();
    QTRY_VERIFY(!vm->feedback()->feedbackInFlight());
    QCOMPARE(f.h.service()->feedback().size(), 1);
    QCOMPARE(f.h.instrumentation->named(u"user_thumbs_up"_s).size(), 1);
    // Tapping a selected like withdraws it. The state is still positive at the end, so the ignored
    // taps were not kept and played back as a withdrawal.
    QCOMPARE(vm->feedback()->feedbackState(), OrivexFeedbackState::Positive);
}

// A dislike has two stages. The tap records its event and opens the form but sends nothing and
// leaves the state at none; only the submission sends the feedback and sets the negative state.
// Closing the gap early would show a rating the service never received.
void TestMessageViewModel::dislikeOpensTheReasonFormAndSendsItsContent() {
    Fixture f;
    QVERIFY(f.ready());
    const auto vm = f.row(response(u"Answer"_s, {{u"feedbackId"_s, u"fb-2"_s}}));
    awaitTask(vm->handleFeedbackTap(OrivexFeedbackState::Negative));
    QVERIFY(vm->feedback()->feedbackPresented());
    QCOMPARE(f.h.service()->feedback().size(), 0);
    QCOMPARE(vm->feedback()->feedbackState(), OrivexFeedbackState::None);
    QCOMPARE(f.h.instrumentation->named(u"user_thumbs_down"_s).size(), 1);

    FeedbackProperties properties;
    properties.feedbackText = u"Wrong city"_s;
    properties.selectedTags = {OrivexFeedbackTag::Inaccurate};
    awaitTask(vm->handleFeedbackSubmit(properties));
    QCOMPARE(f.h.service()->feedback().size(), 1);
    QCOMPARE(vm->feedback()->feedbackState(), OrivexFeedbackState::Negative);
    // The chosen reason is reported as the button label of this event, in lower case. Citation
    // taps are recorded under the same event name, so the label is what tells the two apart here.
    const auto events = f.h.instrumentation->named(u"user_click_inline_citation"_s);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.at(0).eventInfo.properties.value(u"buttonLabel"_s), QVariant(u"inaccurate"_s));
}

// Two ways to fail: a row without a feedback id, and a service that refuses the call. Both must
// look the same to the user.
void TestMessageViewModel::feedbackErrors_data() {
    QTest::addColumn<bool>("withFeedbackId");
    QTest::addColumn<bool>("serviceFails");
    QTest::newRow("no feedback id") << false << false;
    QTest::newRow("service rejects") << true << true;
}

void TestMessageViewModel::feedbackErrors() {
    QFETCH(bool, withFeedbackId);
    QFETCH(bool, serviceFails);
    Fixture f;
    QVERIFY(f.ready());
    // The failure is arranged before the tap, so that the one call the tap makes runs into it.
    if (serviceFails)
        f.h.service()->failCall(u"sendFeedback"_s, OrivexError(OrivexError::Kind::RequestFailed, u"no"_s));
    QVariantMap properties;
    if (withFeedbackId)
        properties.insert(u"feedbackId"_s, u"fb"_s);
    const auto vm = f.row(response(u"Answer"_s, properties));
    awaitTask(vm->handleFeedbackTap(OrivexFeedbackState::Positive));
    QCOMPARE(vm->feedback()->feedbackState(), OrivexFeedbackState::None);
    QCOMPARE(vm->presentation()->toastStyle(), ToastStyle::Style::Error);
    QCOMPARE(vm->presentation()->toastMessage(), OriVexLocalization::lookup(u"QX_FEEDBACK_ERROR"_s));
    QVERIFY(vm->presentation()->toastPresented());
    QCOMPARE(f.h.service()->feedback().size(), 0);
    // The in-flight flag must be cleared after a failure too; if it stayed set, every later tap
    // would count as a repeat and the user could not try again.
    QVERIFY(!vm->feedback()->feedbackInFlight());
}

// Copy actions do not become buttons. They switch on the row's copy control instead, so five
// actions give four buttons, and the indexes used below count from "Yes".
void TestMessageViewModel::actionButtonsAndLocking() {
    Fixture f;
    ConversationMessage content = response(u"Pick one"_s);
    content.buttonActions =
        QList<Action>{Action{QUuid::createUuid(), OrivexActionType::Copy, u"Copy"_s, {}},
                      Action{QUuid::createUuid(), OrivexActionType::Confirm, u"Yes"_s, {}},
                      Action{QUuid::createUuid(), OrivexActionType::Cancel, u"No"_s, {}},
                      Action{QUuid::createUuid(), OrivexActionType::ViewAll, u"All"_s, {}},
                      Action{QUuid::createUuid(), OrivexActionType::Navigate, u"Go"_s, {}}};
    const auto vm = f.row(content);
    QVERIFY(vm->canCopyFromAgentAPI());
    QStringList titles;
    // Joins the normal and the selected title. Confirm and cancel change to a localised word once
    // chosen, while view-all and navigate read the same in both states.
    for (auto* button : vm->actionButtons())
        titles.append(button->title() + u'/' + button->selectedTitle());
    QCOMPARE(titles, (QStringList{u"Yes/"_s + OriVexLocalization::lookup(u"QX_CONFIRMED"_s),
                                  u"No/"_s + OriVexLocalization::lookup(u"QX_CANCELED"_s), u"All/All"_s,
                                  u"Go/Go"_s}));
    QSignalSpy locked(vm.get(), &ConversationUIMessageViewModel::actionButtonsChanged);
    // Locks the confirm and cancel buttons and marks the row read-only, and the form data records
    // that a choice was made. The second call finds the row already locked and sends no further
    // signal.
    vm->disableActionButtons();
    QVERIFY(vm->actionButtons().at(0)->disabled());
    QVERIFY(vm->actionButtons().at(1)->disabled());
    QVERIFY(!vm->actionButtons().at(2)->disabled()); // view-all keeps its own flag
    QVERIFY(vm->actionButtonsReadOnly());
    QVERIFY(vm->formData()->didConfirmChoice());
    QCOMPARE(locked.count(), 1);
    vm->disableActionButtons();
    QCOMPARE(locked.count(), 1);

    // A tap on a disabled button does nothing; an enabled one runs once.
    ConversationMessage only = response(u"x"_s);
    only.buttonActions = QList<Action>{Action{QUuid::createUuid(), OrivexActionType::Copy, u"Copy"_s, {}}};
    const auto copyOnly = f.row(only);
    // A message whose only action is copy ends up with no buttons at all, and the copy control is
    // still offered.
    QVERIFY(copyOnly->actionButtons().isEmpty());
    QVERIFY(copyOnly->canCopyFromAgentAPI());
}

void TestMessageViewModel::copyControlAndUtilityRow() {
    Fixture f;
    ConversationMessage content = response(u"Copy me"_s, {{u"feedbackId"_s, u"fb"_s}});
    content.buttonActions = QList<Action>{Action{QUuid::createUuid(), OrivexActionType::Copy, u"Copy"_s, {}}};
    const auto vm = f.row(content);
    QVERIFY(vm->presentation()->showsUtilityRow());
    QVERIFY(vm->presentation()->showsCopyButton());
    vm->copyResponse();
    QCOMPARE(f.copier->copied, QStringList{u"Copy me"_s});
    QCOMPARE(vm->presentation()->toastMessage(), OriVexLocalization::lookup(u"QX_COPY_TOAST_TEXT"_s));

    // Streaming or processing rows have no utility row.
    OrivexMessage streamingMessage = finishedMessage(u"r1"_s);
    streamingMessage.state = OrivexMessageState::streamingText(3);
    // The two reasons for hiding the utility row are tested apart. The finished message is set
    // again in between, so in the second check only the processing state can hide it.
    vm->setMessage(streamingMessage);
    QVERIFY(!vm->presentation()->showsUtilityRow());
    vm->setMessage(finishedMessage(u"r1"_s));
    vm->setLoadingState(ContainerState::Processing);
    QVERIFY(!vm->presentation()->showsUtilityRow());

    ConversationMessage welcome = response(u"Hi"_s, {{u"feedbackId"_s, u"fb"_s}});
    welcome.isWelcome = true;
    // The welcome message carries a feedback id like any other here, so it is the welcome flag
    // alone that hides the feedback buttons.
    QVERIFY(!f.row(welcome)->feedback()->showsFeedbackButtons());
}

// Web, mail and phone links are passed on. The remaining rows must not be: scripts, local files,
// inline data, other applications' schemes, and a relative path, which has no scheme at all.
void TestMessageViewModel::linksOpenOnlySafeSchemes_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << u"https://example.com/a"_s << true;
    QTest::newRow("http") << u"http://example.com"_s << true;
    QTest::newRow("mailto") << u"mailto:ada@example.com"_s << true;
    QTest::newRow("tel") << u"tel:+15551234"_s << true;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("data") << u"data:text/html,<b>x</b>"_s << false;
    QTest::newRow("custom app") << u"myapp://open"_s << false;
    QTest::newRow("relative") << u"/help"_s << false;
}

void TestMessageViewModel::linksOpenOnlySafeSchemes() {
    QFETCH(QString, link);
    QFETCH(bool, opened);
    Fixture f;
    const auto vm = f.row(response(u"See [this]("_s + link + u")"_s));
    // The result and the recorder have to agree: openLink returns true exactly when the host's
    // navigation received the link.
    QCOMPARE(vm->openLink(link), opened);
    QCOMPARE(f.navigation->links.size(), opened ? 1 : 0);
    // A citation link stays inside the kit: it opens the citations sheet.
    QVERIFY(vm->openLink(u"citation://1"_s));
    QCOMPARE(f.navigation->links.size(), opened ? 1 : 0);
    // The citation tap is the only one recorded under this event; the ordinary link before it adds
    // none, whether it was opened or not.
    QCOMPARE(f.h.instrumentation->named(u"user_click_inline_citation"_s).size(), 1);
}

void TestMessageViewModel::withoutHostNavigationLinksAreDiscarded_data() {
    // Uses the same links. The "opened" column is not fetched by the test, because without
    // navigation the answer is no for each of them.
    linksOpenOnlySafeSchemes_data();
}

// Without the host's navigation a tap on a link opens nothing: neither the
// kit nor the system; a citation link still opens the citations sheet.
void TestMessageViewModel::withoutHostNavigationLinksAreDiscarded() {
    QFETCH(QString, link);
    QList<QUrl> systemOpened;
    // Catches whatever would go to the desktop. Returning true claims success, so a link handed to
    // the system would also show up as an opened link in the result.
    setSystemUrlOpener([&systemOpened](const QUrl& url) {
        systemOpened.append(url);
        return true;
    });
    Fixture f;
    MessageRowEnvironment bare = f.environment();
    bare.navigation = nullptr;
    const auto vm = f.row(response(u"See [this]("_s + link + u")"_s), bare);
    QVERIFY(!vm->openLink(link));
    QVERIFY(vm->openLink(u"citation://1"_s));
    // The opener is not tied to the fixture, and the recording one refers to a local list, so the
    // desktop opener is set again before the results are compared.
    setSystemUrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); });
    QCOMPARE(systemOpened, QList<QUrl>{});
    QVERIFY(f.navigation->links.isEmpty());
    QCOMPARE(f.h.instrumentation->named(u"user_click_inline_citation"_s).size(), 1);
}

void TestMessageViewModel::withoutHostCopierOnlyCorvaLinkRowsCopy_data() {
    QTest::addColumn<bool>("serviceAgent");
    QTest::newRow("agent API: no copy") << false;
    QTest::newRow("corvaLink API: the kit's copier") << true;
}

// Without the host's copier an agent-API row offers no copy button and its
// copy action does nothing (no clipboard, no toast), nor does a copy action
// button; a corvaLink-API row copies with the kit's own copier.
void TestMessageViewModel::withoutHostCopierOnlyCorvaLinkRowsCopy() {
    QFETCH(bool, serviceAgent);
    Fixture f;
    // The way the conversation is started decides its mode: startService gives the corvaLink API
    // and the fixture's own start gives the agent API. The mode is checked next, since the rest of
    // the test depends on it.
    const QSharedPointer<OrivexConversation> session =
        serviceAgent ? f.h.startService(u"Support"_s) : f.conversation;
    QCOMPARE(session->conversationMode(),
             serviceAgent ? OrivexAPIMode::CorvaLinkAPI : OrivexAPIMode::AgentAPI);
    MessageRowEnvironment bare = f.environment();
    bare.session = session;
    bare.copier = nullptr;
    ConversationMessage content = response(u"Copy me"_s);
    content.buttonActions = QList<Action>{Action{QUuid::createUuid(), OrivexActionType::Copy, u"Copy"_s, {}}};
    const auto vm = f.row(content, bare);
    // Both permissions to copy are now on in both cases. The copy button still appears only for
    // the corvaLink row, so what separates them is the missing host copier.
    vm->setCanCopyFromCorvaLinkAPI(true);
    QVERIFY(vm->canCopyFromAgentAPI());
    QVERIFY(vm->presentation()->showsUtilityRow());
    QCOMPARE(vm->presentation()->showsCopyButton(), serviceAgent);

    // A known text is put on the clipboard first, so a copy that does nothing can be told from one
    // that wrote its text.
    QGuiApplication::clipboard()->setText(u"before"_s);
    vm->copyResponse();
    QCOMPARE(QGuiApplication::clipboard()->text(), serviceAgent ? u"Copy me"_s : u"before"_s);
    QCOMPARE(vm->presentation()->toastPresented(), serviceAgent);
    if (serviceAgent)
        QCOMPARE(vm->presentation()->toastMessage(), OriVexLocalization::lookup(u"QX_COPY_TOAST_TEXT"_s));

    // A copy action button needs the host's copier in both kinds.
    vm->presentation()->setToastPresented(false);
    QGuiApplication::clipboard()->setText(u"before"_s);
    Action copy{
        QUuid::createUuid(), OrivexActionType::Copy, u"Copy"_s, {{u"copyText"_s, u"From the button"_s}}};
    // The action carries its own text to copy, yet it reports failure in both modes: the kit's own
    // copier serves the copy control but not the action buttons.
    QVERIFY(!awaitTask(vm->handleButtonAction(copy)));
    QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
    QVERIFY(!vm->presentation()->toastPresented());
}

void TestMessageViewModel::markdownWithoutRawHtmlOrRemoteImages() {
    const QString html =
        MessageText::renderMarkdown(u"**Bold** <img src=\"http://evil.example/x.png\"> "
                                    u"<b>raw</b>\n\n![remote](https://evil.example/t.png) "
                                    "![local](qrc:/orivex/images/avatar.png) [ok](https://example.com)"_s,
                                    QString());
    // The Markdown image with a remote address disappears together with its address, so displaying
    // the row fetches nothing from there. The one with a qrc: address stays.
    QVERIFY2(!html.contains(u"evil.example/t.png"_s), qPrintable(html));
    QVERIFY(html.contains(u"qrc:/orivex/images/avatar.png"_s));
    QVERIFY(html.contains(u"href=\"https://example.com\""_s));
    // Raw HTML is shown as text, not interpreted.
    QVERIFY(html.contains(u"&lt;b&gt;raw&lt;/b&gt;"_s));
    // The raw image tag is escaped and shown as text, so its address may still appear in the
    // output. The check therefore looks for the opened tag and not for the address.
    QVERIFY(!html.contains(u"<img src=\"http://evil"_s));
    QVERIFY(html.contains(u"font-weight"_s)); // Markdown itself is rendered
}

void TestMessageViewModel::htmlAnchorsBecomeMarkdownLinks() {
    // Only the address and the link text survive; other attributes such as the class are dropped.
    // Tag and attribute names match in either case, either kind of quote is accepted, and a link
    // text that spans two lines keeps its line break.
    QCOMPARE(MessageText::convertHTMLLinksToMarkdown(u"Read <a href=\"/help\" class=\"x\">Help</a> now"_s),
             u"Read [Help](/help) now"_s);
    QCOMPARE(MessageText::convertHTMLLinksToMarkdown(u"<A HREF='a'>A</A> and <a href=\"b\">two\nlines</a>"_s),
             u"[A](a) and [two\nlines](b)"_s);
    QCOMPARE(MessageText::convertHTMLLinksToMarkdown(u"plain"_s), u"plain"_s);
}

// The format holds a label around the placeholder %@. The label is set in asterisks without its
// outer spaces, so "Revised: %@" with "The answer" gives "*Revised:* The answer". A label that is
// empty or only spaces gets no asterisks, as those would show up as stray characters.
void TestMessageViewModel::revisedMarkingKeepsTheAgentText_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("label before") << u"Revised: %@"_s << u"The answer"_s << u"*Revised:* The answer"_s;
    // The agent's text starts with the same word as the label. Only the label from the format is
    // emphasised, so the label must be found in the format and not searched for in the finished
    // text.
    QTest::newRow("agent text holds the label")
        << u"Revised: %@"_s << u"Revised: keep me"_s << u"*Revised:* Revised: keep me"_s;
    QTest::newRow("label after") << u"%@ (revised)"_s << u"x"_s << u"x *(revised)*"_s;
    QTest::newRow("empty label") << u"%@"_s << u"only text"_s << u"only text"_s;
    QTest::newRow("blank label") << u" %@ "_s << u"a"_s << u" a "_s;
    // Without a placeholder the whole format is the label, and the text follows after a space, so
    // the answer is not lost.
    QTest::newRow("no placeholder") << u"Revised"_s << u"a"_s << u"*Revised* a"_s;
}

void TestMessageViewModel::revisedMarkingKeepsTheAgentText() {
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ConversationUIMessageViewModel::revisedText(format, text), expected);
}

// Follows the number of models the factory was asked for. Two welcome rows get one each, making 2;
// two rows with the same event id share one, making 3; a row without an id uses the empty key,
// making 4.
void TestMessageViewModel::readbackKeys() {
    Fixture f;
    auto factory = std::make_shared<RecordingReadbackFactory>();
    auto environment = f.environment();
    environment.readbackTextAppenderFactory = factory;
    // Building the view model is enough to feed the readback; neither a source message nor a later
    // update is needed.
    const auto make = [&](ConversationMessage content) {
        return std::make_unique<ConversationUIMessageViewModel>(content, environment,
                                                                ConversationUIMessageViewModel::Flags{});
    };
    ConversationMessage welcome = response(u"Hello"_s);
    welcome.isWelcome = true;
    const auto w1 = make(welcome);
    const auto w2 = make(welcome);
    QCOMPARE(factory->models.size(), 2);
    const auto a = make(response(u"first"_s, {{u"originEventId"_s, u"e1"_s}}));
    const auto b =
        make(response(u"second"_s, {{u"originEventId"_s, u"e1"_s}, {u"isPartialMessage"_s, true}}));
    QCOMPARE(factory->models.size(), 3);
    QCOMPARE(factory->models.value(u"e1"_s)->text, u"second"_s);
    // The model was completed once, by the finished first row. The second row replaced the text
    // but is partial, so it adds no completion.
    QCOMPARE(factory->models.value(u"e1"_s)->completions, 1); // the partial one stays open
    const auto none = make(response(u"anonymous"_s));
    QVERIFY(factory->models.contains(QString()));
    // A welcome row updated keeps reading into its own model.
    w1->update(welcome, std::nullopt, {});
    // The count is unchanged after the update, so a welcome row keeps the key it got when it was
    // built instead of drawing a new one.
    QCOMPARE(factory->models.size(), 4);
}

void TestMessageViewModel::toxicityAndDeliveryStatus() {
    Fixture f;
    QVERIFY(f.row(response(u"x"_s, {{u"isContentSafe"_s, false}}))->content()->showToxicity());
    // Only the boolean false marks the content as unsafe. The text "false" does not, and neither
    // does a missing property.
    QVERIFY(!f.row(response(u"x"_s, {{u"isContentSafe"_s, u"false"_s}}))->content()->showToxicity());
    QVERIFY(!f.row(response(u"x"_s))->content()->showToxicity());

    const QUrl pdf(u"file:///tmp/a.pdf"_s);
    ConversationMessage withUrl = response(u"x"_s, {{u"pdfName"_s, u"a.pdf"_s}, {u"pdfURL"_s, pdf}});
    QCOMPARE(f.row(withUrl)->attachment()->pdfURL(), pdf);
    // As with attachments in the transformer, the address has to be a QUrl; the same address as a
    // string is left out.
    QVERIFY(!f.row(response(u"x"_s, {{u"pdfURL"_s, pdf.toString()}}))->attachment()->pdfURL());

    const auto both = f.row(response(u"x"_s, {{u"isDelivered"_s, true}, {u"isRead"_s, true}}));
    // When both flags are set, read takes precedence over delivered.
    QCOMPARE(both->presentation()->deliveryStatusText(), OriVexLocalization::lookup(u"QX_MESSAGE_READ"_s));
    const auto vm = f.row(response(u"x"_s, {{u"isDelivered"_s, true}}));
    QCOMPARE(vm->presentation()->deliveryStatusText(), OriVexLocalization::lookup(u"QX_MESSAGE_DELIVERED"_s));
    vm->updateDeliveryStatus(ConversationUIMessageViewModel::DeliveryStatus::read, 3600);
    const QString readTime = vm->presentation()->deliveryTimeText();
    // A delivery report can arrive after the read report. It must not take the status back, and
    // its later time of 7200 must not replace the time of reading either.
    vm->updateDeliveryStatus(ConversationUIMessageViewModel::DeliveryStatus::delivered, 7200);
    QCOMPARE(vm->presentation()->deliveryStatusText(), OriVexLocalization::lookup(u"QX_MESSAGE_READ"_s));
    QCOMPARE(vm->presentation()->deliveryTimeText(), readTime);
    QVERIFY(QRegularExpression(u"^\\d{1,2}:\\d\\d (am|pm)$"_s).match(readTime).hasMatch());
    // A timestamp given as text is not taken as a time, so the row shows none.
    QVERIFY(
        f.row(response(u"x"_s, {{u"timestamp"_s, u"12"_s}}))->presentation()->deliveryTimeText().isEmpty());

    // The formatted time follows a changed timestamp, and comes back with it.
    const auto moved = f.row(response(u"x"_s, {{u"isDelivered"_s, true}}));
    moved->updateDeliveryStatus(ConversationUIMessageViewModel::DeliveryStatus::read, 3600);
    QCOMPARE(moved->presentation()->deliveryTimeText(), readTime);
    // A second read report with another time is accepted, unlike the delivered one above. Going
    // from 3600 to 7200 and back must give the first text again, so a formatted time that is kept
    // has to be tied to its timestamp.
    moved->updateDeliveryStatus(ConversationUIMessageViewModel::DeliveryStatus::read, 7200);
    QVERIFY(!moved->presentation()->deliveryTimeText().isEmpty());
    QVERIFY(moved->presentation()->deliveryTimeText() != readTime);
    moved->updateDeliveryStatus(ConversationUIMessageViewModel::DeliveryStatus::read, 3600);
    QCOMPARE(moved->presentation()->deliveryTimeText(), readTime);
}

void TestMessageViewModel::citationsFollowAnUpdate() {
    Fixture f;
    const QString text = u"One two three"_s;
    const auto vm = f.row(response(text, withCitations({linkCitation(u"https://a.example"_s, 3)})));
    // A QPointer turns null when its object is deleted, so holding on to the first view model here
    // does not keep it alive.
    QPointer<OrivexCitationsViewModel> first = vm->content()->citationsViewModel();
    QCOMPARE(first->citations().first().value, u"https://a.example"_s);
    // Location 3 puts the marker right after "One". The number in the marker and in the citation
    // address starts at 1.
    QVERIFY(vm->content()->displayMarkdown().startsWith(u"One[[1]](citation://1)"_s));

    // The same citations again: the same citations view model (an open
    // sheet stays open).
    vm->update(response(text, withCitations({linkCitation(u"https://a.example"_s, 3)})),
               finishedMessage(u"r1"_s), {});
    QCOMPARE(vm->content()->citationsViewModel(), first.data());

    // As many citations, but other ones: new sources and new inline links.
    QSignalSpy changed(vm.get(), &ConversationUIMessageViewModel::contentChanged);
    vm->update(response(text, withCitations({linkCitation(u"https://b.example"_s, 7)})),
               finishedMessage(u"r1"_s), {});
    // The whole update arrives as a single content change, although both the sources and the text
    // with its markers are new.
    QCOMPARE(changed.size(), 1);
    QVERIFY(vm->content()->citationsViewModel() != first.data());
    QCOMPARE(vm->content()->citationsViewModel()->citations().size(), 1);
    QCOMPARE(vm->content()->citationsViewModel()->citations().first().value, u"https://b.example"_s);
    // The location moved from 3 to 7, which is after "One two". The old marker after "One" must be
    // gone, so markers are placed into the plain text again and not added to the marked one.
    QVERIFY2(vm->content()->displayMarkdown().startsWith(u"One two[[1]](citation://1)"_s),
             qPrintable(vm->content()->displayMarkdown()));
    QVERIFY(!vm->content()->displayMarkdown().startsWith(u"One[["_s));

    // Only a label changed: that counts as other citations too.
    auto relabelled = linkCitation(u"https://b.example"_s, 7);
    relabelled.label = u"Renamed"_s;
    const auto* second = vm->content()->citationsViewModel();
    vm->update(response(text, withCitations({relabelled})), finishedMessage(u"r1"_s), {});
    QVERIFY(vm->content()->citationsViewModel() != second);
    QCOMPARE(vm->content()->citationsViewModel()->citations().first().label,
             std::optional<QString>(u"Renamed"_s));
}

void TestMessageViewModel::listSheetRecordsItsLoadOnce() {
    Fixture f;
    const auto vm = f.row(response(u"Accounts"_s));
    // Reads the recorded events anew at each call, so the same expression gives the current count
    // after every step.
    const auto loads = [&] { return f.h.instrumentation->named(u"MarvaneListViewLoad"_s); };

    // A view-all tap stamps the start; the sheet coming up records the load.
    const auto before = double(QDateTime::currentMSecsSinceEpoch());
    QVERIFY(awaitTask(
        vm->handleButtonAction(Action{QUuid::createUuid(), OrivexActionType::ViewAll, u"viewAll"_s, {}})));
    // The tap itself records nothing. It only notes the start time and asks for the sheet, which
    // comes up in a later turn of the event loop; the load is recorded then, so the event covers
    // the time in between.
    QVERIFY(loads().isEmpty());
    QTRY_VERIFY(vm->presentation()->sheetPresented());
    QCOMPARE(loads().size(), 1);
    const auto event = loads().first();
    QCOMPARE(event.kind, OrivexInstrumentationEvent::Kind::perfEvent);
    QCOMPARE(event.eventInfo.startTime, vm->perfStartTime());
    QVERIFY(*event.eventInfo.startTime >= before);
    QVERIFY(event.eventInfo.endTime.has_value());
    QVERIFY(*event.eventInfo.endTime >= *event.eventInfo.startTime);
    QVERIFY(event.eventInfo.properties.contains(u"components"_s));

    // Presenting it again while open, or closing it, records nothing more.
    vm->presentation()->setSheetPresented(true);
    vm->presentation()->setSheetPresented(false);
    QCOMPARE(loads().size(), 1);

    // A sheet opened without a view-all tap carries no start time; a row
    // without a source message records nothing.
    const auto untapped = f.row(response(u"Contacts"_s));
    untapped->presentation()->setSheetPresented(true);
    QCOMPARE(loads().size(), 2);
    // The start time comes from the view-all tap, and this row had none. The load is still
    // recorded, but without a start instead of with a made-up one.
    QVERIFY(!loads().last().eventInfo.startTime.has_value());
    // Built directly and not through the fixture's row helper, which would set a source message.
    ConversationUIMessageViewModel bare(response(u"Leads"_s), f.environment(), {});
    bare.presentation()->setSheetPresented(true);
    QCOMPARE(loads().size(), 2);
}

// The PDF card needs all three parts. An empty name still counts as a name, whereas an invalid
// QVariant stands for a property that is not there, and an address given as text counts as no
// address.
void TestMessageViewModel::pdfCardNeedsBytesNameAndAddress_data() {
    QTest::addColumn<bool>("withBytes");
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QVariant>("url");
    QTest::addColumn<bool>("shown");
    const QVariant url = QUrl(u"https://files.example/quote.pdf"_s);
    QTest::newRow("all present") << true << QVariant(u"quote.pdf"_s) << url << true;
    QTest::newRow("empty name") << true << QVariant(u""_s) << url << true;
    QTest::newRow("no name") << true << QVariant() << url << false;
    QTest::newRow("no address") << true << QVariant(u"quote.pdf"_s) << QVariant() << false;
    QTest::newRow("address as text") << true << QVariant(u"quote.pdf"_s)
                                     << QVariant(u"https://files.example/quote.pdf"_s) << false;
    QTest::newRow("no bytes") << false << QVariant(u"quote.pdf"_s) << url << false;
}

void TestMessageViewModel::pdfCardNeedsBytesNameAndAddress() {
    QFETCH(bool, withBytes);
    QFETCH(QVariant, name);
    QFETCH(QVariant, url);
    QFETCH(bool, shown);
    Fixture f;
    QVariantMap properties;
    // An empty string is a valid QVariant, so it is inserted and reaches the row. Only an invalid
    // one leaves the property out, which keeps the "empty name" and "no name" rows apart.
    if (name.isValid())
        properties.insert(u"pdfName"_s, name);
    if (url.isValid())
        properties.insert(u"pdfURL"_s, url);
    auto content = response(u"Here is the quote."_s, properties);
    // The bytes travel in the content's own field and not among the properties, so they can be
    // left out independently of the name and the address.
    if (withBytes)
        content.attachmentData = QByteArray("%PDF-1.4");
    const auto vm = f.row(content);
    QCOMPARE(vm->attachment()->showsPdfCard(), shown);
}

QTEST_MAIN(TestMessageViewModel)
#include "tst_messageviewmodel.moc"
