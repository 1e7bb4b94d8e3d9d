// A console host of the kit. It creates an OrivexClient in service-agent mode
// (employee mode with --employee) on the demo's own agent services (the
// in-process service standing in for the platform's, wrapped so that every
// utterance is answered from the kit's recordings), starts a conversation,
// sends scripted or typed utterances and prints the conversation's state
// changes and every message update as they stream. Needs no network and no
// display.
//
// The kit reaches its REST peers (type definitions, recommended utterances)
// through the configuration's network. The demo's platform instance is a
// loopback address on which nothing listens, so such a request fails at once
// on this machine and the kit falls back to its built-in mapping; nothing
// leaves the machine.

#include "client/OrivexClient.h"
#include "client/OrivexConfiguration.h"
#include "client/OrivexConversation.h"
#include "core/OrivexDebugSettingsModel.h"
#include "core/OrivexMessage.h"
#include "core/SimulatedOrivexService.h"
#include "host/DemoServices.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTextStream>
#include <QTimer>

#ifdef ORIVEX_DEMO_WINDOW
#include "container/OrivexOnboardingViewModel.h"
#include "container/OrivexUIDelegate.h"
#include "host/DemoHooks.h"
#include "ui/OrivexViewFactories.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#endif

#include "../common/QmlWarnings.h"
#include <cerrno>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>
#include <variant>

using namespace Orivex;
using namespace OrivexDemo;

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

void printLine(const QString& line) {
    out() << line << '\n';
    out().flush();
}

void printError(const QString& line) {
    out().flush();
    err() << line << '\n';
    err().flush();
}

// Longest text printed for one message update; agent text is outside input.
constexpr qsizetype kMaxPrintedText = 2000;

// Agent and user text made safe for a terminal line: line breaks become a
// visible mark, and control and bidirectional-override characters (which
// could move the cursor, recolour or reorder the console) are replaced.
QString printable(const QString& text) {
    QString result;
    result.reserve(std::min(text.size(), kMaxPrintedText) + 32);
    qsizetype taken = 0;
    for (qsizetype i = 0; i < text.size() && taken < kMaxPrintedText; ++i, ++taken) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        if (u == u'\n' || u == u'\r')
            result += QChar(0x23CE); // ⏎
        else if (u == u'\t')
            result += QLatin1Char(' ');
        else if (c.category() == QChar::Other_Control || (u >= 0x202A && u <= 0x202E) ||
                 (u >= 0x2066 && u <= 0x2069))
            result += QChar(QChar::ReplacementCharacter);
        else
            result += c;
    }
    if (taken < text.size())
        result += QStringLiteral("… (%1 more characters)").arg(text.size() - taken);
    return result;
}

QString shortId(const QString& responseId) {
    return printable(responseId.left(8));
}

// A loopback URL on which nothing listens: a port the system just handed out
// and took back. Connections to it are refused at once.
QString closedLoopbackURL() {
    QTcpServer probe;
    quint16 port = 1;
    if (probe.listen(QHostAddress::LocalHost, 0))
        port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

struct DemoOptions {
    bool employee = false;
    // The recording every answer replays; none: each utterance gets the
    // recording that fits it (recordingFor()).
    std::optional<QString> mockName;
    QStringList utterances;
    bool interactive = false;
    bool verbose = false;
    bool quickTimeout = false;
    double pace = 1.0;
    int timeoutSeconds = 30;
    // The chat window (when the demo is built with the views).
    bool console = false;
    QString screenshotDir;
    // The window stays open for the user to type; no scripted utterances.
    bool keepOpen = false;
    // The chat opens with the onboarding screen, as on first use.
    bool onboarding = false;
};

bool windowBuilt() {
#ifdef ORIVEX_DEMO_WINDOW
    return true;
#else
    return false;
#endif
}

bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool argumentGiven(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], name) == 0)
            return true;
    }
    return false;
}

// The scripted conversation: plain streamed text, a Markdown answer with
// cited sources, a typed record list growing while it streams, a Markdown
// summary with a link.
const QStringList& defaultUtterances() {
    static const QStringList utterances{QStringLiteral("When is my next meeting with Acme Corporation?"),
                                        QStringLiteral("Yes, please draft an agenda for it."),
                                        QStringLiteral("Which accounts in Seattle do I own?"),
                                        QStringLiteral("Summarize my pipeline for this quarter.")};
    return utterances;
}

