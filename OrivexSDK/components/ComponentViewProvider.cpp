#include "components/ComponentViewProvider.h"

#include "components/OrivexCarouselViewModel.h"
#include "components/OrivexEmailViewModel.h"
#include "components/OrivexRecordSelectorViewModel.h"
#include "components/OrivexViewProviding.h"
#include "components/RecordInfoModel.h"

#include "core/OrivexDebugSettingsModel.h"
#include "data/MockDataProvider.h"
#include "data/RecordInfoDataProvider.h"
#include "forms/ComponentInputs.h"
#include "forms/OrivexFormsFactory.h"
#include "media/KestrinAttachmentViewModel.h"
#include "typemapping/ComponentDefinition.h"
#include "typemapping/HTMLEntities.h"
#include <QLoggingCategory>
#include <QQmlEngine>

#include <algorithm>
#include <memory>

namespace Orivex {

namespace {

Q_LOGGING_CATEGORY(lcComponents, "orivex.components")

QUrl builtin(const char* file) {
    return QUrl(QStringLiteral("qrc:/Orivex/Components/") + QLatin1String(file));
}

// A state of a streamed component that may still be cut: a builder that
// cannot read it has not failed yet, so nothing is logged.
bool partialState(const QVariantMap& properties) {
    const QVariant partial = properties.value(QStringLiteral("isPartialResult"));
    return partial.typeId() == QMetaType::Bool && partial.toBool();
}

QString textProperty(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

ComponentViewProvider::ComponentViewProvider(QObject* parent)
    : QObject(parent) {}

ComponentViewProvider::ComponentViewProvider(OrivexViewProvider provider, QObject* parent)
    : QObject(parent)
    , m_provider(std::move(provider)) {
    if (m_provider.imageProvider)
        m_imageSource = new OrivexImageSource(m_provider.imageProvider, this);
}

void ComponentViewProvider::setImageSource(OrivexImageSource* source) {
    if (source == m_imageSource)
        return;
    m_imageSource = source;
    Q_EMIT imageSourceChanged();
}

void ComponentViewProvider::setMockData(bool mock) {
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
    m_builtinOverrides.insert(definition, url);
}

ComponentViewRoute
ComponentViewProvider::builtinRoute(const QString& definition, const QVariantMap& properties,
                                    const std::optional<OrivexFeatureFlagSettings>& flags) {
    Q_UNUSED(properties)
    const auto known = componentDefinitionFromRawValue(definition);
    if (!known)
        return {};
    using D = ComponentDefinition;
    auto view = [](const char* file) {
        return ComponentViewRoute{ComponentViewRoute::Kind::builtin, builtin(file)};
    };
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
    if (m_provider.hostViewProvider && m_provider.hostViewProvider->canHandle(definition))
        return {ComponentViewRoute::Kind::host, m_provider.hostViewProvider->view(definition, properties)};
    if (const auto it = m_hostViews.constFind(definition); it != m_hostViews.cend())
        return {ComponentViewRoute::Kind::host, it.value().toUrl()};
    if (const auto it = m_builtinOverrides.constFind(definition); it != m_builtinOverrides.cend())
        return {ComponentViewRoute::Kind::builtin, it.value()};
    return builtinRoute(definition, properties, m_provider.featureFlagSettings);
}

OrivexDataProvidingPtr ComponentViewProvider::effectiveDataProvider(const QVariantMap& recordMap) const {
    if (OrivexDebugSettingsModel::current().mockDataProvider())
        return std::make_shared<MockDataProvider>();
    QVariantMap draft;
    const QVariant data = recordMap.value(QStringLiteral("data"));
    const QVariant value = recordMap.value(QStringLiteral("value"));
    if (data.typeId() == QMetaType::QVariantMap) {
        draft = data.toMap();
    } else if (value.typeId() == QMetaType::QVariantList && !value.toList().isEmpty()) {
        const QVariant first = value.toList().first();
        if (first.typeId() == QMetaType::QVariantMap &&
            first.toMap().value(QStringLiteral("data")).typeId() == QMetaType::QVariantMap)
            draft = first.toMap().value(QStringLiteral("data")).toMap();
    }
    if (!m_provider.dataProvider)
        return nullptr;
    return std::make_shared<RecordInfoDataProvider>(m_provider.dataProvider, draft);
}

void ComponentViewProvider::logFailure(const QString& message) const {
    if (m_provider.logger)
        m_provider.logger->log(message, Kestrin::LogLevel::error, "orivex.components");
    else
        qCWarning(lcComponents).noquote() << message;
}

QVariantMap ComponentViewProvider::routeToVariant(const ComponentViewRoute& route) {
    static const QString kinds[] = {QStringLiteral("host"), QStringLiteral("builtin"),
                                    QStringLiteral("empty")};
    return {{QStringLiteral("kind"), kinds[static_cast<int>(route.kind)]},
            {QStringLiteral("url"), route.url}};
}

void ComponentViewProvider::logError(const QString& message) const {
    Kestrin::log(m_provider.logger, Kestrin::LogLevel::error, message, lcOrivexComponents());
}

QVariantMap ComponentViewProvider::resolve(const QVariantMap& component) const {
    return routeToVariant(route(textProperty(component, QStringLiteral("definition")),
                                component.value(QStringLiteral("properties")).toMap()));
}

QVariantMap ComponentRouting::resolve(const QVariantMap& component, QObject* provider) const {
    if (auto* typed = qobject_cast<ComponentViewProvider*>(provider))
        return typed->resolve(component);
    return ComponentViewProvider::routeToVariant(ComponentViewProvider::builtinRoute(
        textProperty(component, QStringLiteral("definition")),
        component.value(QStringLiteral("properties")).toMap(), std::nullopt));
}

QVariantMap ComponentRouting::resolveRow(const ComponentListModel* model, int row, QObject* provider) const {
    if (!model || row < 0 || row >= model->count())
        return resolve({}, provider);
    if (std::optional<QVariantMap> kept = model->takeRoute(row, provider))
        return *kept;
    return resolve(model->components().at(row).toMap(), provider);
}

QVariantMap ComponentRouting::shownRow(const ComponentListModel* model, int row, QObject* provider) const {
    if (!model || row < 0 || row >= model->count())
        return {};
    QVariantMap shown = model->data(model->index(row), ComponentListModel::ComponentRole).toMap();
    const QVariantMap route = resolve(model->components().at(row).toMap(), provider);
    model->keepRoute(row, provider, route);
    if (route.value(QStringLiteral("kind")).toString() != QLatin1String("builtin") ||
        route.value(QStringLiteral("url")).toUrl() != builtin("ComponentListView.qml"))
        return shown;
    QVariantMap properties = shown.value(QStringLiteral("properties")).toMap();
    if (properties.value(QStringLiteral("value")).metaType() == QMetaType::fromType<QVariantList>()) {
        properties.remove(QStringLiteral("value"));
        shown.insert(QStringLiteral("properties"), properties);
    }
    return shown;
}

QObject* ComponentRouting::makeRecordInfo(const QVariantMap& component, QObject* provider) const {
    auto* model = RecordInfoModel::fromComponent(textProperty(component, QStringLiteral("definition")),
                                                 component.value(QStringLiteral("properties")).toMap(),
                                                 qobject_cast<ComponentViewProvider*>(provider));
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

QObject* ComponentRouting::makeRecordSelector(const QVariantMap& component, QObject* provider) const {
    const QVariantMap properties = component.value(QStringLiteral("properties")).toMap();
    auto* typed = qobject_cast<ComponentViewProvider*>(provider);
    const ComponentViewProvider fallback;
    const ComponentViewProvider& effective = typed ? *typed : fallback;
    auto* model = OrivexRecordSelectorViewModel::fromProperties(
        properties, effective.effectiveDataProvider(properties), effective.provider().logger);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

QObject* ComponentRouting::makeAttachment(const QVariantMap& component, QObject* provider) const {
    const ComponentViewProvider fallback;
    auto* typed = qobject_cast<ComponentViewProvider*>(provider);
    const ComponentViewProvider& effective = typed ? *typed : fallback;
    bool video = false;
    bool audio = false;
    if (const auto& flags = effective.provider().featureFlagSettings) {
        video = flags->internalFlags().value(QStringLiteral("enableVideoUpload"), false);
        audio = flags->internalFlags().value(QStringLiteral("enableAudioUpload"), false);
    }
    auto* model = KestrinAttachmentViewModel::fromComponentProperties(
        component.value(QStringLiteral("properties")).toMap(), video, audio);
    if (!model) {
        if (!partialState(component.value(QStringLiteral("properties")).toMap()))
            effective.logFailure(
                QStringLiteral("Unable to create KestrinAttachmentViewModel from component properties"));
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

QVariant ComponentRouting::formLinkTitle(const QVariantMap& component, QObject* provider) const {
    auto* typedProvider = qobject_cast<ComponentViewProvider*>(provider);
    const auto title = OrivexFormsFactory::formLinkTitleIfReadable(
        component.value(QStringLiteral("properties")).toMap(),
        typedProvider ? typedProvider->provider().logger : nullptr);
    if (title)
        return *title;
    const QString message = QStringLiteral("Unable to create form link: missing form data");
    if (partialState(component.value(QStringLiteral("properties")).toMap()))
        return {};
    if (typedProvider)
        typedProvider->logFailure(message);
    else
        ComponentViewProvider().logFailure(message);
    return {};
}

bool ComponentRouting::sameState(const QVariantMap& a, const QVariantMap& b) const {
    const QString definition = QStringLiteral("definition");
    const QString properties = QStringLiteral("properties");
    return a.value(definition) == b.value(definition) &&
           a.value(properties).toMap() == b.value(properties).toMap();
}

void ComponentRouting::carryInput(QObject* previous, const QVariantMap& previousComponent, QObject* fresh,
                                  QObject* provider) const {
    Q_UNUSED(provider)
    if (!previous || !fresh || previous == fresh || previous->metaObject() != fresh->metaObject())
        return;
    if (auto* email = qobject_cast<OrivexEmailViewModel*>(fresh)) {
        email->takeRecipientOf(*static_cast<OrivexEmailViewModel*>(previous));
        return;
    }
    if (auto* carousel = qobject_cast<OrivexCarouselViewModel*>(fresh)) {
        const auto* before = static_cast<OrivexCarouselViewModel*>(previous);
        const QVariantMap properties = previousComponent.value(QStringLiteral("properties")).toMap();
        const std::unique_ptr<OrivexCarouselViewModel> started(OrivexCarouselViewModel::fromComponent(
            properties, ComponentInputs::repliedValue(OrivexComponent{QUuid(), QString(), properties, {}})));
        const QString chosen = before->selectedItemId();
        if (chosen != started->selectedItemId() &&
            std::any_of(carousel->items().cbegin(), carousel->items().cend(),
                        [&](const OrivexCarouselItem& item) { return item.id == chosen; }))
            carousel->setSelectedItemId(chosen);
        return;
    }
    OrivexFormsFactory::carryInput(previous, previousComponent, fresh);
}

QString ComponentRouting::decodeEntities(const QString& text) const {
    try {
        return HTMLEntities::decode(text);
    } catch (const HTMLEntitiesError&) {
        return text;
    }
}

} // namespace Orivex
