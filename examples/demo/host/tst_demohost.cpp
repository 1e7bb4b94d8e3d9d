// The demo as a host of the kit: its navigation opens web, mail and phone
// links with the desktop (and nothing else), the chat's links and copy
// button reach its hooks, every agent of its switcher answers from the
// recordings, also after switching back, each agent's conversation keeps its
// options menu after switching back and the transcript downloads from it,
// its chat sends no request to another machine (the record cards' icons
// are its own pictures), and an utterance that asks for a form gets the
// demo's secure form, which the keyboard alone fills in, submits and closes.

#include "host/DemoHooks.h"
#include "host/DemoServices.h"

#include "agentservice/OrivexAuthCredentials.h"
#include "client/OrivexClient.h"
#include "client/OrivexConversation.h"
#include "container/ConversationUIContainerViewModel.h"
#include "container/OrivexActiveFormPresenter.h"
#include "container/OrivexConversationOptionsViewModel.h"
#include "container/OrivexOnboardingViewModel.h"
#include "core/OriVexLocalization.h"
#include "forms/ChatMessageFormData.h"
#include "input/OrivexMultiModalViewModel.h"
#include "messages/ConversationUIMessageViewModel.h"
#include "messages/MessageListModel.h"
#include "support/QuickItems.h"
#include "ui/OrivexViewFactories.h"

#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QHostAddress>
#include <QMutex>
#include <QNetworkProxyFactory>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

using namespace Orivex;
using namespace OrivexDemo;
using namespace Qt::StringLiterals;
using TestSupport::findItem;

Q_DECLARE_METATYPE(std::shared_ptr<const Kestrin::Destination>)

namespace {

// The chat row of the newest finished agent answer whose text starts with
// `start`; null while there is none.
ConversationUIMessageViewModel* answerStartingWith(ConversationUIContainerViewModel* viewModel,
                                                   const QString& start) {
    MessageListModel* rows = viewModel->displayMessages();
    for (int i = rows->count() - 1; i >= 0; --i) {
        ConversationUIMessageViewModel* row = rows->viewModelAt(i);
        if (!row || !row->message() || row->message()->isUserMessage)
            continue;
        if (row->message()->state.kind == OrivexMessageState::Kind::Finished &&
            row->message()->message.value_or(QString()).startsWith(start))
            return row;
    }
    return nullptr;
}

// Every visible item below `root` (popups and sheets included: their
// items hang below the window's content item) with the object name.
QList<QQuickItem*> visibleItemsNamed(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> found;
    if (!root || !root->isVisible())
        return found;
    if (root->objectName() == name)
        found.append(root);
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children)
        found += visibleItemsNamed(child, name);
    return found;
}

// Whether `item` is `ancestor` or lies below it.
bool isInside(const QQuickItem* item, const QQuickItem* ancestor) {
    for (const QQuickItem* p = item; p; p = p->parentItem()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

// While it lives, every request of the process (the platform session's and
// Qt's own) addressed to a host other than this machine is noted and handed
// to a closed port of this machine as its proxy, so it never leaves;
// requests to this machine go straight.
class RemoteRequests {
public:
    RemoteRequests() {
        QTcpServer probe;
        quint16 closedPort = 9;
        if (probe.listen(QHostAddress::LocalHost, 0))
            closedPort = probe.serverPort();
        probe.close();
        QNetworkProxyFactory::setApplicationProxyFactory(new Watch(m_noted, closedPort));
    }
    ~RemoteRequests() { QNetworkProxyFactory::setApplicationProxyFactory(nullptr); }
    RemoteRequests(const RemoteRequests&) = delete;
    RemoteRequests& operator=(const RemoteRequests&) = delete;

    QStringList urls() const {
        const QMutexLocker lock(&m_noted->mutex);
        return m_noted->urls;
    }

private:
    struct Noted {
        QMutex mutex;
        QStringList urls;
    };
    // Asked from any thread; the application owns it once installed.
    class Watch : public QNetworkProxyFactory {
    public:
        Watch(std::shared_ptr<Noted> noted, quint16 closedPort)
            : m_noted(std::move(noted))
            , m_closedPort(closedPort) {}
        QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
            const QUrl url = query.url();
            const QString host = url.host().toLower();
            if (host.isEmpty() || host == u"localhost"_s || QHostAddress(host).isLoopback())
                return {QNetworkProxy::NoProxy};
            {
                const QMutexLocker lock(&m_noted->mutex);
                m_noted->urls.append(url.toString());
            }
            return {QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, m_closedPort)};
        }

    private:
        std::shared_ptr<Noted> m_noted;
        quint16 m_closedPort;
    };
    std::shared_ptr<Noted> m_noted = std::make_shared<Noted>();
};

// The picture `images` gives for `url`; none when it refuses it.
QCoro::Task<std::optional<QImage>> fetchedOrRefused(std::shared_ptr<OrivexImageProviding> images,
                                                    QString url) {
    try {
        co_return co_await images->fetchImageBy(std::move(url));
    } catch (const Kestrin::Error&) {
        co_return std::nullopt;
    }
}

