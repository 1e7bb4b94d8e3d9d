/*
 * Checks three things a message row asks of MessageRowSupport: which agent name to show, what to
 * make of an attachment's bytes, and which avatar pictures to use. Names are tested as plain
 * static calls on table rows, attachments through row view models built by hand, and avatars
 * through a host theme installed in the shared OrivexQmlTheme instance. Pictures come back as
 * URLs, so the tests turn data URLs into images again and look at single pixels. Because the theme
 * instance is shared, it is reset after every test.
 */
#include "logging/Logger.h"
#include "messages/ConversationUIMessageViewModel.h"
#include "messages/MessageRowSupport.h"
#include "support/ImageBytes.h"
#include "theme/OrivexDefaultThemeManager.h"
#include "theme/OrivexQmlTheme.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

// A single flat colour lets one pixel tell which of several pictures was picked.
QImage filled(QColor color) {
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Gives a null image for a URL that is not an inline PNG, so a wrong source fails the size or
// colour check that follows. The prefix is 22 characters long with its comma at index 21, so the
// base64 text starts at index 22.
QImage decoded(const QUrl& url) {
    const QString text = url.toString();
    const qsizetype comma = text.indexOf(u',');
    if (!text.startsWith(u"data:image/png;base64,"_s) || comma < 0)
        return {};
    return QImage::fromData(QByteArray::fromBase64(text.mid(comma + 1).toLatin1()), "PNG");
}

// Hands back the avatars and names it was built with; the colour scheme stays with the base class,
// which starts in light mode here.
class HostTheme : public OrivexDefaultThemeManager {
public:
    HostTheme(AvatarConfiguration avatars, CustomAgentNames names)
        : OrivexDefaultThemeManager(OrivexThemeMode::light, false)
        , m_avatars(std::move(avatars))
        , m_names(std::move(names)) {}
    AvatarConfiguration avatarConfiguration() const override { return m_avatars; }
    CustomAgentNames customAgentNames() const override { return m_names; }

private:
    AvatarConfiguration m_avatars;
    CustomAgentNames m_names;
};

} // namespace

