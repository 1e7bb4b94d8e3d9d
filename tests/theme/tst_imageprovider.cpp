#include "client/DefaultImageProvider.h"
#include "client/OrivexConfiguration.h"
#include "data/OrivexNetworkImpl.h"
#include "support/Await.h"
#include "support/BreakingHttpPeer.h"
#include "support/HttpTestServer.h"
#include "support/ImageBytes.h"
#include "support/StreamingHttpPeer.h"
#include "theme/IconLoader.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Orivex;

namespace {

QByteArray pngBytes(QColor colour = Qt::red, QSize size = QSize(8, 6)) {
    return TestSupport::pngBytes(colour, size);
}

std::shared_ptr<OrivexService::StaticCredentialProvider> credentials() {
    return std::make_shared<OrivexService::StaticCredentialProvider>(
        QMap<QString, QString>{{u"Authorization"_qs, u"Bearer secret-token"_qs}});
}

HttpTestServer::Reply png(QByteArray body) {
    HttpTestServer::Reply reply;
    reply.body = std::move(body);
    reply.contentType = QByteArrayLiteral("image/png");
    return reply;
}

DefaultImageProviderErrorCode failureOf(QCoro::Task<QImage> task) {
    try {
        awaitTask(std::move(task));
    } catch (const DefaultImageProviderError& error) {
        return error.errorCode();
    }
    qFatal("the fetch did not fail");
}

// Answers from a table; counts calls; an entry may hold its answer back
// until released.
class ScriptedProvider : public OrivexImageProviding {
public:
    QHash<QString, QImage> images;
    QStringList calls;
    QCoro::Task<QImage> fetchImageBy(QString iconUrl) override {
        calls.append(iconUrl);
        if (!images.contains(iconUrl))
            throw Kestrin::GenericError(u"no image"_qs);
        co_return images.value(iconUrl);
    }
};

// A provider with a red "a.png" (8 x 6) and a blue "b.png" (3 x 3); any other
// image fails.
std::shared_ptr<ScriptedProvider> redAndBlue() {
    auto provider = std::make_shared<ScriptedProvider>();
    provider->images.insert(u"https://example.com/a.png"_qs, QImage::fromData(pngBytes(Qt::red)));
    provider->images.insert(u"https://example.com/b.png"_qs,
                            QImage::fromData(pngBytes(Qt::blue, QSize(3, 3))));
    return provider;
}

} // namespace

class TestImageProvider : public QObject {
    Q_OBJECT

    HttpTestServer m_server;
    QTemporaryDir m_folder;
    Kestrin::NetworkPtr m_network = std::make_shared<Kestrin::SessionNetwork>();

private Q_SLOTS:
    void init() { m_server.clearRequests(); }

    // The instance itself (loopback stands in for https) gets the credentials.
    void instanceImageCarriesCredentials() {
        m_server.on("GET", u"/img/logo.png"_qs, png(pngBytes()));
        DefaultImageProvider provider(m_network, credentials(), m_server.baseUrl());
        const QImage image =
            awaitTask(provider.fetchImageBy(m_server.baseUrl().toString() + u"/img/logo.png"_qs));
        QCOMPARE(image.size(), QSize(8, 6));
        QCOMPARE(m_server.requests().size(), 1);
        QCOMPARE(m_server.requests().first().method, QByteArray("GET"));
        QCOMPARE(m_server.requests().first().header("authorization"), QByteArray("Bearer secret-token"));
    }

    // An image URL from a message (another origin) is fetched without them.
    void otherOriginGetsNoCredentials() {
        m_server.on("GET", u"/img/other.png"_qs, png(pngBytes(Qt::blue)));
        const QUrl instance(u"https://acme.example.com"_qs);
        DefaultImageProvider provider(m_network, credentials(), instance);
        const QImage image =
            awaitTask(provider.fetchImageBy(m_server.baseUrl().toString() + u"/img/other.png"_qs));
        QVERIFY(!image.isNull());
        QCOMPARE(m_server.requests().size(), 1);
        QVERIFY(!m_server.requests().first().hasHeader("authorization"));
    }

