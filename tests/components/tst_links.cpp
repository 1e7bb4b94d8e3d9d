#include "components/ComponentLinks.h"
#include "components/ComponentViewProvider.h"
#include "components/LinkModel.h"

#include <QTest>

using namespace Orivex;

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

class LinksTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void fromProperties_data();
    void fromProperties();
    void imageUrls_data();
    void imageUrls();
    void cardWithoutNavigatorOpensOnlyAllowedSchemes_data();
    void cardWithoutNavigatorOpensOnlyAllowedSchemes();
    void cardWithNavigator();
    void contentLinks();

private:
    QList<QUrl> m_opened;
};

void LinksTest::init() {
    m_opened.clear();
    setSystemUrlOpener([this](const QUrl& url) {
        m_opened.append(url);
        return true;
    });
}

void LinksTest::fromProperties_data() {
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QString>("host"); // "-" for no model
    QTest::newRow("empty") << QVariantMap{} << s("-");
    QTest::newRow("no url") << QVariantMap{{s("title"), s("T")}} << s("-");
    QTest::newRow("url not text") << QVariantMap{{s("title"), s("T")}, {s("url"), 3}} << s("-");
    QTest::newRow("title not text") << QVariantMap{{s("title"), 1}, {s("url"), s("https://a.test")}}
                                    << s("-");
    QTest::newRow("bad url") << QVariantMap{{s("title"), s("T")}, {s("url"), s("http://[::1")}} << s("-");
    QTest::newRow("host") << QVariantMap{{s("title"), s("T")}, {s("url"), s("https://www.a.test/x?y=1")}}
                          << s("www.a.test");
    QTest::newRow("no host shows whole url")
        << QVariantMap{{s("title"), s("T")}, {s("url"), s("mailto:me@a.test")}} << s("mailto:me@a.test");
}

void LinksTest::fromProperties() {
    QFETCH(QVariantMap, properties);
    QFETCH(QString, host);
    std::unique_ptr<LinkModel> model(LinkModel::fromProperties(properties));
    if (host == s("-")) {
        QVERIFY(!model);
        return;
    }
    QVERIFY(model);
    QCOMPARE(model->hostText(), host);
}

void LinksTest::imageUrls_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("imageUrl");
    QTest::addColumn<QString>("favicon");
    QTest::newRow("page below root") << s("https://a.test/docs/page") << s("https://a.test/i.png")
                                     << s("https://a.test/docs/page/favicon.ico");
    QTest::newRow("user info removed") << s("https://user:secret@a.test/") << s("https://u:p@a.test/i.png")
                                       << s("https://a.test/favicon.ico");
    // The path component is appended to the whole link: query and fragment
    // stay where they were.
    QTest::newRow("query kept") << s("https://a.test/search?q=acme&page=2") << s("https://a.test/i.png")
                                << s("https://a.test/search/favicon.ico?q=acme&page=2");
    QTest::newRow("fragment kept") << s("https://a.test/docs/page#intro") << s("https://a.test/i.png")
                                   << s("https://a.test/docs/page/favicon.ico#intro");
    QTest::newRow("query and fragment kept") << s("https://a.test/p?x=1#y") << s("https://a.test/i.png")
                                             << s("https://a.test/p/favicon.ico?x=1#y");
    QTest::newRow("root with query") << s("https://a.test/?ref=chat") << s("https://a.test/i.png")
                                     << s("https://a.test/favicon.ico?ref=chat");
    QTest::newRow("trailing slash") << s("https://a.test/docs/") << s("https://a.test/i.png")
                                    << s("https://a.test/docs/favicon.ico");
    QTest::newRow("plain host") << s("https://a.test") << s("https://a.test/i.png")
                                << s("https://a.test/favicon.ico");
    QTest::newRow("port") << s("http://a.test:8080/x") << s("https://a.test/i.png")
                          << s("http://a.test:8080/x/favicon.ico");
    QTest::newRow("encoded path stays encoded")
        << s("https://a.test/a%20b/c%2Fd?q=%26") << s("https://a.test/i.png")
        << s("https://a.test/a%20b/c%2Fd/favicon.ico?q=%26");
    QTest::newRow("other schemes not fetched")
        << s("file:///etc/passwd") << s("file:///etc/i.png") << QString();
    QTest::newRow("javascript not fetched")
        << s("javascript:alert(1)") << s("data:image/png;base64,AA==") << QString();
}

