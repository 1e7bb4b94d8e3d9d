#pragma once

#include "forms/ChatMessageFormData.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace Orivex {

class FormSheetPresenter;

// The form a chat screen shows over its chat (a pre-chat or secure form of
// the messaging channel), with the state the top bar's Done, Cancel and close
// items follow, and the submitted pre-chat form the options show read-only.
//
// The chat rows' transformer drives it through formSheetPresenter(), which
// it holds weakly; that presenter stops acting once this object is gone.
class OrivexActiveFormPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by the chat view model")

    Q_PROPERTY(QString activeFormTitle READ activeFormTitle NOTIFY activeFormTitleChanged)
    Q_PROPERTY(bool activeFormOpen READ activeFormOpen NOTIFY activeFormChanged)
    Q_PROPERTY(bool activeFormIsSecure READ activeFormIsSecure NOTIFY activeFormChanged)
    Q_PROPERTY(bool activeFormIsReadOnly READ activeFormIsReadOnly NOTIFY activeFormChanged)
    Q_PROPERTY(bool activeFormIsSubmitting READ activeFormIsSubmitting NOTIFY activeFormChanged)
    Q_PROPERTY(bool activeFormIsSuccess READ activeFormIsSuccess NOTIFY activeFormChanged)
    // The open form's data, whose contentForSheet the sheet shows; null
    // while no form is open or the form has no data.
    Q_PROPERTY(Orivex::ChatMessageFormData* activeFormData READ activeFormData NOTIFY activeFormChanged)
    // The sheet covers the chat: a form is open and has sheet content.
    Q_PROPERTY(bool coversChat READ coversChat NOTIFY activeFormChanged)
    // A secure form is open: the bar has no close button, but Done or Cancel.
    Q_PROPERTY(bool secureFormOpen READ secureFormOpen NOTIFY activeFormChanged)
    // Done: a read-only secure form.
    Q_PROPERTY(bool showsDone READ showsDone NOTIFY activeFormChanged)
    // Cancel: an editable secure form that is neither submitting nor sent.
    Q_PROPERTY(bool showsCancel READ showsCancel NOTIFY activeFormChanged)
    // The pre-chat form of the first chat row once it was submitted (the list
    // hides it; the options show it read-only in a sheet); null otherwise.
    Q_PROPERTY(Orivex::ChatMessageFormData* submittedPreChatForm READ submittedPreChatForm NOTIFY
                   submittedPreChatFormChanged)

public:
    explicit OrivexActiveFormPresenter(QObject* parent = nullptr);
    ~OrivexActiveFormPresenter() override;

    // presentActiveForm() opens a form with its title (absent: none) and the
    // closure that leaves it (absent: the bar's Done and Cancel do nothing);
    // dismissActiveForm() clears it all.
    struct ActiveForm {
        std::optional<QString> title;
        bool isSecure = false;
        bool isReadOnly = false;
        std::function<void()> onClose;
        ChatMessageFormData* formData = nullptr;
    };
    void presentActiveForm(ActiveForm form);
    void dismissActiveForm();
    void setActiveFormSubmitting(bool submitting);
    void setActiveFormSuccess(bool success);
    // Replaces the open form's close closure (empty: none).
    void setOnCloseActiveForm(std::function<void()> onClose) { m_onClose = std::move(onClose); }
    // Runs the open form's close closure; false when none is set.
    Q_INVOKABLE bool closeActiveForm();

    QString activeFormTitle() const { return m_title.value_or(QString()); }
    bool activeFormOpen() const { return m_open; }
    bool activeFormIsSecure() const { return m_isSecure; }
    bool activeFormIsReadOnly() const { return m_isReadOnly; }
    bool activeFormIsSubmitting() const { return m_isSubmitting; }
    bool activeFormIsSuccess() const { return m_isSuccess; }
    ChatMessageFormData* activeFormData() const { return m_formData; }
    bool coversChat() const;
    bool secureFormOpen() const { return m_open && m_isSecure; }
    bool showsDone() const { return secureFormOpen() && m_isReadOnly; }
    bool showsCancel() const { return secureFormOpen() && !m_isReadOnly && !m_isSubmitting && !m_isSuccess; }

    // Read from `source` on each call (the chat's first row); announced by
    // the owner through submittedPreChatFormChanged().
    ChatMessageFormData* submittedPreChatForm() const {
        return m_preChatSource ? m_preChatSource() : nullptr;
    }
    void setSubmittedPreChatFormSource(std::function<ChatMessageFormData*()> source) {
        m_preChatSource = std::move(source);
    }

    const std::shared_ptr<FormSheetPresenter>& formSheetPresenter() const { return m_sheetPresenter; }

Q_SIGNALS:
    void activeFormTitleChanged();
    void activeFormChanged();
    void submittedPreChatFormChanged();

private:
    void watchFormData(ChatMessageFormData* formData);

    std::optional<QString> m_title;
    bool m_open = false;
    bool m_isSecure = false;
    bool m_isReadOnly = false;
    bool m_isSubmitting = false;
    bool m_isSuccess = false;
    std::function<void()> m_onClose;
    QPointer<ChatMessageFormData> m_formData;
    QMetaObject::Connection m_contentConnection;
    std::function<ChatMessageFormData*()> m_preChatSource;
    std::shared_ptr<FormSheetPresenter> m_sheetPresenter;
};

} // namespace Orivex
