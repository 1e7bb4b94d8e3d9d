// The session image provider that the kit's views load their remote pictures
// through: which URLs it takes, what it adds to an engine (and what it leaves
// alone), and what it answers for whole, cut and refused pictures from a peer
// on 127.0.0.1.

#include "support/BreakingHttpPeer.h"
#include "support/ImageBytes.h"
#include "theme/SessionImages.h"

#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickImageProvider>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Orivex;
using namespace Qt::StringLiterals;
using Break = BreakingHttpPeer::Break;

namespace {

class HostNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override { return new QNetworkAccessManager(parent); }
};

class HostProvider : public QQuickImageProvider {
public:
    HostProvider()
        : QQuickImageProvider(QQuickImageProvider::Image) {}
};

struct Answer {
    QString error;
    QSize size;
    QImage image;
};

// Asks the provider for `url` as an image element would and waits for the
// answer.
Answer request(SessionImageProvider& provider, const QUrl& url, QSize requested = QSize()) {
    const QUrl source = SessionImages::sourceOf(url);
    std::unique_ptr<QQuickImageResponse> response(
        provider.requestImageResponse(source.path().mid(1), requested));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    if (!finished.wait(20000))
        return {u"no answer"_s, {}, {}};
    Answer answer{response->errorString(), {}, {}};
    if (answer.error.isEmpty()) {
        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        answer.image = texture ? texture->image() : QImage();
        answer.size = answer.image.size();
    }
    return answer;
}

} // namespace

class TestSessionImages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sourceOf_data();
    void sourceOf();
    void idsThatAreNoRemoteUrl();
    void installAddsOnlyTheKitsProvider();
    void picturesComeWholeOrNotAtAll_data();
    void picturesComeWholeOrNotAtAll();
    void refusedPictures_data();
    void refusedPictures();
    void requestedSizeScalesDown();
    void cancelledResponseStillFinishes();
    void picturesInTheCommonFormats_data();
    void picturesInTheCommonFormats();
};

void TestSessionImages::sourceOf_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("remote"); // the URL fetched; empty: handed on as it is
    QTest::newRow("http") << u"http://a.test/p.png"_s << u"http://a.test/p.png"_s;
    QTest::newRow("https with a query")
        << u"https://a.test/p.png?s=1&t=%20x"_s << u"https://a.test/p.png?s=1&t=%20x"_s;
    QTest::newRow("upper-case scheme") << u"HTTPS://a.test/p.png"_s << u"https://a.test/p.png"_s;
    QTest::newRow("user information dropped")
        << u"https://user:secret@a.test/p.png"_s << u"https://a.test/p.png"_s;
    QTest::newRow("non-ASCII path") << u"https://a.test/f\u00e9te.png"_s << u"https://a.test/f%C3%A9te.png"_s;
    QTest::newRow("file") << u"file:///tmp/p.png"_s << QString();
    QTest::newRow("resource") << u"qrc:/orivex/images/avatar.png"_s << QString();
    QTest::newRow("data") << u"data:image/png;base64,AAAA"_s << QString();
    QTest::newRow("another provider") << u"image://host/p"_s << QString();
    QTest::newRow("relative") << u"p.png"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestSessionImages::sourceOf() {
    QFETCH(QString, url);
    QFETCH(QString, remote);
    const QUrl source = SessionImages::sourceOf(QUrl(url));
    if (remote.isEmpty()) {
        QCOMPARE(source, QUrl(url));
        return;
    }
    QCOMPARE(source.scheme(), u"image"_s);
    QCOMPARE(source.host(), SessionImageProvider::providerId());
    // The engine hands the provider the path after its first "/".
    const QUrl fetched = SessionImageProvider::urlOf(source.path().mid(1));
    QCOMPARE(fetched.toString(QUrl::FullyEncoded), remote);
    // The image URL survives a round trip through its text.
    QCOMPARE(QUrl(source.toString()), source);
}

void TestSessionImages::idsThatAreNoRemoteUrl() {
    const auto id = [](const char* url) {
        return QString::fromLatin1(QByteArray(url).toBase64(QByteArray::Base64UrlEncoding));
    };
    QVERIFY(SessionImageProvider::urlOf(u"not base64 !"_s).isEmpty());
    QVERIFY(SessionImageProvider::urlOf(id("file:///etc/passwd")).isEmpty());
    QVERIFY(SessionImageProvider::urlOf(id("ftp://a.test/p.png")).isEmpty());
    QVERIFY(SessionImageProvider::urlOf(id("https://user:pw@a.test/p.png")).isEmpty());
    QCOMPARE(SessionImageProvider::urlOf(id("https://a.test/p.png")), QUrl(u"https://a.test/p.png"_s));
}

// The kit adds its provider under its own id, once, and leaves the rest of
// the engine as the host made it: its network factory and its own providers.
void TestSessionImages::installAddsOnlyTheKitsProvider() {
    QQmlEngine engine;
    HostNetworkFactory factory;
    engine.setNetworkAccessManagerFactory(&factory);
    auto* host = new HostProvider;
    engine.addImageProvider(u"host"_s, host);
    // The engine makes the QML singleton through create().
    const std::unique_ptr<SessionImages> singleton(SessionImages::create(&engine, &engine));
    auto* kits = engine.imageProvider(SessionImageProvider::providerId());
    QVERIFY(dynamic_cast<SessionImageProvider*>(kits));
    SessionImages::install(&engine);
    QCOMPARE(engine.imageProvider(SessionImageProvider::providerId()), kits);
    QCOMPARE(engine.imageProvider(u"host"_s), host);
    QCOMPARE(engine.networkAccessManagerFactory(), &factory);
}