void clickItem(QQuickWindow& window, QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

// The demo's chat window on its own services, as the demo builds it: the
// transcript is allowed, links and destinations go to the demo's navigation
// (its lines collected in `navigationLines`).
struct DemoChat {
    QList<QUrl> desktop;
    QStringList navigationLines;
    DemoSession session;
    QQmlEngine engine;
    QQuickWindow window;
    OrivexChatView chat;

    // With `onboarding` the chat opens with its onboarding notice, as the
    // demo's --onboarding shows it.
    explicit DemoChat(bool onboarding = false)
        : session(false, u"http://127.0.0.1:9"_s, [this, onboarding](OrivexConfiguration& configuration) {
            configuration.orivexFeatureFlagSettings.enableOnboarding = onboarding;
            installHostHooks(
                configuration,
                [this](const QUrl& url) {
                    desktop.append(url);
                    return true;
                },
                [this](const QString& line) { navigationLines.append(line); });
        }) {
        engine.addImportPath(u"qrc:/"_s);
        registerOrivexViews();
        window.resize(420, 780);
        chat = session.client().createOrivexChatView(*session.started(), engine,
                                                     std::make_shared<DemoUIDelegate>(true), true);
        if (chat.item) {
            chat.item->setParentItem(window.contentItem());
            chat.item->setSize(window.size());
        }
        askTranscriptOptionOnceActive(chat.viewModel, session.conversation());
        window.show();
    }
    ~DemoChat() { delete chat.item.data(); }

    ConversationUIContainerViewModel* viewModel() const { return chat.viewModel; }
    bool activeWith(const QString& agentId) const {
        const auto session = viewModel()->currentSession();
        return session && viewModel()->agentSelection()->selectedAgentId() == agentId &&
               session->conversationState() == OrivexConversationState::Active;
    }
    bool ask(const QString& question, const QString& answerStart) {
        viewModel()->submitUtterance(question);
        return QTest::qWaitFor([&] { return answerStartingWith(viewModel(), answerStart) != nullptr; },
                               30000);
    }
    // The conversation options the open menu shows.
    QList<QQuickItem*> menuEntries() {
        return visibleItemsNamed(window.contentItem(), u"conversation_options_action_item"_s);
    }
    QQuickItem* menuEntry(const QString& label) {
        const QList<QQuickItem*> entries = menuEntries();
        for (QQuickItem* entry : entries) {
            if (entry->property("label").toString() == label)
                return entry;
        }
        return nullptr;
    }
    // Presses Tab until `target` has the keyboard; false when it never gets it.
    bool tabTo(QQuickItem* target, int limit = 80) {
        window.requestActivate();
        for (int i = 0; target && i < limit && !target->hasActiveFocus(); ++i)
            QTest::keyClick(&window, Qt::Key_Tab);
        return target && target->hasActiveFocus();
    }
    QString focusedName() const {
        return window.activeFocusItem() ? window.activeFocusItem()->objectName() : u"nothing"_s;
    }
    void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(&window, c.toLatin1());
    }
    // The row's form data of the secure form the chat shows; null while none.
    ChatMessageFormData* secureFormData() const {
        MessageListModel* rows = viewModel()->displayMessages();
        for (int i = rows->count() - 1; i >= 0; --i) {
            ConversationUIMessageViewModel* row = rows->viewModelAt(i);
            if (row && row->formData()->isSecureForm())
                return row->formData();
        }
        return nullptr;
    }
    // Opens the menu with a click on its button and clicks the entry, once
    // the menu stands still.
    bool chooseMenuEntryByPointer(const QString& label) {
        QQuickItem* button =
            visibleItemsNamed(window.contentItem(), u"conversation_options_button"_s).value(0);
        if (!button)
            return false;
        clickItem(window, button);
        QQuickItem* entry = nullptr;
        if (!QTest::qWaitFor([&] { return (entry = menuEntry(label)) != nullptr && entry->height() > 0; },
                             10000))
            return false;
        QPointF at = entry->mapToScene(QPointF());
        if (!QTest::qWaitFor(
                [&] {
                    return std::exchange(at, entry->mapToScene(QPointF())) == entry->mapToScene(QPointF());
                },
                10000))
            return false;
        clickItem(window, entry);
        return QTest::qWaitFor([&] { return menuEntries().isEmpty(); }, 10000);
    }
    // Tabs to the menu's button, opens the menu with Space, walks down to
    // the entry and chooses it with Return.
    bool chooseMenuEntryByKeyboard(const QString& label) {
        QQuickItem* button =
            visibleItemsNamed(window.contentItem(), u"conversation_options_button"_s).value(0);
        if (!button)
            return false;
        window.requestActivate();
        for (int i = 0; i < 60 && !button->hasActiveFocus(); ++i)
            QTest::keyClick(&window, Qt::Key_Tab);
        if (!button->hasActiveFocus())
            return false;
        QTest::keyClick(&window, Qt::Key_Space);
        const auto focused = [&]() -> QQuickItem* {
            const QList<QQuickItem*> entries = menuEntries();
            for (QQuickItem* entry : entries) {
                if (entry->hasActiveFocus())
                    return entry;
            }
            return nullptr;
        };
        if (!QTest::qWaitFor([&] { return focused() != nullptr; }, 10000))
            return false;
        for (int i = 0; i < 10 && focused() && focused()->property("label").toString() != label; ++i)
            QTest::keyClick(&window, Qt::Key_Down);
        if (!focused() || focused()->property("label").toString() != label)
            return false;
        QTest::keyClick(&window, Qt::Key_Return);
        return QTest::qWaitFor([&] { return menuEntries().isEmpty(); }, 10000);
    }
    // The options menu opened, and the titles of the conversation options
    // it shows, in their order.
    QStringList shownMenuEntries() {
        QQuickItem* button =
            visibleItemsNamed(window.contentItem(), u"conversation_options_button"_s).value(0);
        if (!button)
            return {u"no options button"_s};
        clickItem(window, button);
        const auto entries = [&] {
            QStringList titles;
            const QList<QQuickItem*> shown = menuEntries();
            for (QQuickItem* entry : shown)
                titles.append(entry->property("label").toString());
            return titles;
        };
        if (!QTest::qWaitFor([&] { return !entries().isEmpty(); }, 10000))
            return {u"the menu did not open"_s};
        QStringList shown = entries();
        QTest::keyClick(&window, Qt::Key_Escape);
        if (!QTest::qWaitFor([&] { return entries().isEmpty(); }, 10000))
            shown.append(u"the menu did not close"_s);
        return shown;
    }
};

} // namespace

