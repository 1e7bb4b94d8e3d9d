// Remote pictures in the kit's views, against a peer on 127.0.0.1 that cuts
// its answers: the attachment modal's image view, the web link's favicon, the
// rich link's picture and a carousel card's picture. A picture whose transfer
// is cut, however the body is framed or encoded, never reaches a shown state;
// a whole one always does. The QML engine's own network is never asked.

#include "client/OrivexImageProviding.h"
#include "support/BreakingHttpPeer.h"
#include "support/ImageBytes.h"
#include "support/QuickItems.h"
#include "theme/IconLoader.h"

#include <QFile>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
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
using Break = BreakingHttpPeer::Break;
using TestSupport::findItem;

namespace {

constexpr int kRuns = 40;
constexpr int kWaitMs = 20000;

// Every http(s) request that reaches the QML engine's own network access: the
// kit's views must make none (their remote pictures go through the session).
class RecordingNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override {
        auto* manager = new QNetworkAccessManager(parent);
        QObject::connect(manager, &QNetworkAccessManager::finished, manager, [this](QNetworkReply* reply) {
            const QUrl url = reply->request().url();
            if (url.scheme() != u"http"_s && url.scheme() != u"https"_s)
                return;
            const QMutexLocker lock(&m_mutex);
            m_asked.append(url.toString());
        });
        return manager;
    }
    QStringList asked() const {
        const QMutexLocker lock(&m_mutex);
        return m_asked;
    }
    QString summary() const {
        const QStringList urls = asked();
        return u"%1 requests, the first: %2"_s.arg(urls.size()).arg(urls.value(0));
    }

private:
    mutable QMutex m_mutex;
    QStringList m_asked;
};

// A host's image provider: answers every URL with one picture and notes it.
class HostImages : public OrivexImageProviding {
public:
    QCoro::Task<QImage> fetchImageBy(QString iconUrl) override {
        asked.append(iconUrl);
        QImage image(24, 24, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        co_return image;
    }
    QStringList asked;
};

enum class ViewKind { imageView, webLink, richLink, carousel };

struct ViewSpec {
    ViewKind kind;
    const char* name;
    const char* input;       // the scene's property that takes the URL
    const char* host;        // the view's item in the scene
    const char* picture;     // the Image that shows the picture
    const char* placeholder; // what shows while there is no picture
};

const ViewSpec kViews[] = {
    {ViewKind::imageView, "image view", "imageUrl", "imageViewHost", "orivex_image_view",
     "orivex_image_error"},
    {ViewKind::webLink, "web link favicon", "webLinkUrl", "webLinkHost", "webLinkFavicon", "webLinkGlobe"},
    {ViewKind::richLink, "rich link", "richImageUrl", "richLinkHost", "richLinkImage", "richLinkPhoto"},
    {ViewKind::carousel, "carousel card", "carouselImageUrl", "carouselHost", "carouselImage",
     "carouselPhotoPlaceholder"},
};

// QQuickImageBase::Status
enum ImageStatus { Null = 0, Ready = 1, Loading = 2, Error = 3 };

int statusOf(QQuickItem* image) {
    return image ? image->property("status").toInt() : -1;
}

struct Scene {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    RecordingNetworkFactory network;
    QString error;

    Scene() {
        engine.setNetworkAccessManagerFactory(&network);
        engine.addImportPath(u"qrc:/"_s);
        QQmlComponent component(&engine, QUrl::fromLocalFile(qEnvironmentVariable("ORIVEX_TEST_DATA") +
                                                             u"/fixtures/RemoteImagesScene.qml"_s));
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!root) {
            error = component.errorString();
            return;
        }
        root->setParentItem(window.contentItem());
        window.resize(900, 700);
        window.show();
    }
    ~Scene() { root.reset(); }

    QQuickItem* item(const ViewSpec& view, const char* name) const {
        return findItem(findItem(root.get(), QString::fromLatin1(view.host)), QString::fromLatin1(name));
    }
};

} // namespace