void LinksTest::imageUrls() {
    QFETCH(QString, url);
    QFETCH(QString, imageUrl);
    QFETCH(QString, favicon);
    std::unique_ptr<LinkModel> model(
        LinkModel::fromProperties({{s("title"), s("T")}, {s("url"), url}, {s("imageUrl"), imageUrl}}));
    QVERIFY(model);
    QCOMPARE(QString::fromLatin1(model->faviconUrl().toEncoded()), favicon);
    const QUrl image = model->imageUrl();
    QVERIFY(image.userInfo().isEmpty());
    if (favicon.isEmpty())
        QVERIFY(image.isEmpty());
}

void LinksTest::cardWithoutNavigatorOpensOnlyAllowedSchemes_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << s("https://a.test") << true;
    QTest::newRow("http") << s("http://a.test") << true;
    QTest::newRow("mailto") << s("mailto:me@a.test") << true;
    QTest::newRow("tel") << s("tel:+4712345678") << true;
    QTest::newRow("file") << s("file:///etc/passwd") << false;
    QTest::newRow("javascript") << s("javascript:alert(1)") << false;
    QTest::newRow("custom app scheme") << s("someapp://do/thing") << false;
}

void LinksTest::cardWithoutNavigatorOpensOnlyAllowedSchemes() {
    QFETCH(QString, url);
    QFETCH(bool, opened);
    std::unique_ptr<LinkModel> model(LinkModel::fromProperties({{s("title"), s("T")}, {s("url"), url}}));
    QVERIFY(model);
    ComponentViewProvider provider;
    QCOMPARE(model->open(&provider), opened);
    QCOMPARE(m_opened.size(), opened ? 1 : 0);
}

void LinksTest::cardWithNavigator() {
    auto navigation = std::make_shared<Kestrin::RecordingNavigation>();
    ComponentViewProvider provider(OrivexViewProvider{{}, {}, {}, {}, {}, {}, navigation, {}});
    std::unique_ptr<LinkModel> model(
        LinkModel::fromProperties({{s("title"), s("T")}, {s("url"), s("someapp://do/thing")}}));
    QVERIFY(model->open(&provider));
    QCOMPARE(navigation->destinations.size(), 1);
    auto link = std::dynamic_pointer_cast<const Kestrin::Link>(navigation->destinations.first());
    QVERIFY(link);
    QCOMPARE(link->url, QUrl(s("someapp://do/thing")));
    QVERIFY(m_opened.isEmpty());
}

void LinksTest::contentLinks() {
    // Without a navigator the system opens content links of safe schemes
    // only; a refused one reaches the host logger.
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    QVERIFY(openContentLink(QUrl(s("https://a.test")), nullptr, logger));
    QVERIFY(openContentLink(QUrl(s("mailto:me@a.test")), nullptr, logger));
    QVERIFY(!openContentLink(QUrl(s("javascript:alert(1)")), nullptr, logger));
    QVERIFY(!openContentLink(QUrl(s("file:///etc/passwd")), nullptr, logger));
    QCOMPARE(m_opened, (QList<QUrl>{QUrl(s("https://a.test")), QUrl(s("mailto:me@a.test"))}));
    QCOMPARE(logger->lines().size(), 2);
    QCOMPARE(logger->lines().first().level, Kestrin::LogLevel::warning);
    QCOMPARE(logger->lines().first().category, s("orivex.components"));
    m_opened.clear();
    auto navigation = std::make_shared<Kestrin::RecordingNavigation>();
    QVERIFY(openContentLink(QUrl(s("https://a.test/page")), navigation));
    QCOMPARE(navigation->destinations.size(), 1);
    QVERIFY(m_opened.isEmpty());
}

QTEST_GUILESS_MAIN(LinksTest)
#include "tst_links.moc"
