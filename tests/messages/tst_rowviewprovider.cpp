// The component views of a row are built with the view provider that the
// chat view hands in through the row environment.

#include "client/OrivexImageProviding.h"
#include "components/ComponentViewProvider.h"
#include "components/OrivexViewProviding.h"
#include "core/SharedQObject.h"
#include "messages/MessageTransformer.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Links the statically built QML module into the test; the QML text further down imports
// Orivex.Components from it.
Q_IMPORT_QML_PLUGIN(Orivex_ComponentsPlugin)

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

// Stands in for an image provider. The tests care about which provider object arrives, not about
// its pictures.
class NoImages : public OrivexImageProviding {
public:
    // The co_return makes this a coroutine, which finishes with a null image.
    QCoro::Task<QImage> fetchImageBy(QString) override { co_return QImage(); }
};

// Draws "acme/card" itself, with the QML file at `url`.
class AcmeViews : public OrivexViewProviding {
public:
    explicit AcmeViews(QUrl url)
        : m_url(std::move(url)) {}
    // An exact match on one id; for any other, such as "marvane/richText", the host declines and
    // the kit's own view is used.
    bool canHandle(const QString& type) const override { return type == u"acme/card"_s; }
    // Gives the same URL whatever the type, so it depends on canHandle() having been asked first.
    QUrl view(const QString&, const QVariantMap&) const override { return m_url; }

private:
    QUrl m_url;
};

// Each call draws a new id, so two components with the same definition remain distinct.
OrivexComponent component(const QString& definition, QVariantMap properties = {}) {
    return OrivexComponent{QUuid::createUuid(), definition, std::move(properties), {}};
}

// A finished message whose text is derived from its id: "r1" gives "text of r1". The timestamp is
// the same for all of them.
OrivexMessage agentMessage(const QString& id, QList<OrivexComponent> components) {
    OrivexMessage message;
    message.responseId = id;
    message.message = u"text of "_s + id;
    message.state = OrivexMessageState::finished();
    message.timestamp = 1'000'000;
    message.components = std::move(components);
    return message;
}

// Walks the item tree depth first and does not descend into a match, so a component view nested
// inside another is not collected.
void collectComponentViews(QQuickItem* item, QList<QQuickItem*>& views) {
    const auto children = item->childItems();
    for (QQuickItem* child : children) {
        if (child->objectName() == u"componentView"_s)
            views.append(child);
        else
            collectComponentViews(child, views);
    }
}

// The component views under `root`, top to bottom.
QList<QQuickItem*> componentViews(QQuickItem* root) {
    QList<QQuickItem*> views;
    collectComponentViews(root, views);
    // y() is relative to the parent item. The order is meaningful because the views collected here
    // are all children of one Column.
    std::sort(views.begin(), views.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    return views;
}

} // namespace

// Follows the view provider from the environment to the row: through to drawn QML, across several
// rows, and when the client configures none.
class TestRowViewProvider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hostViewReachesTheRowsComponent();
    void rowsShareOneProvider();
    void environmentProvidersAreTheDefault();
};

