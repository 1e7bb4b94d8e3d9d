/*
 * Builds an image carousel from component properties and keeps track of which card is chosen. Raw
 * list elements are turned into items that each have an id, and the selection is held as such an
 * id, not as an index, so the index and the selected item are looked up again on each call.
 * Recording turns an id into a form data entry and merges it into the message's form data; this is
 * a separate step from changing the selection, and neither triggers the other here.
 */
#include "components/OrivexCarouselViewModel.h"

#include "forms/ComponentInputs.h"

#include "components/LinkModel.h"
#include "forms/ChatMessageFormData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>

#include <cmath>

namespace Orivex {

namespace {

// Text is returned unchanged, maps and lists become compact JSON, and other values use their plain
// string form.
QString describe(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    return value.toString();
}

} // namespace

// Falls through to the description at the end as soon as one required part is missing. The number
// 7, for example, becomes an item with id "7" and title "7". Equal elements that end up there
// share one id.
OrivexCarouselItem OrivexCarouselItem::fromValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        const auto id = ComponentInputs::stringProperty(map, QStringLiteral("id"));
        const QVariant data = map.value(QStringLiteral("data"));
        if (id && data.typeId() == QMetaType::QVariantMap) {
            const QVariantMap dataMap = data.toMap();
            if (const auto title = ComponentInputs::stringProperty(dataMap, QStringLiteral("title"))) {
                OrivexCarouselItem item{
                    *id, *title,
                    ComponentInputs::stringProperty(dataMap, QStringLiteral("imageName")).value_or(QString()),
                    std::nullopt};
                // An image URL that does not parse only leaves the item without an image; the item
                // itself is kept.
                if (const auto url = ComponentInputs::stringProperty(dataMap, QStringLiteral("imageURL"))) {
                    const QUrl parsed(*url, QUrl::StrictMode);
                    if (parsed.isValid() && !parsed.isEmpty())
                        item.imageURL = parsed;
                }
                return item;
            }
        }
    }
    const QString description = describe(value);
    return {description, description, QString(), std::nullopt};
}

OrivexCarouselViewModel::OrivexCarouselViewModel(QString label, QList<OrivexCarouselItem> items,
                                                 std::optional<QString> name, std::optional<QString> esType,
                                                 std::optional<QString> esProperty, QString selectedItemId,
                                                 QObject* parent)
    : QObject(parent)
    , m_label(std::move(label))
    , m_items(std::move(items))
    , m_name(std::move(name))
    , m_esType(std::move(esType))
    , m_esProperty(std::move(esProperty))
    , m_selectedItemId(std::move(selectedItemId)) {}

OrivexCarouselViewModel* OrivexCarouselViewModel::fromComponent(const QVariantMap& properties,
                                                                const QVariant& repliedValue,
                                                                QObject* parent) {
    QList<OrivexCarouselItem> items;
    const QVariant value = properties.value(QStringLiteral("value"));
    // Anything but a list leaves the carousel empty, which is a valid model and not a failure.
    if (value.typeId() == QMetaType::QVariantList)
        for (const QVariant& element : value.toList())
            items.append(OrivexCarouselItem::fromValue(element));
    QString selected;
    // The replied id is not compared with the items, so a reply that matches no card is kept and
    // gives a selected index of -1.
    if (repliedValue.typeId() == QMetaType::QString && !repliedValue.toString().isEmpty())
        selected = repliedValue.toString();
    else if (!items.isEmpty())
        selected = items.first().id;
    return new OrivexCarouselViewModel(
        ComponentInputs::stringProperty(properties, QStringLiteral("title")).value_or(QString()), items,
        ComponentInputs::stringProperty(properties, QStringLiteral("name")),
        ComponentInputs::stringProperty(properties, QStringLiteral("esType")),
        ComponentInputs::stringProperty(properties, QStringLiteral("property")), selected, parent);
}

// An item with no image, or with one that may not be fetched, gets an empty URL, so the key is
// present for each card.
QVariantList OrivexCarouselViewModel::itemValues() const {
    QVariantList values;
    for (const OrivexCarouselItem& item : m_items)
        values.append(QVariantMap{{QStringLiteral("id"), item.id},
                                  {QStringLiteral("title"), item.title},
                                  {QStringLiteral("imageUrl"),
                                   item.imageURL ? LinkModel::fetchableImageUrl(*item.imageURL) : QUrl()}});
    return values;
}

// The new id is stored before the signal goes out, so handlers read the new selection. Setting the
// same id again emits nothing, which keeps two-way bindings from looping.
void OrivexCarouselViewModel::setSelectedItemId(const QString& id) {
    const bool changed = id != m_selectedItemId;
    m_selectedItemId = id;
    if (changed)
        Q_EMIT selectedItemIdChanged();
}

// With duplicate ids the first match wins, so a later card with the same id is never reported as
// the selected one.
int OrivexCarouselViewModel::selectedIndex() const {
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).id == m_selectedItemId)
            return static_cast<int>(i);
    return -1;
}

std::optional<OrivexCarouselItem> OrivexCarouselViewModel::selectedItem() const {
    const int index = selectedIndex();
    if (index < 0)
        return std::nullopt;
    return m_items.at(index);
}

QHash<QString, OrivexService::SourceTypeMessage>
OrivexCarouselViewModel::formDataEntries(const QString& selectedId) const {
    if (!m_name || !m_esType)
        return {};
    // An id that cannot be converted is recorded as an explicit null, so the entry still exists
    // under the name.
    const auto value = OrivexService::JSEncodableValue::from(selectedId);
    return {{*m_name, OrivexService::SourceTypeMessage(
                          *m_esType, m_esProperty, value.value_or(OrivexService::JSEncodableValue::null()))}};
}

// Writes to the form data only and leaves the current selection as it was. An object of another
// type, a null one, or a carousel without items makes this a no-op, even when an id is passed.
void OrivexCarouselViewModel::record(QObject* object, const QString& id) const {
    auto* formData = qobject_cast<ChatMessageFormData*>(object);
    if (!formData || m_items.isEmpty())
        return;
    const QString chosen =
        !id.isEmpty() ? id : (!m_selectedItemId.isEmpty() ? m_selectedItemId : m_items.first().id);
    QVariantMap entries;
    const auto produced = formDataEntries(chosen);
    for (auto it = produced.cbegin(); it != produced.cend(); ++it)
        entries.insert(it.key(), QVariant::fromValue(it.value()));
    // Without a name or an esType nothing was produced, and the form data is left untouched.
    if (!entries.isEmpty())
        formData->mergeEntries(entries);
}

int OrivexCarouselViewModel::indexForOffset(double offset, double sideInset, double pitch, int count) {
    // Guards the division, and also the clamp below, whose upper bound would drop under its lower
    // bound with no items.
    if (count <= 0 || pitch <= 0)
        return -1;
    // With inset 20, pitch 100 and offset -230 this is 250 / 100 = 2.5, rounded to 3; with three
    // items the clamp brings it down to index 2. Clamping happens before the cast, so a far
    // overscroll cannot exceed the range of int.
    const double raw = std::round((sideInset - offset) / pitch);
    return static_cast<int>(std::clamp(raw, 0.0, static_cast<double>(count - 1)));
}

QObject* CarouselModels::make(const ComponentItem& component) const {
    const QVariantMap& properties = component.properties;
    // Replies come as agent-service records or in their map form.
    auto* model = OrivexCarouselViewModel::fromComponent(
        properties, ComponentInputs::repliedValue(OrivexComponent{QUuid(), QString(), properties, {}}));
    // Created without a parent, the model lives as long as script refers to it.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

} // namespace Orivex