// The name above an answer and the avatar pictures, as the row reads them
// from the host's theme.
class TestRowSupport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and each data row. The theme instance outlives them, so a host theme
    // left in place would supply avatars to a test that expects the built-in one.
    void cleanup() { OrivexQmlTheme::instance()->setThemeManager(nullptr); }

    void serviceAgentName_data() {
        QTest::addColumn<bool>("serviceAgent");
        QTest::addColumn<bool>("humanMode");
        QTest::addColumn<int>("entry"); // 0 no table, 1 absent entry, 2 empty, 3 "Aria"
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("present");
        QTest::newRow("service agent, AI message") << true << false << 3 << u"Aria"_s << true;
        // The table does hold "Aria" here, so the missing name can only come from the human mode
        // flag.
        QTest::newRow("human-agent message keeps no host name") << true << true << 3 << QString() << false;
        QTest::newRow("agent conversation ignores the table") << false << false << 3 << QString() << false;
        // This row and the next two are three ways of having no name: no key, a key holding
        // nullopt, and a key holding an empty string. All must come out as no value, never as an
        // empty name.
        QTest::newRow("empty table") << true << false << 0 << QString() << false;
        QTest::newRow("entry without a value") << true << false << 1 << QString() << false;
        QTest::newRow("empty entry") << true << false << 2 << QString() << false;
    }
    void serviceAgentName() {
        QFETCH(bool, serviceAgent);
        QFETCH(bool, humanMode);
        QFETCH(int, entry);
        QFETCH(QString, expected);
        QFETCH(bool, present);
        CustomAgentNames names;
        // Entry 0 falls through all branches and leaves the table empty, which differs from entry
        // 1, where the key exists without a value.
        if (entry == 1)
            names.insert(AgentNameType::serviceAIAgentName, std::nullopt);
        else if (entry == 2)
            names.insert(AgentNameType::serviceAIAgentName, QString());
        else if (entry == 3)
            names.insert(AgentNameType::serviceAIAgentName, u"Aria"_s);
        const auto name = MessageRowSupport::serviceAgentCustomName(
            serviceAgent ? OrivexAPIMode::CorvaLinkAPI : OrivexAPIMode::AgentAPI, humanMode, names);
        QCOMPARE(name.has_value(), present);
        // The name may be read only when there is one. If one was expected and is missing, the
        // comparison above has already left the function.
        if (present)
            QCOMPARE(*name, expected);
    }

    void displayName_data() {
        QTest::addColumn<QString>("participant");
        // Optional names travel as QVariant: an invalid one stands for no name, while a valid one
        // may still hold an empty string.
        QTest::addColumn<QVariant>("custom");
        QTest::addColumn<QVariant>("selected");
        QTest::addColumn<QString>("expected");
        const QVariant none;
        // The lower sources are filled in as well, so the row proves the order and not just that
        // the participant is used.
        QTest::newRow("participant first")
            << u"Dana (rep)"_s << QVariant(u"Aria"_s) << QVariant(u"Sales"_s) << u"Dana (rep)"_s;
        QTest::newRow("host name before the selected agent")
            << QString() << QVariant(u"Aria"_s) << QVariant(u"Sales"_s) << u"Aria"_s;
        QTest::newRow("selected agent") << QString() << none << QVariant(u"Sales"_s) << u"Sales"_s;
        // Empty means different things by source: an empty participant is passed over, but a
        // selected agent that is present and empty wins over the default "Agent".
        QTest::newRow("an empty selected agent still counts")
            << QString() << none << QVariant(QString()) << QString();
        QTest::newRow("default name") << QString() << none << none << u"Agent"_s;
    }
    void displayName() {
        QFETCH(QString, participant);
        QFETCH(QVariant, custom);
        QFETCH(QVariant, selected);
        QFETCH(QString, expected);
        // Tests isValid() and not isNull(), because a QVariant holding a null QString is null yet
        // valid and must become a present, empty name.
        const auto optional = [](const QVariant& v) {
            return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
        };
        QCOMPARE(MessageRowSupport::displayAgentName(participant, optional(custom), optional(selected),
                                                     u"Agent"_s),
                 expected);
    }

    void pdfOpeningIsLoggedAndTheViewerGetsTheBytes() {
        auto* support = MessageRowSupport::create(nullptr, nullptr);
        // The environment shares this logger, so the test can read the lines after the row has
        // written them.
        auto logger = std::make_shared<Kestrin::MemoryLogger>();
        MessageRowEnvironment environment;
        environment.logger = logger;
        ConversationMessage content;
        content.message = u"The summary"_s;
        content.isResponse = true;
        content.properties = QVariantMap{{u"pdfName"_s, u"Summary.pdf"_s},
                                         {u"pdfURL"_s, QUrl(u"https://files.example.com/s.pdf"_s)}};
        // The bytes only have to come back unchanged; they need not form a complete PDF.
        content.attachmentData = QByteArray("%PDF-1.4 body");
        ConversationUIMessageViewModel row(content, environment, ConversationUIMessageViewModel::Flags{});

        support->logPdfOpening(&row);
        QCOMPARE(logger->lines().size(), 1);
        QCOMPARE(logger->lines().first().message,
                 u"Opening PDF Viewer with url: https://files.example.com/s.pdf, name: Summary.pdf"_s);
        QCOMPARE(logger->lines().first().level, Kestrin::LogLevel::info);
        QCOMPARE(support->attachmentBytes(&row), QByteArray("%PDF-1.4 body"));
        // Bytes that are no image draw no thumbnail.
        QVERIFY(support->attachmentThumbnail(&row, 100, 10).isEmpty());

        // Without a logger nothing is written and nothing fails.
        ConversationUIMessageViewModel silent(content, MessageRowEnvironment{},
                                              ConversationUIMessageViewModel::Flags{});
        support->logPdfOpening(&silent);
        support->logPdfOpening(nullptr);
        QVERIFY(support->attachmentBytes(nullptr).isEmpty());
    }

    void thumbnailFillsARoundedSquare() {
        auto* support = MessageRowSupport::create(nullptr, nullptr);
        // Twice as wide as high, so that filling a square and fitting into it give different
        // pictures. The format has no alpha, so any transparency found later was added by the
        // thumbnail.
        QImage wide(80, 40, QImage::Format_RGB32);
        wide.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        // The buffer must be open before the image is saved into it; the encoded bytes land in
        // png.
        buffer.open(QIODevice::WriteOnly);
        wide.save(&buffer, "PNG");
        ConversationMessage content;
        content.isResponse = true;
        content.attachmentData = png;
        ConversationUIMessageViewModel row(content, MessageRowEnvironment{},
                                           ConversationUIMessageViewModel::Flags{});
        const QImage thumbnail = decoded(support->attachmentThumbnail(&row, 100, 10));
        // A requested side of 100 gives 200 pixels. Filling scales 80x40 by 5 to 400x200 and crops
        // the sides; fitting would give 200x100 and leave the row at y = 2, checked next, without
        // red.
        QCOMPARE(thumbnail.size(), QSize(200, 200));
        // Filled edge to edge (cropped, not letterboxed), corners cut away.
        QCOMPARE(thumbnail.pixelColor(100, 2), QColor(Qt::red));
        // Halfway down the left edge, well clear of the rounded corners.
        QCOMPARE(thumbnail.pixelColor(2, 100), QColor(Qt::red));
        QCOMPARE(thumbnail.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(thumbnail.pixelColor(199, 199).alpha(), 0);
    }

    // An attachment whose header claims a huge canvas is no picture: no
    // thumbnail is drawn and no image source is offered to the view.
    void imageBombAttachmentShowsNothing() {
        auto* support = MessageRowSupport::create(nullptr, nullptr);
        ConversationMessage content;
        content.isResponse = true;
        // At four bytes a pixel, a canvas of this size would take 40 GB once decoded.
        content.attachmentData = TestSupport::pngClaimingSize(QSize(100000, 100000));
        ConversationUIMessageViewModel row(content, MessageRowEnvironment{},
                                           ConversationUIMessageViewModel::Flags{});
        QVERIFY(support->attachmentThumbnail(&row, 100, 10).isEmpty());
        QVERIFY(row.attachment()->attachmentImageSource().isEmpty());
        // The counterpart: the same calls with an ordinary 8x8 picture do give a thumbnail and a
        // source.
        content.attachmentData = TestSupport::pngBytes(Qt::red, QSize(8, 8));
        ConversationUIMessageViewModel fine(content, MessageRowEnvironment{},
                                            ConversationUIMessageViewModel::Flags{});
        QVERIFY(!support->attachmentThumbnail(&fine, 100, 10).isEmpty());
        QVERIFY(fine.attachment()->attachmentImageSource().startsWith(u"data:image/png;base64,"_s));
    }

    void builtInAvatarWithoutHostImages() {
        auto* support = MessageRowSupport::create(nullptr, nullptr);
        // Relies on no host theme being installed at this point.
        QVERIFY(!support->agentAvatarIsHost());
        QCOMPARE(support->agentAvatarSource(), QUrl(u"qrc:/orivex/images/avatar.png"_s));
        // Loads the picture itself, since comparing URLs would also pass if the resource were not
        // built in. The ":/" path and the "qrc:/" URL name the same resource.
        QVERIFY(!QImage(u":/orivex/images/avatar.png"_s).isNull());
        // Unlike the agent, a representative has no built-in picture to fall back on.
        QVERIFY(support->repAvatarSource().isEmpty());
    }

    void hostAvatarsFollowTheScheme() {
        auto* support = MessageRowSupport::create(nullptr, nullptr);
        QSignalSpy changed(support, &MessageRowSupport::avatarsChanged);
        auto theme =
            std::make_shared<HostTheme>(AvatarConfiguration{{AvatarType::aiAgentLightMode, filled(Qt::red)},
                                                            {AvatarType::aiAgentDarkMode, filled(Qt::blue)},
                                                            {AvatarType::repDarkMode, filled(Qt::green)}},
                                        CustomAgentNames{});
        OrivexQmlTheme::instance()->setThemeManager(theme);
        QVERIFY(support->agentAvatarIsHost());
        QCOMPARE(decoded(support->agentAvatarSource()).pixelColor(5, 5), QColor(Qt::red));
        // Only the dark representative is configured: it serves both schemes.
        QCOMPARE(decoded(support->repAvatarSource()).pixelColor(5, 5), QColor(Qt::green));

        // Installing the theme may already have raised the signal, so only the growth from here on
        // counts.
        const int before = int(changed.count());
        // The scheme changes on the theme that is already installed, so the support object has to
        // notice it without a new setThemeManager call.
        theme->setColorScheme(OrivexTheme::ColorScheme::dark);
        QVERIFY(changed.count() > before);
        QCOMPARE(decoded(support->agentAvatarSource()).pixelColor(5, 5), QColor(Qt::blue));
        QCOMPARE(decoded(support->repAvatarSource()).pixelColor(5, 5), QColor(Qt::green));
    }
};

// The test class is declared in this source file, so its moc output has to be included here, after
// the class.
QTEST_MAIN(TestRowSupport)
#include "tst_rowsupport.moc"