    void credentialRules_data() {
        QTest::addColumn<QString>("instance");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("credentials");
        QTest::newRow("same https origin")
            << u"https://acme.example.com"_qs << u"https://acme.example.com/a.png"_qs << true;
        QTest::newRow("http to the instance host")
            << u"https://acme.example.com"_qs << u"http://acme.example.com/a.png"_qs << false;
        QTest::newRow("other port") << u"https://acme.example.com"_qs
                                    << u"https://acme.example.com:8443/a.png"_qs << false;
        QTest::newRow("other host") << u"https://acme.example.com"_qs << u"https://cdn.example.net/a.png"_qs
                                    << false;
        QTest::newRow("plain http instance")
            << u"http://acme.example.com"_qs << u"http://acme.example.com/a.png"_qs << false;
        QTest::newRow("loopback http instance")
            << u"http://127.0.0.1:8080"_qs << u"http://127.0.0.1:8080/a.png"_qs << true;
        QTest::newRow("relative path") << u"https://acme.example.com"_qs << u"/img/a.png"_qs << true;
    }

    void credentialRules() {
        QFETCH(QString, instance);
        QFETCH(QString, url);
        QFETCH(bool, credentials);
        DefaultImageProvider provider(m_network, ::credentials(), QUrl(instance));
        QCOMPARE(provider.mayCarryCredentials(QUrl(url)), credentials);
    }

