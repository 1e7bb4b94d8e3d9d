#pragma once

#include "agentservice/ResponseMessages.h"
#include "agentservice/ZorbForm.h"
#include "core/OrivexMessage.h"
#include "messages/ConversationMessage.h"
#include "messages/ConversationUIMessageViewModel.h"
#include "messages/MessageRowServices.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QQmlComponent;

namespace Orivex {

// One chat-list row: the row's fixed values and its view model, shared by
// every copy of the row (the list, the transformer's cache, the chat screen's
// own rows), which come and go independently. The view model is shared
// through shareQObject: deleted with deleteLater() when the last copy goes.
struct ConversationUIMessage {
    enum class AnimationPhase { idle, rollingUpOld, rollingInNew };

    QString id;
    std::optional<QByteArray> attachmentData;
    bool isResponse = true;
    ActionButtonConfiguration actionButtonConfiguration;
    std::optional<QString> selectedAgentName;
    QSharedPointer<ConversationUIMessageViewModel> viewModel;
    bool showAttachmentFullScreen = false;
    bool showPDFFullScreen = false;
    bool isAnimating = false;
    AnimationPhase animationPhase = AnimationPhase::idle;
    double contentViewOpacity = 1.0;
    // The chat screen's own notices keep their kind whatever their view
    // model holds.
    std::optional<MessageRow::Kind> fixedKind;
    // Participant notices: who joined (participantJoined) or left.
    std::optional<OrivexService::ParticipantMessage> participant;
    bool participantJoined = false;

    MessageRow::Kind kind() const {
        if (fixedKind)
            return *fixedKind;
        return viewModel ? viewModel->rowKind()
                         : (isResponse ? MessageRow::Kind::AgentResponse : MessageRow::Kind::UserMessage);
    }
};

// Takes ownership of a row view model that has no QObject parent.
QSharedPointer<ConversationUIMessageViewModel> makeSharedViewModel(ConversationUIMessageViewModel* viewModel);

// The saved input of pre-chat forms whose sheet was dismissed after the form
// was submitted, by form id. One per client: shared by that client's
// transformers, cleared when its conversation is reset, ended or closed.
// Secure forms are never saved. UI thread only.
class SavedFormDataStore {
public:
    std::optional<QVariantMap> value(const QString& formId) const;
    void save(const QString& formId, const QVariantMap& data) { m_data.insert(formId, data); }
    void clear() { m_data.clear(); }
    bool isEmpty() const { return m_data.isEmpty(); }

private:
    QHash<QString, QVariantMap> m_data;
};

// The chat screen's form sheet as the transformer drives it. Implemented by
// the chat screen's view model; held weakly.
class FormSheetPresenter {
public:
    virtual ~FormSheetPresenter();
    // Shows the form of `formData` (a form link's component in `formLink`).
    virtual void presentForm(ChatMessageFormData* formData, const QVariantMap& formLink, const QString& title,
                             bool isSecure, bool isReadOnly) = 0;
    virtual void setActiveFormSubmissionFlags(bool isSubmitting, bool isSuccess) = 0;
    // The action the sheet's close control runs; empty for none.
    virtual void setOnCloseActiveForm(std::function<void()> onClose) = 0;
    virtual void clearActiveForm() = 0;
};

// Turns the conversation's messages into chat-list rows. One per chat view;
// UI thread only. Rows are reused by message id: an unchanged message gets
// its very row back (content hash), a changed one updates its row's view
// model in place, so per-row state survives every republish. Rows of
// messages still in the list are never evicted from the cache.
class MessageTransformer {
public:
    struct CacheEntry {
        ConversationUIMessage uiMessage;
        QString messageHash;
        qint64 timestamp = 0; // milliseconds since 1970
    };

    explicit MessageTransformer(MessageRowEnvironment environment,
                                std::shared_ptr<SavedFormDataStore> savedFormData = nullptr,
                                int maxCacheSize = 50, bool isVoiceEnabled = false);
    ~MessageTransformer();

    // ---- list operations --------------------------------------------------
    // One row per message, in message order.
    QList<ConversationUIMessage> transform(const QList<OrivexMessage>& messages,
                                           const QList<ConversationUIMessage>& current,
                                           const std::optional<QString>& participantName);
    // Form updates applied, form-update messages left out, the chat screen's
    // own status rows carried over, sorted by time and (voice mode) without
    // repeated greetings.
    QList<ConversationUIMessage> transformApplyingFormUpdate(const QList<OrivexMessage>& messages,
                                                             const QList<ConversationUIMessage>& current,
                                                             const std::optional<QString>& participantName);
    void pruneCache(const QSet<QString>& keeping);

    // The row of one message, given its current row (or none): the cache
    // rules of the list operations for a single message.
    ConversationUIMessage rowFor(const OrivexMessage& message, const ConversationUIMessage* existing,
                                 const std::optional<QString>& participantName);

    // ---- cache ------------------------------------------------------------
    std::optional<ConversationUIMessage> cachedMessage(const QString& id, const QString& hash);
    void cacheMessage(const ConversationUIMessage& row, const QString& id, const QString& hash);
    static QString contentHash(const OrivexMessage& message);
    const QHash<QString, CacheEntry>& cache() const { return m_cache; }
    // Ids of the messages in the list now; their rows are never evicted.
    void setLiveIds(QSet<QString> ids) { m_liveIds = std::move(ids); }
    void addLiveId(const QString& id) { m_liveIds.insert(id); }
    void removeLiveId(const QString& id) { m_liveIds.remove(id); }
    // Moves a row and its cache entry to the id a message got in its place.
    void renameRow(const QString& oldId, const QString& newId);