// A question the given recording answers, for --mock without --say.
QString questionFor(const QString& recording) {
    for (const QString& utterance : defaultUtterances()) {
        if (recordingFor(utterance) == recording)
            return utterance;
    }
    if (recording == QLatin1String("ValidationFailure"))
        return QStringLiteral("What is Jordan Ellis's personal mobile number?");
    if (recording == QLatin1String("NoResponse"))
        return QStringLiteral("Are you still there?");
    return defaultUtterances().first();
}

// Parses the command line; prints and answers an exit code for --help and for
// bad arguments.
std::variant<DemoOptions, int> parseOptions(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A host of the Orivex kit: talks to an agent through the "
                                                    "simulated service and prints the conversation "
                                                    "as it streams. Runs without any network."));
    parser.addHelpOption();
    const QCommandLineOption employee(
        QStringLiteral("employee"), QStringLiteral("Talk to an employee agent instead of a service agent."));
    const QCommandLineOption mock(
        QStringLiteral("mock"),
        QStringLiteral("Recorded answer the simulated service replays for every utterance: %1 (default: "
                       "the one that fits each utterance).")
            .arg(SimulatedOrivexService::availableMockNames().join(QStringLiteral(", "))),
        QStringLiteral("name"));
    const QCommandLineOption say(
        QStringLiteral("say"),
        QStringLiteral("Send this utterance; may be repeated. Replaces the scripted ones."),
        QStringLiteral("text"));
    const QCommandLineOption interactive(
        QStringLiteral("interactive"),
        QStringLiteral(
            "Send every line read from standard input until end of input or \"quit\" (the default when "
            "standard input is a terminal and no --say is given)."));
    const QCommandLineOption pace(
        QStringLiteral("pace"),
        QStringLiteral("Scale of the recorded pauses between events (default 1; 0 streams "
                       "without pauses)."),
        QStringLiteral("factor"), QStringLiteral("1"));
    const QCommandLineOption timeout(
        QStringLiteral("timeout"),
        QStringLiteral("Give up when the conversation makes no progress for this many "
                       "seconds (default 30)."),
        QStringLiteral("seconds"), QStringLiteral("30"));
    const QCommandLineOption quickTimeout(
        QStringLiteral("quick-timeout"),
        QStringLiteral("Turn on the debug switch mockQuickTimeout: a turn without any answer times out after "
                       "2 s instead of two hours."));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Show the kit's log lines (on standard error)."));
    const QCommandLineOption onboarding(
        QStringLiteral("onboarding"),
        QStringLiteral("Open the chat window with the onboarding screen, as on first use."));
    const QCommandLineOption console(QStringLiteral("console"),
                                     QStringLiteral("Print the conversation only; open no chat window."));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Run the chat window offscreen and save a picture of it after each answer into "
                       "this folder (the default without a display, into a new temporary folder)."),
        QStringLiteral("folder"));
    parser.addOptions({employee, mock, say, interactive, pace, timeout, quickTimeout, verbose, onboarding,
                       console, screenshot});

    if (!parser.parse(app.arguments())) {
        printError(parser.errorText());
        printError(QStringLiteral("Try --help."));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        printLine(parser.helpText());
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        printError(QStringLiteral("Unexpected argument \"%1\". Try --help.")
                       .arg(printable(parser.positionalArguments().first())));
        return 2;
    }

    DemoOptions options;
    options.employee = parser.isSet(employee);
    options.verbose = parser.isSet(verbose);
    options.quickTimeout = parser.isSet(quickTimeout);
    if (parser.isSet(mock)) {
        options.mockName = parser.value(mock);
        if (!SimulatedOrivexService::availableMockNames().contains(*options.mockName)) {
            printError(QStringLiteral("No recorded answer named \"%1\". Choose one of: %2.")
                           .arg(printable(*options.mockName),
                                SimulatedOrivexService::availableMockNames().join(QStringLiteral(", "))));
            return 2;
        }
    }
    bool ok = false;
    options.pace = parser.value(pace).toDouble(&ok);
    if (!ok || options.pace < 0 || options.pace > 100) {
        printError(QStringLiteral("--pace takes a number from 0 to 100."));
        return 2;
    }
    options.timeoutSeconds = parser.value(timeout).toInt(&ok);
    if (!ok || options.timeoutSeconds < 1 || options.timeoutSeconds > 3600) {
        printError(QStringLiteral("--timeout takes a whole number of seconds from 1 to 3600."));
        return 2;
    }
    options.utterances = parser.values(say);
    for (const QString& utterance : std::as_const(options.utterances)) {
        if (utterance.trimmed().isEmpty()) {
            printError(QStringLiteral("--say needs a non-empty text."));
            return 2;
        }
    }
    options.console = parser.isSet(console) || !windowBuilt();
    options.screenshotDir = parser.value(screenshot);
    options.onboarding = parser.isSet(onboarding);
    if (options.onboarding && options.console) {
        printError(QStringLiteral("--onboarding needs the chat window; it cannot go with --console."));
        return 2;
    }
    if (parser.isSet(screenshot) && options.console) {
        printError(QStringLiteral("--screenshot needs the chat window; it cannot go with --console."));
        return 2;
    }
    const bool onScreen = !options.console && hasDisplay() && options.screenshotDir.isEmpty() &&
                          qgetenv("QT_QPA_PLATFORM") != "offscreen";
    // On screen the scripted conversation plays and the window stays open
    // for the user to go on typing.
    options.keepOpen = onScreen && options.utterances.isEmpty() && !parser.isSet(interactive);
    options.interactive =
        !options.keepOpen && (parser.isSet(interactive) ||
                              (options.utterances.isEmpty() && options.console && ::isatty(STDIN_FILENO)));
    if (options.utterances.isEmpty() && !options.interactive) {
        options.utterances =
            options.mockName ? QStringList{questionFor(*options.mockName)} : defaultUtterances();
    }
    return options;
}

