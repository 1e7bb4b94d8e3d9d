/*
 * Keeps the answer state of one chat message and announces its changes, through Qt signals to
 * bindings and through the stored std::function hooks to their installers. A setter stores the new
 * value first, then emits, then runs hooks, so a listener reading back sees the new state. Flag
 * setters stay silent when the value is the one already held, while the writes into the data map
 * emit without comparing. Form results from the server go through the same setters, so they reach
 * listeners the way local changes do.
 */
#include "forms/ChatMessageFormData.h"

#include "core/OriVexLocalization.h"
#include "logging/Logger.h"

namespace Orivex {

using OrivexService::SourceTypeMessage;

ChatMessageFormData::ChatMessageFormData(QObject* parent)
    : QObject(parent) {}

ChatMessageFormData::ChatMessageFormData(QVariantMap data, bool readOnly, QObject* parent)
    : QObject(parent)
    , m_data(std::move(data)) {
    // The member starts as false, so only a true argument gets past the early return; the signal
    // it emits has no listener yet.
    setReadOnly(readOnly);
}

void ChatMessageFormData::setData(const QVariantMap& data) {
    m_data = data;
    Q_EMIT dataChanged();
}

void ChatMessageFormData::mergeEntries(const QVariantMap& entries) {
    // An empty merge would announce a change that did not happen. Otherwise one signal follows the
    // whole loop, so no listener sees a half-merged map.
    if (entries.isEmpty())
        return;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        m_data.insert(it.key(), it.value());
    Q_EMIT dataChanged();
}

void ChatMessageFormData::setValue(const QString& key, const QVariant& value) {
    m_data.insert(key, value);
    Q_EMIT dataChanged();
}

void ChatMessageFormData::removeValue(const QString& key) {
    if (m_data.remove(key) > 0)
        Q_EMIT dataChanged();
}

QString ChatMessageFormData::stringValue(const QString& key) const {
    const QVariant stored = m_data.value(key);
    // The exact type is checked because QVariant::toString() would also convert: a stored number 5
    // gives an empty string here, not "5".
    if (stored.typeId() == QMetaType::QString)
        return stored.toString();
    return {};
}

QList<SourceTypeMessage> ChatMessageFormData::sourceTypeMessages() const {
    QList<SourceTypeMessage> result;
    for (const QVariant& stored : m_data) {
        // Compares the exact metatype, so a value that is merely convertible is not picked up.
        // toVariantEntries() stores entries in the form this test accepts.
        if (stored.metaType() == QMetaType::fromType<SourceTypeMessage>())
            result.append(stored.value<SourceTypeMessage>());
    }
    return result;
}

QVariantMap ChatMessageFormData::dataWithoutAnswerEntries() const {
    QVariantMap result;
    for (auto it = m_data.cbegin(); it != m_data.cend(); ++it) {
        // The prefix test is case-sensitive and looks only at the start: "_message_1" is dropped,
        // "my_message_1" stays.
        if (!it.key().startsWith(QLatin1String("_message_")))
            result.insert(it.key(), it.value());
    }
    return result;
}

void ChatMessageFormData::setReadOnly(bool value) {
    if (m_readOnly == value)
        return;
    m_readOnly = value;
    Q_EMIT readOnlyChanged();
}

void ChatMessageFormData::setDidConfirmChoice(bool value) {
    if (m_didConfirmChoice == value)
        return;
    m_didConfirmChoice = value;
    Q_EMIT didConfirmChoiceChanged();
}

void ChatMessageFormData::setIsSecureForm(bool value) {
    if (m_isSecureForm == value)
        return;
    m_isSecureForm = value;
    Q_EMIT isSecureFormChanged();
}

void ChatMessageFormData::setIsPreChatFormSubmitted(bool value) {
    // Compared before the store, since the signal needs a real change while the hook below runs
    // either way.
    const bool changed = m_isPreChatFormSubmitted != value;
    m_isPreChatFormSubmitted = value;
    if (changed)
        Q_EMIT isPreChatFormSubmittedChanged();
    if (onDisplayRefreshNeeded)
        onDisplayRefreshNeeded();
}

void ChatMessageFormData::setSubmissionState(const FormSubmissionState& state) {
    // Equality ignores the message except for success, so going from success without a message to
    // success with an empty one counts as a change.
    const bool changed = !(m_submissionState == state);
    m_submissionState = state;
    if (changed)
        Q_EMIT submissionStateChanged();
    if (onDisplayRefreshNeeded)
        onDisplayRefreshNeeded();
    // Runs last, after the signal and the refresh. As it runs on every assignment, a hook that
    // sets the state again without a condition would recurse endlessly.
    if (onSubmissionStateChanged)
        onSubmissionStateChanged(state);
}

void ChatMessageFormData::setServerErrors(const QStringList& errors) {
    if (m_serverErrors == errors)
        return;
    m_serverErrors = errors;
    Q_EMIT serverErrorsChanged();
}

void ChatMessageFormData::setContentForSheet(QQmlComponent* component) {
    if (m_contentForSheet == component)
        return;
    // Drops the link to the former component; otherwise its later destruction would announce a
    // change although another component is in place. On the first call the handle is empty and
    // this does nothing.
    disconnect(m_contentForSheetGone);
    m_contentForSheet = component;
    if (component)
        m_contentForSheetGone =
            connect(component, &QObject::destroyed, this, &ChatMessageFormData::contentForSheetChanged);
    Q_EMIT contentForSheetChanged();
}

void ChatMessageFormData::setReadbackTextAppender(OrivexReadbackSink* appender) {
    if (m_readbackTextAppender == appender)
        return;
    m_readbackTextAppender = appender;
    Q_EMIT readbackTextAppenderChanged();
}

void ChatMessageFormData::setReadbackTextAppender(QObject* appender) {
    // The cast gives null both for a null argument and for an object of another type; only the
    // second is logged, and both clear the stored sink.
    auto* sink = qobject_cast<OrivexReadbackSink*>(appender);
    if (appender && !sink)
        qCWarning(lcOrivexForms) << "Read-back appender is not an OrivexReadbackSink:" << appender;
    setReadbackTextAppender(sink);
}

QCoro::Task<> ChatMessageFormData::callOnSubmit() {
    if (onSubmit) {
        // Copied: the handler may be replaced while it runs.
        const SubmitHandler handler = onSubmit;
        // The copy lives in this coroutine's frame until the await ends. No member is read
        // afterwards; a line added below that reads one would need its own guard against the
        // object being gone.
        co_await handler();
    }
}

void ChatMessageFormData::openModal() {
    if (onOpenModal)
        onOpenModal();
}

void ChatMessageFormData::closeForm() {
    if (onCloseForm)
        onCloseForm();
}

// Without onDismissModal the completion is dropped, not run, so dismissAfterSuccess() then leaves
// the submission state as it was.
void ChatMessageFormData::dismissModal(std::function<void()> completion) {
    if (onDismissModal)
        onDismissModal(std::move(completion));
}

void ChatMessageFormData::dismissAfterSuccess() {
    // The completion may run after this object is gone, and a stored closure must not own it;
    // hence the weak pointer and the check inside.
    QPointer<ChatMessageFormData> self(this);
    dismissModal([self] {
        if (self)
            self->setSubmissionState(FormSubmissionState::notSubmitted());
    });
}

bool ChatMessageFormData::tryBeginSubmission() {
    if (m_submissionRunning)
        return false;
    // Set before the signal, so a slot that calls tryBeginSubmission() again is answered false.
    // The check and the store have no lock and rely on the UI thread rule.
    m_submissionRunning = true;
    Q_EMIT submissionRunningChanged();
    return true;
}

void ChatMessageFormData::endSubmission() {
    if (!m_submissionRunning)
        return;
    m_submissionRunning = false;
    Q_EMIT submissionRunningChanged();
}

// Returns true for each of the three known states, even if the form already held the same values,
// and false when the update was not applied. State names are matched exactly, including case.
bool ChatMessageFormData::applyFormSubmissionUpdate(const QVariantMap& messageProperties) {
    if (!m_isSecureForm)
        return false;
    const QVariant stateValue = messageProperties.value(QStringLiteral("formSubmissionState"));
    if (stateValue.typeId() != QMetaType::QString)
        return false;
    const QString state = stateValue.toString();
    if (state == QLatin1String("submitting")) {
        setSubmissionState(FormSubmissionState::submitting());
        return true;
    }
    if (state == QLatin1String("success")) {
        const QVariant message = messageProperties.value(QStringLiteral("formSubmissionMessage"));
        // A message of another type counts as absent, while an empty string stays present and
        // makes hasSubmissionMessage() true.
        setSubmissionState(FormSubmissionState::success(message.typeId() == QMetaType::QString
                                                            ? std::optional<QString>(message.toString())
                                                            : std::nullopt));
        // Follows the state change, so hooks run by setSubmissionState() still see the earlier
        // readOnly value.
        setReadOnly(true);
        return true;
    }
    if (state == QLatin1String("error")) {
        setSubmissionState(FormSubmissionState::notSubmitted());
        setReadOnly(false);
        const QVariant errors = messageProperties.value(QStringLiteral("formSubmissionErrors"));
        QStringList texts;
        bool valid = false;
        if (errors.typeId() == QMetaType::QStringList) {
            texts = errors.toStringList();
            valid = true;
        } else if (errors.typeId() == QMetaType::QVariantList) {
            valid = true;
            // One item that is not a string rejects the whole list: "a" followed by 5 ends in the
            // default error alone. An empty list is valid and clears the errors held so far.
            for (const QVariant& item : errors.toList()) {
                if (item.typeId() != QMetaType::QString) {
                    valid = false;
                    break;
                }
                texts.append(item.toString());
            }
        }
        if (!valid)
            texts = QStringList{
                OriVexLocalization::localized(QStringLiteral("QX_FORM_SUBMISSION_ERROR_MESSAGE"))};
        setServerErrors(texts);
        return true;
    }
    return false;
}

QVariantMap toVariantEntries(const FormDataEntries& entries) {
    QVariantMap result;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        result.insert(it.key(), QVariant::fromValue(it.value()));
    return result;
}

} // namespace Orivex
