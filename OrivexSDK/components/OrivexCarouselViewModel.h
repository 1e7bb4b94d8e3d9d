#pragma once

#include "agentservice/SourceTypeMessage.h"
#include "components/ComponentItem.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace Orivex {

struct OrivexCarouselItem {
    QString id;
    QString title;
    QString imageName;
    std::optional<QUrl> imageURL;

    // Never fails: an element without a text "id", a map "data" and a text
    // "data"."title" gets its own description as id and title.
    static OrivexCarouselItem fromValue(const QVariant& value);
    bool operator==(const OrivexCarouselItem&) const = default;
};

// The carousel's cards and its one selection; the selection is recorded in
// the message's form data under the component's "name".
class OrivexCarouselViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by OrivexCarouselViewModel.fromComponent")
    Q_PROPERTY(QString label READ label CONSTANT)
    // {"id", "title", "imageUrl"} per card; images only over http(s).
    Q_PROPERTY(QVariantList items READ itemValues CONSTANT)
    Q_PROPERTY(
        QString selectedItemId READ selectedItemId WRITE setSelectedItemId NOTIFY selectedItemIdChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedItemIdChanged)
public:
    OrivexCarouselViewModel(QString label, QList<OrivexCarouselItem> items, std::optional<QString> name,
                            std::optional<QString> esType, std::optional<QString> esProperty,
                            QString selectedItemId, QObject* parent = nullptr);

    // The builder: "title", "value" (a list), "name", "esType", "property";
    // the first selection is the replied value when it is a non-empty text,
    // else the first item's id.
    static OrivexCarouselViewModel* fromComponent(const QVariantMap& properties, const QVariant& repliedValue,
                                                  QObject* parent = nullptr);

    QString label() const { return m_label; }
    const QList<OrivexCarouselItem>& items() const { return m_items; }
    QVariantList itemValues() const;
    QString selectedItemId() const { return m_selectedItemId; }
    void setSelectedItemId(const QString& id);
    int selectedIndex() const;
    std::optional<OrivexCarouselItem> selectedItem() const;

    // One entry under `name` (type esType, property esProperty, the id);
    // empty without a name or an esType.
    QHash<QString, OrivexService::SourceTypeMessage> formDataEntries(const QString& selectedId) const;

    // Records `id` (or the selection, else the first item) in the form data.
    Q_INVOKABLE void record(QObject* formData, const QString& id = QString()) const;
    // The index that the scroll position selects (the side inset and pitch of
    // the row), clamped to the items; -1 without items.
    Q_INVOKABLE static int indexForOffset(double offset, double sideInset, double pitch, int count);

Q_SIGNALS:
    void selectedItemIdChanged();

private:
    QString m_label;
    QList<OrivexCarouselItem> m_items;
    std::optional<QString> m_name;
    std::optional<QString> m_esType;
    std::optional<QString> m_esProperty;
    QString m_selectedItemId;
};

class CarouselModels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QObject* make(const Orivex::ComponentItem& component) const;
};

} // namespace Orivex