QCoro::Task<> sendDetached(QSharedPointer<AgentConversation> conversation, QString utterance) {
    try {
        co_await conversation->sendUtterance(std::move(utterance), std::nullopt);
    } catch (...) {
        printError(QStringLiteral("Sending failed: ") + Kestrin::describeException(std::current_exception()));
    }
}

// Runs one conversation from start to the last answer and decides the exit
// code. Lives on the main thread, like the client.
class DemoHost : public QObject {
public:
    // Called after each finished answer with its number (from 1).
    std::function<void(int)> onAnswer;
    // Called instead of leaving the event loop when the run ends.
    std::function<void(int)> onExit;

    DemoHost(DemoOptions options, QSharedPointer<OrivexConversation> conversation)
        : m_options(std::move(options))
        , m_conversation(std::move(conversation)) {
        m_watchdog.setSingleShot(true);
        m_watchdog.setInterval(m_options.timeoutSeconds * 1000);
        m_nextTurnTimer.setSingleShot(true);
        m_nextTurnTimer.setInterval(kPauseBetweenTurnsMs);
        connect(&m_nextTurnTimer, &QTimer::timeout, this, [this] {
            if (!m_finished)
                sendNextPending();
        });
        connect(&m_watchdog, &QTimer::timeout, this, [this] { timedOut(); });

        OrivexConversation* conversationObject = m_conversation.get();
        connect(conversationObject, &AgentConversation::conversationStateChanged, this,
                [this](OrivexConversationState state) { stateChanged(state); });
        connect(conversationObject, &OrivexConversation::messageAppended, this,
                [this](int index) { printMessage(index); });
        connect(conversationObject, &OrivexConversation::messageReplaced, this,
                [this](int index) { printMessage(index); });
        connect(conversationObject, &OrivexConversation::messagesReset, this, [this] { m_printed.clear(); });
        connect(conversationObject, &OrivexConversation::messagesChanged, this, [this] { check(); });
        connect(conversationObject, &OrivexConversation::isProcessingQueueChanged, this, [this] { check(); });
        connect(conversationObject, &OrivexConversation::sessionIdChanged, this, [this] {
            printLine(QStringLiteral("session: ") + printable(m_conversation->sessionIdText()));
        });
        connect(conversationObject, &OrivexConversation::agentIdChanged, this,
                [this] { printLine(QStringLiteral("agent: ") + printable(m_conversation->agentIdText())); });
        connect(conversationObject, &AgentConversation::systemEventReceived, this,
                [](const OrivexService::OrivexEvent& event) {
                    printLine(QStringLiteral("system event: ") + printable(event.message.type()));
                });
    }