    static bool isCarriedOverRow(const ConversationUIMessage& row);
    qint64 sortTimestamp(const ConversationUIMessage& row) const;
    QList<ConversationUIMessage>
    filterDuplicateWelcomeMessages(const QList<ConversationUIMessage>& rows) const;

    // ---- rows -------------------------------------------------------------
    ConversationUIMessage convert(const OrivexMessage& message, const QList<ConversationUIMessage>& current,
                                  const std::optional<QString>& participantName);
    ConversationUIMessage convert(const OrivexMessage& message, const ConversationUIMessage* existing,
                                  const std::optional<QString>& participantName);
    ConversationUIMessage buildUIMessage(const OrivexMessage& message,
                                         const std::optional<QString>& participantName);
    // `previous`: the row's current content, whose component values are
    // reused where the components did not change.
    ConversationMessage makeMessageContent(const OrivexMessage& message,
                                           const std::optional<QString>& participantName,
                                           const std::optional<ConversationMessage>& previous = {}) const;
    QSharedPointer<ConversationUIMessageViewModel> makeMessageViewModel(const ConversationMessage& content,
                                                                        const OrivexMessage& message);
    static ConversationUIMessageViewModel::Flags viewModelFlags(const OrivexMessage& message,
                                                                bool humanAgentMode);
    static std::optional<QByteArray> attachmentData(const OrivexMessage& message, QVariantMap& properties);

    // ---- forms ------------------------------------------------------------
    // Applies the form-submission updates among the messages to the rows of
    // their forms. Each update is applied once: a later pass skips updates it
    // applied already (an update whose form has no row yet is tried again).
    void applyFormUpdates(const QList<OrivexMessage>& messages, const QList<ConversationUIMessage>& rows);
    // One update; answers whether a row of the form was found.
    bool applyFormUpdate(const QString& formId, const QString& state, const OrivexMessage& update,
                         const QList<ConversationUIMessage>& rows);
    static bool isFormUpdateMessage(const OrivexMessage& message);
    // Some form link of the message holds a pre-chat form.
    static bool isPreChatFormMessage(const OrivexMessage& message);
    void bindFormLink(ConversationUIMessageViewModel* viewModel, const OrivexMessage& message);
    static void applyFormDefaults(const OrivexService::ZorbForm& form, QVariantMap& data);
    static QVariantMap droppingMessageEntries(const QVariantMap& data);
    void clearActiveForm();
    void setFormSheetPresenter(std::weak_ptr<FormSheetPresenter> presenter) {
        m_formSheetPresenter = std::move(presenter);
    }
    // Builds the sheet content of a form link; without one the form data
    // gets no sheet content and the presenter shows the form link itself.
    using FormViewFactory = std::function<QQmlComponent*(const OrivexComponent&, ChatMessageFormData*)>;
    void setFormViewFactory(FormViewFactory factory) { m_formViewFactory = std::move(factory); }
    std::function<void()> onDisplayRefreshNeeded;
    const std::shared_ptr<SavedFormDataStore>& savedFormData() const { return m_savedFormData; }

    // ---- settings ---------------------------------------------------------
    const MessageRowEnvironment& environment() const { return m_environment; }
    // Rows made from now on share the environment's component view provider.
    void setEnvironment(MessageRowEnvironment environment);
    bool isVoiceEnabled() const { return m_isVoiceEnabled; }
    int maxCacheSize() const { return m_maxCacheSize; }
    // The clock of the cache, in milliseconds since 1970 (tests move it).
    void setClock(std::function<qint64()> now) { m_now = std::move(now); }
    // A subclass of the row view model (the feedback and button handling),
    // made without a QObject parent: the rows share it.
    using ViewModelFactory = std::function<ConversationUIMessageViewModel*(
        ConversationMessage, MessageRowEnvironment, ConversationUIMessageViewModel::Flags)>;
    void setViewModelFactory(ViewModelFactory factory) { m_viewModelFactory = std::move(factory); }

    // Work counters, for measurements.
    struct Counters {
        qint64 viewModelsBuilt = 0;
        qint64 viewModelsUpdated = 0;
        qint64 hashesComputed = 0;
    };
    const Counters& counters() const { return m_counters; }

private:
    // The rows of `messages` (leaving out form-update messages when asked),
    // each looked up against the rows shown now; those rows are live while
    // they are looked up. Leaves the live ids empty for the caller to set.
    QList<ConversationUIMessage> lookUpRows(const QList<OrivexMessage>& messages,
                                            const QList<ConversationUIMessage>& current,
                                            const std::optional<QString>& participantName,
                                            bool leaveOutFormUpdates);

    void configureFormLinkData(ConversationUIMessageViewModel* viewModel, const OrivexComponent& formLink,
                               const QString& title, const QString& formId,
                               const OrivexService::ZorbForm& form, bool isSecure);
    std::shared_ptr<FormSheetPresenter> presenter() const { return m_formSheetPresenter.lock(); }
    qint64 now() const { return m_now ? m_now() : QDateTime::currentMSecsSinceEpoch(); }
    bool isHumanAgentMode() const;
    std::optional<QString> selectedAgentName() const;

    MessageRowEnvironment m_environment;
    std::shared_ptr<SavedFormDataStore> m_savedFormData;
    int m_maxCacheSize;
    bool m_isVoiceEnabled;
    QHash<QString, CacheEntry> m_cache;
    QSet<QString> m_liveIds;
    QSet<QString> m_passIds;                      // messages of the list operation running now
    QHash<QString, QString> m_appliedFormUpdates; // update message id -> applied state key
    std::weak_ptr<FormSheetPresenter> m_formSheetPresenter;
    FormViewFactory m_formViewFactory;
    ViewModelFactory m_viewModelFactory;
    std::function<qint64()> m_now;
    Counters m_counters;
    // The transformer's own liveness, for the callbacks it hands out.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace Orivex
