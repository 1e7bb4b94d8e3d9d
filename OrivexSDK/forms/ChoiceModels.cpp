/*
 * Builds the QML models of the checkbox, radio group and button choice from a component's property
 * map, and turns the user's choice back into form-data entries. The fromComponent factories read
 * options and an earlier answer through ComponentInputs; setters then change the state and signal
 * it, and formDataEntries wraps an answer in a SourceTypeMessage under the model's name. The
 * models keep no form data as a member: the caller passes it in, and null is tolerated. The button
 * choice also submits, holding the form data's submission from tryBeginSubmission to
 * endSubmission.
 */
#include "forms/ChoiceModels.h"

#include "forms/ComponentInputs.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>

namespace Orivex {

using OrivexService::JSEncodableValue;
using OrivexService::SourceTypeMessage;

namespace {

// "id" text and "data" map with a "title" text; nothing otherwise.
std::optional<std::pair<QString, QString>> readOption(const QVariant& element) {
    // The type must match exactly, without QVariant's conversions. A bare string or any other
    // shape returns nothing, and the callers then fall back to ComponentInputs::describe.
    if (element.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = element.toMap();
    const QVariant id = map.value(QStringLiteral("id"));
    const QVariant data = map.value(QStringLiteral("data"));
    // A numeric id is refused here, although toString would convert it. A missing key gives an
    // invalid QVariant, which fails the same test.
    if (id.typeId() != QMetaType::QString || data.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant title = data.toMap().value(QStringLiteral("title"));
    if (title.typeId() != QMetaType::QString)
        return std::nullopt;
    return std::make_pair(id.toString(), title.toString());
}

// A missing or differently typed property gives an empty list, so the model simply has no options.
QVariantList listProperty(const QVariantMap& properties, const QString& key) {
    const QVariant value = properties.value(key);
    if (value.typeId() == QMetaType::QVariantList)
        return value.toList();
    // QStringList is its own metatype and would fail the test above. Its texts are not option
    // maps, so "Red" later becomes an option with both id and label "Red".
    if (value.typeId() == QMetaType::QStringList) {
        QVariantList result;
        for (const QString& text : value.toStringList())
            result.append(text);
        return result;
    }
    return {};
}

// Option ids are texts, so a reply of another type counts as no selection. The empty result
// matches no option unless one has an empty id.
QString selectionFromReplied(const OrivexComponent& component) {
    const QVariant replied = ComponentInputs::repliedValue(component);
    return replied.typeId() == QMetaType::QString ? replied.toString() : QString();
}

// When the id cannot be encoded the answer becomes null, so the entry still exists under its name.
JSEncodableValue answerOf(const QString& id) {
    return JSEncodableValue::from(id).value_or(JSEncodableValue::null());
}

} // namespace

// --- checkbox ------------------------------------------------------------------

KestrinCheckboxViewModel::KestrinCheckboxViewModel(QObject* parent)
    : QObject(parent) {}

// The initial state goes straight into the members: no signal is sent and inputCallback does not
// run during construction.
KestrinCheckboxViewModel::KestrinCheckboxViewModel(QString value, std::optional<QString> label,
                                                   bool isRequired, bool showBorder,
                                                   InputCallback inputCallback_, bool isChecked,
                                                   QObject* parent)
    : QObject(parent)
    , inputCallback(std::move(inputCallback_))
    , m_value(std::move(value))
    , m_label(std::move(label))
    , m_isRequired(isRequired)
    , m_showBorder(showBorder)
    , m_isChecked(isChecked) {}

void KestrinCheckboxViewModel::setValue(const QString& value) {
    if (m_value == value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
}

// There is no equality check, because setting an empty text on an absent label leaves labelText()
// as it was but turns hasLabel() true, and both properties notify through labelChanged.
void KestrinCheckboxViewModel::setLabelText(const QString& label) {
    m_label = label;
    Q_EMIT labelChanged();
}

void KestrinCheckboxViewModel::setIsRequired(bool value) {
    if (m_isRequired == value)
        return;
    m_isRequired = value;
    Q_EMIT isRequiredChanged();
}

void KestrinCheckboxViewModel::setShowBorder(bool value) {
    if (m_showBorder == value)
        return;
    m_showBorder = value;
    Q_EMIT showBorderChanged();
}

void KestrinCheckboxViewModel::setIsChecked(bool checked) {
    m_isChecked = checked;
    Q_EMIT isCheckedChanged();
    // An empty std::function throws when called, hence the test. The member is passed rather than
    // the parameter, so if a slot of isCheckedChanged stores again, the callback gets the latest
    // state.
    if (inputCallback)
        inputCallback(m_isChecked);
    Q_EMIT inputStored(m_isChecked);
}

FormDataEntries OrivexCheckboxViewModel::formDataEntries() const {
    if (!name || !esType)
        return {};
    // An unchecked box is written as an explicit false, not left out.
    return {{*name, SourceTypeMessage(*esType, esProperty, JSEncodableValue::boolean(isChecked()))}};
}

void OrivexCheckboxViewModel::writeEntry(ChatMessageFormData* formData) const {
    if (formData)
        formData->mergeEntries(toVariantEntries(formDataEntries()));
}

OrivexCheckboxViewModel* OrivexCheckboxViewModel::fromComponent(const OrivexComponent& component,
                                                                QObject* parent) {
    using namespace ComponentInputs;
    const QVariantMap& properties = component.properties;
    bool checked = false;
    // A given "checked" wins over the reply even when it is false: checked=false with a replied
    // true starts unchecked.
    if (const std::optional<bool> given = boolProperty(properties, QStringLiteral("checked"))) {
        checked = *given;
    } else {
        const QVariant replied = repliedValue(component);
        // toBool would also convert numbers and texts, so the type is tested first and other
        // replies leave the box unchecked.
        if (replied.typeId() == QMetaType::Bool)
            checked = replied.toBool();
    }
    // The "label" property fills the `value` parameter, and the `label` parameter stays absent, so
    // hasLabel() is false for these models.
    auto* model = new OrivexCheckboxViewModel(
        stringProperty(properties, QStringLiteral("label")).value_or(QString()), std::nullopt,
        boolProperty(properties, QStringLiteral("required")).value_or(false), true, [](bool) {}, checked,
        parent);
    model->name = stringProperty(properties, QStringLiteral("name"));
    model->esType = stringProperty(properties, QStringLiteral("esType"));
    model->esProperty = stringProperty(properties, QStringLiteral("property"));
    // setIsChecked does not touch this copy, so it still tells the starting state after the user
    // has toggled the box.
    model->initializedChecked = checked;
    return model;
}

// --- radio group -----------------------------------------------------------------

OrivexSingleSelectionListField::OrivexSingleSelectionListField(const QVariant& listItem) {
    // For example {id: "a", data: {title: "Blue"}} gives id "a" and header "Blue".
    if (const auto option = readOption(listItem)) {
        id = option->first;
        header = option->second;
    } else {
        id = header = ComponentInputs::describe(listItem);
    }
}

// The selected id is taken as given and not looked up in the list, so it may name no option.
OrivexRadioGroupViewModel::OrivexRadioGroupViewModel(
    QString label, QList<OrivexSingleSelectionListField> listItems, SelectionHandler onSelectionChange,
    std::optional<QString> name, std::optional<QString> esType, std::optional<QString> esProperty,
    QString selectedListItemId, QObject* parent)
    : QObject(parent)
    , m_label(std::move(label))
    , m_listItems(std::move(listItems))
    , m_onSelectionChange(std::move(onSelectionChange))
    , m_name(std::move(name))
    , m_esType(std::move(esType))
    , m_esProperty(std::move(esProperty))
    , m_selectedListItemId(std::move(selectedListItemId)) {}

// Hands the options to QML as maps with "id" and "header" keys. The property can be CONSTANT
// because the list is not changed after construction.
QVariantList OrivexRadioGroupViewModel::listItemsVariant() const {
    QVariantList result;
    for (const auto& item : m_listItems)
        result.append(QVariantMap{{QStringLiteral("id"), item.id}, {QStringLiteral("header"), item.header}});
    return result;
}

// This changes the selection without recording an answer. A tap has to go through select() to
// reach the form data.
void OrivexRadioGroupViewModel::setSelectedListItemId(const QString& id) {
    m_selectedListItemId = id;
    Q_EMIT selectedListItemIdChanged();
    if (m_onSelectionChange)
        m_onSelectionChange(m_selectedListItemId);
}

// The id is a parameter, so an entry can be built for an option that is not the current selection.
// Without a record type the result is empty, unlike the button choice, which falls back to an
// empty text.
FormDataEntries OrivexRadioGroupViewModel::formDataEntries(const QString& selectedId) const {
    if (!m_name || !m_esType)
        return {};
    return {{*m_name, SourceTypeMessage(*m_esType, m_esProperty, answerOf(selectedId))}};
}

void OrivexRadioGroupViewModel::select(const QString& id, ChatMessageFormData* formData) {
    // Returning before the setter leaves the shown selection unchanged when the tap is refused,
    // also for null form data.
    if (!formData || formData->readOnly() || formData->didConfirmChoice())
        return;
    // The selection comes first, so onSelectionChange runs before the answer is merged.
    setSelectedListItemId(id);
    formData->mergeEntries(toVariantEntries(formDataEntries(id)));
}

OrivexRadioGroupViewModel* OrivexRadioGroupViewModel::fromComponent(const OrivexComponent& component,
                                                                    int position, QObject* parent) {
    using namespace ComponentInputs;
    const QVariantMap& properties = component.properties;
    QList<OrivexSingleSelectionListField> items;
    for (const QVariant& element : listProperty(properties, QStringLiteral("value")))
        items.append(OrivexSingleSelectionListField(element));
    // The handler is left empty because answers travel through select(). entryKey returns a key
    // even for an unnamed component, so m_name is set for models built here.
    return new OrivexRadioGroupViewModel(
        stringProperty(properties, QStringLiteral("label")).value_or(QString()), std::move(items), {},
        entryKey(component, position), stringProperty(properties, QStringLiteral("esType")),
        stringProperty(properties, QStringLiteral("property")), selectionFromReplied(component), parent);
}

// --- button choice -----------------------------------------------------------------

OrivexButtonItem::OrivexButtonItem(const QVariant& listItem) {
    if (const auto option = readOption(listItem)) {
        id = option->first;
        title = option->second;
    } else {
        // Items compare by id, so two malformed elements with the same description count as the
        // same choice.
        id = title = ComponentInputs::describe(listItem);
    }
}

OrivexButtonChoiceViewModel::OrivexButtonChoiceViewModel(QList<OrivexButtonItem> items,
                                                         std::optional<QString> name,
                                                         std::optional<QString> esType,
                                                         std::optional<QString> esProperty,
                                                         QString selectedItemId, QObject* parent)
    : QObject(parent)
    , m_items(std::move(items))
    , m_name(std::move(name))
    , m_esType(std::move(esType))
    , m_esProperty(std::move(esProperty))
    , m_selectedItemId(std::move(selectedItemId)) {}

QVariantList OrivexButtonChoiceViewModel::itemsVariant() const {
    QVariantList result;
    for (const auto& item : m_items)
        result.append(QVariantMap{{QStringLiteral("id"), item.id}, {QStringLiteral("title"), item.title}});
    return result;
}

// Nothing is merged or sent here. hasSelectedItem and selectedItemTitle are computed from this id
// and rely on the same signal to refresh in QML.
void OrivexButtonChoiceViewModel::setSelectedItemId(const QString& id) {
    m_selectedItemId = id;
    Q_EMIT selectedItemIdChanged();
}

// Looks the id up on each call. With duplicate ids the first item wins, and an unknown id gives
// nothing.
std::optional<OrivexButtonItem> OrivexButtonChoiceViewModel::selectedItem() const {
    for (const auto& item : m_items) {
        if (item.id == m_selectedItemId)
            return item;
    }
    return std::nullopt;
}

QString OrivexButtonChoiceViewModel::selectedItemTitle() const {
    const auto item = selectedItem();
    return item ? item->title : QString();
}

FormDataEntries OrivexButtonChoiceViewModel::formDataEntries(const QString& selectedId) const {
    if (!m_name)
        return {};
    return {{*m_name, SourceTypeMessage(m_esType.value_or(QString()), m_esProperty, answerOf(selectedId))}};
}

// Leaves the selection alone and does not test readOnly(); tap() does both itself before calling
// this.
void OrivexButtonChoiceViewModel::mergeEntry(const QString& id, ChatMessageFormData* formData) const {
    if (formData)
        formData->mergeEntries(toVariantEntries(formDataEntries(id)));
}

// The parameters are taken by value because the coroutine outlives the call: a reference to the
// caller's string could dangle after the co_await.
QCoro::Task<> OrivexButtonChoiceViewModel::tap(QString id, QPointer<ChatMessageFormData> formData) {
    // tryBeginSubmission must stay last. It claims the submission, and a return for another reason
    // after it succeeded would leave the claim open.
    if (!formData || formData->readOnly() || !formData->tryBeginSubmission())
        co_return;
    // The model may be destroyed while the submission is awaited. The guarded pointer then turns
    // null, whereas `this` would dangle.
    QPointer<OrivexButtonChoiceViewModel> self(this);
    m_tapRunning = true;
    Q_EMIT tapRunningChanged();
    setSelectedItemId(id);
    // The answer is merged before callOnSubmit, so it is already in the form data when the submit
    // handler runs.
    mergeEntry(id, formData);
    co_await formData->callOnSubmit();
    // Released even when this model is gone, since the form data can outlive it and would
    // otherwise refuse later taps.
    if (formData)
        formData->endSubmission();
    if (self) {
        self->m_tapRunning = false;
        Q_EMIT self->tapRunningChanged();
    }
}

// Lets QML start the coroutine without handling a task. A QCoro task starts at once and keeps
// running after the returned object is dropped.
void OrivexButtonChoiceViewModel::tapItem(const QString& id, ChatMessageFormData* formData) {
    tap(id, QPointer<ChatMessageFormData>(formData));
}

qreal OrivexButtonChoiceViewModel::uniformWidth(qreal screenWidth) const {
    QFont font = QGuiApplication::font();
    // The measured widths hold only for titles drawn in this same size and weight.
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const auto& item : m_items)
        widest = std::max(widest, metrics.horizontalAdvance(item.title));
    const qreal candidate = m_items.isEmpty() ? 52.0 : widest + 20.0 + 32.0;
    // The screen limit is applied last and beats the minimum. A widest title of 100 gives 152,
    // raised to 205; one of 200 gives 252, but on a screen 300 wide it is cut to 236.
    return std::min(screenWidth - 64.0, std::max(205.0, candidate));
}

OrivexButtonChoiceViewModel* OrivexButtonChoiceViewModel::fromComponent(const OrivexComponent& component,
                                                                        QObject* parent) {
    using namespace ComponentInputs;
    const QVariantMap& properties = component.properties;
    QList<OrivexButtonItem> items;
    for (const QVariant& element : listProperty(properties, QStringLiteral("value")))
        items.append(OrivexButtonItem(element));
    // The name is read as it is, without entryKey's derived key, so a component without a "name"
    // produces no entry.
    return new OrivexButtonChoiceViewModel(
        std::move(items), stringProperty(properties, QStringLiteral("name")),
        stringProperty(properties, QStringLiteral("esType")),
        stringProperty(properties, QStringLiteral("property")), selectionFromReplied(component), parent);
}

} // namespace Orivex