    void start() {
        m_clock.start();
        // The session may have started while the client was still returning.
        if (m_conversation->agentId())
            printLine(QStringLiteral("agent: ") + printable(m_conversation->agentIdText()));
        if (m_conversation->sessionId())
            printLine(QStringLiteral("session: ") + printable(m_conversation->sessionIdText()));
        stateChanged(m_conversation->conversationState());
        if (m_finished)
            return;
        if (m_options.mockName) {
            // One recording for all: every utterance goes into the queue at
            // once and waits there for the answer before it.
            for (const QString& utterance : std::as_const(m_options.utterances))
                send(utterance);
        } else {
            // Each utterance gets its own recording, chosen when it is sent,
            // so the next one waits until the previous answer is complete.
            m_pending = m_options.utterances;
            sendNextPending();
        }
        if (m_options.keepOpen) {
            printLine(QStringLiteral("Type in the chat window; closing it ends the demo."));
            return;
        }
        if (m_options.interactive)
            startReadingInput();
        else
            m_inputClosed = true;
        armWatchdog();
        check();
    }

private:
    // An open window waits for its user as long as they like.
    void armWatchdog() {
        if (!m_options.keepOpen)
            m_watchdog.start();
    }

    void sendNextPending() {
        if (m_pending.isEmpty())
            return;
        send(m_pending.takeFirst());
    }

    void send(const QString& utterance) {
        ++m_submitted;
        if (!m_options.mockName)
            OrivexDebugSettingsModel::current().setStreamedMockName(recordingFor(utterance));
        printLine(QStringLiteral("queued: \"%1\" (answered from \"%2\")")
                      .arg(printable(utterance), OrivexDebugSettingsModel::current().streamedMockName()));
        armWatchdog();
        sendDetached(m_conversation, utterance);
    }

    void stateChanged(OrivexConversationState state) {
        printLine(QStringLiteral("state: ") + debugString(state));
        if (state == OrivexConversationState::Error) {
            finish(1, QStringLiteral("The conversation's session could not be started."));
            return;
        }
        armWatchdog();
        check();
    }

    void printMessage(int index) {
        const QList<OrivexMessage> messages = m_conversation->messages();
        if (index < 0 || index >= messages.size())
            return;
        const OrivexMessage& message = messages.at(index);
        const bool progress = message.state.kind == OrivexMessageState::Kind::ProgressIndicator;
        QString line = QStringLiteral("%1 [%2] %3")
                           .arg(message.isUserMessage ? QStringLiteral("you  ") : QStringLiteral("agent"),
                                shortId(message.responseId),
                                progress ? QStringLiteral("progress") : debugString(message.state));
        const QString text = message.message.value_or(progress ? message.state.text : QString());
        if (!text.isEmpty())
            line += QStringLiteral("  ") + printable(text);
        QStringList definitions = message.definitions();
        definitions.removeAll(QString());
        if (!definitions.isEmpty())
            line += QStringLiteral("  | components: ") + printable(definitions.join(QStringLiteral(", ")));
        if (message.shouldShowChatStatus)
            line += QStringLiteral("  | chat status shown");
        if (!message.actions.isEmpty()) {
            QStringList actions;
            for (const Action& action : message.actions)
                actions.append(rawValue(action.actionType));
            line += QStringLiteral("  | actions: ") + printable(actions.join(QStringLiteral(", ")));
        }
        if (m_printed.value(index) == line)
            return;
        m_printed.insert(index, line);
        printLine(line);
        if (!message.isUserMessage && message.state.kind == OrivexMessageState::Kind::Finished) {
            armWatchdog();
            // A finished answer may still change (follow-up actions arrive
            // later); it counts once.
            const bool firstTime = !m_answered.contains(message.responseId);
            m_answered.insert(message.responseId);
            if (firstTime && onAnswer)
                onAnswer(++m_answers);
            if (message.definitions().contains(QStringLiteral("marvane/chatResponseError")))
                m_sawErrorAnswer = true;
        }
    }

