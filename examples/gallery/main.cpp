// Renders every gallery page (qrc:/gallery/pages/<subsystem>/<Page>.qml) in
// the light and the dark palette to <out>/<subsystem>_<Page>_<light|dark>.png
// and, when a display is there and --no-window is not given, shows the
// pictures in a window. --check fails (exit 1) when a picture is missing or
// of a single colour, or when a page makes the QML engine warn (a binding
// loop, a script error, a binding on a property without a change signal).
// --page <substring> renders only matching pages.

#include "theme/IconLoader.h"
#include "theme/OrivexQmlTheme.h"

#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QUrl>

#include "../common/QmlWarnings.h"
#include <algorithm>
#include <cstdio>

namespace {

struct Page {
    QString subsystem;
    QString name;
    QUrl url;
};

QList<Page> discoverPages(const QString& filter) {
    QList<Page> pages;
    QDirIterator it(QStringLiteral(":/gallery/pages"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        Page page{info.dir().dirName(), info.completeBaseName(),
                  QUrl(QStringLiteral("qrc") + info.filePath())};
        if (!page.name.isEmpty() && page.name.front().isUpper() &&
            (filter.isEmpty() || (page.subsystem + u'_' + page.name).contains(filter, Qt::CaseInsensitive)))
            pages.append(page);
    }
    std::sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) {
        return std::tie(a.subsystem, a.name) < std::tie(b.subsystem, b.name);
    });
    return pages;
}