void TestSessionImages::picturesComeWholeOrNotAtAll_data() {
    BreakingHttpPeer::addFramingRows();
}

void TestSessionImages::picturesComeWholeOrNotAtAll() {
    QFETCH(Break, how);
    QFETCH(bool, whole);
    BreakingHttpPeer peer;
    peer.on(u"/p.jpg"_s, BreakingHttpPeer::scripted(how, 200, TestSupport::patternJpegBytes(), "image/jpeg"));
    SessionImageProvider provider;
    const Answer answer = request(provider, peer.url(u"/p.jpg"_s));
    if (whole) {
        QVERIFY2(answer.error.isEmpty(), qPrintable(answer.error));
        QCOMPARE(answer.size, QSize(64, 64));
    } else {
        QVERIFY(!answer.error.isEmpty());
    }
    QCOMPARE(peer.requests(u"/p.jpg"_s), 1);
}

void TestSessionImages::refusedPictures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    const QByteArray png = TestSupport::pngBytes(Qt::red);
    QTest::newRow("status 404") << 404 << png;
    QTest::newRow("status 500") << 500 << png;
    QTest::newRow("not a picture") << 200 << QByteArray("<html></html>");
    QTest::newRow("empty") << 200 << QByteArray();
    QTest::newRow("over 10 MB") << 200 << png + QByteArray(10 * 1024 * 1024, 'x');
    QTest::newRow("header claims 40 megapixels") << 200 << TestSupport::pngClaimingSize(QSize(8000, 5000));
}

void TestSessionImages::refusedPictures() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    BreakingHttpPeer peer;
    peer.on(u"/p.png"_s, BreakingHttpPeer::scripted(Break::none, status, body, "image/png"));
    SessionImageProvider provider;
    const Answer answer = request(provider, peer.url(u"/p.png"_s));
    QVERIFY(!answer.error.isEmpty());
    QVERIFY(!answer.size.isValid());
}

// A requested source size fits the picture into it, keeping its shape; a
// picture already small enough keeps its size.
void TestSessionImages::requestedSizeScalesDown() {
    BreakingHttpPeer peer;
    peer.on(u"/p.png"_s, BreakingHttpPeer::scripted(
                             Break::none, 200, TestSupport::pngBytes(Qt::red, QSize(80, 40)), "image/png"));
    SessionImageProvider provider;
    QCOMPARE(request(provider, peer.url(u"/p.png"_s), QSize(20, 20)).size, QSize(20, 10));
    QCOMPARE(request(provider, peer.url(u"/p.png"_s), QSize(0, 10)).size, QSize(20, 10));
    QCOMPARE(request(provider, peer.url(u"/p.png"_s), QSize(200, 200)).size, QSize(80, 40));
}

// The engine deletes a response only once it has finished, also after it
// cancelled it: a cancelled download still reports its end.
void TestSessionImages::cancelledResponseStillFinishes() {
    BreakingHttpPeer peer;
    peer.on(u"/p.png"_s,
            BreakingHttpPeer::scripted(Break::none, 200, TestSupport::pngBytes(Qt::red), "image/png"));
    SessionImageProvider provider;
    std::unique_ptr<QQuickImageResponse> response(
        provider.requestImageResponse(SessionImages::sourceOf(peer.url(u"/p.png"_s)).path().mid(1), QSize()));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    response->cancel();
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.size(), 1);
}

// Pictures in the formats that link previews, carousels and avatars come in
// are served, whatever type the server names: WebP and TIFF need Qt's image
// format plugins, without which these rows fail.
void TestSessionImages::picturesInTheCommonFormats_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("contentType");
    QTest::newRow("PNG") << QByteArray("png") << QByteArray("image/png");
    QTest::newRow("JPEG") << QByteArray("jpeg") << QByteArray("image/jpeg");
    QTest::newRow("BMP") << QByteArray("bmp") << QByteArray("image/bmp");
    QTest::newRow("WebP") << QByteArray("webp") << QByteArray("image/webp");
    QTest::newRow("WebP named as JPEG") << QByteArray("webp") << QByteArray("image/jpeg");
    QTest::newRow("TIFF") << QByteArray("tiff") << QByteArray("image/tiff");
}

void TestSessionImages::picturesInTheCommonFormats() {
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, contentType);
    const QByteArray bytes = TestSupport::twoColourPicture(format, QSize(48, 24));
    QVERIFY2(!bytes.isEmpty(), "Qt has no writer of this format here (image format plugins missing)");
    BreakingHttpPeer peer;
    peer.on(u"/p"_s, BreakingHttpPeer::scripted(Break::none, 200, bytes, contentType));
    SessionImageProvider provider;
    const Answer answer = request(provider, peer.url(u"/p"_s));
    QVERIFY2(answer.error.isEmpty(), qPrintable(answer.error));
    QCOMPARE(answer.size, QSize(48, 24));
    QVERIFY(TestSupport::isTwoColourPicture(answer.image));
    // A requested size still scales it down.
    QCOMPARE(request(provider, peer.url(u"/p"_s), QSize(24, 24)).size, QSize(24, 12));
}

QTEST_MAIN(TestSessionImages)
#include "tst_sessionimages.moc"
