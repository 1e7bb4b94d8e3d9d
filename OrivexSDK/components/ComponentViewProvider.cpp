/*
 * Picks the view of a component by asking the C++ host hook, the QML host map, the handed-in views
 * and the built-in table in turn, stopping at the first that answers. Routes are not cached here,
 * so a changed setting shows in the next call. The same configuration also supplies the data
 * provider for record views and the logger for their errors, with a logging category as the
 * fallback.
 */
#include "components/ComponentViewProvider.h"

#include "components/OrivexViewProviding.h"

#include "core/OrivexDebugSettingsModel.h"
#include "data/MockDataProvider.h"
#include "data/RecordInfoDataProvider.h"
#include "typemapping/ComponentDefinition.h"
#include <QLoggingCategory>

#include <memory>

namespace Orivex {

namespace {

Q_LOGGING_CATEGORY(lcComponents, "orivex.components")

} // namespace

// ComponentRouting compares routes with URLs made here to recognise the built-in list view, so the
// table and that test must both use this function.
QUrl ComponentViewProvider::builtinViewUrl(const char* file) {
    return QUrl(QStringLiteral("qrc:/Orivex/Components/") + QLatin1String(file));
}

ComponentViewProvider::ComponentViewProvider(QObject* parent)
    : QObject(parent) {}

ComponentViewProvider::ComponentViewProvider(OrivexViewProvider provider, QObject* parent)
    : QObject(parent)
    , m_provider(std::move(provider)) {
    // Reads the member because the parameter has been moved from. The source is a child of this
    // object; without an image provider it stays null.
    if (m_provider.imageProvider)
        m_imageSource = new OrivexImageSource(m_provider.imageProvider, this);
}

void ComponentViewProvider::setImageSource(OrivexImageSource* source) {
    if (source == m_imageSource)
        return;
    // The pointer does not own the source. If the source is destroyed elsewhere it turns null by
    // itself, without the change signal.
    m_imageSource = source;
    Q_EMIT imageSourceChanged();
}

void ComponentViewProvider::setMockData(bool mock) {
    // The flag starts as false, so writing false first changes nothing and a data provider
    // configured at construction stays in place.
    if (mock == m_mockData)
        return;
    m_mockData = mock;
    m_provider.dataProvider = mock ? std::make_shared<MockDataProvider>() : nullptr;
    Q_EMIT mockDataChanged();
}

void ComponentViewProvider::setHostViews(const QVariantMap& views) {
    if (views == m_hostViews)
        return;
    m_hostViews = views;
    Q_EMIT hostViewsChanged();
}

void ComponentViewProvider::setBuiltinView(const QString& definition, const QUrl& url) {
    if (!componentDefinitionFromRawValue(definition))
        return;
    // A second call for the same id replaces the URL. No signal goes out, so views should be
    // handed in before components are routed.
    m_builtinOverrides.insert(definition, url);
}

ComponentViewRoute
ComponentViewProvider::builtinRoute(const QString& definition, const QVariantMap& properties,
                                    const std::optional<OrivexFeatureFlagSettings>& flags) {
    // The choice rests on the id and the flags alone.
    Q_UNUSED(properties)
    const auto known = componentDefinitionFromRawValue(definition);
    if (!known)
        return {};
    using D = ComponentDefinition;
    // Used for each entry that has a view, so those routes have kind BuiltIn and a URL in the
    // kit's own module.
    auto view = [](const char* file) {
        return ComponentViewRoute{ComponentRoute::BuiltIn, builtinViewUrl(file)};
    };
    // There is no default label, so a compiler that warns about switches can point to an id added
    // to the enum without a case. The return at the end covers such a value.
    switch (*known) {
    case D::chatResponseStatus:
    case D::chatResponseProcessing:
    case D::chatReset:
    case D::chatResponseError:
        // Drawn by the message rows' views, handed in with setBuiltinView.
        return {};
    case D::list:
        return view("ComponentListView.qml");
    case D::editText:
    case D::inputNumber:
        return view("EditTextView.qml");
    case D::datePicker:
    case D::timePicker:
        return view("DateTimeModalView.qml");
    case D::dateTimePicker:
    case D::dateTimeStringPicker:
        return view("DateTimePickerView.qml");
    case D::markdown:
        return view("OrivexMarkdown.qml");
    case D::recordInfo:
    case D::recordLink:
        return view("OrivexRecordInfo.qml");
    case D::recordSelector:
        return view("OrivexRecordSelector.qml");
    case D::email:
        return view("OrivexEmail.qml");
    case D::richText:
        return view("OrivexRichText.qml");
    case D::richLink:
        return view("RichLinkView.qml");
    case D::attachment:
        return view("AttachmentView.qml");
    case D::selectSingleText: {
        // Only an explicit false in the internal flags switches it off.
        if (flags) {
            const auto it = flags->internalFlags().constFind(QStringLiteral("selectSingleTextTransform"));
            // The result is a built-in route to a view file, not a route of kind Empty, so callers
            // that test the kind treat it as drawn. A missing flag or a true one leads to the
            // radio group.
            if (it != flags->internalFlags().cend() && !it.value())
                return view("OrivexEmptyView.qml");
        }
        return view("RadioGroupView.qml");
    }
    case D::radioGroup:
    case D::selectSingleDateTime:
        return view("RadioGroupView.qml");
    case D::checkBox:
        return view("CheckboxView.qml");
    // A known id without a view: it gets the same empty route as an unknown text.
    case D::outputObject:
        return {};
    case D::carousel:
        return view("OrivexCarousel.qml");
    case D::webLink:
        return view("OrivexWebLink.qml");
    case D::button:
        return view("ButtonChoiceView.qml");
    case D::form:
        return view("FormView.qml");
    case D::formLink:
        return view("FormLinkView.qml");
    }
    return {};
}

ComponentViewRoute ComponentViewProvider::route(const QString& definition,
                                                const QVariantMap& properties) const {
    // Once the hook accepts an id its answer is final: the URL is taken as it comes, and no later
    // source is asked.
    if (m_provider.hostViewProvider && m_provider.hostViewProvider->canHandle(definition))
        return {ComponentRoute::Host, m_provider.hostViewProvider->view(definition, properties)};
    // The key alone decides. A value that cannot become a URL still gives a host route, with an
    // empty URL.
    if (const auto it = m_hostViews.constFind(definition); it != m_hostViews.cend())
        return {ComponentRoute::Host, it.value().toUrl()};
    // Must come before the table, which answers the status, processing, reset and error ids with
    // an empty route.
    if (const auto it = m_builtinOverrides.constFind(definition); it != m_builtinOverrides.cend())
        return {ComponentRoute::BuiltIn, it.value()};
    return builtinRoute(definition, properties, m_provider.featureFlagSettings);
}

OrivexDataProvidingPtr ComponentViewProvider::effectiveDataProvider(const QVariantMap& recordMap) const {
    // Asked at each call and ahead of everything else, so the switch works even when no data
    // provider is configured.
    if (OrivexDebugSettingsModel::current().mockDataProvider())
        return std::make_shared<MockDataProvider>();
    QVariantMap draft;
    const QVariant data = recordMap.value(QStringLiteral("data"));
    const QVariant value = recordMap.value(QStringLiteral("value"));
    // A "data" map wins even when it is empty. Otherwise only the first entry of "value" counts:
    // [{"data": {"Name": "A"}}, {"data": {"Name": "B"}}] gives the draft {"Name": "A"}.
    if (data.typeId() == QMetaType::QVariantMap) {
        draft = data.toMap();
    } else if (value.typeId() == QMetaType::QVariantList && !value.toList().isEmpty()) {
        const QVariant first = value.toList().first();
        if (first.typeId() == QMetaType::QVariantMap &&
            first.toMap().value(QStringLiteral("data")).typeId() == QMetaType::QVariantMap)
            draft = first.toMap().value(QStringLiteral("data")).toMap();
    }
    // Callers must expect null here. With a provider the wrapper is made even for an empty draft.
    if (!m_provider.dataProvider)
        return nullptr;
    return std::make_shared<RecordInfoDataProvider>(m_provider.dataProvider, draft);
}

// Text for the category is written with noquote(), as the stream would otherwise put the message
// in quotation marks.
void ComponentViewProvider::logFailure(const QString& message) const {
    if (m_provider.logger)
        m_provider.logger->log(message, Kestrin::LogLevel::error, "orivex.components");
    else
        qCWarning(lcComponents).noquote() << message;
}

void ComponentViewProvider::logError(const QString& message) const {
    Kestrin::log(m_provider.logger, Kestrin::LogLevel::error, message, lcOrivexComponents());
}

ComponentViewRoute ComponentViewProvider::resolve(const ComponentItem& component) const {
    return route(component.definition, component.properties);
}

} // namespace Orivex