    // Whether every utterance handed over has left the queue and been
    // answered: the conversation is active again and nothing is being sent.
    bool isIdle() const {
        if (m_conversation->conversationState() != OrivexConversationState::Active)
            return false;
        if (m_conversation->isProcessingQueue() || !m_conversation->utteranceQueue().isEmpty())
            return false;
        qsizetype sent = 0;
        for (const OrivexMessage& message : m_conversation->messages()) {
            if (message.isUserMessage)
                ++sent;
        }
        return sent >= m_submitted;
    }

    void check() {
        if (m_finished || !isIdle())
            return;
        if (!m_pending.isEmpty()) {
            // With a window the answer stays in view a moment (its picture
            // is taken then) before the next question scrolls it away.
            if (!onAnswer) {
                sendNextPending();
            } else if (!m_nextTurnTimer.isActive()) {
                m_nextTurnTimer.start();
            }
            return;
        }
        if (m_inputClosed) {
            if (m_sawErrorAnswer)
                finish(1, QStringLiteral("The agent answered with an error message."));
            else
                finish(0);
            return;
        }
        // Interactive and waiting for the user: nothing can time out.
        m_watchdog.stop();
    }

    void timedOut() {
        if (m_options.mockName == QLatin1String("NoResponse")) {
            // The recording has no answer: waiting for one is what the chat
            // shows, and what this run was asked to show.
            printLine(QStringLiteral("no answer after %1 s, as recorded; the chat is still waiting")
                          .arg(m_options.timeoutSeconds));
            finish(0);
            return;
        }
        finish(1, QStringLiteral("Timed out: the conversation made no progress for %1 s (state: %2, %3 of %4 "
                                 "utterances sent).")
                      .arg(m_options.timeoutSeconds)
                      .arg(debugString(m_conversation->conversationState()))
                      .arg(sentCount())
                      .arg(m_submitted));
    }

    qsizetype sentCount() const {
        qsizetype sent = 0;
        for (const OrivexMessage& message : m_conversation->messages())
            sent += message.isUserMessage ? 1 : 0;
        return sent;
    }

    void finish(int code, const QString& failure = {}) {
        if (m_finished)
            return;
        m_finished = true;
        m_watchdog.stop();
        if (m_input)
            m_input->setEnabled(false);
        if (code == 0) {
            printLine(QStringLiteral("done: %1 utterance(s) answered in %2 s")
                          .arg(m_submitted)
                          .arg(double(m_clock.elapsed()) / 1000.0, 0, 'f', 1));
        } else {
            printError(failure);
        }
        if (onExit) {
            onExit(code);
            return;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
    }

    // ---- standard input

    void startReadingInput() {
        if (::isatty(STDIN_FILENO))
            printLine(
                QStringLiteral("Type a message and press Enter; \"quit\" or end of input (Ctrl-D) ends."));
        m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_input, &QSocketNotifier::activated, this, [this] { readInput(); });
    }

    void readInput() {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN)
                return;
            closeInput();
            return;
        }
        if (count == 0) {
            if (!m_pendingInput.isEmpty())
                takeLine(QString::fromUtf8(std::exchange(m_pendingInput, {})));
            closeInput();
            return;
        }
        m_pendingInput.append(buffer, count);
        // Bounded: a line longer than this is sent in pieces.
        constexpr qsizetype kMaxLine = 64 * 1024;
        for (;;) {
            qsizetype end = m_pendingInput.indexOf('\n');
            if (end < 0 && m_pendingInput.size() >= kMaxLine)
                end = kMaxLine;
            if (end < 0)
                break;
            const QByteArray line = m_pendingInput.left(end);
            m_pendingInput.remove(0, std::min(end + 1, m_pendingInput.size()));
            if (!takeLine(QString::fromUtf8(line)))
                return;
        }
    }

    // False once the input has ended.
    bool takeLine(const QString& line) {
        if (m_inputClosed)
            return false;
        const QString text = line.trimmed();
        if (text == QLatin1String("quit")) {
            closeInput();
            return false;
        }
        if (!text.isEmpty())
            send(text);
        return true;
    }

    void closeInput() {
        m_inputClosed = true;
        if (m_input)
            m_input->setEnabled(false);
        if (!isIdle())
            m_watchdog.start();
        check();
    }

    const DemoOptions m_options;
    const QSharedPointer<OrivexConversation> m_conversation;
    static constexpr int kPauseBetweenTurnsMs = 1500;
    QTimer m_watchdog;
    QTimer m_nextTurnTimer;
    QElapsedTimer m_clock;
    QHash<int, QString> m_printed;
    QSet<QString> m_answered;
    QStringList m_pending;
    QPointer<QSocketNotifier> m_input;
    QByteArray m_pendingInput;
    qsizetype m_submitted = 0;
    int m_answers = 0;
    bool m_inputClosed = false;
    bool m_sawErrorAnswer = false;
    bool m_finished = false;
};

} // namespace