class TestRemoteImages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cutPictureIsNeverShown_data();
    void cutPictureIsNeverShown();
    void refusedPictureShowsTheFailedState_data();
    void refusedPictureShowsTheFailedState();
    void chatRowPicturesLoadThroughTheSession_data();
    void chatRowPicturesLoadThroughTheSession();
    void localSourcesLoadAsBefore();
    void hostImageProviderStillServesItsPictures();

private:
    std::unique_ptr<Scene> m_scene;
    // Every URL of a run is new, so no picture comes from the engine's cache.
    int m_serial = 0;
};

void TestRemoteImages::initTestCase() {
    m_scene = std::make_unique<Scene>();
    QVERIFY2(m_scene->root, qPrintable(m_scene->error));
}

void TestRemoteImages::cleanupTestCase() {
    m_scene.reset();
}

void TestRemoteImages::cutPictureIsNeverShown_data() {
    BreakingHttpPeer::addFramingRows();
}

void TestRemoteImages::cutPictureIsNeverShown() {
    QFETCH(Break, how);
    QFETCH(bool, whole);
    const QByteArray jpeg = TestSupport::patternJpegBytes();
    QVERIFY(!jpeg.isEmpty());
    BreakingHttpPeer peer;
    QVERIFY(peer.isListening());
    Scene& scene = *m_scene;

    int shown[std::size(kViews)] = {};
    int failed[std::size(kViews)] = {};
    QString previous[std::size(kViews)];
    for (int run = 0; run < kRuns; ++run) {
        const int serial = ++m_serial;
        for (const ViewSpec& view : kViews) {
            const QString base = u"/%1/%2/"_s.arg(QString::fromLatin1(view.input)).arg(serial);
            QString input;
            QString path;
            if (view.kind == ViewKind::webLink) {
                input = peer.url(base).toString();
                path = base + u"favicon.ico"_s;
            } else {
                path = base + u"picture.jpg"_s;
                input = peer.url(path).toString();
            }
            peer.on(path, BreakingHttpPeer::scripted(how, 200, jpeg, "image/jpeg"));
            scene.root->setProperty(view.input, input);
        }
        // Settled: every view's picture of this run's URL has loaded or failed.
        QQuickItem* pictures[std::size(kViews)] = {};
        const auto settled = [&] {
            for (size_t v = 0; v < std::size(kViews); ++v) {
                pictures[v] = scene.item(kViews[v], kViews[v].picture);
                const int status = statusOf(pictures[v]);
                if (!pictures[v] || pictures[v]->property("source").toString() == previous[v] ||
                    (status != Ready && status != Error))
                    return false;
            }
            return true;
        };
        QVERIFY2(QTest::qWaitFor(settled, kWaitMs),
                 qPrintable(u"run %1: a picture never settled"_s.arg(run)));
        for (size_t v = 0; v < std::size(kViews); ++v) {
            const ViewSpec& view = kViews[v];
            QQuickItem* picture = pictures[v];
            previous[v] = picture->property("source").toString();
            QQuickItem* placeholder = scene.item(view, view.placeholder);
            QVERIFY(placeholder);
            // The image view's picture item stays in place; the others hide
            // theirs while it has nothing to show.
            const bool pictureShown = view.kind == ViewKind::imageView || picture->isVisible();
            if (statusOf(picture) == Ready && pictureShown && !placeholder->isVisible())
                ++shown[v];
            if (statusOf(picture) == Error && !(view.kind != ViewKind::imageView && picture->isVisible()) &&
                placeholder->isVisible())
                ++failed[v];
        }
    }
    for (size_t v = 0; v < std::size(kViews); ++v)
        qInfo("%-18s %-16s shown %2d / %d, failed state %2d / %d", QTest::currentDataTag(), kViews[v].name,
              shown[v], kRuns, failed[v], kRuns);
    for (size_t v = 0; v < std::size(kViews); ++v) {
        const QByteArray view(kViews[v].name);
        QVERIFY2(shown[v] == (whole ? kRuns : 0), view.constData());
        QVERIFY2(failed[v] == (whole ? 0 : kRuns), view.constData());
    }
    QVERIFY2(scene.network.asked().isEmpty(), qPrintable(scene.network.summary()));
}

