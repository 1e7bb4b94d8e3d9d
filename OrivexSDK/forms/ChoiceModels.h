#pragma once

#include "core/OrivexMessage.h"
#include "forms/ChatMessageFormData.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace Orivex {

// --- checkbox ----------------------------------------------------------------

// The state of the shared checkbox widget. Every store into `isChecked`, also
// of the value already held, announces it and then calls `inputCallback`.
class KestrinCheckboxViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString label READ labelText WRITE setLabelText NOTIFY labelChanged)
    Q_PROPERTY(bool hasLabel READ hasLabel NOTIFY labelChanged)
    Q_PROPERTY(bool isRequired READ isRequired WRITE setIsRequired NOTIFY isRequiredChanged)
    Q_PROPERTY(bool showBorder READ showBorder WRITE setShowBorder NOTIFY showBorderChanged)
    Q_PROPERTY(bool isChecked READ isChecked WRITE setIsChecked NOTIFY isCheckedChanged)

public:
    using InputCallback = std::function<void(bool)>;

    explicit KestrinCheckboxViewModel(QObject* parent = nullptr);
    KestrinCheckboxViewModel(QString value, std::optional<QString> label, bool isRequired, bool showBorder,
                             InputCallback inputCallback, bool isChecked, QObject* parent = nullptr);

    const QString& value() const { return m_value; }
    void setValue(const QString& value);
    const std::optional<QString>& label() const { return m_label; }
    QString labelText() const { return m_label.value_or(QString()); }
    void setLabelText(const QString& label);
    bool hasLabel() const { return m_label.has_value(); }
    bool isRequired() const { return m_isRequired; }
    void setIsRequired(bool value);
    bool showBorder() const { return m_showBorder; }
    void setShowBorder(bool value);
    bool isChecked() const { return m_isChecked; }
    void setIsChecked(bool checked);
    InputCallback inputCallback;

Q_SIGNALS:
    void valueChanged();
    void labelChanged();
    void isRequiredChanged();
    void showBorderChanged();
    void isCheckedChanged();
    // After inputCallback, on every store into isChecked.
    void inputStored(bool checked);

private:
    QString m_value;
    std::optional<QString> m_label;
    bool m_isRequired = false;
    bool m_showBorder = true;
    bool m_isChecked = false;
};

// The model of a "marvane/checkBox" component: writes its state under `name`.
class OrivexCheckboxViewModel : public Orivex::KestrinCheckboxViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the component view provider")

public:
    using KestrinCheckboxViewModel::KestrinCheckboxViewModel;

    std::optional<QString> name;
    std::optional<QString> esType;
    std::optional<QString> esProperty;
    bool initializedChecked = false;

    // One entry (the Bool state) when name and record type are present.
    FormDataEntries formDataEntries() const;
    Q_INVOKABLE void writeEntry(Orivex::ChatMessageFormData* formData) const;

    // "name", "esType", "property", "label" when texts; the initial state from
    // "checked" when a Bool, else the replied value when a Bool, else false;
    // "required" when a Bool; bordered; no heading.
    static OrivexCheckboxViewModel* fromComponent(const OrivexComponent& component,
                                                  QObject* parent = nullptr);
};

// --- radio group ---------------------------------------------------------------

// One option: `id` is answered, `header` shown. A malformed element becomes an
// option whose id and header are both its description.
struct OrivexSingleSelectionListField {
    QString id;
    QString header;

    explicit OrivexSingleSelectionListField(const QVariant& listItem);
    OrivexSingleSelectionListField(QString id_, QString header_)
        : id(std::move(id_))
        , header(std::move(header_)) {}
    bool operator==(const OrivexSingleSelectionListField&) const = default;
};

class OrivexRadioGroupViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the component view provider")
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QVariantList listItems READ listItemsVariant CONSTANT)
    Q_PROPERTY(QString selectedListItemId READ selectedListItemId WRITE setSelectedListItemId NOTIFY
                   selectedListItemIdChanged)
    Q_PROPERTY(QString name READ nameText CONSTANT)

