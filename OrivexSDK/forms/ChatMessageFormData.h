#pragma once

#include "agentservice/SourceTypeMessage.h"
#include "forms/FormStates.h"
#include "forms/OrivexReadbackSink.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace Orivex {

// The submission state of a message's secure form. Equal when the kind is
// equal and, for `success`, the optional messages are equal (an absent message
// never equals a present one, even an empty one).
struct FormSubmissionState {
    SubmissionKind kind = SubmissionKind::NotSubmitted;
    std::optional<QString> message; // only meaningful for `success`

    static FormSubmissionState success(std::optional<QString> message = std::nullopt) {
        return {SubmissionKind::Success, std::move(message)};
    }
    static FormSubmissionState notSubmitted() { return {SubmissionKind::NotSubmitted, std::nullopt}; }
    static FormSubmissionState submitting() { return {SubmissionKind::Submitting, std::nullopt}; }

    friend bool operator==(const FormSubmissionState& a, const FormSubmissionState& b) {
        if (a.kind != b.kind)
            return false;
        return a.kind != SubmissionKind::Success || a.message == b.message;
    }
};

// The one piece of answer state of a chat message, shared by every input view
// of that message. Inputs merge entry maps into `data` (the incoming value
// wins, no key is ever removed); the message's submit hook sends every
// SourceTypeMessage held in `data` as one reply.
//
// Callbacks are plain std::functions installed by the message view model and
// the message transformer; an absent callback is skipped. Closures stored here
// must not own this object (capture a QPointer). UI thread only.
class ChatMessageFormData : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap data READ data WRITE setData NOTIFY dataChanged)
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(
        bool didConfirmChoice READ didConfirmChoice WRITE setDidConfirmChoice NOTIFY didConfirmChoiceChanged)
    Q_PROPERTY(bool isSecureForm READ isSecureForm WRITE setIsSecureForm NOTIFY isSecureFormChanged)
    Q_PROPERTY(bool isPreChatFormSubmitted READ isPreChatFormSubmitted WRITE setIsPreChatFormSubmitted NOTIFY
                   isPreChatFormSubmittedChanged)
    Q_PROPERTY(Orivex::SubmissionKinds::SubmissionKind submissionKind READ submissionKind NOTIFY
                   submissionStateChanged)
    Q_PROPERTY(QString submissionMessage READ submissionMessageText NOTIFY submissionStateChanged)
    Q_PROPERTY(bool hasSubmissionMessage READ hasSubmissionMessage NOTIFY submissionStateChanged)
    Q_PROPERTY(QStringList serverErrors READ serverErrors WRITE setServerErrors NOTIFY serverErrorsChanged)
    Q_PROPERTY(QQmlComponent* contentForSheet READ contentForSheet WRITE setContentForSheet NOTIFY
                   contentForSheetChanged)
    Q_PROPERTY(Orivex::OrivexReadbackSink* readbackTextAppender READ readbackTextAppender WRITE
                   setReadbackTextAppender NOTIFY readbackTextAppenderChanged)
    Q_PROPERTY(bool submissionRunning READ submissionRunning NOTIFY submissionRunningChanged)

