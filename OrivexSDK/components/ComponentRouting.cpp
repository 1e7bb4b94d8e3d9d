/*
 * Answers QML's questions about which view draws a component, builds the models those views work
 * with, and moves user input from an old model to its successor. Routing goes through the given
 * provider, or through the static built-in table when there is none. shownRow() and resolveRow()
 * work as a pair over the list model: the first stores the route it found, and the second takes
 * that route instead of resolving again. The make functions share the ownership helper, which
 * leaves their results to the JavaScript engine, while the list's sheet content belongs to its
 * list model.
 */
#include "components/ComponentRouting.h"

#include "components/OrivexCarouselViewModel.h"
#include "components/OrivexRecordSelectorViewModel.h"
#include "components/RecordInfoModel.h"

#include "forms/ComponentInputs.h"
#include "forms/OrivexFormsFactory.h"
#include "media/KestrinAttachmentViewModel.h"
#include "typemapping/HTMLEntities.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <algorithm>
#include <memory>

namespace Orivex {

using namespace Qt::StringLiterals;

namespace {

// The configured provider, or one without configuration for a view that has
// none (built-in table, the components' logging category).
const ComponentViewProvider& effectiveProvider(const ComponentViewProvider* provider) {
    // Made on first use and never deleted, so the returned reference stays valid for as long as
    // the process runs.
    static const ComponentViewProvider* const unconfigured = new ComponentViewProvider;
    return provider ? *provider : *unconfigured;
}

// Null passes through, so a builder's result can be handed in unchecked. The engine may collect
// the object once no QML code refers to it, so C++ must not keep the pointer.
template <typename T> T* ownedByJavaScript(T* object) {
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
    return object;
}

} // namespace

ComponentViewRoute ComponentRouting::resolve(const ComponentItem& component,
                                             ComponentViewProvider* provider) const {
    if (provider)
        return provider->resolve(component);
    // Without flags no view of the table can be switched off: "selectSingleText", for instance,
    // gets its radio group.
    return ComponentViewProvider::builtinRoute(component.definition, component.properties, std::nullopt);
}

ComponentViewRoute ComponentRouting::resolveRow(const ComponentListModel* model, int row,
                                                ComponentViewProvider* provider) const {
    if (!model || row < 0 || row >= model->count())
        return resolve({}, provider);
    // A route depends on the provider as well as the row, so both are given to the look-up. Only
    // without a kept route is the component resolved here.
    if (std::optional<ComponentViewRoute> kept = model->takeRoute(row, provider))
        return *kept;
    return resolve(ComponentItem::fromVariant(model->components().at(row)), provider);
}

ComponentItem ComponentRouting::shownRow(const ComponentListModel* model, int row,
                                         ComponentViewProvider* provider) const {
    if (!model || row < 0 || row >= model->count())
        return {};
    // The view gets the row's item, but the route is worked out from the stored component, the
    // same input resolveRow() uses, so the two methods agree on the view.
    ComponentItem shown = model->itemAt(row);
    const ComponentViewRoute route =
        resolve(ComponentItem::fromVariant(model->components().at(row)), provider);
    // Stored before the early return below, so host and empty routes are kept as well as the
    // list's.
    model->keepRoute(row, provider, route);
    // The kind alone is not enough: a view set with setBuiltinView() also has kind BuiltIn, and it
    // may read "value" itself. Only the kit's own list view shows that list as sub-components.
    if (route.kind != ComponentRoute::BuiltIn ||
        route.url != ComponentViewProvider::builtinViewUrl("ComponentListView.qml"))
        return shown;
    // Looked up in place, so a long list is not copied just to test its type. A text or a map
    // under "value" stays in the item.
    const auto value = shown.properties.constFind(u"value"_s);
    if (value != shown.properties.cend() && value->metaType() == QMetaType::fromType<QVariantList>())
        shown.properties.remove(u"value"_s);
    return shown;
}

QQmlComponent* ComponentRouting::listSheetContent(ComponentListModel* rows, ChatMessageFormData* formData,
                                                  ComponentViewProvider* provider,
                                                  ComponentMessageContext* messageContext) const {
    if (!rows)
        return nullptr;
    // The keys are the property names of the QML holder object. The same map serves a new holder's
    // start values and an existing holder's update.
    const QVariantMap values{{u"formData"_s, QVariant::fromValue(formData)},
                             {u"viewProvider"_s, QVariant::fromValue(provider)},
                             {u"messageContext"_s, QVariant::fromValue(messageContext)}};
    // The object name set at creation is what finds the holder again. Only direct children count,
    // so an object of that name deeper in the tree is not mistaken for it.
    QObject* holder = rows->findChild<QObject*>(u"listSheetContent"_s, Qt::FindDirectChildrenOnly);
    if (holder) {
        // Only pointers that differ are written. A later call with the same form data but a new
        // view provider sets "viewProvider" and leaves "formData" alone.
        for (auto value = values.cbegin(); value != values.cend(); ++value) {
            const QByteArray name = value.key().toUtf8();
            if (holder->property(name.constData()).value<QObject*>() != value->value<QObject*>())
                holder->setProperty(name.constData(), *value);
        }
    } else {
        // This object has no engine when C++ code made it directly; the list model's engine is the
        // second choice.
        QQmlEngine* engine = qmlEngine(this);
        if (!engine)
            engine = qmlEngine(rows);
        if (!engine) {
            effectiveProvider(provider).logFailure(u"No engine: the list hands its sheet no content"_s);
            return nullptr;
        }
        QQmlComponent holderComponent(engine, ComponentViewProvider::builtinViewUrl("ListSheetContent.qml"));
        QVariantMap initial = values;
        // Given at creation only: the holder is a child of this one list model and serves no
        // other, so the update above leaves it out.
        initial.insert(u"rows"_s, QVariant::fromValue(rows));
        holder = holderComponent.isReady() ? holderComponent.createWithInitialProperties(initial) : nullptr;
        if (!holder) {
            effectiveProvider(provider).logFailure(u"Unable to make the list's sheet content: "_s +
                                                   holderComponent.errorString());
            return nullptr;
        }
        // The parent alone decides the holder's life: C++ ownership keeps the JavaScript collector
        // away from it, and it is destroyed together with `rows`.
        QQmlEngine::setObjectOwnership(holder, QQmlEngine::CppOwnership);
        holder->setObjectName(u"listSheetContent"_s);
        holder->setParent(rows);
    }
    return holder->property("content").value<QQmlComponent*>();
}

QObject* ComponentRouting::makeRecordInfo(const ComponentItem& component,
                                          ComponentViewProvider* provider) const {
    return ownedByJavaScript(
        RecordInfoModel::fromComponent(component.definition, component.properties, provider));
}

QObject* ComponentRouting::makeRecordSelector(const ComponentItem& component,
                                              ComponentViewProvider* provider) const {
    const ComponentViewProvider& effective = effectiveProvider(provider);
    // The properties serve twice: they describe the selector, and they are the source of the draft
    // field values for the data provider.
    return ownedByJavaScript(OrivexRecordSelectorViewModel::fromProperties(
        component.properties, effective.effectiveDataProvider(component.properties),
        effective.provider().logger));
}

QObject* ComponentRouting::makeAttachment(const ComponentItem& component,
                                          ComponentViewProvider* provider) const {
    const ComponentViewProvider& effective = effectiveProvider(provider);
    bool video = false;
    bool audio = false;
    if (const auto& flags = effective.provider().featureFlagSettings) {
        video = flags->internalFlags().value(u"enableVideoUpload"_s, false);
        audio = flags->internalFlags().value(u"enableAudioUpload"_s, false);
    }
    auto* model = KestrinAttachmentViewModel::fromComponentProperties(component.properties, video, audio);
    if (!model && !component.isPartialResult())
        effective.logFailure(u"Unable to create KestrinAttachmentViewModel from component properties"_s);
    return ownedByJavaScript(model);
}

QObject* ComponentRouting::makeInput(const ComponentItem& component) const {
    // Text that is no UUID becomes the null UUID here, and the component's sub-components are not
    // passed on.
    const OrivexComponent value{
        QUuid::fromString(component.id), component.definition, component.properties, {}};
    return ownedByJavaScript(OrivexFormsFactory::inputModel(value, -1));
}

QVariant ComponentRouting::formLinkTitle(const ComponentItem& component,
                                         ComponentViewProvider* provider) const {
    const ComponentViewProvider& effective = effectiveProvider(provider);
    // A title read as empty text is still a title and is returned. Only when nothing was read does
    // the caller get an invalid variant.
    const auto title =
        OrivexFormsFactory::formLinkTitleIfReadable(component.properties, effective.provider().logger);
    if (title)
        return *title;
    if (!component.isPartialResult())
        effective.logFailure(u"Unable to create form link: missing form data"_s);
    return {};
}

bool ComponentRouting::sameState(const ComponentItem& a, const ComponentItem& b) const {
    // The id takes no part, so the same content sent again under a new id counts as unchanged.
    return a.definition == b.definition && a.properties == b.properties;
}

QStringList ComponentRouting::carryInput(QObject* previous, const ComponentItem& previousComponent,
                                         QObject* fresh) const {
    // Comparing meta objects demands exactly the same class, not a common base; the static_cast
    // below relies on it.
    if (!previous || !fresh || previous == fresh || previous->metaObject() != fresh->metaObject())
        return {};
    if (auto* carousel = qobject_cast<OrivexCarouselViewModel*>(fresh)) {
        const auto* before = static_cast<OrivexCarouselViewModel*>(previous);
        const QVariantMap& properties = previousComponent.properties;
        // Rebuilds the model the earlier state began with, to tell a user's choice from a preset
        // one. If it started on "a" and now holds "b", "b" was chosen and is carried when the new
        // items include it. If it still holds "a", the new model keeps its own start.
        const std::unique_ptr<OrivexCarouselViewModel> started(OrivexCarouselViewModel::fromComponent(
            properties, ComponentInputs::repliedValue(OrivexComponent{QUuid(), QString(), properties, {}})));
        const QString chosen = before->selectedItemId();
        if (chosen != started->selectedItemId() &&
            std::any_of(carousel->items().cbegin(), carousel->items().cend(),
                        [&](const OrivexCarouselItem& item) { return item.id == chosen; }))
            carousel->setSelectedItemId(chosen);
        return {};
    }
    OrivexFormsFactory::carryInput(previous, previousComponent.toVariant(), fresh);
    return OrivexFormsFactory::droppedChoiceKeys(previous, fresh);
}

QString ComponentRouting::decodeEntities(const QString& text) const {
    // QML calls this method, and an exception must not travel through Qt's engine, so it is caught
    // here.
    try {
        return HTMLEntities::decode(text);
    } catch (const HTMLEntitiesError&) {
        return text;
    }
}

} // namespace Orivex