public:
    using SelectionHandler = std::function<void(const QString&)>;

    OrivexRadioGroupViewModel(QString label, QList<OrivexSingleSelectionListField> listItems,
                              SelectionHandler onSelectionChange, std::optional<QString> name,
                              std::optional<QString> esType, std::optional<QString> esProperty,
                              QString selectedListItemId, QObject* parent = nullptr);

    const QString& label() const { return m_label; }
    const QList<OrivexSingleSelectionListField>& listItems() const { return m_listItems; }
    QVariantList listItemsVariant() const;
    const std::optional<QString>& name() const { return m_name; }
    QString nameText() const { return m_name.value_or(QString()); }
    const std::optional<QString>& esType() const { return m_esType; }
    const std::optional<QString>& esProperty() const { return m_esProperty; }
    const QString& selectedListItemId() const { return m_selectedListItemId; }
    // Announces every assignment, then tells onSelectionChange.
    void setSelectedListItemId(const QString& id);

    FormDataEntries formDataEntries(const QString& selectedId) const;

    // The view's tap: ignored while the form data is read-only or the choice
    // confirmed; otherwise selects `id` and merges its entry.
    Q_INVOKABLE void select(const QString& id, Orivex::ChatMessageFormData* formData);

    // From the component's properties: options from "value", heading from
    // "label", selection from the replied value, "esType" and "property";
    // the key is "name" when it is a non-empty text, else a key derived from
    // the component id and its position (stable across rebuilds).
    static OrivexRadioGroupViewModel* fromComponent(const OrivexComponent& component, int position,
                                                    QObject* parent = nullptr);

Q_SIGNALS:
    void selectedListItemIdChanged();

private:
    QString m_label;
    QList<OrivexSingleSelectionListField> m_listItems;
    SelectionHandler m_onSelectionChange;
    std::optional<QString> m_name;
    std::optional<QString> m_esType;
    std::optional<QString> m_esProperty;
    QString m_selectedListItemId;
};

// --- button choice -------------------------------------------------------------

struct OrivexButtonItem {
    QString id;
    QString title;

    explicit OrivexButtonItem(const QVariant& listItem);
    OrivexButtonItem(QString id_, QString title_)
        : id(std::move(id_))
        , title(std::move(title_)) {}
    // Two items are the same choice when their ids are equal, whatever
    // their titles.
    bool operator==(const OrivexButtonItem& other) const { return id == other.id; }
};

class OrivexButtonChoiceViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the component view provider")
    Q_PROPERTY(QVariantList items READ itemsVariant CONSTANT)
    Q_PROPERTY(
        QString selectedItemId READ selectedItemId WRITE setSelectedItemId NOTIFY selectedItemIdChanged)
    Q_PROPERTY(bool hasSelectedItem READ hasSelectedItem NOTIFY selectedItemIdChanged)
    Q_PROPERTY(QString selectedItemTitle READ selectedItemTitle NOTIFY selectedItemIdChanged)
    Q_PROPERTY(bool tapRunning READ tapRunning NOTIFY tapRunningChanged)

public:
    OrivexButtonChoiceViewModel(QList<OrivexButtonItem> items, std::optional<QString> name,
                                std::optional<QString> esType, std::optional<QString> esProperty,
                                QString selectedItemId, QObject* parent = nullptr);

    const QList<OrivexButtonItem>& items() const { return m_items; }
    QVariantList itemsVariant() const;
    const std::optional<QString>& name() const { return m_name; }
    const QString& selectedItemId() const { return m_selectedItemId; }
    void setSelectedItemId(const QString& id);
    std::optional<OrivexButtonItem> selectedItem() const;
    bool hasSelectedItem() const { return selectedItem().has_value(); }
    QString selectedItemTitle() const;

    // One entry under `name` (the record type defaults to the empty text);
    // empty without a name.
    FormDataEntries formDataEntries(const QString& selectedId) const;
    // Merges the entry of `id` into the form data (shown-with-selection and
    // confirmed layouts).
    Q_INVOKABLE void mergeEntry(const QString& id, Orivex::ChatMessageFormData* formData) const;

    // A tap on a pill: ignored while the form data is read-only or while an
    // answer of the same message is still being sent (so a double tap sends
    // once); otherwise selects, merges and awaits the form data's onSubmit.
    QCoro::Task<> tap(QString id, QPointer<ChatMessageFormData> formData);
    Q_INVOKABLE void tapItem(const QString& id, Orivex::ChatMessageFormData* formData);
    bool tapRunning() const { return m_tapRunning; }

    // The common pill width: the widest title in the system font at 14 pt
    // semibold plus 52, at least 205, at most screenWidth - 64.
    Q_INVOKABLE qreal uniformWidth(qreal screenWidth) const;

    static OrivexButtonChoiceViewModel* fromComponent(const OrivexComponent& component,
                                                      QObject* parent = nullptr);

Q_SIGNALS:
    void selectedItemIdChanged();
    void tapRunningChanged();

private:
    QList<OrivexButtonItem> m_items;
    std::optional<QString> m_name;
    std::optional<QString> m_esType;
    std::optional<QString> m_esProperty;
    QString m_selectedItemId;
    bool m_tapRunning = false;
};

} // namespace Orivex
