// Remote pictures in the kit's views, against a peer on 127.0.0.1 that cuts
// its answers: the attachment modal's image view (through the platform
// session) and, through the kit's default image provider on the session, the
// web link's favicon, the rich link's picture and a carousel card's picture.
// A picture whose transfer is cut, however the body is framed or encoded,
// never reaches a shown state; a whole one always does. Without an image
// provider the link and carousel views ask for no picture at all. The QML
// engine's own network is never asked.

#include "client/DefaultImageProvider.h"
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

// The state of a picture as an Image's status: an Image's own, or that of
// an OrivexAsyncImage's phase (Loading while a load is in flight).
int statusOf(QQuickItem* picture) {
    if (!picture)
        return -1;
    const QVariant phase = picture->property("phase");
    if (!phase.isValid())
        return picture->property("status").toInt();
    if (picture->property("loading").toBool())
        return Loading;
    switch (IconLoader::Phase(phase.toInt())) {
    case IconLoader::Phase::Success:
        return Ready;
    case IconLoader::Phase::Failure:
        return Error;
    case IconLoader::Phase::Empty:
        break;
    }
    return Null;
}

// The address a picture shows: an Image's source, an OrivexAsyncImage's url.
QString sourceOf(QQuickItem* picture) {
    const QVariant source = picture->property("source");
    return (source.isValid() ? source : picture->property("url")).toString();
}

// The kit's default image provider on the platform session, as the views
// of a chat of the client's built configurations have it.
OrivexImageSource* sessionImages(QObject* parent) {
    return new OrivexImageSource(
        std::make_shared<DefaultImageProvider>(std::make_shared<Kestrin::SessionNetwork>()), parent);
}

struct Scene {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    RecordingNetworkFactory network;
    QString error;

    // The link and carousel views get `images` (by default the kit's
    // default provider on the session); the image view needs none.
    explicit Scene(std::shared_ptr<OrivexImageProviding> images = {}) {
        engine.setNetworkAccessManagerFactory(&network);
        engine.addImportPath(u"qrc:/"_s);
        QQmlComponent component(&engine, QUrl::fromLocalFile(qEnvironmentVariable("ORIVEX_TEST_DATA") +
                                                             u"/fixtures/RemoteImagesScene.qml"_s));
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!root) {
            error = component.errorString();
            return;
        }
        auto* source =
            images ? new OrivexImageSource(std::move(images), root.get()) : sessionImages(root.get());
        root->setProperty("hostImages", QVariant::fromValue(source));
        root->setParentItem(window.contentItem());
        window.resize(900, 700);
        window.show();
    }
    ~Scene() { root.reset(); }

    QQuickItem* item(const ViewSpec& view, const char* name) const {
        return findItem(findItem(root.get(), QString::fromLatin1(view.host)), QString::fromLatin1(name));
    }
};

// A link or carousel component of a streamed answer.
QVariantMap linkComponent(const char* definition, const QVariantMap& properties) {
    return QVariantMap{{u"definition"_s, QString::fromLatin1(definition)}, {u"properties"_s, properties}};
}

QVariantMap carouselComponent(const QString& imageUrl, bool partial) {
    QVariantMap data{{u"title"_s, u"Gold"_s}};
    if (!imageUrl.isEmpty())
        data.insert(u"imageURL"_s, imageUrl);
    QVariantMap properties{{u"title"_s, u"Pick a plan"_s},
                           {u"name"_s, u"plan"_s},
                           {u"esType"_s, u"T"_s},
                           {u"property"_s, u"plan"_s},
                           {u"value"_s, QVariantList{QVariantMap{{u"id"_s, u"gold"_s}, {u"data"_s, data}}}}};
    if (partial)
        properties.insert(u"isPartialResult"_s, true);
    return QVariantMap{{u"definition"_s, u"marvane/carousel"_s}, {u"properties"_s, properties}};
}

struct RowPicture {
    const char* name;
    const char* picture;
    const char* placeholder;
    // The requests for it with an image provider: one, from the view that
    // shows it (a carousel being browsed has no confirmed card yet).
    int loaders;
};

// The row's pictures in the order of RowAnswer::paths.
const RowPicture kRowPictures[] = {{"web link favicon", "webLinkFavicon", "webLinkGlobe", 1},
                                   {"rich link", "richLinkImage", "richLinkPhoto", 1},
                                   {"carousel card", "carouselImage", "carouselPhotoPlaceholder", 1}};

// A final answer with a web link, a rich link and a carousel whose pictures
// are at `paths` of `peer` below `base`: the favicon, the rich link's picture
// and the card's picture.
struct RowAnswer {
    QStringList paths;
    QVariantList components;