    void failures_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("code");
        QTest::newRow("404 with an image body")
            << u"/missing.png"_qs << int(DefaultImageProviderErrorCode::badStatus);
        QTest::newRow("html is not an image")
            << u"/page.html"_qs << int(DefaultImageProviderErrorCode::invalidImageData);
        QTest::newRow("oversized body") << u"/huge.png"_qs << int(DefaultImageProviderErrorCode::tooLarge);
        QTest::newRow("small body claiming a huge canvas")
            << u"/bomb.png"_qs << int(DefaultImageProviderErrorCode::invalidImageData);
    }

    void failures() {
        QFETCH(QString, path);
        QFETCH(int, code);
        m_server.on("GET", u"/missing.png"_qs, [](const HttpTestServer::Request&) {
            HttpTestServer::Reply reply = png(pngBytes());
            reply.status = 404;
            return reply;
        });
        HttpTestServer::Reply html;
        html.body = QByteArrayLiteral("<html><body>Not here</body></html>");
        html.contentType = QByteArrayLiteral("text/html");
        m_server.on("GET", u"/page.html"_qs, html);
        m_server.on("GET", u"/huge.png"_qs, png(pngBytes(Qt::green, QSize(400, 400))));
        m_server.on("GET", u"/bomb.png"_qs, png(TestSupport::pngClaimingSize(QSize(100000, 100000))));
        DefaultImageProvider provider(m_network, credentials(), m_server.baseUrl(), 1024);
        QCOMPARE(int(failureOf(provider.fetchImageBy(m_server.baseUrl().toString() + path))), code);
    }

    // The limit holds while the body arrives: a body with no end (or one
    // declaring gigabytes) is refused after about the limit, not read whole.
    void bodyOverTheLimitIsRefusedWhileRead_data() {
        QTest::addColumn<qint64>("declared"); // -1: none
        QTest::newRow("endless, no length") << qint64(-1);
        QTest::newRow("endless, declaring 1 GB") << qint64(1LL << 30);
    }
    void bodyOverTheLimitIsRefusedWhileRead() {
        QFETCH(qint64, declared);
        StreamingHttpPeer peer;
        StreamingHttpPeer::Script script;
        script.contentType = QByteArrayLiteral("image/png");
        if (declared >= 0)
            script.declaredLength = declared;
        script.bodyBytes = -1;
        peer.on(u"/endless.png"_qs, script);
        DefaultImageProvider provider(m_network, {}, std::nullopt);
        QCOMPARE(failureOf(provider.fetchImageBy(peer.url(u"/endless.png"_qs).toString())),
                 DefaultImageProviderErrorCode::tooLarge);
        QTRY_COMPARE(peer.abandoned(u"/endless.png"_qs), 1);
        QVERIFY2(peer.bytesSent(u"/endless.png"_qs) <
                     DefaultImageProvider::kDefaultMaximumBytes + StreamingHttpPeer::inFlightAllowance(),
                 qPrintable(QString::number(peer.bytesSent(u"/endless.png"_qs))));
    }

    void refusedBeforeAnyRequest_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("code");
        QTest::newRow("file scheme") << u"file:///etc/passwd"_qs
                                     << int(DefaultImageProviderErrorCode::unsupportedScheme);
        QTest::newRow("data scheme") << u"data:image/png;base64,AAAA"_qs
                                     << int(DefaultImageProviderErrorCode::unsupportedScheme);
        QTest::newRow("ftp scheme") << u"ftp://127.0.0.1/a.png"_qs
                                    << int(DefaultImageProviderErrorCode::unsupportedScheme);
        QTest::newRow("unescaped spaces")
            << u"https://exa mple.com/a b.png"_qs << int(DefaultImageProviderErrorCode::unableToConvertUrl);
        QTest::newRow("empty") << QString() << int(DefaultImageProviderErrorCode::unableToConvertUrl);
    }

    void refusedBeforeAnyRequest() {
        QFETCH(QString, url);
        QFETCH(int, code);
        DefaultImageProvider provider(m_network, credentials(), m_server.baseUrl());
        QCOMPARE(int(failureOf(provider.fetchImageBy(url))), code);
        QVERIFY(m_server.requests().isEmpty());
    }

    // The kit's own network resolves relative paths against the instance and
    // the provider takes the instance from it.
    void relativePathThroughTheKitsNetwork() {
        m_server.on("GET", u"/icons/a.png"_qs, png(pngBytes()));
        auto network = std::make_shared<OrivexNetworkImpl>();
        network->baseURL = m_server.baseUrl().toString();
        DefaultImageProvider provider(network, credentials());
        const QImage image = awaitTask(provider.fetchImageBy(u"/icons/a.png"_qs));
        QVERIFY(!image.isNull());
        QCOMPARE(m_server.requests().size(), 1);
        QCOMPARE(m_server.requests().first().header("authorization"), QByteArray("Bearer secret-token"));
    }

    // Both built configurations load images; the employee one sends the
    // user's credentials to the instance it was configured with.
    void buildersInstallTheDefaultImageProvider() {
        m_server.on("GET", u"/org/logo.png"_qs, png(pngBytes()));
        ServiceAgentConfiguration service;
        service.serviceApiURL = m_server.baseUrl().toString();
        const auto serviceConfig = OrivexConfiguration::forServiceAgent(service, nullptr);
        QVERIFY(std::dynamic_pointer_cast<DefaultImageProvider>(serviceConfig.imageProvider));

        EmployeeAgentConfiguration employee;
        employee.forceConfigEndpoint = m_server.baseUrl().toString();
        const auto employeeConfig = OrivexConfiguration::forEmployeeAgent(employee, credentials(), nullptr);
        auto provider = std::dynamic_pointer_cast<DefaultImageProvider>(employeeConfig.imageProvider);
        QVERIFY(provider);
        const QImage image =
            awaitTask(provider->fetchImageBy(m_server.baseUrl().toString() + u"/org/logo.png"_qs));
        QVERIFY(!image.isNull());
        QCOMPARE(m_server.requests().size(), 1);
        QCOMPARE(m_server.requests().first().header("authorization"), QByteArray("Bearer secret-token"));
        QVERIFY(!provider->mayCarryCredentials(QUrl(u"https://elsewhere.example.com/a.png"_qs)));
    }

    void loaderWithoutProviderFails() {
        IconLoader loader;
        loader.setUrl(QUrl(u"https://example.com/a.png"_qs));
        QCOMPARE(loader.phase(), IconLoader::Phase::Empty);
        loader.componentComplete();
        QCOMPARE(loader.phase(), IconLoader::Phase::Failure);
    }

    // A new URL loads the new image; a failed reload replaces the old image.
    void loaderReloadsWhenTheUrlChanges() {
        auto provider = redAndBlue();
        IconLoader loader;
        loader.setImageProvider(provider);
        QSignalSpy phases(&loader, &IconLoader::phaseChanged);
        loader.setUrl(QUrl(u"https://example.com/a.png"_qs));
        loader.componentComplete();
        QTRY_COMPARE(loader.phase(), IconLoader::Phase::Success);
        QCOMPARE(loader.image().size(), QSize(8, 6));

        loader.setUrl(QUrl(u"https://example.com/b.png"_qs));
        QTRY_COMPARE(loader.image().size(), QSize(3, 3));
        QCOMPARE(provider->calls,
                 (QStringList{u"https://example.com/a.png"_qs, u"https://example.com/b.png"_qs}));

        loader.setUrl(QUrl(u"https://example.com/c.png"_qs));
        QTRY_COMPARE(loader.phase(), IconLoader::Phase::Failure);
        QVERIFY(loader.image().isNull());
    }

    // The view shows its loader's image, and each later one, until it is
    // handed another loader.
    void imageViewFollowsItsLoader() {
        auto provider = redAndBlue();
        IconLoader loader;
        loader.setImageProvider(provider);
        loader.setUrl(QUrl(u"https://example.com/a.png"_qs));
        loader.componentComplete();
        ImageView view;
        view.setLoader(&loader);
        QTRY_COMPARE(view.image().size(), QSize(8, 6));
        QCOMPARE(view.implicitWidth(), 8.0);

        loader.setUrl(QUrl(u"https://example.com/b.png"_qs));
        QTRY_COMPARE(view.image().size(), QSize(3, 3));

        IconLoader other;
        view.setLoader(&other);
        QVERIFY(view.image().isNull());
        loader.setUrl(QUrl(u"https://example.com/a.png"_qs));
        QTRY_COMPARE(loader.image().size(), QSize(8, 6));
        QVERIFY(view.image().isNull());
    }

    // A picture the kit holds is decoded at once from its source, replacing
    // the one shown; a remote URL is not the view's to fetch, and what is no
    // image shows nothing.
    void imageViewShowsALocalSource_data() {
        QTest::addColumn<QUrl>("source");
        QTest::addColumn<QSize>("size"); // invalid: nothing shown
        const QByteArray png = pngBytes(Qt::green, QSize(7, 5));
        QTest::newRow("base64 data URL")
            << QUrl(u"data:image/png;base64,"_qs + QString::fromLatin1(png.toBase64())) << QSize(7, 5);
        QTest::newRow("percent-encoded data URL")
            << QUrl(u"data:image/png,"_qs + QString::fromLatin1(png.toPercentEncoding())) << QSize(7, 5);
        QTest::newRow("resource") << QUrl(u"qrc:/orivex/images/avatar.png"_qs)
                                  << QImage(u":/orivex/images/avatar.png"_qs).size();
        QTest::newRow("local file") << QUrl::fromLocalFile(m_folder.filePath(u"local.png"_qs)) << QSize(7, 5);
        QTest::newRow("missing file") << QUrl::fromLocalFile(m_folder.filePath(u"none.png"_qs)) << QSize();
        QTest::newRow("remote") << QUrl(m_server.baseUrl().toString() + u"/img/remote.png"_qs) << QSize();
        QTest::newRow("no image") << QUrl(u"data:text/plain;base64,"_qs +
                                          QString::fromLatin1(QByteArray("<html>").toBase64()))
                                  << QSize();
        QTest::newRow("header claims 40 megapixels")
            << QUrl(u"data:image/png;base64,"_qs +
                    QString::fromLatin1(TestSupport::pngClaimingSize(QSize(8000, 5000)).toBase64()))
            << QSize();
        QTest::newRow("no comma") << QUrl(u"data:image/png;base64"_qs) << QSize();
        QTest::newRow("empty") << QUrl() << QSize();
    }
    void imageViewShowsALocalSource() {
        QFETCH(QUrl, source);
        QFETCH(QSize, size);
        QVERIFY(m_folder.isValid());
        QFile file(m_folder.filePath(u"local.png"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(Qt::green, QSize(7, 5)));
        file.close();

        ImageView view;
        view.setImage(QImage::fromData(pngBytes(Qt::red)));
        QSignalSpy changed(&view, &ImageView::sourceChanged);
        view.setSource(source);
        QCOMPARE(changed.count(), source.isEmpty() ? 0 : 1);
        QCOMPARE(view.source(), source);
        if (source.isEmpty())
            return;
        QCOMPARE(view.image().isNull(), !size.isValid());
        if (size.isValid())
            QCOMPARE(view.image().size(), size);
        if (size.isValid() && source.scheme() != u"qrc"_qs)
            QCOMPARE(view.image().pixelColor(2, 2), QColor(Qt::green));
        QCOMPARE(view.implicitWidth(), qreal(size.isValid() ? size.width() : 0));
    }

    // A slow answer for a URL that is no longer current does not overwrite
    // the image of the current one.
    void staleAnswerIsDropped() {
        HttpTestServer::Reply slow = png(pngBytes(Qt::red, QSize(5, 5)));
        slow.delayMs = 300;
        m_server.on("GET", u"/img/slow.png"_qs, slow);
        m_server.on("GET", u"/img/fast.png"_qs, png(pngBytes(Qt::blue, QSize(7, 7))));
        IconLoader loader;
        loader.setImageProvider(
            std::make_shared<DefaultImageProvider>(m_network, nullptr, m_server.baseUrl()));
        loader.setUrl(QUrl(m_server.baseUrl().toString() + u"/img/slow.png"_qs));
        loader.componentComplete();
        QVERIFY(loader.loading());
        loader.setUrl(QUrl(m_server.baseUrl().toString() + u"/img/fast.png"_qs));
        QTRY_COMPARE(loader.image().size(), QSize(7, 7));
        QTRY_VERIFY(!loader.loading());
        QCOMPARE(m_server.requests().size(), 2);
        QCOMPARE(loader.phase(), IconLoader::Phase::Success);
        QCOMPARE(loader.image().size(), QSize(7, 7));
    }

    // An image whose transfer breaks off is the network's error (not a
    // decoding one) and the loader's failure; the part that arrived is never
    // decoded.
    void cutImageIsNeverShown_data() { BreakingHttpPeer::addTransferRows(); }
    void cutImageIsNeverShown() {
        QFETCH(BreakingHttpPeer::Break, how);
        QFETCH(bool, whole);
        const QByteArray jpeg = TestSupport::patternJpegBytes();
        QVERIFY(!jpeg.isEmpty());
        BreakingHttpPeer peer;
        peer.on(u"/photo.jpg"_qs, BreakingHttpPeer::scripted(how, 200, jpeg, "image/jpeg"));
        const QUrl url = peer.url(u"/photo.jpg"_qs);
        auto provider = std::make_shared<DefaultImageProvider>(m_network, credentials(), url);
        for (int run = 0; run < BreakingHttpPeer::runsFor(how); ++run) {
            if (whole) {
                QCOMPARE(awaitTask(provider->fetchImageBy(url.toString())).size(), QSize(64, 64));
                continue;
            }
            try {
                const QImage image = awaitTask(provider->fetchImageBy(url.toString()));
                QFAIL(qPrintable(
                    u"run %1: an image of %2 x %3"_qs.arg(run).arg(image.width()).arg(image.height())));
            } catch (const Kestrin::NetworkError& error) {
                QCOMPARE(error.kind(), how == BreakingHttpPeer::Break::badCompression
                                           ? Kestrin::NetworkError::Kind::cannotDecodeContentData
                                           : Kestrin::NetworkError::Kind::networkConnectionLost);
            }
        }
        IconLoader loader;
        loader.setImageProvider(provider);
        loader.setUrl(url);
        loader.componentComplete();
        QTRY_VERIFY(loader.phase() != IconLoader::Phase::Empty);
        QCOMPARE(loader.phase(), whole ? IconLoader::Phase::Success : IconLoader::Phase::Failure);
        QCOMPARE(loader.image().isNull(), !whole);
    }

    // The loader end to end against the real server through the provider.
    void loaderThroughTheDefaultProvider() {
        m_server.on("GET", u"/img/ok.png"_qs, png(pngBytes()));
        IconLoader loader;
        loader.setImageProvider(
            std::make_shared<DefaultImageProvider>(m_network, credentials(), m_server.baseUrl()));
        loader.setUrl(QUrl(m_server.baseUrl().toString() + u"/img/ok.png"_qs));
        loader.componentComplete();
        QTRY_COMPARE(loader.phase(), IconLoader::Phase::Success);
        loader.setUrl(QUrl(m_server.baseUrl().toString() + u"/img/gone.png"_qs));
        QTRY_COMPARE(loader.phase(), IconLoader::Phase::Failure);
    }
};

QTEST_MAIN(TestImageProvider)
#include "tst_imageprovider.moc"
