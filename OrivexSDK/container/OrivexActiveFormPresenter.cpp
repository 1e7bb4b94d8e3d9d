/*
 * Keeps the state of one open form and turns the transformer's sheet calls into changes of it.
 * Calls arrive at the SheetPresenter adapter, which forwards them to the presenter's methods;
 * those store the new values first and then emit, so listeners read the updated state. Presenting
 * resets the submission flags and the close closure, so both have to be set after the form is
 * presented.
 */
#include "container/OrivexActiveFormPresenter.h"

#include "messages/MessageTransformer.h"

namespace Orivex {

namespace {

// The transformer's form sheet calls, carried to the presenter while it
// lives.
class SheetPresenter final : public FormSheetPresenter {
public:
    explicit SheetPresenter(OrivexActiveFormPresenter* presenter)
        : m_presenter(presenter) {}

    // onClose stays empty here, so the previous form's closure is dropped and closeActiveForm()
    // returns false until setOnCloseActiveForm() supplies one. An empty title is passed on as an
    // absent one.
    void presentForm(ChatMessageFormData* formData, const QVariantMap& formLink, const QString& title,
                     bool isSecure, bool isReadOnly) override {
        Q_UNUSED(formLink);
        if (!m_presenter)
            return;
        OrivexActiveFormPresenter::ActiveForm form;
        if (!title.isEmpty())
            form.title = title;
        form.isSecure = isSecure;
        form.isReadOnly = isReadOnly;
        form.formData = formData;
        m_presenter->presentActiveForm(std::move(form));
    }
    void setActiveFormSubmissionFlags(bool isSubmitting, bool isSuccess) override {
        if (!m_presenter)
            return;
        m_presenter->setActiveFormSubmitting(isSubmitting);
        m_presenter->setActiveFormSuccess(isSuccess);
    }
    void setOnCloseActiveForm(std::function<void()> onClose) override {
        if (m_presenter)
            m_presenter->setOnCloseActiveForm(std::move(onClose));
    }
    void clearActiveForm() override {
        if (m_presenter)
            m_presenter->dismissActiveForm();
    }

private:
    // A caller holding the shared pointer can keep this adapter alive past the presenter; the
    // pointer then reads null and each call returns without effect.
    QPointer<OrivexActiveFormPresenter> m_presenter;
};

} // namespace

OrivexActiveFormPresenter::OrivexActiveFormPresenter(QObject* parent)
    : QObject(parent)
    , m_sheetPresenter(std::make_shared<SheetPresenter>(this)) {}

OrivexActiveFormPresenter::~OrivexActiveFormPresenter() {
    QObject::disconnect(m_contentConnection);
}

// m_formData turns null when the form data is destroyed, so this can be false while m_open is
// still true.
bool OrivexActiveFormPresenter::coversChat() const {
    return m_open && m_formData && m_formData->contentForSheet();
}

void OrivexActiveFormPresenter::watchFormData(ChatMessageFormData* formData) {
    // Without this, content arriving late for the previous form would still emit
    // activeFormChanged.
    QObject::disconnect(m_contentConnection);
    m_formData = formData;
    // The sheet content may come after the form opened (the chat view's
    // engine builds it when the row is bound).
    if (formData)
        m_contentConnection = connect(formData, &ChatMessageFormData::contentForSheetChanged, this,
                                      &OrivexActiveFormPresenter::activeFormChanged);
}

void OrivexActiveFormPresenter::presentActiveForm(ActiveForm form) {
    m_open = true;
    m_isSecure = form.isSecure;
    m_isReadOnly = form.isReadOnly;
    m_isSubmitting = false;
    m_isSuccess = false;
    m_onClose = std::move(form.onClose);
    watchFormData(form.formData);
    if (m_title != form.title) {
        m_title = std::move(form.title);
        Q_EMIT activeFormTitleChanged();
    }
    Q_EMIT activeFormChanged();
}

void OrivexActiveFormPresenter::dismissActiveForm() {
    // Taken before the reset below, because the title signal goes out only if there was a title to
    // clear. activeFormChanged goes out even when no form was open.
    const bool hadTitle = m_title.has_value();
    m_open = false;
    m_isSecure = false;
    m_isReadOnly = false;
    m_isSubmitting = false;
    m_isSuccess = false;
    m_onClose = nullptr;
    watchFormData(nullptr);
    m_title.reset();
    if (hadTitle)
        Q_EMIT activeFormTitleChanged();
    Q_EMIT activeFormChanged();
}

void OrivexActiveFormPresenter::setActiveFormSubmitting(bool submitting) {
    if (m_isSubmitting == submitting)
        return;
    m_isSubmitting = submitting;
    Q_EMIT activeFormChanged();
}

void OrivexActiveFormPresenter::setActiveFormSuccess(bool success) {
    if (m_isSuccess == success)
        return;
    m_isSuccess = success;
    Q_EMIT activeFormChanged();
}

// Running the closure does not close the form by itself: m_open changes only if the closure leads
// to dismissActiveForm().
bool OrivexActiveFormPresenter::closeActiveForm() {
    if (!m_onClose)
        return false;
    // The closure may dismiss the form and so replace itself.
    const std::function<void()> close = m_onClose;
    close();
    return true;
}

} // namespace Orivex