    RowAnswer(const BreakingHttpPeer& peer, const QString& base)
        : paths{base + u"site/favicon.ico"_s, base + u"rich.jpg"_s, base + u"card.jpg"_s}
        , components{linkComponent("marvane/webLink", {{u"title"_s, u"A site"_s},
                                                       {u"url"_s, peer.url(base + u"site/"_s).toString()}}),
                     linkComponent("marvane/richLink", {{u"title"_s, u"A page"_s},
                                                        {u"url"_s, u"http://127.0.0.1:9/page"_s},
                                                        {u"imageUrl"_s, peer.url(paths[1]).toString()}}),
                     carouselComponent(peer.url(paths[2]).toString(), false)} {}
};

// Chat rows (the fixture RemoteImagesRow.qml) in one window.
struct RowScene {
    RecordingNetworkFactory network;
    QQmlEngine engine;
    QQuickWindow window;
    QQmlComponent component{&engine};

    RowScene() {
        engine.setNetworkAccessManagerFactory(&network);
        engine.addImportPath(u"qrc:/"_s);
        window.resize(840, 1000);
        window.show();
        component.loadUrl(QUrl::fromLocalFile(qEnvironmentVariable("ORIVEX_TEST_DATA") +
                                              u"/fixtures/RemoteImagesRow.qml"_s));
    }