public:
    using SubmitHandler = std::function<QCoro::Task<>()>;
    using DismissHandler = std::function<void(std::function<void()> completion)>;
    using Callback = std::function<void()>;
    using SubmissionStateHandler = std::function<void(const FormSubmissionState&)>;

    explicit ChatMessageFormData(QObject* parent = nullptr);
    ChatMessageFormData(QVariantMap data, bool readOnly, QObject* parent = nullptr);

    // --- data -------------------------------------------------------------
    const QVariantMap& data() const { return m_data; }
    void setData(const QVariantMap& data);
    // The merge every input follows: each incoming key replaces the stored
    // value; other keys stay.
    Q_INVOKABLE void mergeEntries(const QVariantMap& entries);
    Q_INVOKABLE void setValue(const QString& key, const QVariant& value);
    // Takes the entry under `key` out (nothing without one).
    Q_INVOKABLE void removeValue(const QString& key);
    Q_INVOKABLE QVariant value(const QString& key) const { return m_data.value(key); }
    // The string stored under `key`; the empty string when there is none or
    // the stored value is not a string.
    Q_INVOKABLE QString stringValue(const QString& key) const;
    // Every SourceTypeMessage value of `data`, in key order; other values are
    // left out. This is the list one reply is made of.
    QList<OrivexService::SourceTypeMessage> sourceTypeMessages() const;
    // `data` without the keys that begin with "_message_" (the answer entries
    // of a messaging-channel form), as saved for a pre-chat form.
    QVariantMap dataWithoutAnswerEntries() const;

    // --- flags ------------------------------------------------------------
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool value);
    bool didConfirmChoice() const { return m_didConfirmChoice; }
    void setDidConfirmChoice(bool value);
    bool isSecureForm() const { return m_isSecureForm; }
    void setIsSecureForm(bool value);
    bool isPreChatFormSubmitted() const { return m_isPreChatFormSubmitted; }
    // Stores, then runs onDisplayRefreshNeeded (on every assignment).
    void setIsPreChatFormSubmitted(bool value);

    const FormSubmissionState& submissionState() const { return m_submissionState; }
    // Stores, then runs onDisplayRefreshNeeded and onSubmissionStateChanged,
    // on every assignment, also of the state already held.
    void setSubmissionState(const FormSubmissionState& state);
    SubmissionKind submissionKind() const { return m_submissionState.kind; }
    QString submissionMessageText() const { return m_submissionState.message.value_or(QString()); }
    bool hasSubmissionMessage() const { return m_submissionState.message.has_value(); }
    // QML: back to `notSubmitted` (the success view's completion).
    Q_INVOKABLE void resetSubmissionState() { setSubmissionState(FormSubmissionState::notSubmitted()); }

    const QStringList& serverErrors() const { return m_serverErrors; }
    void setServerErrors(const QStringList& errors);

    // What the message's sheet shows; the last view to set it wins. A
    // component that is destroyed leaves none (announced).
    QQmlComponent* contentForSheet() const { return m_contentForSheet; }
    void setContentForSheet(QQmlComponent* component);

    OrivexReadbackSink* readbackTextAppender() const { return m_readbackTextAppender; }
    void setReadbackTextAppender(OrivexReadbackSink* appender);
    // The same for an appender handed over untyped; anything but an
    // OrivexReadbackSink is logged and leaves none.
    void setReadbackTextAppender(QObject* appender);

    // --- callbacks --------------------------------------------------------
    SubmitHandler onSubmit;
    DismissHandler onDismissModal;
    Callback onOpenModal;
    Callback onCloseForm;
    Callback onDisplayRefreshNeeded;
    SubmissionStateHandler onSubmissionStateChanged;

    // Awaits onSubmit when it is set.
    QCoro::Task<> callOnSubmit();
    Q_INVOKABLE void openModal();
    Q_INVOKABLE void closeForm();
    // Runs onDismissModal with `completion` (which may be empty).
    void dismissModal(std::function<void()> completion = {});
    // QML: the success view's done action: dismiss, then reset the state to
    // notSubmitted once the dismissal has completed.
    Q_INVOKABLE void dismissAfterSuccess();
    Q_INVOKABLE void dismissWithoutCompletion() { dismissModal(); }

    // --- one submission at a time ------------------------------------------
    // A tap that would send the message's answer while an earlier one is
    // still being sent is ignored: a submitter calls tryBeginSubmission() and
    // goes on only when it answers true, and calls endSubmission() when done.
    bool submissionRunning() const { return m_submissionRunning; }
    Q_INVOKABLE bool tryBeginSubmission();
    Q_INVOKABLE void endSubmission();

    // --- server form results -----------------------------------------------
    // Applies one form result that arrived as message properties
    // ("formSubmissionState", "formSubmissionMessage", "formSubmissionErrors")
    // to a secure form: "submitting", "success" (then read-only) or "error"
    // (editable, with the server's errors or one localised default error).
    // Any other state, and a form that is not secure, is left alone. Answers
    // whether anything changed.
    bool applyFormSubmissionUpdate(const QVariantMap& messageProperties);

Q_SIGNALS:
    void dataChanged();
    void readOnlyChanged();
    void didConfirmChoiceChanged();
    void isSecureFormChanged();
    void isPreChatFormSubmittedChanged();
    void submissionStateChanged();
    void serverErrorsChanged();
    void contentForSheetChanged();
    void readbackTextAppenderChanged();
    void submissionRunningChanged();

private:
    QVariantMap m_data;
    bool m_readOnly = false;
    bool m_didConfirmChoice = false;
    bool m_isSecureForm = false;
    bool m_isPreChatFormSubmitted = false;
    FormSubmissionState m_submissionState;
    QStringList m_serverErrors;
    QPointer<QQmlComponent> m_contentForSheet;
    QMetaObject::Connection m_contentForSheetGone;
    QPointer<OrivexReadbackSink> m_readbackTextAppender;
    bool m_submissionRunning = false;
};

// An entry map as inputs produce it: at most one key to a SourceTypeMessage.
using FormDataEntries = QMap<QString, OrivexService::SourceTypeMessage>;
// The same entries as `data` holds them (each SourceTypeMessage as one value).
QVariantMap toVariantEntries(const FormDataEntries& entries);

} // namespace Orivex

Q_DECLARE_METATYPE(Orivex::FormSubmissionState)