class TestDemoHost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SimulatedOrivexService::setDefaultPauseScale(0); }

    void navigationOpensWebMailAndPhoneLinks_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << u"https://example.com/dashboards/pipeline"_s << true;
        QTest::newRow("http") << u"http://example.com"_s << true;
        QTest::newRow("mailto") << u"mailto:ada@example.com"_s << true;
        QTest::newRow("tel") << u"tel:+15551234"_s << true;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("custom app") << u"myapp://open"_s << false;
    }

    void navigationOpensWebMailAndPhoneLinks() {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        QList<QUrl> desktop;
        DemoNavigation navigation([&desktop](const QUrl& url) {
            desktop.append(url);
            return true;
        });
        navigation.go(std::make_shared<Kestrin::Link>(QUrl(link)));
        QCOMPARE(desktop, opened ? QList<QUrl>{QUrl(link)} : QList<QUrl>{});
    }

    // Every destination the demo is asked to open is reported in a line;
    // only web, mail and phone links reach the desktop.
    void navigationReportsEveryDestination_data() {
        QTest::addColumn<std::shared_ptr<const Kestrin::Destination>>("destination");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("opened");
        auto record = std::make_shared<const Kestrin::Record>(u"001xx000003DGb2AAG"_s, u"Account"_s);
        QTest::newRow("quick action")
            << std::shared_ptr<const Kestrin::Destination>(
                   std::make_shared<Kestrin::QuickAction>(u"Edit"_s, QVariantMap{}, record))
            << u"navigation: quick action Edit on Account 001xx000003DGb2AAG (the demo "
               u"has no page for it)"_s
            << 0;
        QTest::newRow("record")
            << std::shared_ptr<const Kestrin::Destination>(record)
            << u"navigation: record Account 001xx000003DGb2AAG (the demo has no page for it)"_s << 0;
        QTest::newRow("page")
            << std::shared_ptr<const Kestrin::Destination>(
                   std::make_shared<Kestrin::PageReferenceDestination>(
                       u"standard__recordPage"_s,
                       QVariantMap{{u"recordId"_s, u"001A"_s}, {u"actionName"_s, u"edit"_s}}))
            << u"navigation: page standard__recordPage edit 001A (the demo has no page for it)"_s << 0;
        QTest::newRow("link") << std::shared_ptr<const Kestrin::Destination>(
                                     std::make_shared<Kestrin::Link>(QUrl(u"https://example.com/a"_s)))
                              << u"navigation: link https://example.com/a"_s << 1;
        QTest::newRow("unsafe link")
            << std::shared_ptr<const Kestrin::Destination>(
                   std::make_shared<Kestrin::Link>(QUrl(u"file:///etc/passwd"_s)))
            << u"navigation: link file:///etc/passwd (not opened: the demo opens http, https, mailto and tel "
               u"links only)"_s
            << 0;
    }

    void navigationReportsEveryDestination() {
        QFETCH(std::shared_ptr<const Kestrin::Destination>, destination);
        QFETCH(QString, line);
        QFETCH(int, opened);
        QStringList lines;
        int desktop = 0;
        DemoNavigation navigation(
            [&desktop](const QUrl&) {
                ++desktop;
                return true;
            },
            [&lines](const QString& reported) { lines.append(reported); });
        navigation.go(destination);
        QCOMPARE(lines, QStringList{line});
        QCOMPARE(desktop, opened);
    }

    // The record sheet's "Edit" in the demo's chat reaches the demo's
    // navigation, which says what it was asked to open.
    void recordSheetEditReachesTheDemosNavigation() {
        DemoChat demo;
        QVERIFY(demo.chat.item && demo.viewModel());
        QTRY_VERIFY_WITH_TIMEOUT(demo.activeWith(u"orivex-agent"_s), 20000);
        QVERIFY(demo.ask(u"Which accounts in Seattle do I own?"_s, u"Here are the accounts"_s));
        QQuickItem* more = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (more = visibleItemsNamed(demo.window.contentItem(), u"recordMoreButton"_s).value(0)) != nullptr,
            20000);
        QTRY_VERIFY_WITH_TIMEOUT(more->width() > 0 && more->height() > 0, 10000);
        QVERIFY(QTest::qWaitForWindowExposed(&demo.window));
        clickItem(demo.window, more);
        QQuickItem* edit = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (edit = visibleItemsNamed(demo.window.contentItem(), u"marvane_record_action_item"_s).value(0)) !=
                nullptr,
            20000);
        QTRY_VERIFY_WITH_TIMEOUT(edit->height() > 0 && edit->isVisible(), 10000);
        // The sheet slides in: clicked once it stands still.
        QPointF at = edit->mapToScene(QPointF());
        QTRY_VERIFY_WITH_TIMEOUT(
            std::exchange(at, edit->mapToScene(QPointF())) == edit->mapToScene(QPointF()), 10000);
        demo.navigationLines.clear();
        clickItem(demo.window, edit);
        QTRY_COMPARE_WITH_TIMEOUT(demo.navigationLines.size(), 1, 10000);
        QVERIFY2(demo.navigationLines.first().startsWith(u"navigation: quick action Edit on Account 001"_s),
                 qPrintable(demo.navigationLines.first()));
        QVERIFY(demo.desktop.isEmpty());
    }

    // The words of a question pick its answer, the first that fits winning;
    // "form" counts only as a word of its own.
    void recordingForPicksTheAnswerByWords_data() {
        QTest::addColumn<QString>("utterance");
        QTest::addColumn<QString>("answer");
        QTest::newRow("plain question")
            << u"When is my next meeting with Acme Corporation?"_s << u"Message"_s;
        QTest::newRow("agenda") << u"Yes, please draft an agenda for it."_s << u"Agenda"_s;
        QTest::newRow("accounts") << u"Which accounts in Seattle do I own?"_s << u"RecordList"_s;
        QTest::newRow("pipeline") << u"Summarize my pipeline for this quarter."_s << u"Markdown"_s;
        QTest::newRow("personal number")
            << u"What is Jordan Ellis's personal mobile number?"_s << u"ValidationFailure"_s;
        QTest::newRow("form") << u"Please send me the contact form"_s << secureFormAnswer();
        QTest::newRow("forms, capitals") << u"Which FORMS do I need?"_s << secureFormAnswer();
        QTest::newRow("form at the end") << u"form."_s << secureFormAnswer();
        QTest::newRow("information") << u"I need information about the platform"_s << u"Message"_s;
        QTest::newRow("formal") << u"Write a formal reply"_s << u"Message"_s;
        QTest::newRow("earlier word wins") << u"A form for my account"_s << u"RecordList"_s;
    }

    void recordingForPicksTheAnswerByWords() {
        QFETCH(QString, utterance);
        QFETCH(QString, answer);
        QCOMPARE(recordingFor(utterance), answer);
    }

    // A question typed into the demo's chat that asks for a form gets the
    // demo's secure form; the keyboard alone opens it from its link, fills
    // in every field (text, e-mail, checkbox, option menu, date), submits
    // it, and closes the success view the service's answer brings.
    void secureFormIsFilledInAndSubmittedByKeyboard() {
        DemoChat demo;
        QVERIFY(demo.chat.item && demo.viewModel());
        QTRY_VERIFY_WITH_TIMEOUT(demo.activeWith(u"orivex-agent"_s), 20000);
        QQuickItem* root = demo.window.contentItem();
        QQuickItem* message = visibleItemsNamed(root, u"marvaneMessage"_s).value(0);
        QVERIFY(message);
        QVERIFY2(demo.tabTo(message), qPrintable(demo.focusedName()));
        demo.type(u"Please send me the contact form"_s);
        QTest::keyClick(&demo.window, Qt::Key_Return, Qt::ControlModifier);

        QQuickItem* link = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (link = visibleItemsNamed(root, u"marvane_formlink_content"_s).value(0)) != nullptr, 30000);
        ChatMessageFormData* form = demo.secureFormData();
        QVERIFY(form);
        // The answer's turn is over before the form is opened.
        QTRY_VERIFY_WITH_TIMEOUT(!demo.viewModel()->currentSession()->isProcessingQueue(), 20000);
        QVERIFY2(demo.tabTo(link), qPrintable(demo.focusedName()));
        QTest::keyClick(&demo.window, Qt::Key_Return);
        QQuickItem* sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (sheet = visibleItemsNamed(root, u"orivex_active_form_sheet"_s).value(0)) != nullptr, 10000);
        QCOMPARE(demo.viewModel()->activeForm()->activeFormData(), form);

        // The first text field has the keyboard as the form shows.
        QTRY_COMPARE_WITH_TIMEOUT(demo.focusedName(), u"form_field_input_FullName"_s, 10000);
        demo.type(u"Ada Lovelace"_s);
        QTest::keyClick(&demo.window, Qt::Key_Tab);
        QCOMPARE(demo.focusedName(), u"form_field_input_Email"_s);
        demo.type(u"ada@example.com"_s);
        QTest::keyClick(&demo.window, Qt::Key_Tab);
        QCOMPARE(demo.focusedName(), u"form_field_checkbox_CaseUpdates"_s);
        QCOMPARE(form->stringValue(u"CaseUpdates"_s), u"false"_s);
        QTest::keyClick(&demo.window, Qt::Key_Space);
        QCOMPARE(form->stringValue(u"CaseUpdates"_s), u"true"_s);

        QTest::keyClick(&demo.window, Qt::Key_Tab);
        QCOMPARE(demo.focusedName(), u"form_field_menu_Topic"_s);
        QQuickItem* topicBox = demo.window.activeFocusItem();
        QTest::keyClick(&demo.window, Qt::Key_Space);
        // The open menu takes the keyboard; the arrows walk its options.
        QTRY_VERIFY_WITH_TIMEOUT(!topicBox->hasActiveFocus(), 10000);
        for (int i = 0; i < 5 && demo.focusedName() != u"form_field_menu_item_Delivery"_s; ++i)
            QTest::keyClick(&demo.window, Qt::Key_Down);
        QCOMPARE(demo.focusedName(), u"form_field_menu_item_Delivery"_s);
        QTest::keyClick(&demo.window, Qt::Key_Return);
        QCOMPARE(form->stringValue(u"Topic"_s), u"Delivery"_s);
        QTRY_VERIFY_WITH_TIMEOUT(topicBox->hasActiveFocus(), 10000);

        QTest::keyClick(&demo.window, Qt::Key_Tab);
        QCOMPARE(demo.focusedName(), u"form_field_date_CallbackDate"_s);
        QQuickItem* dateBox = demo.window.activeFocusItem();
        const QString shownText = form->stringValue(u"CallbackDate"_s);
        const QDateTime shown = QDateTime::fromString(shownText, Qt::ISODate);
        QVERIFY2(shown.isValid(), qPrintable(shownText));
        QTest::keyClick(&demo.window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(demo.focusedName(), u"calendar_days"_s, 10000);
        QTest::keyClick(&demo.window, Qt::Key_Right);
        QTest::keyClick(&demo.window, Qt::Key_Right);
        QCOMPARE(demo.focusedName(), u"calendar_days"_s);
        QCOMPARE(form->stringValue(u"CallbackDate"_s), shownText);
        QTest::keyClick(&demo.window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(dateBox->hasActiveFocus(), 10000);
        const QDateTime picked = QDateTime::fromString(form->stringValue(u"CallbackDate"_s), Qt::ISODate);
        QCOMPARE(picked.toLocalTime().date(), shown.toLocalTime().date().addDays(2));

        QTest::keyClick(&demo.window, Qt::Key_Tab);
        QCOMPARE(demo.focusedName(), u"submitButton"_s);
        QQuickItem* submit = demo.window.activeFocusItem();
        // While the sheet covers the chat, Tab goes round the sheet and the
        // top bar only, never into the chat under the sheet.
        QQuickItem* topBar = visibleItemsNamed(root, u"orivex_top_bar"_s).value(0);
        QVERIFY(topBar);
        QStringList round;
        for (int i = 0; i < 20; ++i) {
            QTest::keyClick(&demo.window, Qt::Key_Tab);
            QQuickItem* at = demo.window.activeFocusItem();
            QVERIFY2(at && at->isVisible() && (isInside(at, sheet) || isInside(at, topBar)),
                     qPrintable(demo.focusedName() + u" after "_s + round.join(u", "_s)));
            if (at == submit)
                break;
            round.append(demo.focusedName());
        }
        QCOMPARE(demo.window.activeFocusItem(), submit);
        QVERIFY2(round.contains(u"secure_form_cancel"_s), qPrintable(round.join(u", "_s)));
        QVERIFY2(round.contains(u"form_field_input_FullName"_s), qPrintable(round.join(u", "_s)));
        QTest::keyClick(&demo.window, Qt::Key_Return);

        // The service acknowledged and accepted the answer to its form.
        QQuickItem* done = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (done = visibleItemsNamed(root, u"form_submission_done"_s).value(0)) != nullptr, 20000);
        QCOMPARE(form->submissionKind(), SubmissionKind::Success);
        QVERIFY(form->readOnly());
        QQuickItem* shownMessage = visibleItemsNamed(root, u"form_submission_message"_s).value(0);
        QVERIFY(shownMessage);
        QCOMPARE(shownMessage->property("text").toString(),
                 OriVexLocalization::localized(u"QX_FORM_SUBMITTED"_s));
        QHash<QString, QString> sent;
        const QList<OrivexService::SourceTypeMessage> values = form->sourceTypeMessages();
        for (const OrivexService::SourceTypeMessage& value : values) {
            QCOMPARE(value.type, OrivexService::SourceTypeMessage::secureFormType());
            sent.insert(value.property.value_or(QString()), value.value.stringValue().value_or(QString()));
        }
        QCOMPARE(sent.value(u"FullName"_s), u"Ada Lovelace"_s);
        QCOMPARE(sent.value(u"Email"_s), u"ada@example.com"_s);
        QCOMPARE(sent.value(u"CaseUpdates"_s), u"true"_s);
        QCOMPARE(sent.value(u"Topic"_s), u"Delivery"_s);
        QCOMPARE(sent.value(u"CallbackDate"_s), picked.toString(Qt::ISODate));

        // The success view took the fields' place: the keyboard is on its
        // Done, which closes the form, and the keyboard goes back to the
        // link that opened it.
        QTRY_COMPARE_WITH_TIMEOUT(demo.window.activeFocusItem(), done, 10000);
        QTest::keyClick(&demo.window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isVisible(), 10000);
        QVERIFY(!demo.viewModel()->activeForm()->activeFormOpen());
        QTRY_COMPARE_WITH_TIMEOUT(form->submissionKind(), SubmissionKind::NotSubmitted, 10000);
        QVERIFY(form->readOnly());
        QTRY_COMPARE_WITH_TIMEOUT(demo.window.activeFocusItem(), link, 10000);

        // Shown again, read-only: Escape closes it as the top bar's Done
        // does, and the keyboard is back on the link.
        QTest::keyClick(&demo.window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(sheet->isVisible(), 10000);
        QVERIFY(demo.viewModel()->activeForm()->showsDone());
        // It has no stop of its own: the keyboard is on the top bar's Done.
        QTRY_COMPARE_WITH_TIMEOUT(demo.focusedName(), u"form_done"_s, 10000);
        QTest::keyClick(&demo.window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isVisible(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(demo.window.activeFocusItem(), link, 10000);
    }

    // The demo's pictures: the platform's standard object icons (white
    // glyphs on a clear square of the size asked for), nothing else.
    void demoPictures_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("side"); // 0: no picture
        QTest::newRow("account") << u"https://acme.my.example.com/img/icon/t4v35/standard/account_120.png"_s
                                 << 120;
        QTest::newRow("contact") << u"https://acme.my.example.com/img/icon/t4v35/standard/contact_120.png"_s
                                 << 120;
        QTest::newRow("opportunity")
            << u"https://acme.my.example.com/img/icon/t4v35/standard/opportunity_60.png"_s << 60;
        QTest::newRow("another object")
            << u"http://other.example.com/img/icon/t4v35/standard/case_120.png"_s << 120;
        QTest::newRow("size bounded")
            << u"https://a.example.com/img/icon/x/standard/account_9999.png"_s << 256;
        QTest::newRow("custom icon") << u"https://a.example.com/img/icon/t4v35/custom/custom1_120.png"_s << 0;
        QTest::newRow("any other picture") << u"https://images.example.com/basic.png"_s << 0;
        QTest::newRow("a favicon") << u"https://example.com/favicon.ico"_s << 0;
        QTest::newRow("file") << u"file:///img/icon/t4v35/standard/account_120.png"_s << 0;
    }

    void demoPictures() {
        QFETCH(QString, url);
        QFETCH(int, side);
        const std::optional<QImage> fetched =
            QCoro::waitFor(fetchedOrRefused(std::make_shared<DemoImageProvider>(), url));
        QCOMPARE(!fetched.has_value(), side == 0);
        if (side == 0)
            return;
        const QImage picture = *fetched;
        QCOMPARE(picture.size(), QSize(side, side));
        QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
        int white = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const QColor colour = picture.pixelColor(x, y);
                white += colour.alpha() == 255 && colour == QColor(Qt::white) ? 1 : 0;
            }
        }
        QVERIFY2(white > side * side / 20, qPrintable(QString::number(white)));
    }

    // The demo needs no network: while its chat answers with record cards,
    // no request is addressed to another machine, and each card's object
    // icon is the demo's own picture (a white glyph), shown over the
    // object's colour.
    void recordCardIconsAreTheDemosOwn() {
        RemoteRequests remote;
        DemoChat demo;
        QVERIFY(demo.chat.item && demo.viewModel());
        QTRY_VERIFY_WITH_TIMEOUT(demo.activeWith(u"orivex-agent"_s), 20000);
        QVERIFY(demo.ask(u"Which accounts in Seattle do I own?"_s, u"Here are the accounts"_s));

        // Every card's icon has loaded or failed, with no load in flight.
        QList<QQuickItem*> icons;
        const auto settled = [&] {
            icons = visibleItemsNamed(demo.window.contentItem(), u"recordIconRemote"_s);
            for (QQuickItem* icon : std::as_const(icons)) {
                QQuickItem* image = findItem(icon, u"orivexAsyncImage"_s);
                if (!image || image->property("phase").toInt() == 0 || image->property("loading").toBool())
                    return false;
            }
            return !icons.isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 30000);
        QVERIFY2(remote.urls().isEmpty(), qPrintable(remote.urls().join(u", "_s)));

        QVERIFY(QTest::qWaitForWindowExposed(&demo.window));
        const QImage shown = demo.window.grabWindow();
        const QRectF screen(QPointF(), demo.window.size());
        int onScreen = 0;
        for (QQuickItem* icon : std::as_const(icons)) {
            QQuickItem* image = findItem(icon, u"orivexAsyncImage"_s);
            QVERIFY2(image->property("loaded").toBool(), qPrintable(image->property("url").toString()));
            const QRect area = icon->mapRectToScene(QRectF(0, 0, icon->width(), icon->height())).toRect();
            if (!screen.contains(area))
                continue;
            ++onScreen;
            int glyph = 0;
            int backdrop = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor colour = shown.pixelColor(x, y);
                    if (colour.red() > 230 && colour.green() > 230 && colour.blue() > 230)
                        ++glyph;
                    else if (qAbs(colour.red() - 0x7F) < 8 && qAbs(colour.green() - 0x8D) < 8 &&
                             qAbs(colour.blue() - 0xE1) < 8)
                        ++backdrop;
                }
            }
            QVERIFY2(glyph >= 20 && backdrop >= 20,
                     qPrintable(u"icon at (%1, %2): %3 glyph and %4 backdrop pixels"_s.arg(area.x())
                                    .arg(area.y())
                                    .arg(glyph)
                                    .arg(backdrop)));
        }
        QVERIFY(onScreen > 0);
        QVERIFY2(remote.urls().isEmpty(), qPrintable(remote.urls().join(u", "_s)));
    }

    // The demo turns video and audio upload on with the configuration's own
    // switches, in both modes.
    void configurationTurnsVideoAndAudioUploadOn_data() {
        QTest::addColumn<bool>("employee");
        QTest::newRow("service agent") << false;
        QTest::newRow("employee agent") << true;
    }
    void configurationTurnsVideoAndAudioUploadOn() {
        QFETCH(bool, employee);
        auto credentials = std::make_shared<OrivexService::StaticCredentialProvider>(
            QMap<QString, QString>{{u"Authorization"_s, u"Bearer demo-token"_s}});
        const OrivexConfiguration configuration =
            demoConfiguration(demoMode(employee, u"http://127.0.0.1:9"_s), credentials);
        const OrivexFeatureFlagSettings& flags = configuration.orivexFeatureFlagSettings;
        QVERIFY(flags[u"enableVideoUpload"_s]);
        QVERIFY(flags[u"enableAudioUpload"_s]);
        QVERIFY(flags.enableMultiModalInput && flags.enablePDFFileUpload);
    }

    // In the demo's chat a clip from the photo library is attached at once;
    // an audio file from the file picker once a human agent has the
    // conversation (the kit offers audio only then).
    void chatAttachesVideoAndAudio() {
        DemoChat demo;
        QVERIFY(demo.chat.item && demo.viewModel());
        QTRY_VERIFY_WITH_TIMEOUT(demo.activeWith(u"orivex-agent"_s), 20000);
        OrivexMultiModalViewModel* attachments = demo.viewModel()->multiModalViewModel();
        QVERIFY(attachments);
        QTemporaryDir copies;
        QVERIFY(copies.isValid());
        attachments->setAttachmentDirectory(copies.filePath(u"copies"_s));
        QVERIFY(attachments->isVideoUploadEnabled());
        QVERIFY(!attachments->isAudioUploadEnabled());

        const QString fixtures = QString::fromUtf8(ORIVEX_INPUT_FIXTURES);
        const QString clip = fixtures + u"/clip.mp4"_s;
        const QString voiceNote = fixtures + u"/voice-note.wav"_s;
        QVERIFY(QFile::exists(clip) && QFile::exists(voiceNote));
        attachments->pickFromPhotoLibrary(QUrl::fromLocalFile(clip));
        QTRY_VERIFY(attachments->video()->isReady());

        OrivexService::ParticipantMessage human;
        human.id = u"p-1"_s;
        human.participantName = u"Sam"_s;
        human.participantRole = OrivexService::ParticipantRole::agent;
        // The event the service sends when a human agent joins (the demo's
        // recordings have none).
        demo.viewModel()->handleServiceEvent(
            OrivexService::OrivexEvent(QDateTime::currentMSecsSinceEpoch(), u"origin-human"_s, u"trace"_s, 0,
                                       OrivexService::ParticipantJoinedMessage{human}));
        QTRY_VERIFY_WITH_TIMEOUT(attachments->isAudioUploadEnabled(), 20000);
        attachments->pickDocument(QUrl::fromLocalFile(voiceNote));
        QTRY_VERIFY(attachments->audio()->isReady());
        QVERIFY(attachments->video()->isReady());
        attachments->clearAttachments();
    }

    // Every agent's conversation shows the same options after switching away
    // and back as before, and the first agent's "Download Transcript" then
    // downloads the conversation's transcript, chosen by pointer or by
    // keyboard.
    void optionsKeptAfterSwitchingBackAndTranscriptDownloads_data() {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("pointer") << false;
        QTest::newRow("keyboard") << true;
    }

    void optionsKeptAfterSwitchingBackAndTranscriptDownloads() {
        QFETCH(bool, byKeyboard);
        DemoChat demo;
        QVERIFY(demo.chat.item && demo.viewModel());
        QTRY_VERIFY_WITH_TIMEOUT(demo.activeWith(u"orivex-agent"_s), 20000);
        const auto title = [](const char* key) {
            return OriVexLocalization::localized(QString::fromLatin1(key));
        };
        // The service agent's conversation allows the transcript; the other
        // agents' conversations are employee-agent ones, which offer only the
        // reset.
        struct Expected {
            QString agent;
            bool transcript;
            QStringList entries;
        };
        const QList<Expected> agents{
            {u"orivex-agent"_s,
             true,
             {title("QX_DOWNLOAD_TRANSCRIPT"), title("QX_CLEAR_CHAT"), title("QX_END_CHAT")}},
            {u"sales-coach"_s, false, {title("QX_CLEAR_CHAT")}},
            {u"service-desk"_s, false, {title("QX_CLEAR_CHAT")}},
        };
        OrivexConversationOptionsViewModel* options = demo.viewModel()->optionsViewModel();
        QHash<QString, OrivexConversationPtr> conversations;
        for (int round = 0; round < 2; ++round) {
            for (const Expected& expected : agents) {
                if (!demo.activeWith(expected.agent)) {
                    demo.viewModel()->sessionBinding()->switchAgentTo(expected.agent);
                    QTRY_VERIFY_WITH_TIMEOUT(demo.activeWith(expected.agent), 20000);
                }
                if (round == 0) {
                    conversations.insert(expected.agent, demo.viewModel()->currentSession());
                    QVERIFY(demo.ask(u"When is my next meeting with Acme Corporation?"_s,
                                     u"I can help with that"_s));
                } else {
                    QCOMPARE(demo.viewModel()->currentSession(), conversations.value(expected.agent));
                }
                QTRY_COMPARE_WITH_TIMEOUT(options->transcriptOptionAvailable(), expected.transcript, 20000);
                const QStringList shown = demo.shownMenuEntries();
                QVERIFY2(
                    shown == expected.entries,
                    qPrintable(
                        u"%1, round %2: %3"_s.arg(expected.agent).arg(round + 1).arg(shown.join(u", "_s))));
                // The conversation's own answer, which the menu follows.
                QVERIFY(QCoro::waitFor(demo.viewModel()->currentSession()->isTranscriptDownloadAllowed()) ==
                        expected.transcript);
            }
        }

        demo.viewModel()->sessionBinding()->switchAgentTo(u"orivex-agent"_s);
        QTRY_VERIFY_WITH_TIMEOUT(demo.activeWith(u"orivex-agent"_s), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(options->transcriptOptionAvailable(), 20000);
        QVERIFY(!options->hasTranscript());
        if (byKeyboard)
            QVERIFY(demo.chooseMenuEntryByKeyboard(title("QX_DOWNLOAD_TRANSCRIPT")));
        else
            QVERIFY(demo.chooseMenuEntryByPointer(title("QX_DOWNLOAD_TRANSCRIPT")));

        QTRY_VERIFY_WITH_TIMEOUT(options->hasTranscript() || options->hasTranscriptError(), 20000);
        QVERIFY(!options->hasTranscriptError());
        QVERIFY(options->showTranscriptSheet());
        const TranscriptResponse& transcript = *options->transcript();
        QVERIFY2(transcript.data.startsWith("%PDF-"), transcript.data.left(40).constData());
        QCOMPARE(transcript.mimeType, u"application/pdf"_s);
        const QString sessionId = conversations.value(u"orivex-agent"_s)->sessionIdText();
        QVERIFY(!sessionId.isEmpty());
        QVERIFY2(transcript.filename.startsWith(u"conversation_transcript_"_s + sessionId + u"_"_s),
                 qPrintable(transcript.filename));
        // The sheet shows the document, not the notice that it is missing.
        QQuickItem* viewer = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (viewer = visibleItemsNamed(demo.window.contentItem(), u"orivex_transcript_viewer"_s).value(0)) !=
                nullptr,
            20000);
        QTRY_VERIFY_WITH_TIMEOUT(viewer->property("item").value<QQuickItem*>() != nullptr, 20000);
        QVERIFY(visibleItemsNamed(demo.window.contentItem(), u"orivex_transcript_unavailable"_s).isEmpty());
    }

    // The demo's chat window as the demo builds it: a link in an answer goes
    // to the demo's navigation, the copy button copies the answer to the
    // clipboard, and each agent of the switcher answers from the recording
    // that fits the question, the first one again after switching back.
    // The demo's script waits for the chat to open: while the onboarding
    // notice shows nothing starts; "Got it" opens the chat and the script
    // starts, once. Without the notice it starts at once.
    void scriptStartsOnceTheChatIsOpen() {
        QTemporaryDir settings;
        OrivexOnboardingViewModel::setStorageFile(settings.filePath(u"settings.ini"_s));
        const auto restore = qScopeGuard([] { OrivexOnboardingViewModel::setStorageFile({}); });
        {
            DemoChat plain;
            int started = 0;
            startOnceChatOpen(plain.viewModel(), [&] { ++started; });
            QCOMPARE(started, 1);
        }
        DemoChat f(true);
        int started = 0;
        startOnceChatOpen(f.viewModel(), [&] { ++started; });
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QQuickItem* confirm = nullptr;
        QTRY_VERIFY((confirm = f.chat.item->findChild<QQuickItem*>(u"marvaneOnboardingConfirm"_s)) &&
                    confirm->height() > 0 && confirm->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(started, 0);
        QVERIFY(!f.viewModel()->containerOpen());
        QCOMPARE(f.viewModel()->displayMessages()->count(), 0);
        clickItem(f.window, confirm);
        QTRY_COMPARE(started, 1);
        QVERIFY(f.viewModel()->containerOpen());
        QVERIFY(!f.chat.item->findChild<QQuickItem*>(u"marvaneOnboardingConfirm"_s));
        f.viewModel()->setContainerOpen(false);
        f.viewModel()->setContainerOpen(true);
        QCOMPARE(started, 1);
    }

    void chatUsesTheDemosHooksAndEveryAgentAnswers() {
        QList<QUrl> desktop;
        auto provider = std::make_shared<DemoServiceProvider>();
        provider->setAgents(demoAgents());
        auto credentials = std::make_shared<OrivexService::StaticCredentialProvider>(
            QMap<QString, QString>{{u"Authorization"_s, u"Bearer demo-token"_s}});
        OrivexConfiguration configuration =
            demoConfiguration(demoMode(false, u"http://127.0.0.1:9"_s), credentials);
        installHostHooks(configuration, [&desktop](const QUrl& url) {
            desktop.append(url);
            return true;
        });
        OrivexClient::Options options;
        options.serviceProvider = provider;
        auto client = std::make_unique<OrivexClient>(credentials, OrivexMode::fullConfig(configuration),
                                                     nullptr, nullptr, options);
        const QSharedPointer<AgentConversation> started =
            client->startOrivexConversationForESDeveloperName(u"Orivex_Demo_Service"_s, std::nullopt);

        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_s);
        registerOrivexViews();
        QQuickWindow window;
        window.resize(420, 780);
        OrivexChatView chat =
            client->createOrivexChatView(*started, engine, std::make_shared<DemoUIDelegate>(true), true);
        QVERIFY(chat.item && chat.viewModel);
        chat.item->setParentItem(window.contentItem());
        chat.item->setSize(window.size());
        window.show();
        ConversationUIContainerViewModel* viewModel = chat.viewModel;
        const auto activeWith = [&](const QString& agentId) {
            const auto session = viewModel->currentSession();
            return session && viewModel->agentSelection()->selectedAgentId() == agentId &&
                   session->conversationState() == OrivexConversationState::Active;
        };
        const auto ask = [&](const QString& question, const QString& answerStart) {
            viewModel->submitUtterance(question);
            return QTest::qWaitFor([&] { return answerStartingWith(viewModel, answerStart) != nullptr; },
                                   30000);
        };
        QTRY_VERIFY_WITH_TIMEOUT(viewModel->currentSession() &&
                                     viewModel->currentSession()->conversationState() ==
                                         OrivexConversationState::Active,
                                 20000);
        // A service agent's conversation has no agent id of its own; the
        // switcher shows it as the default agent.
        const OrivexConversationPtr firstSession = viewModel->currentSession();
        const QString firstAgent = viewModel->agentSelection()->selectedAgentId();
        QCOMPARE(firstAgent, u"orivex-agent"_s);

        QVERIFY(ask(u"Summarize my pipeline for this quarter."_s, u"## Quarterly pipeline"_s));
        ConversationUIMessageViewModel* summary = answerStartingWith(viewModel, u"## Quarterly pipeline"_s);
        const QString summaryText = summary->message()->message.value_or(QString());
        const QRegularExpressionMatch link =
            QRegularExpression(u"\\((https://[^)\\s]+)\\)"_s).match(summaryText);
        QVERIFY2(link.hasMatch(), qPrintable(summaryText));
        QVERIFY(summary->openLink(link.captured(1)));
        QCOMPARE(desktop, QList<QUrl>{QUrl(link.captured(1))});
        QVERIFY(!summary->openLink(u"javascript:alert(1)"_s));
        QCOMPARE(desktop.size(), 1);

        QTRY_VERIFY(summary->presentation()->showsCopyButton());
        QGuiApplication::clipboard()->setText(u"before"_s);
        summary->copyResponse();
        QCOMPARE(QGuiApplication::clipboard()->text(), summaryText);

        // Another agent answers from the recordings too, and so does the
        // first one after switching back.
        viewModel->sessionBinding()->switchAgentTo(u"sales-coach"_s);
        QTRY_VERIFY_WITH_TIMEOUT(activeWith(u"sales-coach"_s), 20000);
        QVERIFY(ask(u"Please draft an agenda for it."_s, u"Here is a draft agenda"_s));
        QVERIFY(viewModel->currentSession() != firstSession);
        viewModel->sessionBinding()->switchAgentTo(firstAgent);
        QTRY_VERIFY_WITH_TIMEOUT(activeWith(firstAgent), 20000);
        // Back in the first conversation, not in the one switched to.
        QCOMPARE(viewModel->currentSession(), firstSession);
        QVERIFY(ask(u"Which accounts in Seattle do I own?"_s, u"Here are the accounts"_s));

        delete chat.item.data();
    }
};

QTEST_MAIN(TestDemoHost)
#include "tst_demohost.moc"