// What the kit refuses for any picture (an error status, bytes that are no
// picture, a body over 10 MB, a header claiming over 32 megapixels) shows the
// image view's failed state; a whole small picture shows, a WebP one too
// (through Qt's image format plugins).
void TestRemoteImages::refusedPictureShowsTheFailedState_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("shown");
    const QByteArray png = TestSupport::pngBytes(Qt::red);
    // A picture that decodes, followed by bytes past its end: over the limit.
    const QByteArray oversized = png + QByteArray(10 * 1024 * 1024, 'x');
    QTest::newRow("a small picture") << 200 << png << true;
    QTest::newRow("a WebP picture") << 200 << TestSupport::twoColourPicture("webp") << true;
    QTest::newRow("status 404") << 404 << png << false;
    QTest::newRow("not a picture") << 200 << QByteArray("<html>no picture</html>") << false;
    QTest::newRow("over 10 MB") << 200 << oversized << false;
    QTest::newRow("header claims 40 megapixels")
        << 200 << TestSupport::pngClaimingSize(QSize(8000, 5000)) << false;
}

void TestRemoteImages::refusedPictureShowsTheFailedState() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, shown);
    QVERIFY(!body.isEmpty());
    BreakingHttpPeer peer;
    const QString path = u"/refused/%1.png"_s.arg(++m_serial);
    peer.on(path, BreakingHttpPeer::scripted(Break::none, status, body, "image/png"));
    Scene& scene = *m_scene;
    const ViewSpec& view = kViews[0];
    scene.root->setProperty(view.input, peer.url(path));
    QQuickItem* picture = scene.item(view, view.picture);
    QVERIFY(picture);
    QTRY_VERIFY_WITH_TIMEOUT(statusOf(picture) == Ready || statusOf(picture) == Error, kWaitMs);
    QCOMPARE(statusOf(picture), shown ? Ready : Error);
    QCOMPARE(scene.item(view, view.placeholder)->isVisible(), !shown);
    QCOMPARE(peer.requests(path), 1);
}

// The same pictures in a chat row, whose streamed answer reaches the views
// through the row's own provider: the first, cut state has no pictures yet
// (a cut link address, no image URLs) and shows the placeholders; the same
// views take the final state, whose pictures load through the session, and a
// cut one is never shown.
void TestRemoteImages::chatRowPicturesLoadThroughTheSession_data() {
    BreakingHttpPeer::addFramingRows();
}