// Takes one message with a host component and a kit component from the transformer to live QML
// items, and checks at each stage that the row's provider is the one in use.
void TestRowViewProvider::hostViewReachesTheRowsComponent() {
    // Declared before the engine and so destroyed after it, which keeps the QML file on disk while
    // the engine may need it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString hostFile = dir.filePath(u"AcmeCard.qml"_s);
    {
        // The enclosing block ends the file's life here, which flushes and closes it before the
        // engine loads it by URL.
        QFile file(hostFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The card declares the two properties that the test reads back at the end, and an object
        // name to recognise it by.
        file.write("import QtQuick\n"
                   "Rectangle {\n"
                   "    objectName: \"acmeCard\"\n"
                   "    property string definition\n"
                   "    property var componentProperties\n"
                   "    implicitWidth: 120; implicitHeight: 40\n"
                   "}\n");
    }
    MessageRowEnvironment environment;
    OrivexViewProvider configured;
    configured.hostViewProvider = std::make_shared<AcmeViews>(QUrl::fromLocalFile(hostFile));
    configured.imageProvider = std::make_shared<NoImages>();
    environment.viewProvider = configured;
    MessageTransformer transformer(environment);
    // One message gives one row, however many components it carries: here one row with two.
    const auto rows = transformer.transform(
        {agentMessage(u"r1"_s, {component(u"acme/card"_s, {{u"title"_s, u"Quarterly"_s}}),
                                component(u"marvane/richText"_s, {{u"text"_s, u"<p>Hi</p>"_s}})})},
        {}, std::nullopt);
    QCOMPARE(rows.size(), 1);
    // Borrowed from rows, which must outlive the QML object bound to it. Being declared earlier,
    // rows is destroyed later.
    ConversationUIMessageViewModel* row = rows.first().viewModel.get();
    QVERIFY(row->viewProvider());
    QCOMPARE(row->content()->components()->rowCount(), 2);
    // Pointer equality: the image source must wrap the very provider that was configured.
    QCOMPARE(row->viewProvider()->imageSource()->provider(), configured.imageProvider);

    QQmlEngine engine;
    // Lets the engine find modules stored in the resource system.
    engine.addImportPath(u"qrc:/"_s);
    QQmlComponent qml(&engine);
    // The row's components as the message module's rows lay them out: one
    // ComponentView per component, the row's view model as its context, with
    // its view provider and form data.
    qml.setData("import QtQuick\n"
                "import Orivex.Components\n"
                "Column {\n"
                "    id: rowView\n"
                "    width: 320\n"
                "    required property QtObject viewModel\n"
                "    Repeater {\n"
                "        model: rowView.viewModel.content.components\n"
                "        delegate: ComponentView {\n"
                "            required property var model\n"
                "            width: 320\n"
                "            component: model.component\n"
                "            messageContext: rowView.viewModel\n"
                "            viewProvider: rowView.viewModel.viewProvider\n"
                "            formData: rowView.viewModel.formData\n"
                "        }\n"
                "    }\n"
                "}\n",
                QUrl());
    // viewModel is a required property, so it has to be given at creation; setting it afterwards
    // would be too late. The object is declared after the engine and thus destroyed before it.
    std::unique_ptr<QObject> object(
        qml.createWithInitialProperties({{u"viewModel"_s, QVariant::fromValue(row)}}));
    QVERIFY2(object, qPrintable(qml.errorString()));
    auto* root = qobject_cast<QQuickItem*>(object.get());
    QVERIFY(root);

    // Keeps the event loop running and retries until both views exist, as they need not be there
    // at once.
    QTRY_COMPARE(componentViews(root).size(), 2);
    const auto views = componentViews(root);
    // The row's components see the row's provider: the host draws its own id,
    // the kit's view draws the rest.
    QCOMPARE(views.at(0)->property("viewProvider").value<QObject*>(), row->viewProvider());
    // The route is read as an int through the property system, so the enum value is cast to match.
    QTRY_COMPARE(views.at(0)->property("routeKind").toInt(), int(ComponentRoute::Host));
    QTRY_VERIFY(views.at(0)->property("contentItem").value<QQuickItem*>());
    auto* card = views.at(0)->property("contentItem").value<QQuickItem*>();
    QCOMPARE(card->objectName(), u"acmeCard"_s);
    // The host's QML receives the component's id and its properties, not only a place to draw in.
    QCOMPARE(card->property("definition").toString(), u"acme/card"_s);
    QCOMPARE(card->property("componentProperties").toMap().value(u"title"_s).toString(), u"Quarterly"_s);
    QCOMPARE(views.at(1)->property("routeKind").toInt(), int(ComponentRoute::BuiltIn));
}

void TestRowViewProvider::rowsShareOneProvider() {
    MessageRowEnvironment environment;
    OrivexViewProvider configured;
    // Nothing has to exist at this URL, because the test only asks for the route and never loads
    // the view.
    configured.hostViewProvider = std::make_shared<AcmeViews>(QUrl(u"qrc:/nowhere.qml"_s));
    environment.viewProvider = configured;
    MessageTransformer transformer(environment);
    const auto rows = transformer.transform({agentMessage(u"a"_s, {component(u"acme/card"_s)}),
                                             agentMessage(u"b"_s, {component(u"acme/card"_s)})},
                                            {}, std::nullopt);
    // Guards the at(0) and at(1) calls below, which need two rows.
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows.at(0).viewModel->viewProvider());
    QCOMPARE(rows.at(0).viewModel->viewProvider(), rows.at(1).viewModel->viewProvider());
    // The shared provider still consults the host: AcmeViews accepts this id, so the route is
    // Host.
    QCOMPARE(rows.at(0).viewModel->viewProvider()->route(u"acme/card"_s, {}).kind, ComponentRoute::Host);

    // A provider handed in whole is used as it is.
    MessageRowEnvironment handed;
    handed.componentViewProvider = shareQObject(new ComponentViewProvider());
    MessageTransformer other(handed);
    // A message without components still gives a row, and that row carries the provider too.
    const auto otherRows = other.transform({agentMessage(u"c"_s, {})}, {}, std::nullopt);
    QCOMPARE(otherRows.first().viewModel->viewProvider(), handed.componentViewProvider.get());
}

void TestRowViewProvider::environmentProvidersAreTheDefault() {
    // Without a view provider from the client, the rows build components
    // from the environment's own providers; there is no host hook.
    MessageRowEnvironment environment;
    environment.imageProvider = std::make_shared<NoImages>();
    // One named internal flag, so that the comparison below works on a filled table.
    environment.flagProvider =
        OrivexFeatureFlagSettings(false, false, false, false, false, false, {{u"inlineCitations"_s, false}});
    ConversationMessage content;
    content.message = u"hello"_s;
    content.isResponse = true;
    // Built directly, without a transformer, so the row has to come up with a provider by itself.
    ConversationUIMessageViewModel row(content, environment, {});
    ComponentViewProvider* provider = row.viewProvider();
    QVERIFY(provider);
    QVERIFY(provider->imageSource());
    // Both the image provider and the flags must be carried over from the environment into the
    // provider the row uses.
    QCOMPARE(provider->imageSource()->provider(), environment.imageProvider);
    QVERIFY(provider->provider().featureFlagSettings);
    QCOMPARE(provider->provider().featureFlagSettings->internalFlags(),
             environment.flagProvider.internalFlags());
    // With no host to claim it, the id that was routed to Host above now leads to Empty, while the
    // kit's own id needs no host.
    QCOMPARE(provider->route(u"acme/card"_s, {}).kind, ComponentRoute::Empty);
    QCOMPARE(provider->route(u"marvane/richText"_s, {}).kind, ComponentRoute::BuiltIn);

    // Without any image provider the views get no image source.
    ConversationUIMessageViewModel bare(content, MessageRowEnvironment{}, {});
    // The provider itself still exists; only its image source is null, so callers have to check
    // the source separately.
    QVERIFY(bare.viewProvider());
    QCOMPARE(bare.viewProvider()->imageSource(), nullptr);
}

QTEST_MAIN(TestRowViewProvider)
#include "tst_rowviewprovider.moc"
