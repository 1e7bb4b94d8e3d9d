/*
 * Builds the view models behind the input components, forms and action lines of a chat message
 * from loosely typed property maps. The component's definition string selects the model class, and
 * the same builder serves fresh models and the baseline that carryInput() compares against. When a
 * message state is replaced, carryInput() moves the user's input to the new model, while
 * droppedChoiceKeys() names the entries of a choice that the new state no longer offers. Forms
 * pass through readForm(), which accepts a ready form or a JSON-like map. Objects created without
 * a parent are handed to the JavaScript engine where they are returned through owned().
 */
#include "forms/OrivexFormsFactory.h"

#include "agentservice/EventCoding.h"
#include "core/OriVexLocalization.h"
#include "data/OrivexActionInfo.h"
#include "forms/ChatMessageFormData.h"
#include "forms/ChoiceModels.h"
#include "forms/ComponentInputs.h"
#include "forms/DateTimeModels.h"
#include "forms/EditTextModels.h"
#include "forms/OrivexFormViewModel.h"
#include "logging/Logger.h"
#include "theme/EngineLogger.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalBlocker>

#include <algorithm>
#include <memory>

namespace Orivex {

using OrivexService::ZorbForm;
using OrivexService::ZorbFormType;

namespace {

// Definitions with a single date or time value. inputModel() treats an id in this set that is not
// the date picker as a time input, so a new id added here becomes a time input too.
const QSet<QString>& dateDefinitions() {
    static const QSet<QString> ids{QStringLiteral("marvane/datePicker"),
                                   QStringLiteral("marvane/timePicker")};
    return ids;
}

// Definitions that need a date and a time together; inputModel() builds a composite with two inner
// models for them.
const QSet<QString>& dateTimeDefinitions() {
    static const QSet<QString> ids{QStringLiteral("marvane/dateTimePicker"),
                                   QStringLiteral("marvane/dateTimeStringPicker")};
    return ids;
}

const QSet<QString>& radioDefinitions() {
    static const QSet<QString> ids{QStringLiteral("marvane/radioGroup"),
                                   QStringLiteral("marvane/selectSingleDateTime"),
                                   QStringLiteral("marvane/selectSingleText")};
    return ids;
}

// A replied string wins over the "value" property, even when it is empty. A reply of another type
// is passed over, and with neither source the result is a null string.
QString initialText(const OrivexComponent& component) {
    const QVariant replied = ComponentInputs::repliedValue(component);
    if (replied.typeId() == QMetaType::QString)
        return replied.toString();
    return ComponentInputs::stringProperty(component.properties, QStringLiteral("value")).value_or(QString());
}

// Reads a form held either as a typed value or as a map in its JSON shape. A value of another type
// gives nullopt without a log entry; a map that cannot be decoded is logged first. Only
// Kestrin::Error is caught here.
std::optional<ZorbForm> readForm(const QVariant& value, const Kestrin::LoggerPtr& logger) {
    if (value.metaType() == QMetaType::fromType<ZorbForm>())
        return value.value<ZorbForm>();
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    try {
        return OrivexService::fromJson<ZorbForm>(QJsonObject::fromVariantMap(value.toMap()));
    } catch (const Kestrin::Error& error) {
        Kestrin::log(logger, Kestrin::LogLevel::error,
                     QStringLiteral("Unable to create form: ") + error.localizedDescription(),
                     lcOrivexForms());
        return std::nullopt;
    }
}

// Settles who deletes a model: a parent does when there is one, otherwise the JavaScript garbage
// collector. Passing null through is allowed, so callers need not check the result of inputModel()
// first.
QObject* owned(QObject* object, QObject* parent) {
    if (object && !parent)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
    return object;
}

} // namespace

OrivexFormsFactory::OrivexFormsFactory(QObject* parent)
    : QObject(parent) {}

// The engine is kept because loggerOf() finds the logger by engine, and log() depends on it.
OrivexFormsFactory* OrivexFormsFactory::create(QQmlEngine* engine, QJSEngine*) {
    auto* factory = new OrivexFormsFactory(nullptr);
    factory->m_engine = engine;
    return factory;
}

void OrivexFormsFactory::setLogger(QQmlEngine& engine, Kestrin::LoggerPtr logger) {
    EngineLogger::set(engine, std::move(logger));
}

Kestrin::LoggerPtr OrivexFormsFactory::loggerOf(const QQmlEngine* engine) {
    return EngineLogger::of(engine);
}

void OrivexFormsFactory::log(const QString& message) const {
    Kestrin::log(loggerOf(m_engine), Kestrin::LogLevel::error, message, lcOrivexForms());
}

// Returns nullptr for a definition it does not know. Without a parent the caller owns the result:
// carryInput() holds it in a unique_ptr, and the overloads for QML pass it through owned(). The
// position only reaches text inputs and radio groups.
QObject* OrivexFormsFactory::inputModel(const OrivexComponent& component, int position, QObject* parent) {
    using namespace ComponentInputs;
    const QString& definition = component.definition;
    const QVariantMap& properties = component.properties;
    if (definition == QLatin1String("marvane/editText") || definition == QLatin1String("marvane/inputNumber"))
        return OrivexEditTextViewModel::fromComponent(component, position, parent);
    if (definition == QLatin1String("marvane/checkBox"))
        return OrivexCheckboxViewModel::fromComponent(component, parent);
    if (radioDefinitions().contains(definition))
        return OrivexRadioGroupViewModel::fromComponent(component, position, parent);
    if (definition == QLatin1String("marvane/button"))
        return OrivexButtonChoiceViewModel::fromComponent(component, parent);
    // The date models below are built directly and not through a fromComponent(), so their shared
    // properties are read here.
    const std::optional<QString> label = stringProperty(properties, QStringLiteral("label"));
    const std::optional<QString> name = stringProperty(properties, QStringLiteral("name"));
    const std::optional<QString> esType = stringProperty(properties, QStringLiteral("esType"));
    const std::optional<QString> esProperty = stringProperty(properties, QStringLiteral("property"));
    if (dateDefinitions().contains(definition)) {
        const bool date = definition == QLatin1String("marvane/datePicker");
        auto* model =
            new OrivexDateTimeModalViewModel(label, parsePickerDate(definition, initialText(component)),
                                             date ? KestrinDateTimeModalViewModel::InputType::Date
                                                  : KestrinDateTimeModalViewModel::InputType::Time,
                                             QTimeZone::systemTimeZone(), parent);
        model->name = name;
        model->esType = esType;
        model->esProperty = esProperty;
        model->definition = definition;
        return model;
    }
    if (dateTimeDefinitions().contains(definition)) {
        const QString text = initialText(component);
        // An empty text means that nothing is chosen yet, so it is not given to the parser.
        const std::optional<QDateTime> value =
            text.isEmpty() ? std::nullopt : parsePickerDate(definition, text);
        // One zone serves both inner models and the composite, so that all three read the same
        // moment as the same local date and time.
        const QTimeZone zone = QTimeZone::systemTimeZone();
        // Both inner models start from the full value, one showing its date and the other its
        // time. They get no parent here and are handed to the composite.
        auto* dateModel = new KestrinDateTimeModalViewModel(
            std::nullopt, value, KestrinDateTimeModalViewModel::InputType::Date, zone);
        auto* timeModel = new KestrinDateTimeModalViewModel(
            std::nullopt, value, KestrinDateTimeModalViewModel::InputType::Time, zone);
        return new KestrinDateTimeCompositeViewModel(value, label, zone, dateModel, timeModel, name, esType,
                                                     esProperty, definition, {}, parent);
    }
    return nullptr;
}

// Copies into `fresh` only what the user changed in `previous`. A model rebuilt from the earlier
// component supplies the starting value: if that was "A" and the user typed "B", a fresh "C"
// becomes "B"; if the user left "A" alone, the fresh "C" stays.
void OrivexFormsFactory::carryInput(QObject* previous, const QVariantMap& previousComponent, QObject* fresh) {
    // Equal meta objects mean exactly the same class, which the static_casts below rely on. A
    // component that changed its kind therefore carries nothing over.
    if (!previous || !fresh || previous == fresh || previous->metaObject() != fresh->metaObject())
        return;
    OrivexComponent earlier;
    earlier.id = QUuid::fromString(previousComponent.value(QStringLiteral("id")).toString());
    earlier.definition = previousComponent.value(QStringLiteral("definition")).toString();
    earlier.properties = previousComponent.value(QStringLiteral("properties")).toMap();
    // What the earlier state started with: input is what differs from it.
    const std::unique_ptr<QObject> start(inputModel(earlier, -1));
    // The earlier map may yield no model or one of another class. There is then no baseline to
    // tell input from a preset, so nothing is carried.
    if (!start || start->metaObject() != previous->metaObject())
        return;
    // Clearing a field counts as input: a start of "Ann" emptied by the user carries the empty
    // text over.
    if (auto* text = qobject_cast<OrivexEditTextViewModel*>(fresh)) {
        const auto* before = static_cast<OrivexEditTextViewModel*>(previous);
        if (before->value() != static_cast<OrivexEditTextViewModel*>(start.get())->value())
            text->setValue(before->value());
    } else if (auto* check = qobject_cast<OrivexCheckboxViewModel*>(fresh)) {
        const auto* before = static_cast<OrivexCheckboxViewModel*>(previous);
        if (before->isChecked() != static_cast<OrivexCheckboxViewModel*>(start.get())->isChecked())
            check->setIsChecked(before->isChecked());
    } else if (auto* radio = qobject_cast<OrivexRadioGroupViewModel*>(fresh)) {
        // A changed choice is carried only if the fresh options still contain its id. Otherwise
        // the fresh model keeps its own selection, and droppedChoiceKeys() can report the lost
        // one.
        const QString& chosen = static_cast<OrivexRadioGroupViewModel*>(previous)->selectedListItemId();
        const auto& options = radio->listItems();
        if (chosen != static_cast<OrivexRadioGroupViewModel*>(start.get())->selectedListItemId() &&
            std::any_of(options.cbegin(), options.cend(),
                        [&](const auto& option) { return option.id == chosen; }))
            radio->setSelectedListItemId(chosen);
    } else if (auto* buttons = qobject_cast<OrivexButtonChoiceViewModel*>(fresh)) {
        // Same rule as for radio groups: the choice must differ from the start and still be among
        // the fresh items.
        const QString& chosen = static_cast<OrivexButtonChoiceViewModel*>(previous)->selectedItemId();
        const auto& items = buttons->items();
        if (chosen != static_cast<OrivexButtonChoiceViewModel*>(start.get())->selectedItemId() &&
            std::any_of(items.cbegin(), items.cend(), [&](const auto& item) { return item.id == chosen; }))
            buttons->setSelectedItemId(chosen);
    } else if (auto* date = qobject_cast<OrivexDateTimeModalViewModel*>(fresh)) {
        // There is no option list to check against, so a difference from the starting value is
        // enough.
        const auto* before = static_cast<OrivexDateTimeModalViewModel*>(previous);
        if (before->value() != static_cast<OrivexDateTimeModalViewModel*>(start.get())->value())
            date->setValue(before->value());
    } else if (auto* moment = qobject_cast<KestrinDateTimeCompositeViewModel*>(fresh)) {
        const auto* before = static_cast<KestrinDateTimeCompositeViewModel*>(previous);
        const auto* started = static_cast<KestrinDateTimeCompositeViewModel*>(start.get());
        {
            // The fields' choices are carried as they are: the combined value
            // is carried next, not merged from them.
            const QSignalBlocker dateFixed(moment->dateViewModel());
            // Both blockers last until the end of this block, so signals are on again before the
            // combined value is set below.
            const QSignalBlocker timeFixed(moment->timeViewModel());
            if (before->dateViewModel()->value() != started->dateViewModel()->value())
                moment->dateViewModel()->setValue(before->dateViewModel()->value());
            if (before->timeViewModel()->value() != started->timeViewModel()->value())
                moment->timeViewModel()->setValue(before->timeViewModel()->value());
        }
        // Must come after the inner values: it sets the combined value from the earlier model
        // itself, so a date picked without a time yet does not have to be merged into one.
        if (before->value() != started->value())
            moment->setValue(before->value());
    }
}

// Lists the form data keys that belonged to a choice the fresh model cannot show any more. With
// "b" chosen earlier and only "a" and "c" offered now, these are the keys of the entries for "b";
// if "b" is still offered, the list is empty. Unlike carryInput(), it does not compare with the
// starting value, so a preset choice counts as well.
QStringList OrivexFormsFactory::droppedChoiceKeys(QObject* previous, QObject* fresh) {
    if (!previous || !fresh || previous == fresh || previous->metaObject() != fresh->metaObject())
        return {};
    if (auto* radio = qobject_cast<OrivexRadioGroupViewModel*>(fresh)) {
        const auto* before = static_cast<OrivexRadioGroupViewModel*>(previous);
        const QString& chosen = before->selectedListItemId();
        const auto& options = radio->listItems();
        // An empty id means no choice was made, so nothing can have been dropped.
        if (chosen.isEmpty() || std::any_of(options.cbegin(), options.cend(),
                                            [&](const auto& option) { return option.id == chosen; }))
            return {};
        // The earlier model is asked because the fresh one has no option with this id.
        return before->formDataEntries(chosen).keys();
    }
    if (auto* buttons = qobject_cast<OrivexButtonChoiceViewModel*>(fresh)) {
        const auto* before = static_cast<OrivexButtonChoiceViewModel*>(previous);
        const QString& chosen = before->selectedItemId();
        const auto& items = buttons->items();
        if (chosen.isEmpty() ||
            std::any_of(items.cbegin(), items.cend(), [&](const auto& item) { return item.id == chosen; }))
            return {};
        return before->formDataEntries(chosen).keys();
    }
    // Other inputs have no options that could disappear, so they never drop a key.
    return {};
}

// For callers that have only a definition and its properties; the component is built with a null
// id.
QObject* OrivexFormsFactory::inputModel(const QString& definition, const QVariantMap& properties,
                                        int position, QObject* parent) const {
    return owned(inputModel(OrivexComponent{QUuid(), definition, properties, {}}, position, parent), parent);
}

// Takes the whole component as a map. A missing or malformed id becomes a null QUuid and does not
// stop the model from being built.
QObject* OrivexFormsFactory::inputModelForComponent(const QVariantMap& component, int position,
                                                    QObject* parent) const {
    OrivexComponent value;
    value.id = QUuid::fromString(component.value(QStringLiteral("id")).toString());
    value.definition = component.value(QStringLiteral("definition")).toString();
    value.properties = component.value(QStringLiteral("properties")).toMap();
    return owned(inputModel(value, position, parent), parent);
}

// Returns nullptr when the form cannot be read or the form id is not a string.
OrivexFormViewModel* OrivexFormsFactory::formViewModel(const QVariantMap& properties, QObject* parent) const {
    std::optional<ZorbForm> form = readForm(properties.value(QStringLiteral("form")), loggerOf(m_engine));
    const QVariant formId = properties.value(QStringLiteral("formId"));
    // Only an "isPartialResult" that is present and true silences the message below; an absent
    // flag counts as a finished state. A decoding error has already been logged by readForm() at
    // this point.
    if (!form || formId.typeId() != QMetaType::QString) {
        // A streamed state that may still be cut has not failed yet.
        if (ComponentInputs::boolProperty(properties, QStringLiteral("isPartialResult")) != true)
            log(QStringLiteral("Unable to create form: missing form data or formId"));
        return nullptr;
    }
    // Pre-chat forms show localized texts in place of those they arrived with. This has to happen
    // before the model takes the form, because its headerText property is declared CONSTANT and
    // QML will not read it again on a change.
    if (form->type == ZorbFormType::preChat) {
        form->title = OriVexLocalization::localized(QStringLiteral("QX_PRE_CHAT_FORM_TITLE"));
        form->description = OriVexLocalization::localized(QStringLiteral("QX_PRE_CHAT_FORM_MESSAGE"));
    }
    auto* model = new OrivexFormViewModel(std::move(*form), formId.toString(), {}, {}, parent);
    owned(model, parent);
    return model;
}

OrivexActionInfo* OrivexFormsFactory::actionInfo(const QVariantMap& fields, const QJSValue& action) const {
    using ComponentInputs::stringProperty;
    std::optional<OrivexImage> image;
    // The part after the last slash names the glyph, so "standard/account" gives "account" and a
    // name without a slash is used whole. Only the "utility/" group keeps its prefix, in camel
    // case.
    if (const auto icon = stringProperty(fields, QStringLiteral("iconName")); icon && !icon->isEmpty()) {
        // "utility/edit" is the glyph "utilityEdit".
        QString glyph = icon->section(QLatin1Char('/'), -1);
        if (icon->startsWith(QLatin1String("utility/")) && !glyph.isEmpty())
            glyph = QStringLiteral("utility") + glyph.left(1).toUpper() + glyph.mid(1);
        image = OrivexGlyphImage{glyph, QColor(), 20};
    }
    std::optional<QColor> background;
    // A color text that cannot be parsed leaves the background unset, the same as a missing one.
    if (const auto color = stringProperty(fields, QStringLiteral("imageBackgroundColor"))) {
        const QColor parsed = QColor::fromString(*color);
        if (parsed.isValid())
            background = parsed;
    }
    OrivexActionInfo::Action run;
    // Without a callable value the action stays empty. The lambda holds its own copy of the
    // QJSValue, which keeps the function alive as long as the action. A script exception comes
    // back as an error result and not as a C++ exception, so it has to be checked for here.
    if (action.isCallable()) {
        run = [action]() mutable {
            const QJSValue result = action.call();
            if (result.isError())
                qCWarning(lcOrivexForms).noquote() << "Action line failed:" << result.toString();
        };
    }
    auto* info = new OrivexActionInfo(
        QUuid::createUuid(), stringProperty(fields, QStringLiteral("title")).value_or(QString()),
        stringProperty(fields, QStringLiteral("subtitle")), image,
        stringProperty(fields, QStringLiteral("iconUrl")), background,
        ComponentInputs::boolProperty(fields, QStringLiteral("isExternalLink")).value_or(false),
        stringProperty(fields, QStringLiteral("actionName")),
        stringProperty(fields, QStringLiteral("accessibilityButtonLabel")), std::move(run));
    // The object has no parent, so the JavaScript engine is made responsible for deleting it.
    QQmlEngine::setObjectOwnership(info, QQmlEngine::JavaScriptOwnership);
    return info;
}

// Prefers the title in a secure form's metadata, then the form's own title, then a localized
// default. The default also covers a form that cannot be read, so the result does not show whether
// reading worked. A pre-chat form keeps its own title here, unlike in formViewModel().
QString OrivexFormsFactory::formLinkTitle(const QVariantMap& properties) const {
    const std::optional<ZorbForm> form =
        readForm(properties.value(QStringLiteral("form")), loggerOf(m_engine));
    if (form && form->type == ZorbFormType::secure && form->secureFormMetadata)
        return form->secureFormMetadata->formTitle.title;
    if (form && form->title)
        return *form->title;
    return OriVexLocalization::localized(QStringLiteral("QX_SECURE_FORM_TITLE"));
}

// Checks the form first because formLinkTitle() would hide a failure behind its default title.
// Failures go to the given logger, as the temporary factory has no engine to find one by.
std::optional<QString> OrivexFormsFactory::formLinkTitleIfReadable(const QVariantMap& properties,
                                                                   const Kestrin::LoggerPtr& logger) {
    if (!readForm(properties.value(QStringLiteral("form")), logger))
        return std::nullopt;
    return OrivexFormsFactory(nullptr).formLinkTitle(properties);
}

// Builds the sheet's QML holder and returns the component in its "content" property. On success
// `formData` owns the holder and the holder owns the view model, so both last until the form data
// is destroyed. Each failure returns nullptr and leaves no new object behind.
QQmlComponent* OrivexFormsFactory::formSheetContent(QQmlEngine& engine, const QVariantMap& formLinkProperties,
                                                    ChatMessageFormData* formData) {
    if (!formData)
        return nullptr;
    OrivexFormsFactory factory(nullptr);
    factory.m_engine = &engine;
    // Parented to the form data for now, which also keeps owned() from giving the model to the
    // JavaScript engine.
    OrivexFormViewModel* viewModel = factory.formViewModel(formLinkProperties, formData);
    if (!viewModel)
        return nullptr;
    QQmlComponent holderComponent(&engine,
                                  QUrl(QStringLiteral("qrc:/Orivex/Forms/OrivexFormSheetContent.qml")));
    QObject* holder = holderComponent.isReady()
                          ? holderComponent.createWithInitialProperties(
                                {{QStringLiteral("formData"), QVariant::fromValue(formData)},
                                 {QStringLiteral("formViewModel"), QVariant::fromValue(viewModel)}})
                          : nullptr;
    // The view model still belongs to the form data here and would stay until that is destroyed,
    // so it is deleted explicitly.
    if (!holder) {
        factory.log(QStringLiteral("Unable to build the form sheet: ") + holderComponent.errorString());
        delete viewModel;
        return nullptr;
    }
    // C++ ownership keeps the garbage collector away from the holder, whose lifetime now follows
    // the form data.
    QQmlEngine::setObjectOwnership(holder, QQmlEngine::CppOwnership);
    holder->setParent(formData);
    // Moving the model under the holder ties the two together, so deleting the holder below also
    // deletes the model.
    viewModel->setParent(holder);
    auto* content = holder->property("content").value<QQmlComponent*>();
    if (!content) {
        factory.log(QStringLiteral("Unable to build the form sheet: no content"));
        delete holder;
        return nullptr;
    }
    return content;
}

} // namespace Orivex
