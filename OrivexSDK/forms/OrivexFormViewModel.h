#pragma once

#include "agentservice/ZorbForm.h"
#include "core/OrivexInstrumentation.h"
#include "foundation/KestrinError.h"
#include "logging/Logger.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

class ChatMessageFormData;

// Why a messaging-channel form field failed validation.
class OrivexFormValidationError : public Kestrin::Error {
public:
    enum class Case { missingRequiredField, patternValidationFailed, maxLengthExceeded };

    static OrivexFormValidationError missingRequiredField(QString fieldName);
    static OrivexFormValidationError patternValidationFailed(QString fieldName, QString message);
    static OrivexFormValidationError maxLengthExceeded(QString fieldName, int maxLength);

    Case errorCase() const { return m_case; }
    const QString& fieldName() const { return m_fieldName; }
    // "QX_FORM_VALIDATION_ERROR"; the rule's message; "QX_FORM_MAX_LENGTH_ERROR"
    // formatted with the limit.
    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("Orivex.OrivexFormValidationError"); }
    int code() const override { return static_cast<int>(m_case); }

private:
    OrivexFormValidationError(Case errorCase, QString fieldName, QString message, int maxLength)
        : m_case(errorCase)
        , m_fieldName(std::move(fieldName))
        , m_message(std::move(message))
        , m_maxLength(maxLength) {}

    Case m_case;
    QString m_fieldName;
    QString m_message;
    int m_maxLength = 0;
};

// The logic behind a messaging-channel form (pre-chat or secure): checks the
// field values the form view stored in the message's form data, turns them
// into "_message_<name>" answer entries, moves the form data's submission
// flags and awaits its submit hook. It never talks to the agent service.
//
// `fieldErrors` maps a field's name to the error text shown under it.
class OrivexFormViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the component view provider")
    Q_PROPERTY(QVariantMap fieldErrors READ fieldErrorsVariant NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString formId READ formId CONSTANT)
    Q_PROPERTY(bool isSecure READ isSecure CONSTANT)
    Q_PROPERTY(QString headerText READ headerText CONSTANT)
    Q_PROPERTY(bool hasSecureHeader READ hasSecureHeader CONSTANT)
    Q_PROPERTY(bool hasRequiredField READ hasRequiredField CONSTANT)
    Q_PROPERTY(QVariantList sortedFields READ sortedFieldsVariant CONSTANT)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)

public:
    OrivexFormViewModel(OrivexService::ZorbForm form, QString formId,
                        OrivexInstrumentationHandlerPtr instrumentationHandler = {},
                        Kestrin::LoggerPtr logger = {}, QObject* parent = nullptr);

    const QMap<QString, QString>& fieldErrors() const { return m_fieldErrors; }
    void setFieldErrors(QMap<QString, QString> errors);
    const OrivexService::ZorbForm& form() const { return m_form; }
    const QString& formId() const { return m_formId; }
    const OrivexInstrumentationHandlerPtr& instrumentationHandler() const { return m_instrumentationHandler; }
    const Kestrin::LoggerPtr& logger() const { return m_logger; }

    // Throws OrivexFormValidationError at the first field, in the form's own
    // order, that fails: hidden fields are skipped; required fields need a
    // string that is not blank; then the length limit in user-perceived
    // characters; then the type rule.
    void validate(const QVariantMap& data) const;

    // Validates `formData.data`; on failure records the failing field's error
    // and returns. On success stores the answer entries, moves the pre-chat
    // or secure flags, awaits onSubmit and dismisses a pre-chat form. A call
    // while an earlier submission of the same form data still runs is ignored.
    QCoro::Task<> validateAndSubmit(QPointer<ChatMessageFormData> formData);
    // QML: starts validateAndSubmit() without waiting for it.
    Q_INVOKABLE void submit(Orivex::ChatMessageFormData* formData);
    bool submitting() const { return m_submitting; }

    // The answer entries of a data map (see validateAndSubmit).
    QVariantMap answerEntries(const QVariantMap& data) const;

    // Fields sorted by `order`, stable.
    QList<OrivexService::ZorbFormField> sortedFields() const;

    // --- for the form view ---------------------------------------------------
    QVariantMap fieldErrorsVariant() const;
    Q_INVOKABLE void removeFieldError(const QString& name);
    bool isSecure() const { return m_form.type == OrivexService::ZorbFormType::secure; }
    // The secure metadata's message title, else its form title; else the
    // form's description; else empty.
    QString headerText() const;
    bool hasSecureHeader() const;
    bool hasRequiredField() const;
    // One map per sorted field, everything a field view shows (see .cpp).
    QVariantList sortedFieldsVariant() const;
    // The identifier of the first sorted text-entry field (text, email, phone,
    // number, text area); empty when none.
    Q_INVOKABLE QString initialFocusIdentifier() const;
    // The identifier of the first sorted field that has an error; empty when
    // none.
    Q_INVOKABLE QString firstErrorIdentifier() const;
    // A field value cut to the field's maximum length (in user-perceived
    // characters).
    Q_INVOKABLE QString truncatedValue(const QString& name, const QString& value) const;
    // Field validation for the date input: whether `value` is a valid date
    // text, and the display text of a stored date value.
    Q_INVOKABLE QString dateDisplayText(const QString& name, const QString& value) const;
    Q_INVOKABLE QDateTime shownDate(const QString& name, const QString& value) const;
    Q_INVOKABLE QString isoDateText(const QDateTime& date) const;
    // Multi-select helpers: the selected values of a stored text, and the text
    // after toggling one option value.
    Q_INVOKABLE QStringList selectedValues(const QString& value) const;
    Q_INVOKABLE QString toggledSelection(const QString& value, const QString& optionValue) const;

Q_SIGNALS:
    void fieldErrorsChanged();
    void submittingChanged();

private:
    const OrivexService::ZorbFormField* fieldNamed(const QString& name) const;

    QMap<QString, QString> m_fieldErrors;
    OrivexService::ZorbForm m_form;
    QString m_formId;
    OrivexInstrumentationHandlerPtr m_instrumentationHandler;
    Kestrin::LoggerPtr m_logger;
    bool m_submitting = false;
};

} // namespace Orivex
