/*
 * Joins the demo to the kit: destinations are opened or reported, an utterance picks its recording
 * just before it is sent, and icons are drawn locally. installHostHooks places the navigation,
 * copier and image provider in a configuration, so it has to run before a client takes that
 * configuration. DemoUIDelegate works through the shared debug settings: the recording name it
 * stores there is what DemoAgentService::sendMessage compares. The last two functions test the
 * current state first and otherwise wait on a signal until the state fits, then disconnect.
 */
#include "DemoHooks.h"

#include "DemoServices.h"
#include "container/OrivexConversationOptionsViewModel.h"
#include "core/OrivexDebugSettingsModel.h"
#include "foundation/KestrinError.h"
#include "messages/MessageRowServices.h"
#include "theme/QuorIcons.h"

#include <QDesktopServices>
#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QRegularExpression>
#include <QTextStream>

namespace OrivexDemo {

namespace {
Q_LOGGING_CATEGORY(lcDemo, "orivex.demo")
} // namespace

// An empty std::function tests false and is replaced by the default here, so both members can be
// called and go() does so without a check.
DemoNavigation::DemoNavigation(Opener opener, Reporter reporter)
    : m_opener(opener ? std::move(opener)
                      : Opener([](const QUrl& url) { return QDesktopServices::openUrl(url); }))
    , m_reporter(reporter ? std::move(reporter) : Reporter([](const QString& line) {
        QTextStream out(stdout);
        out << line << '\n';
        out.flush();
    })) {}

namespace {

// Texts from outside (record ids, link addresses) kept to one short line.
QString oneLine(const QString& text) {
    // Cutting comes first, so the loop below reads at most 200 characters.
    QString line = text.left(200);
    for (QChar& c : line) {
        // Newline, carriage return and tab are control characters; U+2028 and U+2029 have
        // categories of their own and are named one by one. Each is swapped for one space, so the
        // length stays the same.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return line;
}

QString describeRecord(const Kestrin::Record& record) {
    return oneLine(record.type.value_or(QStringLiteral("record"))) + QLatin1Char(' ') + oneLine(record.id);
}

} // namespace

// Tries the known kinds in turn and builds the line from the first cast that fits. A new kind of
// destination needs its own branch, or it ends at the last return.
QString DemoNavigation::describe(const Kestrin::Destination& destination) {
    if (const auto* link = dynamic_cast<const Kestrin::Link*>(&destination))
        return QStringLiteral("link ") + oneLine(link->url.toDisplayString());
    if (const auto* record = dynamic_cast<const Kestrin::Record*>(&destination))
        return QStringLiteral("record ") + describeRecord(*record);
    if (const auto* action = dynamic_cast<const Kestrin::QuickAction*>(&destination)) {
        QString line = QStringLiteral("quick action ") + oneLine(action->actionName);
        if (action->target)
            line += QStringLiteral(" on ") + describeRecord(*action->target);
        return line;
    }
    if (const auto* home = dynamic_cast<const Kestrin::ObjectHome*>(&destination))
        return QStringLiteral("object home ") + oneLine(home->type);
    if (const auto* page = dynamic_cast<const Kestrin::PageReferenceDestination*>(&destination)) {
        QString line = QStringLiteral("page ") + oneLine(page->type);
        // An absent attribute reads as an empty string and is left out below: type "recordPage"
        // with actionName "view" and recordId "001" gives "page recordPage view 001".
        const QString recordId = page->attributes.value(QStringLiteral("recordId")).toString();
        const QString actionName = page->attributes.value(QStringLiteral("actionName")).toString();
        if (!actionName.isEmpty())
            line += QLatin1Char(' ') + oneLine(actionName);
        if (!recordId.isEmpty())
            line += QLatin1Char(' ') + oneLine(recordId);
        return line;
    }
    return QStringLiteral("a destination of an unknown kind");
}

bool DemoNavigation::opens(const QUrl& url) {
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("mailto"), QStringLiteral("tel")};
    // A relative address has an empty scheme and fails here, as does "file".
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

void DemoNavigation::go(Kestrin::DestinationPtr to) {
    if (!to)
        return;
    const auto link = std::dynamic_pointer_cast<const Kestrin::Link>(to);
    if (!link) {
        m_reporter(QStringLiteral("navigation: ") + describe(*to) +
                   QStringLiteral(" (the demo has no page for it)"));
        return;
    }
    if (!opens(link->url)) {
        m_reporter(QStringLiteral("navigation: ") + describe(*to) +
                   QStringLiteral(" (not opened: the demo opens http, https, mailto and tel links only)"));
        return;
    }
    // Reported before the opener runs, so the line is there even when opening fails; a false
    // result adds a warning.
    m_reporter(QStringLiteral("navigation: ") + describe(*to));
    if (!m_opener(link->url))
        qCWarning(lcDemo) << "The desktop could not open" << link->url.toDisplayString();
}

QCoro::Task<OrivexService::OrivexUtterance>
DemoUIDelegate::modifyUtteranceBeforeSending(OrivexService::OrivexUtterance utterance) {
    // The name has to be stored before the utterance is returned, because the send that follows
    // replays by it. With m_chooseRecording false the name already in the settings stays. The
    // utterance itself is passed on unchanged.
    if (m_chooseRecording)
        Orivex::OrivexDebugSettingsModel::current().setStreamedMockName(recordingFor(utterance.utterance));
    co_return utterance;
}

// Only the scheme and the path decide; host and query are not looked at.
QImage DemoImageProvider::pictureFor(const QUrl& url) {
    using Orivex::QuorIconUtilType;
    static const QRegularExpression standardIcon(
        QStringLiteral("^/img/icon/[^/]+/standard/([a-z_]+)_([0-9]{1,4})\\.png$"));
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return {};
    const QRegularExpressionMatch match = standardIcon.match(url.path());
    if (!match.hasMatch())
        return {};
    static const QHash<QString, QuorIconUtilType> glyphs{
        {QStringLiteral("account"), QuorIconUtilType::utilityCompany},
        {QStringLiteral("contact"), QuorIconUtilType::utilityUser},
        {QStringLiteral("opportunity"), QuorIconUtilType::utilityMoneybag},
    };
    // An object without an entry still gets a picture, with the general glyph.
    const QuorIconUtilType glyph = glyphs.value(match.captured(1), QuorIconUtilType::utilityStandardObjects);
    // The pattern allows at most four digits, so toInt() cannot overflow; 9999 becomes 256 and 0
    // becomes 16. A side of 120 gives a glyph of 84, drawn 18 pixels in from the left and top.
    const int side = qBound(16, match.captured(2).toInt(), 256);
    // The glyph takes the middle of the square, as on the platform's icons.
    const int glyphSide = side * 7 / 10;
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before the glyph is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawImage(QPoint((side - glyphSide) / 2, (side - glyphSide) / 2),
                      Orivex::QuorIconUtility::image(glyph, QColor(Qt::white), glyphSide));
    return picture;
}

QCoro::Task<QImage> DemoImageProvider::fetchImageBy(QString iconUrl) {
    // StrictMode turns a malformed address into an invalid URL, whose empty scheme makes
    // pictureFor return a null image.
    QImage picture = pictureFor(QUrl(iconUrl, QUrl::StrictMode));
    if (picture.isNull()) {
        qCInfo(lcDemo).noquote() << "No picture for" << iconUrl << "(the demo loads none from the network)";
        // Thrown inside the coroutine, the error reaches the caller when it awaits the task, so a
        // refusal is not mistaken for an empty picture.
        throw Kestrin::GenericError(QStringLiteral("The demo has no picture for this address"));
    }
    co_return picture;
}

void installHostHooks(Orivex::OrivexConfiguration& configuration, DemoNavigation::Opener opener,
                      DemoNavigation::Reporter reporter) {
    configuration.kestrinNavigation =
        std::make_shared<DemoNavigation>(std::move(opener), std::move(reporter));
    configuration.orivexCopier = std::make_shared<Orivex::DefaultOrivexCopier>();
    configuration.imageProvider = std::make_shared<DemoImageProvider>();
}

void askTranscriptOptionOnceActive(Orivex::ConversationUIContainerViewModel* chat,
                                   const QSharedPointer<Orivex::OrivexConversation>& conversation) {
    using Orivex::OrivexConversationState;
    // DemoSession::conversation() may be null, and then there is nothing to wait for.
    if (!chat || !conversation)
        return;
    if (conversation->conversationState() == OrivexConversationState::Active) {
        chat->optionsViewModel()->refreshTranscriptDownloadAllowed();
        return;
    }
    // The lambda must end its own connection, which exists only once connect() has returned; the
    // shared pointer lets it read the handle later. With `chat` as context object, the connection
    // goes with the chat and the raw pointer is not used after it.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(conversation.get(), &Orivex::AgentConversation::conversationStateChanged,
                                   chat, [chat, connection](OrivexConversationState state) {
                                       if (state != OrivexConversationState::Active)
                                           return;
                                       // Without this, each later return to Active would ask
                                       // again.
                                       QObject::disconnect(*connection);
                                       chat->optionsViewModel()->refreshTranscriptDownloadAllowed();
                                   });
}

void startOnceChatOpen(Orivex::ConversationUIContainerViewModel* chat, std::function<void()> start) {
    // A null chat counts as open. `start` must hold a function, as calling an empty one throws
    // std::bad_function_call.
    if (!chat || chat->containerOpen()) {
        start();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(chat, &Orivex::ConversationUIContainerViewModel::containerOpenChanged,
                                   chat, [chat, connection, start = std::move(start)] {
                                       // The signal also reports closing; the connection then
                                       // stays and waits on.
                                       if (!chat->containerOpen())
                                           return;
                                       // The connection goes before the script runs; this copy outlives it.
                                       const std::function<void()> run = start;
                                       QObject::disconnect(*connection);
                                       run();
                                   });
}

} // namespace OrivexDemo