#ifdef ORIVEX_DEMO_WINDOW
// The chat window of the demo: the client's chat view in a window of its
// own, offscreen when there is no display. Saves a picture after each
// answer when a picture folder is set.
class DemoWindow {
public:
    DemoWindow(OrivexClient& client, const AgentConversation& conversation, QString pictureDir,
               bool chooseRecording)
        : m_pictureDir(std::move(pictureDir)) {
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        // The view layer installs its factories; the client reaches them.
        registerOrivexViews();
        m_chat = client.createOrivexChatView(conversation, m_engine,
                                             std::make_shared<DemoUIDelegate>(chooseRecording), true,
                                             [] { QCoreApplication::quit(); });
        askTranscriptOptionOnceActive(m_chat.viewModel, client.registeredConversation(conversation));
        m_window.setTitle(QStringLiteral("Orivex demo"));
        m_window.resize(420, 780);
        m_chat.item->setParentItem(m_window.contentItem());
        auto fit = [this] {
            if (m_chat.item)
                m_chat.item->setSize(m_window.size());
        };
        QObject::connect(&m_window, &QWindow::widthChanged, m_chat.item, fit);
        QObject::connect(&m_window, &QWindow::heightChanged, m_chat.item, fit);
        fit();
        m_window.show();
    }

    ~DemoWindow() { delete m_chat.item.data(); }

    bool savesPictures() const { return !m_pictureDir.isEmpty(); }
    ConversationUIContainerViewModel* chat() const { return m_chat.viewModel; }

    // Saves a picture a little later, once the view has taken the change in.
    void savePictureSoon(const QString& name, std::function<void()> then = {}) {
        QTimer::singleShot(500, &m_window, [this, name, then = std::move(then)] {
            savePicture(name);
            if (then)
                then();
        });
    }

    void savePicture(const QString& name) {
        if (!savesPictures())
            return;
        const QImage picture = m_window.grabWindow();
        const QString path = QDir(m_pictureDir).filePath(name);
        if (picture.isNull() || !picture.save(path))
            printError(QStringLiteral("Could not save the picture ") + path);
        else
            printLine(QStringLiteral("picture: ") + path);
    }

private:
    QString m_pictureDir;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    OrivexChatView m_chat;
};
#endif

int main(int argc, char** argv) {
    QmlWarnings::previous() = qInstallMessageHandler(&QmlWarnings::handler);
    const bool windowWanted = windowBuilt() && !argumentGiven(argc, argv, "--console") &&
                              !argumentGiven(argc, argv, "--help") && !argumentGiven(argc, argv, "-h");
    if (windowWanted && (!hasDisplay() || argumentGiven(argc, argv, "--screenshot"))) {
        // No display (or pictures on purpose): the window renders offscreen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
    }
#ifdef ORIVEX_DEMO_WINDOW
    std::unique_ptr<QCoreApplication> application = windowWanted
                                                        ? std::make_unique<QGuiApplication>(argc, argv)
                                                        : std::make_unique<QCoreApplication>(argc, argv);
#else
    auto application = std::make_unique<QCoreApplication>(argc, argv);
#endif
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("orivex_demo"));

    const auto parsed = parseOptions(app);
    if (const int* code = std::get_if<int>(&parsed))
        return *code;
    DemoOptions options = std::get<DemoOptions>(parsed);
