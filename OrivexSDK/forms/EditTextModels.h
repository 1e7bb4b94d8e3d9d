#pragma once

#include "core/OrivexMessage.h"
#include "forms/ChatMessageFormData.h"

#include <QObject>
#include <QRegularExpression>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Orivex {

// The number input's text rule: an optional minus, an integer part without a
// leading zero (a single zero allowed), an optional point and any digits. The
// empty text, "-", "12." and ".5" pass (so a field can hold them while the
// user types); "007", "+1", "1e5" do not.
const QRegularExpression& numericInputPattern();
bool isNumericInput(const QString& text);

// The model of a single-line text or number input of a reply.
class KestrinEditTextViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the component view provider")
    Q_PROPERTY(QString label READ labelText CONSTANT)
    Q_PROPERTY(bool hasLabel READ hasLabel CONSTANT)
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(InputType inputType READ inputType CONSTANT)
    Q_PROPERTY(QString name READ nameText CONSTANT)

public:
    enum class InputType { Text, Number };
    Q_ENUM(InputType)

    KestrinEditTextViewModel(std::optional<QString> label, QString value, std::optional<QString> name,
                             std::optional<QString> esType, std::optional<QString> esProperty,
                             InputType inputType, QObject* parent = nullptr);

    const std::optional<QString>& label() const { return m_label; }
    QString labelText() const { return m_label.value_or(QString()); }
    bool hasLabel() const { return m_label.has_value(); }
    const QString& value() const { return m_value; }
    // Announces every assignment.
    void setValue(const QString& value);
    InputType inputType() const { return m_inputType; }
    QString nameText() const { return name.value_or(QString()); }

    std::optional<QString> name;
    std::optional<QString> esType;
    std::optional<QString> esProperty;

    // The one entry that represents `text` (key `name`): a text input answers
    // the text; a number input an integer, a double (texts with a point, read
    // in the C locale) or null when the text does not read. Empty without a
    // name or a record type.
    FormDataEntries formDataEntries(const QString& text) const;

    // The view's change handler: a number input puts back `previous` when
    // `current` is not numeric; then the entry of the value now held is merged
    // into `formData`.
    Q_INVOKABLE void handleValueChange(const QString& previous, const QString& current,
                                       Orivex::ChatMessageFormData* formData);

Q_SIGNALS:
    void valueChanged();

private:
    std::optional<QString> m_label;
    QString m_value;
    InputType m_inputType;
};

// The model of a "marvane/editText" or "marvane/inputNumber" component.
class OrivexEditTextViewModel : public Orivex::KestrinEditTextViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the component view provider")

public:
    using KestrinEditTextViewModel::KestrinEditTextViewModel;

    FormDataEntries formDataEntries() const { return KestrinEditTextViewModel::formDataEntries(value()); }
    Q_INVOKABLE void writeEntry(Orivex::ChatMessageFormData* formData) const;

    // Builds the model of a text or number component: label, "esType" and
    // "property" when they are texts; the initial text from the replied
    // value, else "value", else empty (a number input keeps only a numeric
    // text); the key from ComponentInputs::entryKey(component, position).
    static OrivexEditTextViewModel* fromComponent(const OrivexComponent& component, int position,
                                                  QObject* parent = nullptr);
};

} // namespace Orivex