void TestRemoteImages::chatRowPicturesLoadThroughTheSession() {
    QFETCH(Break, how);
    QFETCH(bool, whole);
    struct RowPicture {
        const char* name;
        const char* picture;
        const char* placeholder;
    };
    const RowPicture pictures[] = {{"web link favicon", "webLinkFavicon", "webLinkGlobe"},
                                   {"rich link", "richLinkImage", "richLinkPhoto"},
                                   {"carousel card", "carouselImage", "carouselPhotoPlaceholder"}};
    const QByteArray jpeg = TestSupport::patternJpegBytes();
    BreakingHttpPeer peer;
    QVERIFY(peer.isListening());
    RecordingNetworkFactory network;
    QQmlEngine engine;
    engine.setNetworkAccessManagerFactory(&network);
    engine.addImportPath(u"qrc:/"_s);
    QQuickWindow window;
    window.resize(420, 1000);
    window.show();
    QQmlComponent component(&engine, QUrl::fromLocalFile(qEnvironmentVariable("ORIVEX_TEST_DATA") +
                                                         u"/fixtures/RemoteImagesRow.qml"_s));

    const auto link = [](const QVariantMap& properties, const char* definition) {
        return QVariantMap{{u"definition"_s, QString::fromLatin1(definition)}, {u"properties"_s, properties}};
    };
    const auto carousel = [](const QString& imageUrl, bool partial) {
        QVariantMap data{{u"title"_s, u"Gold"_s}};
        if (!imageUrl.isEmpty())
            data.insert(u"imageURL"_s, imageUrl);
        QVariantMap properties{
            {u"title"_s, u"Pick a plan"_s},
            {u"name"_s, u"plan"_s},
            {u"esType"_s, u"T"_s},
            {u"property"_s, u"plan"_s},
            {u"value"_s, QVariantList{QVariantMap{{u"id"_s, u"gold"_s}, {u"data"_s, data}}}}};
        if (partial)
            properties.insert(u"isPartialResult"_s, true);
        return QVariantMap{{u"definition"_s, u"marvane/carousel"_s}, {u"properties"_s, properties}};
    };
    constexpr int kRowRuns = 3;
    for (int run = 0; run < kRowRuns; ++run) {
        const QString base = u"/row/%1/"_s.arg(++m_serial);
        const QString favicon = base + u"site/favicon.ico"_s;
        const QString rich = base + u"rich.jpg"_s;
        const QString card = base + u"card.jpg"_s;
        for (const QString& path : {favicon, rich, card})
            peer.on(path, BreakingHttpPeer::scripted(how, 200, jpeg, "image/jpeg"));

        const QVariantList first{link({{u"title"_s, u"A si"_s},
                                       {u"url"_s, u"http://127.0.0.1:9/si"_s},
                                       {u"isPartialResult"_s, true}},
                                      "marvane/webLink"),
                                 link({{u"title"_s, u"A pa"_s},
                                       {u"url"_s, u"http://127.0.0.1:9/pa"_s},
                                       {u"isPartialResult"_s, true}},
                                      "marvane/richLink"),
                                 carousel(QString(), true)};
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto* root = qobject_cast<QQuickItem*>(object.get());
        QVERIFY(root);
        root->setParentItem(window.contentItem());
        QQuickItem* row = findItem(root, u"chatRow"_s);
        QVERIFY(row);
        auto* preview = root->property("preview").value<QObject*>();
        QVERIFY(preview);
        preview->setProperty("components", first);
        QVERIFY(QMetaObject::invokeMethod(preview, "rebuild"));

        // The cut state: every view is there without a picture; the links
        // show their placeholders (the card has no picture to wait for).
        for (const RowPicture& picture : pictures)
            QTRY_VERIFY2(findItem(row, QString::fromLatin1(picture.picture)), picture.name);
        QTRY_VERIFY(findItem(row, u"webLinkGlobe"_s)->isVisible());
        QVERIFY(findItem(row, u"richLinkPhoto"_s)->isVisible());
        QCOMPARE(statusOf(findItem(row, u"carouselImage"_s)), Null);
        QQuickItem* views[] = {findItem(row, u"webLinkView"_s), findItem(row, u"richLinkView"_s),
                               findItem(row, u"carouselView"_s)};

        const QVariantList last{
            link({{u"title"_s, u"A site"_s}, {u"url"_s, peer.url(base + u"site/"_s).toString()}},
                 "marvane/webLink"),
            link({{u"title"_s, u"A page"_s},
                  {u"url"_s, u"http://127.0.0.1:9/page"_s},
                  {u"imageUrl"_s, peer.url(rich).toString()}},
                 "marvane/richLink"),
            carousel(peer.url(card).toString(), false)};
        preview->setProperty("components", last);
        preview->setProperty("state", u"finished"_s);
        QVERIFY(QMetaObject::invokeMethod(preview, "rebuild"));

        for (const RowPicture& picture : pictures) {
            const QByteArray what = QByteArray(picture.name) + " (run " + QByteArray::number(run) + ")";
            QQuickItem* image = findItem(row, QString::fromLatin1(picture.picture));
            QVERIFY2(image, what.constData());
            QTRY_VERIFY2_WITH_TIMEOUT(statusOf(image) == Ready || statusOf(image) == Error, what.constData(),
                                      kWaitMs);
            QQuickItem* placeholder = findItem(row, QString::fromLatin1(picture.placeholder));
            QVERIFY2(placeholder, what.constData());
            QCOMPARE(statusOf(image), whole ? Ready : Error);
            QCOMPARE(image->isVisible(), whole);
            QCOMPARE(placeholder->isVisible(), !whole);
        }
        // The views the first state made took the final one.
        QCOMPARE(findItem(row, u"webLinkView"_s), views[0]);
        QCOMPARE(findItem(row, u"richLinkView"_s), views[1]);
        QCOMPARE(findItem(row, u"carouselView"_s), views[2]);
        for (const QString& path : {favicon, rich, card})
            QCOMPARE(peer.requests(path), 1);
    }
    QVERIFY2(network.asked().isEmpty(), qPrintable(network.summary()));
}