// Runs the event loop until `done` holds or `ms` pass.
template <typename Predicate> bool spinUntil(Predicate done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Lets the scene settle: a page may say `property bool ready` (false while
// it loads fixtures); pending events (layout, loaders) run before the grab,
// which renders the scene itself.
void settle(QQuickView& view) {
    QQuickItem* root = view.rootObject();
    const bool hasReady = root && root->property("ready").isValid();
    spinUntil([&] { return !hasReady || root->property("ready").toBool(); }, 5000);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool isBlank(const QImage& image) {
    if (image.isNull() || image.width() < 2 || image.height() < 2)
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

QImage render(QQuickView& view, const Page& page, bool dark, QString* error) {
    Orivex::OrivexQmlTheme::instance()->setDark(dark);
    const auto palette = Orivex::OrivexQmlTheme::instance()->palette();
    view.setColor(palette.surface1);
    view.setSource(page.url);
    if (view.status() != QQuickView::Ready || !view.rootObject()) {
        for (const auto& e : view.errors())
            *error += e.toString() + u'\n';
        if (error->isEmpty())
            *error = QStringLiteral("page did not load");
        return {};
    }
    QQuickItem* root = view.rootObject();
    const QSize size(qMax(1, qCeil(root->implicitWidth())), qMax(1, qCeil(root->implicitHeight())));
    view.resize(size);
    settle(view);
    const QSize settled(qMax(1, qCeil(root->implicitWidth())), qMax(1, qCeil(root->implicitHeight())));
    if (settled != size) {
        view.resize(settled);
        settle(view);
    }
    QImage image = view.grabWindow();
    view.setSource(QUrl());
    return image;
}

// The gallery works offline: every request the QML engine makes for a remote
// address (not a resource, a file or this machine) is noted (a page that
// makes one fails the check) and refused without touching the network. The
// kit's own views load remote pictures through the platform session, not
// through the engine: pages hand them the fixture image provider below.
class OfflineNetwork : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;
    static QStringList& asked() {
        static QStringList urls;
        return urls;
    }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override {
        const QString scheme = request.url().scheme();
        const QString host = request.url().host();
        if (scheme == QLatin1String("qrc") || scheme == QLatin1String("file") ||
            scheme == QLatin1String("data") || host == QLatin1String("127.0.0.1") ||
            host == QLatin1String("localhost"))
            return QNetworkAccessManager::createRequest(op, request, data);
        asked().append(request.url().toString());
        QNetworkRequest refused(request);
        refused.setUrl(QUrl(QStringLiteral("qrc:/gallery/offline/refused")));
        return QNetworkAccessManager::createRequest(op, refused, data);
    }
};

class OfflineNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override { return new OfflineNetwork(parent); }
};

// Serves the gallery's fixture images (qrc:/gallery/fixtures/...) as the
// kit's image provider would serve remote ones, and a link card's favicon on
// this machine from the fixtures; anything else fails.
class FixtureImageProvider : public Orivex::OrivexImageProviding {
public:
    QCoro::Task<QImage> fetchImageBy(QString iconUrl) override {
        const QUrl url(iconUrl);
        QImage image;
        if (url.scheme() == QLatin1String("qrc"))
            image.load(u':' + url.path());
        else if (url.host() == QLatin1String("127.0.0.1") &&
                 url.path().endsWith(QLatin1String("/favicon.ico")))
            image.load(QStringLiteral(":/gallery/fixtures/favicon.png"));
        if (image.isNull())
            throw Kestrin::GenericError(QStringLiteral("no fixture image %1").arg(iconUrl));
        co_return image;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QmlWarnings::previous() = qInstallMessageHandler(&QmlWarnings::handler);
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orivex_gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders every view of the kit, light and dark."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the pictures."),
                                       QStringLiteral("dir"));
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("Render matching pages only."),
                                        QStringLiteral("substring"));
    const QCommandLineOption checkOption(
        QStringLiteral("check"),
        QStringLiteral("Fail when a picture is missing or blank, or on a QML warning."));
    const QCommandLineOption noWindowOption(QStringLiteral("no-window"),
                                            QStringLiteral("Never show a window."));
    const QCommandLineOption extraOption(QStringLiteral("extra-page"),
                                         QStringLiteral("Also render this QML file as a page."),
                                         QStringLiteral("file"));
    parser.addOptions({outOption, pageOption, checkOption, noWindowOption, extraOption});
    parser.process(app);

    const QString outDir = parser.isSet(outOption) ? parser.value(outOption)
                                                   : QDir::temp().filePath(QStringLiteral("orivex-gallery"));
    QDir().mkpath(outDir);
    QList<Page> pages = discoverPages(parser.value(pageOption));
    for (const QString& file : parser.values(extraOption)) {
        const QFileInfo info(file);
        pages.append(Page{QStringLiteral("extra"), info.completeBaseName(),
                          QUrl::fromLocalFile(info.absoluteFilePath())});
    }
    if (pages.isEmpty()) {
        std::fprintf(stderr, "no gallery pages found\n");
        return 1;
    }

    QQuickView view;
    OfflineNetworkFactory offline;
    view.engine()->setNetworkAccessManagerFactory(&offline);
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    auto* imageSource = new Orivex::OrivexImageSource(std::make_shared<FixtureImageProvider>(), &app);
    view.rootContext()->setContextProperty(QStringLiteral("galleryImageSource"), imageSource);
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setFlags(Qt::FramelessWindowHint);
    view.show();

    int failures = 0;
    QStringList written;
    for (const Page& page : pages) {
        for (const bool dark : {false, true}) {
            const QString file = QDir(outDir).filePath(
                QStringLiteral("%1_%2_%3.png")
                    .arg(page.subsystem, page.name, dark ? QStringLiteral("dark") : QStringLiteral("light")));
            QFile::remove(file);
            QString error;
            OfflineNetwork::asked().clear();
            QmlWarnings::seen().clear();
            const QImage image = render(view, page, dark, &error);
            if (parser.isSet(checkOption) && !QmlWarnings::seen().isEmpty()) {
                std::fprintf(stderr, "FAIL %s: QML warnings:\n  %s\n", qPrintable(file),
                             qPrintable(QmlWarnings::seen().join(QStringLiteral("\n  "))));
                ++failures;
            }
            if (parser.isSet(checkOption) && !OfflineNetwork::asked().isEmpty()) {
                std::fprintf(stderr, "FAIL %s: asked the network for %s\n", qPrintable(file),
                             qPrintable(OfflineNetwork::asked().join(QStringLiteral(", "))));
                ++failures;
            }
            if (image.isNull() || !image.save(file)) {
                std::fprintf(stderr, "FAIL %s: %s\n", qPrintable(file), qPrintable(error));
                ++failures;
                continue;
            }
            if (parser.isSet(checkOption)) {
                const QImage reread(file);
                if (reread.isNull() || isBlank(reread)) {
                    std::fprintf(stderr, "FAIL %s: blank picture\n", qPrintable(file));
                    ++failures;
                    continue;
                }
            }
            std::printf("wrote %s (%dx%d)\n", qPrintable(file), image.width(), image.height());
            written.append(file);
        }
    }
    Orivex::OrivexQmlTheme::instance()->setDark(false);
    std::printf("%lld pictures, %d failures\n", static_cast<long long>(written.size()), failures);

    const QString platform = QGuiApplication::platformName();
    if (parser.isSet(noWindowOption) || platform == QLatin1String("offscreen") ||
        platform == QLatin1String("minimal") || parser.isSet(checkOption))
        return failures == 0 ? 0 : 1;

    // Browse the pictures: a window listing them in a scrolling column.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.rootContext()->setContextProperty(QStringLiteral("galleryPictures"), written);
    view.setSource(QUrl(QStringLiteral("qrc:/gallery/pages/browser.qml")));
    view.resize(900, 700);
    view.setFlags(Qt::Window);
    view.show();
    return app.exec();
}
