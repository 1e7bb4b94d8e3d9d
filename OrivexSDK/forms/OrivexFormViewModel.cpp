/*
 * Validates, encodes and submits the answers of one form, and prepares its fields for QML. The
 * answers live in a ChatMessageFormData keyed by field name, while this class holds the form, the
 * errors by field name and the submitting flag. A submission claims the data object, validates its
 * values, merges the encoded answers back into it, sets its state and awaits its submit handler.
 * The view reads the fields as variant maps in display order and uses helpers, mostly looked up by
 * field name, for length limits, dates and multiple selections.
 */
#include "forms/OrivexFormViewModel.h"

#include "core/OriVexLocalization.h"
#include "forms/ChatMessageFormData.h"
#include "forms/ChoiceHelpers.h"
#include "forms/DateTimeModels.h"
#include "forms/FormFieldRules.h"

#include <QDateTime>
#include <algorithm>

namespace Orivex {

using OrivexService::JSEncodableValue;
using OrivexService::SourceTypeMessage;
using OrivexService::ZorbForm;
using OrivexService::ZorbFormField;
using OrivexService::ZorbFormFieldType;
using OrivexService::ZorbFormType;

namespace {

constexpr const char* kLogCategory = "orivex.forms";

// Whitespace at the ends of a required value: Unicode space separators and
// the tab, not line breaks.
bool isBlankCharacter(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool isBlank(const QString& value) {
    // all_of is true for an empty range, so an empty value counts as blank, while a value holding
    // just a line break does not.
    return std::all_of(value.cbegin(), value.cend(), isBlankCharacter);
}

bool isNumberValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isTextEntry(ZorbFormFieldType type) {
    // Used for both the takesInitialFocus entry and initialFocusIdentifier(), which keeps the two
    // in agreement.
    return type == ZorbFormFieldType::text || type == ZorbFormFieldType::email ||
           type == ZorbFormFieldType::phone || type == ZorbFormFieldType::number ||
           type == ZorbFormFieldType::textArea;
}

QString trimmedItem(QString item) {
    // QChar::isSpace() also covers line breaks, so they are excluded by hand and stay part of the
    // item.
    auto isSpace = [](QChar c) { return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r'); };
    while (!item.isEmpty() && isSpace(item.front()))
        item.remove(0, 1);
    while (!item.isEmpty() && isSpace(item.back()))
        item.chop(1);
    return item;
}

} // namespace

// --- errors ----------------------------------------------------------------

OrivexFormValidationError OrivexFormValidationError::missingRequiredField(QString fieldName) {
    return {Case::missingRequiredField, std::move(fieldName), {}, 0};
}

OrivexFormValidationError OrivexFormValidationError::patternValidationFailed(QString fieldName,
                                                                             QString message) {
    return {Case::patternValidationFailed, std::move(fieldName), std::move(message), 0};
}

OrivexFormValidationError OrivexFormValidationError::maxLengthExceeded(QString fieldName, int maxLength) {
    return {Case::maxLengthExceeded, std::move(fieldName), {}, maxLength};
}

QString OrivexFormValidationError::localizedDescription() const {
    switch (m_case) {
    case Case::missingRequiredField:
        return OriVexLocalization::localized(QStringLiteral("QX_FORM_VALIDATION_ERROR"));
    case Case::patternValidationFailed:
        // This text was already localised when the error was created, so it is returned unchanged.
        return m_message;
    case Case::maxLengthExceeded:
        return OriVexLocalization::localizedStringWithFormat(QStringLiteral("QX_FORM_MAX_LENGTH_ERROR"),
                                                             m_maxLength);
    }
    return {};
}

// --- view model ------------------------------------------------------------

OrivexFormViewModel::OrivexFormViewModel(ZorbForm form, QString formId,
                                         OrivexInstrumentationHandlerPtr instrumentationHandler,
                                         Kestrin::LoggerPtr logger, QObject* parent)
    : QObject(parent)
    , m_form(std::move(form))
    , m_formId(std::move(formId))
    , m_instrumentationHandler(std::move(instrumentationHandler))
    , m_logger(std::move(logger)) {}

void OrivexFormViewModel::setFieldErrors(QMap<QString, QString> errors) {
    m_fieldErrors = std::move(errors);
    Q_EMIT fieldErrorsChanged();
}

void OrivexFormViewModel::validate(const QVariantMap& data) const {
    // Stops at the first field that fails by throwing, in the form's own order and not the display
    // order, so one call reports at most one error.
    for (const ZorbFormField& field : m_form.fields) {
        // A hidden field is skipped even when it is required, so it cannot block a submission.
        if (field.isHidden)
            continue;
        const QVariant stored = data.value(field.name);
        // Just a stored string counts as an answer here. A missing key or a value of another type
        // is treated as no answer, which fails a required field and skips an optional one.
        const bool hasValue = stored.typeId() == QMetaType::QString;
        const QString value = hasValue ? stored.toString() : QString();
        if (field.isRequired) {
            // A required value made of spaces is reported as missing before its type rule is
            // tried. An optional one is skipped just when it is empty, so two spaces in an
            // optional number field go on to the type rule and fail there.
            if (!hasValue || isBlank(value))
                throw OrivexFormValidationError::missingRequiredField(field.name);
        } else if (!hasValue || value.isEmpty()) {
            continue;
        }
        // The limit counts user-perceived characters, and 0 or less means no limit. It comes
        // before the type rule, so a value that breaks both is reported as too long.
        if (field.maxLength > 0 && FormFieldRules::characterCount(value) > field.maxLength)
            throw OrivexFormValidationError::maxLengthExceeded(field.name, field.maxLength);
        if (!FormFieldRules::validate(field, value))
            throw OrivexFormValidationError::patternValidationFailed(
                field.name, FormFieldRules::validationMessage(field));
    }
}

QVariantMap OrivexFormViewModel::answerEntries(const QVariantMap& data) const {
    const QString type = m_form.type == ZorbFormType::preChat ? SourceTypeMessage::preChatFormType()
                                                              : SourceTypeMessage::secureFormType();
    QVariantMap entries;
    // Walks the stored data and not the fields, so a text or number without a matching field is
    // still encoded. A value stored under "email" gives the entry "_message_email".
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        const QVariant& value = it.value();
        std::optional<JSEncodableValue> answer;
        if (value.typeId() == QMetaType::QString) {
            QString prefix;
            // The prefix is added to the encoded answer alone; the stored value, which is also
            // what validate() sees, stays as typed. Prefix "+49" and value "301234" give
            // "+49301234".
            if (const ZorbFormField* field = fieldNamed(it.key());
                field && field->prefixText && !field->prefixText->isEmpty())
                prefix = *field->prefixText;
            answer = JSEncodableValue::string(prefix + value.toString());
        } else if (isNumberValue(value)) {
            answer = JSEncodableValue::number(value.toDouble());
        }
        // A value that is neither text nor number is left out. That covers a stored
        // SourceTypeMessage as well, so such an entry is not wrapped a second time.
        if (answer)
            entries.insert(QStringLiteral("_message_") + it.key(),
                           QVariant::fromValue(SourceTypeMessage(type, it.key(), *answer)));
    }
    // A pre-chat form without any encoded answer still yields one entry, so its result is never
    // empty.
    if (m_form.type == ZorbFormType::preChat && entries.isEmpty()) {
        entries.insert(
            QStringLiteral("_message_placeholder"),
            QVariant::fromValue(SourceTypeMessage(QStringLiteral("preChat"), QStringLiteral("placeholder"),
                                                  JSEncodableValue::string(QString()))));
    }
    return entries;
}

QCoro::Task<> OrivexFormViewModel::validateAndSubmit(QPointer<ChatMessageFormData> formData) {
    // The claim on the data object comes last, because returning after it without endSubmission()
    // would leave the data claimed. From here on each way out has to call finish().
    if (!formData || m_submitting || !formData->tryBeginSubmission())
        co_return;
    m_submitting = true;
    Q_EMIT submittingChanged();
    // Either object can be destroyed during the wait, so both are held through QPointer and
    // checked before use.
    QPointer<OrivexFormViewModel> self(this);
    // Releases the claim and clears the flag on whichever of the two objects still exists. The
    // captures by reference stay valid because they refer to the coroutine's own frame.
    auto finish = [&] {
        if (formData)
            formData->endSubmission();
        if (self) {
            self->m_submitting = false;
            Q_EMIT self->submittingChanged();
        }
    };

    try {
        validate(formData->data());
    } catch (const OrivexFormValidationError& error) {
        // The error is added to the map, so errors of other fields stay until they are removed or
        // a later validation succeeds.
        m_fieldErrors.insert(error.fieldName(), error.localizedDescription());
        Q_EMIT fieldErrorsChanged();
        Kestrin::log(m_logger, Kestrin::LogLevel::info,
                     QStringLiteral("Form validation failed: ") + error.localizedDescription(), kLogCategory);
        finish();
        co_return;
    }

    setFieldErrors({});
    // The encoded answers are merged before callOnSubmit(), so they are already in the data when
    // the handler runs.
    formData->mergeEntries(answerEntries(formData->data()));
    Kestrin::log(m_logger, Kestrin::LogLevel::info, QStringLiteral("Form validated successfully"),
                 kLogCategory);
    // Read into a local before the wait, because m_form is gone if this model is destroyed in the
    // meantime.
    const bool preChat = m_form.type == ZorbFormType::preChat;
    if (preChat) {
        formData->setIsPreChatFormSubmitted(true);
    } else {
        // Server errors of an earlier attempt are dropped before the state changes to submitting.
        formData->setServerErrors({});
        formData->setSubmissionState(FormSubmissionState::submitting());
    }
    co_await formData->callOnSubmit();
    // Just the pre-chat form closes itself here, and the data object is checked again because it
    // may not have outlived the wait.
    if (preChat && formData)
        formData->dismissModal();
    finish();
}

void OrivexFormViewModel::submit(ChatMessageFormData* formData) {
    // The coroutine is started without being awaited; the QPointer lets it notice when the data
    // object is deleted while it runs.
    validateAndSubmit(QPointer<ChatMessageFormData>(formData));
}

QList<ZorbFormField> OrivexFormViewModel::sortedFields() const {
    QList<ZorbFormField> fields = m_form.fields;
    // The stable sort keeps fields with the same order value in the sequence the form gave them.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const ZorbFormField& a, const ZorbFormField& b) { return a.order < b.order; });
    return fields;
}

QVariantMap OrivexFormViewModel::fieldErrorsVariant() const {
    QVariantMap result;
    for (auto it = m_fieldErrors.cbegin(); it != m_fieldErrors.cend(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

void OrivexFormViewModel::removeFieldError(const QString& name) {
    m_fieldErrors.remove(name);
    // Announced on every write: the form view redraws its rows from it.
    Q_EMIT fieldErrorsChanged();
}

QString OrivexFormViewModel::headerText() const {
    // A secure form with metadata shows its message title when there is a message, else its form
    // title. Without metadata it falls through to the description, like other forms.
    if (isSecure() && m_form.secureFormMetadata) {
        if (m_form.secureFormMetadata->message)
            return m_form.secureFormMetadata->message->title;
        return m_form.secureFormMetadata->formTitle.title;
    }
    return m_form.description.value_or(QString());
}

bool OrivexFormViewModel::hasSecureHeader() const {
    return isSecure() && m_form.secureFormMetadata.has_value();
}

bool OrivexFormViewModel::hasRequiredField() const {
    return std::any_of(m_form.fields.cbegin(), m_form.fields.cend(),
                       [](const ZorbFormField& field) { return field.isRequired; });
}

QVariantList OrivexFormViewModel::sortedFieldsVariant() const {
    QVariantList result;
    for (const ZorbFormField& field : sortedFields()) {
        const bool hasOptions = field.options && !field.options->isEmpty();
        const bool yesNo =
            field.type == ZorbFormFieldType::choiceList && field.options && isYesNoChoice(*field.options);
        // Text entry is the fallback, so a choice list or multi-select without options also ends
        // up as a text input. Yes/no is tested before the menu because such a field has options
        // too and would otherwise become a menu.
        QString control = QStringLiteral("text");
        if (field.type == ZorbFormFieldType::checkbox)
            control = QStringLiteral("checkbox");
        else if (field.type == ZorbFormFieldType::choiceList && yesNo)
            control = QStringLiteral("yesNo");
        else if (field.type == ZorbFormFieldType::choiceList && hasOptions)
            control = QStringLiteral("menu");
        else if (field.type == ZorbFormFieldType::multiSelect && hasOptions)
            control = QStringLiteral("multiSelect");
        else if (field.type == ZorbFormFieldType::datePicker)
            control = QStringLiteral("date");

        QVariantList options;
        if (field.options) {
            for (const auto& option : *field.options)
                options.append(QVariantMap{{QStringLiteral("label"), option.label},
                                           {QStringLiteral("value"), option.value}});
        }
        QString yesValue;
        QString noValue;
        if (yesNo) {
            // The value_or() arguments are evaluated even when an option was found, and first()
            // and last() need a list that is not empty, so isYesNoChoice() must not accept an
            // empty one. If no yes or no option is recognised, the last one stands for yes and the
            // first for no.
            yesValue = yesOption(*field.options).value_or(field.options->last()).value;
            noValue = noOption(*field.options).value_or(field.options->first()).value;
        }
        result.append(QVariantMap{
            {QStringLiteral("identifier"), field.identifier},
            {QStringLiteral("name"), field.name},
            {QStringLiteral("label"), field.label},
            {QStringLiteral("type"), OrivexService::zorbFormFieldTypeRawValue(field.type)},
            {QStringLiteral("control"), control},
            {QStringLiteral("isCheckboxLike"),
             control == QLatin1String("checkbox") || control == QLatin1String("yesNo")},
            {QStringLiteral("isRequired"), field.isRequired},
            {QStringLiteral("isHidden"), field.isHidden},
            {QStringLiteral("maxLength"), field.maxLength},
            {QStringLiteral("placeholder"), FormFieldRules::fallbackPlaceholder(field).value_or(QString())},
            {QStringLiteral("inputMethodHints"), FormFieldRules::inputMethodHints(field)},
            {QStringLiteral("autocapitalization"), FormFieldRules::textInputAutocapitalization(field)},
            {QStringLiteral("takesInitialFocus"), isTextEntry(field.type)},
            {QStringLiteral("isDateAndTime"), field.isDateAndTime.value_or(false)},
            {QStringLiteral("options"), options},
            {QStringLiteral("yesValue"), yesValue},
            {QStringLiteral("noValue"), noValue},
        });
    }
    return result;
}

QString OrivexFormViewModel::initialFocusIdentifier() const {
    for (const ZorbFormField& field : sortedFields()) {
        if (isTextEntry(field.type))
            return field.identifier;
    }
    return {};
}

QString OrivexFormViewModel::firstErrorIdentifier() const {
    if (m_fieldErrors.isEmpty())
        return {};
    // Searches in display order, so the topmost failing field is found, although the error map
    // itself is sorted by name. An error whose name matches no field gives an empty result.
    for (const ZorbFormField& field : sortedFields()) {
        if (m_fieldErrors.contains(field.name))
            return field.identifier;
    }
    return {};
}

QString OrivexFormViewModel::truncatedValue(const QString& name, const QString& value) const {
    const ZorbFormField* field = fieldNamed(name);
    // An unknown name leaves the value as it is, and so does a field whose maxLength is 0.
    return field ? FormFieldRules::truncateToMaxLength(value, field->maxLength) : value;
}

QDateTime OrivexFormViewModel::shownDate(const QString& name, const QString& value) const {
    // The date comes from the stored value if it parses, then from the field's start date, and
    // last from the current time, so an empty field still gets a date to show.
    if (const std::optional<QDateTime> parsed = parseInternetDateTime(value))
        return *parsed;
    if (const ZorbFormField* field = fieldNamed(name); field && field->startDate)
        return *field->startDate;
    return QDateTime::currentDateTime();
}

QString OrivexFormViewModel::dateDisplayText(const QString& name, const QString& value) const {
    const ZorbFormField* field = fieldNamed(name);
    // Converted to local time before the date part is taken, since the day can differ: 23:30 UTC
    // on 1 May is 01:30 on 2 May in a zone two hours ahead.
    const QDateTime shown = shownDate(name, value).toLocalTime();
    // A format given by the field replaces the default text entirely, so isDateAndTime matters
    // just without one.
    if (field && field->dateFormat && !field->dateFormat->isEmpty())
        return QLocale::system().toString(shown, qtDateFormat(*field->dateFormat));
    const QString date = mediumDateText(shown.date(), QLocale::system());
    if (field && field->isDateAndTime.value_or(false))
        return date + QStringLiteral(", ") + shortTimeText(shown.time(), QLocale::system());
    return date;
}

QString OrivexFormViewModel::isoDateText(const QDateTime& date) const {
    return internetDateTimeText(date);
}

QStringList OrivexFormViewModel::selectedValues(const QString& value) const {
    QStringList result;
    // Splits at commas, trims the pieces and drops the empty ones: "a, b,," gives "a" and "b", and
    // an empty value gives an empty list.
    for (const QString& piece : value.split(QLatin1Char(','))) {
        const QString item = trimmedItem(piece);
        if (!item.isEmpty())
            result.append(item);
    }
    return result;
}

QString OrivexFormViewModel::toggledSelection(const QString& value, const QString& optionValue) const {
    // Rebuilding the text from the parsed list also tidies it: toggling "c" on "a, b" gives
    // "a,b,c", and toggling "b" on the same text gives "a". A new value goes to the end, so the
    // text keeps the order of selection and not that of the options.
    QStringList selected = selectedValues(value);
    const qsizetype index = selected.indexOf(optionValue);
    if (index >= 0)
        selected.removeAt(index);
    else
        selected.append(optionValue);
    return selected.join(QLatin1Char(','));
}

const ZorbFormField* OrivexFormViewModel::fieldNamed(const QString& name) const {
    // Returns a pointer into m_form.fields, valid while that list is unchanged. With duplicate
    // names the first field wins, and callers must handle null for an unknown name.
    for (const ZorbFormField& field : m_form.fields) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

} // namespace Orivex