// A file, a resource and a data URL are handed to the image as they are and
// load as before.
void TestRemoteImages::localSourcesLoadAsBefore() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(u"local.png"_s);
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(TestSupport::pngBytes(Qt::blue));
    }
    const QUrl sources[] = {
        QUrl::fromLocalFile(file), QUrl(u"qrc:/orivex/images/avatar.png"_s),
        QUrl(u"data:image/png;base64,"_s + QString::fromLatin1(TestSupport::pngBytes(Qt::green).toBase64()))};
    Scene& scene = *m_scene;
    const ViewSpec& view = kViews[0];
    for (const QUrl& source : sources) {
        scene.root->setProperty(view.input, source);
        QQuickItem* picture = scene.item(view, view.picture);
        QVERIFY(picture);
        QCOMPARE(picture->property("source").toUrl(), source);
        QTRY_COMPARE(statusOf(picture), Ready);
        QVERIFY(!scene.item(view, view.placeholder)->isVisible());
    }
    QVERIFY2(scene.network.asked().isEmpty(), qPrintable(scene.network.summary()));
}

// With a host's image provider, the link and carousel pictures come from it:
// nothing is fetched from their URLs by the kit.
void TestRemoteImages::hostImageProviderStillServesItsPictures() {
    BreakingHttpPeer peer;
    auto host = std::make_shared<HostImages>();
    Scene scene;
    QVERIFY2(scene.root, qPrintable(scene.error));
    auto* source = new OrivexImageSource(host, scene.root.get());
    scene.root->setProperty("hostImages", QVariant::fromValue(source));
    const QUrl link = peer.url(u"/site/"_s);
    const QUrl rich = peer.url(u"/rich.jpg"_s);
    const QUrl card = peer.url(u"/card.jpg"_s);
    for (const QString& path : {u"/site/favicon.ico"_s, u"/rich.jpg"_s, u"/card.jpg"_s})
        peer.on(path,
                BreakingHttpPeer::scripted(Break::none, 200, TestSupport::patternJpegBytes(), "image/jpeg"));
    scene.root->setProperty("webLinkUrl", link.toString());
    scene.root->setProperty("richImageUrl", rich.toString());
    scene.root->setProperty("carouselImageUrl", card.toString());
    for (const char* host : {"webLinkHost", "richLinkHost", "carouselHost"}) {
        QQuickItem* view = findItem(scene.root.get(), QString::fromLatin1(host));
        QTRY_VERIFY2(findItem(view, u"asyncImageView"_s) && findItem(view, u"asyncImageView"_s)->isVisible(),
                     host);
    }
    const QStringList expected{peer.url(u"/site/favicon.ico"_s).toString(), rich.toString(), card.toString()};
    for (const QString& url : expected)
        QTRY_VERIFY2(host->asked.contains(url), qPrintable(url));
    for (const QString& url : std::as_const(host->asked))
        QVERIFY2(expected.contains(url), qPrintable(url));
    for (const QString& path : {u"/site/favicon.ico"_s, u"/rich.jpg"_s, u"/card.jpg"_s})
        QCOMPARE(peer.requests(path), 0);
    QVERIFY2(scene.network.asked().isEmpty(), qPrintable(scene.network.summary()));
}

QTEST_MAIN(TestRemoteImages)
#include "tst_remoteimages.moc"
