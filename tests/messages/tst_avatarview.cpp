// The picture beside an answer as the window shows it: a host's
// representative picture is fitted into the 32-point square and clipped to
// its corners rounded by 8.

#include "theme/OrivexDefaultThemeManager.h"
#include "theme/OrivexQmlTheme.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Orivex_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Orivex_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Orivex_FormsPlugin)
Q_IMPORT_QML_PLUGIN(Orivex_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Orivex_MessagesPlugin)
Q_IMPORT_QML_PLUGIN(Orivex_PreviewPlugin)

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

const QColor kBackground(0, 0, 255);
const QColor kPicture(255, 0, 0);

class HostTheme : public OrivexDefaultThemeManager {
public:
    explicit HostTheme(AvatarConfiguration avatars)
        : OrivexDefaultThemeManager(OrivexThemeMode::light, false)
        , m_avatars(std::move(avatars)) {}
    AvatarConfiguration avatarConfiguration() const override { return m_avatars; }

private:
    AvatarConfiguration m_avatars;
};

// The avatar of a human representative at (16, 16) on a blue square.
constexpr char kScene[] = R"(
import QtQuick
import Orivex.Messages
Rectangle {
    width: 64
    height: 64
    color: "#0000ff"
    OrivexVaelinAvatar { x: 16; y: 16; isHumanAgent: true }
}
)";

// An answer written while a human representative had the conversation, as
// the chat's list shows it.
constexpr char kChatRow[] = R"(
import QtQuick
import Orivex.Messages
import Orivex.Preview
Rectangle {
    width: 390
    height: 240
    color: "#0000ff"
    MessageRowPreview {
        id: preview
        text: "Your order left the warehouse this morning."
        humanAgentMode: true
    }
    ChatListRow {
        width: 390
        viewModel: preview.viewModel
        kind: preview.kind
        rowId: preview.rowId
        buttonAlignment: preview.buttonAlignment
        buttonStyle: preview.buttonStyle
    }
}
)";

std::unique_ptr<QQuickItem> createScene(QQmlEngine& engine, const char* scene) {
    engine.addImportPath(u"qrc:/"_s);
    QQmlComponent component(&engine);
    component.setData(scene, QUrl(u"avatar.qml"_s));
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
    if (!root)
        qWarning().noquote() << component.errorString();
    return root;
}

} // namespace

class TestAvatarView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    void cleanup() { OrivexQmlTheme::instance()->setThemeManager(nullptr); }

    // Points in the avatar's own coordinates and the colour each shows.
    void representativePictureIsRoundedAndFitted_data() {
        QTest::addColumn<QSize>("pictureSize");
        QTest::addColumn<QList<QPoint>>("background");
        QTest::addColumn<QList<QPoint>>("picture");
        // Each corner, one point in from both edges, lies outside the
        // rounded corner; the middles of the edges and the centre inside.
        const QList<QPoint> corners{{0, 0}, {1, 1}, {31, 0}, {30, 1}, {0, 31}, {1, 30}, {31, 31}, {30, 30}};
        QTest::newRow("square picture fills the square")
            << QSize(96, 96) << corners << QList<QPoint>{{16, 16}, {16, 0}, {0, 16}, {31, 16}, {16, 31}};
        // Fitted: 32 x 16 in the middle, the bands above and below empty.
        QTest::newRow("wide picture is fitted")
            << QSize(128, 64) << (corners + QList<QPoint>{{16, 2}, {16, 29}})
            << QList<QPoint>{{16, 16}, {0, 16}, {31, 16}, {16, 9}, {16, 22}};
    }

    void representativePictureIsRoundedAndFitted() {
        QFETCH(QSize, pictureSize);
        QFETCH(QList<QPoint>, background);
        QFETCH(QList<QPoint>, picture);
        QImage host(pictureSize, QImage::Format_ARGB32);
        host.fill(kPicture);
        OrivexQmlTheme::instance()->setThemeManager(
            std::make_shared<HostTheme>(AvatarConfiguration{{AvatarType::repLightMode, host}}));

        QQmlEngine engine;
        std::unique_ptr<QQuickItem> root = createScene(engine, kScene);
        QVERIFY(root);
        QQuickWindow window;
        window.resize(64, 64);
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QImage shown;
        QTRY_VERIFY((shown = window.grabWindow()).pixelColor(32, 32) == kPicture);
        for (const QPoint& point : std::as_const(background))
            QVERIFY2(shown.pixelColor(point + QPoint(16, 16)) == kBackground,
                     qPrintable(u"(%1, %2) shows %3"_s.arg(point.x()).arg(point.y()).arg(
                         shown.pixelColor(point + QPoint(16, 16)).name())));
        for (const QPoint& point : std::as_const(picture))
            QVERIFY2(shown.pixelColor(point + QPoint(16, 16)) == kPicture,
                     qPrintable(u"(%1, %2) shows %3"_s.arg(point.x()).arg(point.y()).arg(
                         shown.pixelColor(point + QPoint(16, 16)).name())));
    }

    // The chat row of an answer from a human representative draws the host's
    // picture rounded: its corners show what lies around the avatar.
    void chatRowShowsTheRepresentativePictureRounded() {
        QImage host(QSize(96, 96), QImage::Format_ARGB32);
        host.fill(kPicture);
        OrivexQmlTheme::instance()->setThemeManager(
            std::make_shared<HostTheme>(AvatarConfiguration{{AvatarType::repLightMode, host}}));

        QQmlEngine engine;
        std::unique_ptr<QQuickItem> root = createScene(engine, kChatRow);
        QVERIFY(root);
        QQuickWindow window;
        window.resize(390, 240);
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QQuickItem* picture = nullptr;
        QTRY_VERIFY((picture = root->findChild<QQuickItem*>(u"repAvatarImage"_s)) && picture->isVisible() &&
                    picture->width() == 32);
        const QPoint at = picture->mapToItem(window.contentItem(), QPointF(0, 0)).toPoint();
        QImage shown;
        QTRY_VERIFY((shown = window.grabWindow()).pixelColor(at + QPoint(16, 16)) == kPicture);
        // What lies just outside the avatar's top-left corner.
        const QColor around = shown.pixelColor(at - QPoint(2, 2));
        QVERIFY(around != kPicture);
        for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
            QVERIFY2(shown.pixelColor(at + corner) == around,
                     qPrintable(u"corner (%1, %2) shows %3"_s.arg(corner.x())
                                    .arg(corner.y())
                                    .arg(shown.pixelColor(at + corner).name())));
        for (const QPoint inside : {QPoint(16, 0), QPoint(0, 16), QPoint(31, 16), QPoint(16, 31)})
            QCOMPARE(shown.pixelColor(at + inside), kPicture);
    }
};

QTEST_MAIN(TestAvatarView)
#include "tst_avatarview.moc"
