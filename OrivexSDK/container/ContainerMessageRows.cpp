// The chat list of each conversation shown: the message module's list model
// over the conversation, with the providers of this chat's rows, its form
// sheet and its form views.

#include "container/ConversationUIContainerViewModel.h"

#include <QQmlEngine>
#include <QSet>

#include "forms/OrivexFormsFactory.h"
#include "messages/ConversationUIMessageViewModel.h"
#include "messages/MessageListModel.h"
#include "messages/ReadbackAppender.h"

namespace Orivex {

using namespace Qt::StringLiterals;

namespace {

// Forwards the transformer's form sheet calls to the chat view model. Held
// by the view model; the transformer keeps only a weak reference.
class ContainerFormSheetPresenter : public FormSheetPresenter {
public:
    explicit ContainerFormSheetPresenter(ConversationUIContainerViewModel* viewModel)
        : m_viewModel(viewModel) {}

    void presentForm(ChatMessageFormData* formData, const QVariantMap& formLink, const QString& title,
                     bool isSecure, bool isReadOnly) override {
        Q_UNUSED(formLink);
        if (!m_viewModel)
            return;
        ConversationUIContainerViewModel::ActiveForm form;
        if (!title.isEmpty())
            form.title = title;
        form.isSecure = isSecure;
        form.isReadOnly = isReadOnly;
        form.formData = formData;
        m_viewModel->presentActiveForm(std::move(form));
    }
    void setActiveFormSubmissionFlags(bool isSubmitting, bool isSuccess) override {
        if (!m_viewModel)
            return;
        m_viewModel->setActiveFormSubmitting(isSubmitting);
        m_viewModel->setActiveFormSuccess(isSuccess);
    }
    void setOnCloseActiveForm(std::function<void()> onClose) override {
        if (m_viewModel)
            m_viewModel->setOnCloseActiveForm(std::move(onClose));
    }
    void clearActiveForm() override {
        if (m_viewModel)
            m_viewModel->dismissActiveForm();
    }

private:
    QPointer<ConversationUIContainerViewModel> m_viewModel;
};

} // namespace

MessageRowEnvironment ConversationUIContainerViewModel::rowEnvironment() const {
    MessageRowEnvironment environment;
    environment.session = m_currentSession;
    environment.user = m_user;
    environment.imageProvider = m_imageProvider;
    environment.dataProvider = m_dataProvider;
    environment.flagProvider = m_flagProvider;
    environment.navigation = m_navigation;
    environment.instrumentationHandler = m_instrumentationHandler;
    environment.logger = m_logger;
    environment.copier = m_copier;
    environment.viewProvider = m_viewProvider;
    environment.readbackTextAppenderFactory =
        std::make_shared<OrivexReadbackAppenderFactory>(m_readbackContainer);
    return environment;
}

void ConversationUIContainerViewModel::rebuildMessageRows() {
    if (m_messageRowsSession == m_currentSession.get() && m_messageRows)
        return;
    if (m_messageRows && m_messageRowsSession)
        m_parkedMessageRows.insert(m_messageRowsSession, m_messageRows);
    m_messageRows = nullptr;
    m_messageRowsSession = m_currentSession.get();
    QPointer<MessageListModel> parked = m_parkedMessageRows.take(m_currentSession.get());
    // Rows of conversations the chat no longer keeps go.
    QSet<const OrivexConversation*> kept;
    for (const OrivexConversationPtr& session : std::as_const(m_sessions))
        kept.insert(session.get());
    for (auto it = m_parkedMessageRows.begin(); it != m_parkedMessageRows.end();) {
        if (it.value() && kept.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value().data();
        it = m_parkedMessageRows.erase(it);
    }
    // The rows around the conversation's own belong to the model shown.
    m_standByRow.reset();
    m_endedRow.reset();
    if (parked) {
        m_messageRows = parked;
        Q_EMIT messageRowsChanged();
        return;
    }
    if (!m_savedFormData)
        m_savedFormData = std::make_shared<SavedFormDataStore>();
    auto* rows = new MessageListModel(m_currentSession, rowEnvironment(), m_savedFormData, this);
    if (!m_formSheetPresenter)
        m_formSheetPresenter = std::make_shared<ContainerFormSheetPresenter>(this);
    rows->transformer()->setFormSheetPresenter(m_formSheetPresenter);
    // A form that was sent or changed its submission state can change which
    // rows show (a sent pre-chat form leaves the list for the options).
    rows->transformer()->onDisplayRefreshNeeded = [self = QPointer(this)] {
        if (self)
            self->updateDisplayMessages();
    };
    // A form link's sheet shows the form view, built by the chat view's
    // engine when the row is bound.
    rows->transformer()->setFormViewFactory(
        [self = QPointer(this)](const OrivexComponent& formLink,
                                ChatMessageFormData* formData) -> QQmlComponent* {
            QQmlEngine* engine = self ? self->viewEngine() : nullptr;
            if (!engine) {
                if (self)
                    self->log(Kestrin::LogLevel::warning,
                              u"No view engine: the form of this message has no sheet"_s);
                return nullptr;
            }
            return OrivexFormsFactory::formSheetContent(*engine, formLink.properties, formData);
        });
    m_messageRows = rows;
    Q_EMIT messageRowsChanged();
}

void ConversationUIContainerViewModel::forwardDeliveryStatus(
    const QString& rowId, OrivexService::MessageDeliveryStatus::DeliveryStatus status, qint64 timestamp) {
    ConversationUIMessageViewModel* row = rowViewModel(rowId);
    if (!row)
        return;
    using From = OrivexService::MessageDeliveryStatus::DeliveryStatus;
    using To = ConversationUIMessageViewModel::DeliveryStatus;
    To mapped = To::sending;
    switch (status) {
    case From::sending:
        mapped = To::sending;
        break;
    case From::sent:
        mapped = To::sent;
        break;
    case From::delivered:
        mapped = To::delivered;
        break;
    case From::read:
        mapped = To::read;
        break;
    case From::failed:
        mapped = To::failed;
        break;
    }
    row->updateDeliveryStatus(mapped, timestamp);
}

QQmlEngine* ConversationUIContainerViewModel::viewEngine() const {
    if (m_viewEngine)
        return m_viewEngine;
    return qobject_cast<QQmlEngine*>(qjsEngine(this));
}

} // namespace Orivex