    // A row at `x`, with the kit's default image provider or with none; its
    // chat row item, null when it could not be made.
    QQuickItem* makeRow(std::unique_ptr<QObject>& object, bool defaultImages, qreal x) {
        object.reset(component.createWithInitialProperties({{u"defaultImages"_s, defaultImages}}));
        auto* root = qobject_cast<QQuickItem*>(object.get());
        if (!root) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        root->setParentItem(window.contentItem());
        root->setX(x);
        return findItem(root, u"chatRow"_s);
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
    void chatRowWithoutImageProviderAsksForNoPicture();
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
                if (!pictures[v] || sourceOf(pictures[v]) == previous[v] ||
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
            previous[v] = sourceOf(picture);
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

// The same pictures in a chat row with the kit's default image provider,
// whose streamed answer reaches the views through the row's own view
// provider: the first, cut state has no pictures yet (a cut link address, no
// image URLs) and shows the link placeholders; the same views take the final
// state, whose pictures load through the provider on the session, and a cut
// one is never shown.
void TestRemoteImages::chatRowPicturesLoadThroughTheSession_data() {
    BreakingHttpPeer::addFramingRows();
}

void TestRemoteImages::chatRowPicturesLoadThroughTheSession() {
    QFETCH(Break, how);
    QFETCH(bool, whole);
    const QByteArray jpeg = TestSupport::patternJpegBytes();
    BreakingHttpPeer peer;
    QVERIFY(peer.isListening());
    RowScene scene;
    QVERIFY2(scene.component.isReady(), qPrintable(scene.component.errorString()));

    constexpr int kRowRuns = 3;
    for (int run = 0; run < kRowRuns; ++run) {
        const QString base = u"/row/%1/"_s.arg(++m_serial);
        const RowAnswer answer(peer, base);
        for (const QString& path : answer.paths)
            peer.on(path, BreakingHttpPeer::scripted(how, 200, jpeg, "image/jpeg"));

        const QVariantList first{linkComponent("marvane/webLink", {{u"title"_s, u"A si"_s},
                                                                   {u"url"_s, u"http://127.0.0.1:9/si"_s},
                                                                   {u"isPartialResult"_s, true}}),
                                 linkComponent("marvane/richLink", {{u"title"_s, u"A pa"_s},
                                                                    {u"url"_s, u"http://127.0.0.1:9/pa"_s},
                                                                    {u"isPartialResult"_s, true}}),
                                 carouselComponent(QString(), true)};
        std::unique_ptr<QObject> object;
        QQuickItem* row = scene.makeRow(object, true, 0);
        QVERIFY(row);
        auto* preview = object->property("preview").value<QObject*>();
        QVERIFY(preview);
        preview->setProperty("components", first);
        QVERIFY(QMetaObject::invokeMethod(preview, "rebuild"));

        // The cut state: every view is there without a picture; the links
        // show their placeholders, the card (no picture to wait for) none.
        for (const RowPicture& picture : kRowPictures)
            QTRY_VERIFY2(findItem(row, QString::fromLatin1(picture.picture)), picture.name);
        QTRY_VERIFY(findItem(row, u"webLinkGlobe"_s)->isVisible());
        QVERIFY(findItem(row, u"richLinkPhoto"_s)->isVisible());
        QVERIFY(!findItem(row, u"carouselImage"_s)->isVisible());
        QVERIFY(!findItem(row, u"carouselPhotoPlaceholder"_s)->isVisible());
        QQuickItem* views[] = {findItem(row, u"webLinkView"_s), findItem(row, u"richLinkView"_s),
                               findItem(row, u"carouselView"_s)};

        preview->setProperty("components", answer.components);
        preview->setProperty("state", u"finished"_s);
        QVERIFY(QMetaObject::invokeMethod(preview, "rebuild"));

        for (size_t p = 0; p < std::size(kRowPictures); ++p) {
            const RowPicture& picture = kRowPictures[p];
            const QByteArray what = QByteArray(picture.name) + " (run " + QByteArray::number(run) + ")";
            QQuickItem* image = findItem(row, QString::fromLatin1(picture.picture));
            QVERIFY2(image, what.constData());
            QTRY_VERIFY2_WITH_TIMEOUT(sourceOf(image) == peer.url(answer.paths[p]).toString() &&
                                          (statusOf(image) == Ready || statusOf(image) == Error),
                                      what.constData(), kWaitMs);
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
        for (size_t p = 0; p < std::size(kRowPictures); ++p)
            QTRY_COMPARE_WITH_TIMEOUT(peer.requests(answer.paths[p]), kRowPictures[p].loaders, kWaitMs);
    }
    QVERIFY2(scene.network.asked().isEmpty(), qPrintable(scene.network.summary()));
}

// A chat row without an image provider asks for no picture: the web link
// shows its globe at once, the rich link its no-image placeholder and the
// carousel card its photo placeholder, and no request reaches the peer. The
// same answer in a row beside it with the kit's default image provider
// loads all three pictures through it.
void TestRemoteImages::chatRowWithoutImageProviderAsksForNoPicture() {
    const QByteArray jpeg = TestSupport::patternJpegBytes();
    BreakingHttpPeer peer;
    QVERIFY(peer.isListening());
    RowScene scene;
    QVERIFY2(scene.component.isReady(), qPrintable(scene.component.errorString()));
    const RowAnswer bare(peer, u"/bare/%1/"_s.arg(++m_serial));
    const RowAnswer provided(peer, u"/provided/%1/"_s.arg(++m_serial));
    for (const RowAnswer* answer : {&bare, &provided}) {
        for (const QString& path : answer->paths)
            peer.on(path, BreakingHttpPeer::scripted(Break::none, 200, jpeg, "image/jpeg"));
    }

    std::unique_ptr<QObject> bareObject;
    std::unique_ptr<QObject> providedObject;
    QQuickItem* bareRow = scene.makeRow(bareObject, false, 0);
    QQuickItem* providedRow = scene.makeRow(providedObject, true, 420);
    QVERIFY(bareRow && providedRow);
    for (const auto& [object, answer] :
         {std::pair(bareObject.get(), &bare), std::pair(providedObject.get(), &provided)}) {
        auto* preview = object->property("preview").value<QObject*>();
        QVERIFY(preview);
        preview->setProperty("components", answer->components);
        preview->setProperty("state", u"finished"_s);
        QVERIFY(QMetaObject::invokeMethod(preview, "rebuild"));
    }

    // Without a provider: once a card is up, its placeholder shows and its
    // picture has settled as failed, with no load in flight.
    for (const RowPicture& picture : kRowPictures) {
        QQuickItem* placeholder = nullptr;
        QTRY_VERIFY2((placeholder = findItem(bareRow, QString::fromLatin1(picture.placeholder))) &&
                         placeholder->isVisible(),
                     picture.name);
        QQuickItem* image = findItem(bareRow, QString::fromLatin1(picture.picture));
        QVERIFY2(image, picture.name);
        QVERIFY2(!image->isVisible(), picture.name);
        QVERIFY2(statusOf(image) == Error, picture.name);
    }
    // The rich link's placeholder is the no-image one: no picture address
    // was handed on.
    QVERIFY(sourceOf(findItem(bareRow, u"richLinkImage"_s)).isEmpty());

    // With the default provider the pictures load through it.
    for (size_t p = 0; p < std::size(kRowPictures); ++p) {
        const RowPicture& picture = kRowPictures[p];
        QQuickItem* image = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT((image = findItem(providedRow, QString::fromLatin1(picture.picture))) &&
                                      sourceOf(image) == peer.url(provided.paths[p]).toString() &&
                                      statusOf(image) == Ready && image->isVisible(),
                                  picture.name, kWaitMs);
        QVERIFY2(!findItem(providedRow, QString::fromLatin1(picture.placeholder))->isVisible(), picture.name);
        QTRY_COMPARE_WITH_TIMEOUT(peer.requests(provided.paths[p]), picture.loaders, kWaitMs);
    }
    // By now a request of the row without a provider would have arrived too.
    for (const QString& path : bare.paths)
        QVERIFY2(peer.requests(path) == 0, qPrintable(path));
    for (const RowPicture& picture : kRowPictures)
        QVERIFY2(findItem(bareRow, QString::fromLatin1(picture.placeholder))->isVisible(), picture.name);
    QVERIFY2(scene.network.asked().isEmpty(), qPrintable(scene.network.summary()));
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
    Scene scene(host);
    QVERIFY2(scene.root, qPrintable(scene.error));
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