#ifdef ORIVEX_DEMO_WINDOW
    const bool offscreen = !options.console && QGuiApplication::platformName() == QLatin1String("offscreen");
    if (offscreen && options.screenshotDir.isEmpty()) {
        options.screenshotDir =
            QDir::temp().filePath(QStringLiteral("orivex-demo-") +
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    }
    if (!options.screenshotDir.isEmpty()) {
        if (!QDir().mkpath(options.screenshotDir)) {
            printError(QStringLiteral("Cannot create the picture folder ") + options.screenshotDir);
            return 2;
        }
        options.screenshotDir = QDir(options.screenshotDir).absolutePath();
        printLine(QStringLiteral("pictures: ") + options.screenshotDir);
    }
#endif

    if (!options.verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("orivex*=false\nkestrin*=false"));

    OrivexDebugSettingsModel& debugSettings = OrivexDebugSettingsModel::current();
    debugSettings.setStreamedMockName(
        options.mockName.value_or(recordingFor(options.utterances.value(0, defaultUtterances().first()))));
    // Follow-up actions of typed answers come from the kit's canned answers.
    debugSettings.setMockFollowUpActions(true);
    debugSettings.setMockFollowUpActionsDelay(false);
    if (options.quickTimeout)
        debugSettings.setMockQuickTimeout(true);
    SimulatedOrivexService::setDefaultPauseScale(options.pace);

    const QString instanceURL = closedLoopbackURL();
    std::function<void(OrivexConfiguration&)> adjust;
#ifdef ORIVEX_DEMO_WINDOW
    // A host of the chat window: links open with the desktop, answers are
    // copied to the clipboard.
    if (!options.console) {
        const bool onboarding = options.onboarding;
        adjust = [onboarding](OrivexConfiguration& configuration) {
            installHostHooks(configuration);
            configuration.orivexFeatureFlagSettings.enableOnboarding = onboarding;
        };
        // Shown as on first use: no acceptance kept from an earlier run.
        if (onboarding)
            OrivexOnboardingViewModel::resetOnboardingContent();
    }
#endif
    printLine(options.employee
                  ? QStringLiteral("Orivex demo: employee-agent mode, the default agent")
                  : QStringLiteral("Orivex demo: service-agent mode, deployment Orivex_Demo_Service"));
    DemoSession session(options.employee, instanceURL, adjust);
    const QSharedPointer<AgentConversation>& started = session.started();
    const QSharedPointer<OrivexConversation>& conversation = session.conversation();
    if (!conversation) {
        printError(QStringLiteral("The client did not register the conversation it started."));
        return 1;
    }

    int result = 0;
    {
        DemoHost host(options, conversation);
#ifdef ORIVEX_DEMO_WINDOW
        std::unique_ptr<DemoWindow> window;
        if (!options.console) {
            try {
                window = std::make_unique<DemoWindow>(session.client(), *started, options.screenshotDir,
                                                      !options.mockName.has_value());
            } catch (...) {
                printError(QStringLiteral("The chat window could not be made: ") +
                           Kestrin::describeException(std::current_exception()));
                return 1;
            }
            DemoWindow* shown = window.get();
            host.onAnswer = [shown](int number) {
                shown->savePictureSoon(QStringLiteral("answer-%1.png").arg(number, 2, 10, QLatin1Char('0')));
            };
            if (shown->savesPictures()) {
                host.onExit = [shown](int code) {
                    shown->savePictureSoon(QStringLiteral("chat.png"),
                                           [code] { QCoreApplication::exit(code); });
                };
            }
        }
#endif
#ifdef ORIVEX_DEMO_WINDOW
        // The script starts once the chat is open: after the onboarding
        // notice is accepted, as on first use.
        if (window)
            startOnceChatOpen(window->chat(), [&host] { host.start(); });
        else
            host.start();
#else
        host.start();
#endif
        result = QCoreApplication::exec();
    }
#ifdef ORIVEX_DEMO_WINDOW
    // Offscreen the window is checked, not watched: a QML warning or error
    // fails the run, in every build type.
    if (offscreen && !QmlWarnings::seen().isEmpty()) {
        printError(QStringLiteral("QML warnings (%1), the run fails:").arg(QmlWarnings::seen().size()));
        for (const QString& line : std::as_const(QmlWarnings::seen()))
            printError(QStringLiteral("  ") + printable(line));
        if (result == 0)
            result = 1;
    }
#endif
    return result;
}
