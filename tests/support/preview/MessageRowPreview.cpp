/*
 * Builds one message row from plain settings, outside a conversation, and keeps a record of what
 * the row asks of its surroundings. componentComplete() puts together the environment and the
 * transformer once, then calls rebuild(), which makes a message from the current settings,
 * transforms it and stores the row. Before that, rebuild() does nothing, as there is no
 * transformer. The helper classes stand in for the clipboard, buttons, data, navigation and form
 * sheet; they report to the record methods, which store the entry and then emit recorded().
 */
#include "preview/MessageRowPreview.h"

#include "agentservice/EventCoding.h"
#include "client/DefaultImageProvider.h"
#include "components/ComponentVariant.h"
#include "data/MockDataProvider.h"
#include "data/OrivexNetworkImpl.h"
#include "messages/ConversationButtonHandler.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QQmlEngine>

namespace Orivex {

using namespace Qt::StringLiterals;

namespace {

// Hands copied text to the preview and leaves the system clipboard alone.
class PreviewCopier : public OrivexCopying {
public:
    explicit PreviewCopier(MessageRowPreview* preview)
        : m_preview(preview) {}
    void copyToClipboard(const QString& text) override {
        if (m_preview)
            m_preview->recordCopy(text);
    }

private:
    // Becomes null when the preview is destroyed, so a call that comes later, from a row or
    // coroutine still holding this object, is dropped. The other helpers hold the preview in the
    // same way.
    QPointer<MessageRowPreview> m_preview;
};

// Records the tapped action; a reply (confirm, submit, cancel) locks the row
// as the conversation's button handling does once the reply was sent.
class PreviewButtons : public ConversationButtonHandling {
public:
    explicit PreviewButtons(MessageRowPreview* preview)
        : m_preview(preview) {}
    // Records the tap and the reply first, then waits if the preview holds actions, and applies
    // the effect on the row last. A test can therefore see what was tapped, and look at the row,
    // while the action is still pending.
    QCoro::Task<bool> handleButtonAction(ConversationUIMessageViewModel* row, Action action) override {
        // The row may be deleted while this coroutine is suspended below, and the raw pointer
        // would not show it; the guard turns null.
        QPointer<ConversationUIMessageViewModel> guard(row);
        if (m_preview)
            m_preview->recordAction(rawValue(action.actionType) + u':' + action.actionLabel);
        // What the conversation's button handling would send for this answer.
        if (m_preview && row &&
            (action.actionType == OrivexActionType::Confirm ||
             action.actionType == OrivexActionType::Submit || action.actionType == OrivexActionType::Save)) {
            const auto& content = row->messageContent();
            const QVariantMap properties =
                content ? content->properties.value_or(QVariantMap()) : QVariantMap();
            QStringList values;
            // Each value becomes "property=value"; one without a property becomes "=value". They
            // are read before the wait, so they are the answers as they stood at the tap.
            for (const OrivexService::SourceTypeMessage& value :
                 ConversationButtonHandler::replyValues(*row, properties, action.actionType))
                values.append(value.property.value_or(QString()) + u'=' + value.value.value().toString());
            m_preview->recordReply(values);
        }
        if (m_preview && m_preview->holdsActions())
            co_await qCoro(m_preview.data(), &MessageRowPreview::actionsReleased);
        // The row went away during the wait, or was null from the start: there is nothing to lock
        // or copy, and the action is reported as not handled.
        if (!guard)
            co_return false;
        // Not the same set as the reply above: a save records its values but does not lock the row
        // here, and a cancel locks it without recording values.
        switch (action.actionType) {
        case OrivexActionType::Confirm:
        case OrivexActionType::Submit:
        case OrivexActionType::Cancel:
            row->disableActionButtons();
            break;
        case OrivexActionType::Copy:
            row->copyResponse();
            break;
        default:
            break;
        }
        co_return true;
    }
    // Keeps the action type alone, as "form:" and its raw value; the submitted values are not
    // looked at, and the answer is always true.
    QCoro::Task<bool> handleFormSubmission(ConversationUIMessageViewModel*, QVariantMap,
                                           OrivexActionType actionType) override {
        if (m_preview)
            m_preview->recordAction(u"form:"_s + rawValue(actionType));
        co_return true;
    }

private:
    QPointer<MessageRowPreview> m_preview;
};

// The mock data files, with every request counted by the preview.
class CountingMockData : public MockDataProvider {
public:
    explicit CountingMockData(MessageRowPreview* preview)
        : m_preview(preview) {}
    // Not a coroutine itself: it counts at the moment of the call and returns the base class's
    // task, so a request that is still pending is already in the total.
    QCoro::Task<OrivexRecordRepresentation> record(QString objectType, QString recordId, QStringList fields,
                                                   OrivexCachePolicy cachePolicy,
                                                   std::optional<QString> transactionId) override {
        count();
        return MockDataProvider::record(std::move(objectType), std::move(recordId), std::move(fields),
                                        cachePolicy, std::move(transactionId));
    }
    QCoro::Task<OrivexRecordRepresentation>
    recordForLayoutType(QString layoutType, QString recordId, QList<OrivexAccessMode> modes,
                        OrivexCachePolicy cachePolicy, std::optional<QString> transactionId) override {
        count();
        return MockDataProvider::recordForLayoutType(std::move(layoutType), std::move(recordId),
                                                     std::move(modes), cachePolicy, std::move(transactionId));
    }
    // A batch counts as one request, however many ids it holds.
    QCoro::Task<QList<OrivexUIAPIRecord>>
    recordsForLayoutType(QString layoutType, QStringList recordIds,
                         std::optional<QList<OrivexAccessMode>> modes, OrivexCachePolicy cachePolicy,
                         std::optional<QString> transactionId) override {
        count();
        return MockDataProvider::recordsForLayoutType(std::move(layoutType), std::move(recordIds),
                                                      std::move(modes), cachePolicy,
                                                      std::move(transactionId));
    }
    // Object metadata goes into the same total as records, so an expected count has to include
    // both kinds.
    QCoro::Task<OrivexObjectRepresentation> objectInfo(QString objectType, OrivexCachePolicy cachePolicy,
                                                       std::optional<QString> transactionId) override {
        count();
        return MockDataProvider::objectInfo(std::move(objectType), cachePolicy, std::move(transactionId));
    }
    QCoro::Task<QList<OrivexUIAPIObjectInfo>> objectInfos(QStringList objectTypes,
                                                          OrivexCachePolicy cachePolicy,
                                                          std::optional<QString> transactionId) override {
        count();
        return MockDataProvider::objectInfos(std::move(objectTypes), cachePolicy, std::move(transactionId));
    }

private:
    void count() {
        if (m_preview)
            m_preview->recordRequest();
    }
    QPointer<MessageRowPreview> m_preview;
};

// Keeps the address of every link, and a line for every other destination.
class PreviewNavigation : public Kestrin::Navigation {
public:
    explicit PreviewNavigation(MessageRowPreview* preview)
        : m_preview(preview) {}
    // Links go to a list of their own and the other destinations to the navigation list, one line
    // each. A null destination leaves no entry.
    void go(Kestrin::DestinationPtr to) override {
        if (!m_preview || !to)
            return;
        if (const auto* link = dynamic_cast<const Kestrin::Link*>(to.get())) {
            m_preview->recordLink(link->url.toString());
        } else if (const auto* record = dynamic_cast<const Kestrin::Record*>(to.get())) {
            // Type "Account" and id "42" give "record Account 42". A missing type leaves its place
            // empty, with two spaces in a row.
            m_preview->recordNavigation(u"record "_s + record->type.value_or(QString()) + u' ' + record->id);
        } else if (const auto* action = dynamic_cast<const Kestrin::QuickAction*>(to.get())) {
            // Attributes that are missing read as empty strings, so the separating spaces stay and
            // the line keeps its shape.
            m_preview->recordNavigation(u"quickAction "_s + action->actionName + u' ' +
                                        action->attributes.value(u"objectApiName"_s).toString() + u' ' +
                                        action->attributes.value(u"recordId"_s).toString());
        } else if (const auto* page = dynamic_cast<const Kestrin::PageReferenceDestination*>(to.get())) {
            m_preview->recordNavigation(u"page "_s + page->type + u' ' +
                                        page->attributes.value(u"actionName"_s).toString() + u' ' +
                                        page->attributes.value(u"recordId"_s).toString());
        } else {
            // Still leaves an entry, so a test can see that some navigation took place.
            m_preview->recordNavigation(u"other"_s);
        }
    }

private:
    QPointer<MessageRowPreview> m_preview;
};

// Keeps the title of every form it is asked to show; the sheet itself is
// the chat screen's.
class PreviewFormPresenter : public FormSheetPresenter {
public:
    explicit PreviewFormPresenter(MessageRowPreview* preview)
        : m_preview(preview) {}
    void presentForm(ChatMessageFormData*, const QVariantMap&, const QString& title, bool, bool) override {
        if (m_preview)
            m_preview->recordForm(title);
    }
    void setActiveFormSubmissionFlags(bool, bool) override {}
    // The callback is dropped, so it never runs: no sheet opens here that could be closed.
    void setOnCloseActiveForm(std::function<void()>) override {}
    void clearActiveForm() override {}

private:
    QPointer<MessageRowPreview> m_preview;
};

// A free function because a coroutine copies its parameters into its own frame. Captures of a
// lambda written as a coroutine stay in the lambda object, and would be gone if that were
// destroyed before the coroutine ended.
QCoro::Task<bool> acceptFeedback(QPointer<MessageRowPreview> preview) {
    if (preview)
        preview->recordFeedback();
    co_return true;
}

} // namespace

MessageRowPreview::MessageRowPreview(QObject* parent)
    : QObject(parent) {}

MessageRowPreview::~MessageRowPreview() = default;

// The switches for copier, records, images, flags, navigation, forms and agent mode are read here
// and not in rebuild(), so they have to be set before this runs. The message settings are read
// again at each rebuild.
void MessageRowPreview::componentComplete() {
    MessageRowEnvironment environment;
    if (m_withCopier)
        environment.copier = std::make_shared<PreviewCopier>(this);
    environment.buttonHandler = std::make_shared<PreviewButtons>(this);
    if (m_mockRecords)
        environment.dataProvider = std::make_shared<CountingMockData>(this);
    if (m_defaultImages)
        environment.imageProvider =
            std::make_shared<DefaultImageProvider>(std::make_shared<OrivexNetworkImpl>());
    // With no flag named in either list, the environment keeps the flag provider it was created
    // with.
    if (!m_internalFlags.isEmpty() || !m_internalFlagsOff.isEmpty()) {
        QHash<QString, bool> flags;
        for (const QString& flag : std::as_const(m_internalFlags))
            flags.insert(flag, true);
        // Inserted after the flags that are on, and insert() replaces, so a name in both lists
        // ends up off.
        for (const QString& flag : std::as_const(m_internalFlagsOff))
            flags.insert(flag, false);
        environment.flagProvider = OrivexFeatureFlagSettings(false, false, false, false, false, false, flags);
    }
    // Recording wins when both switches are set; with neither, the environment's navigation is
    // left as it is.
    if (m_recordNavigation)
        environment.navigation = std::make_shared<PreviewNavigation>(this);
    else if (m_withNavigation)
        environment.navigation = std::make_shared<Kestrin::RecordingNavigation>();
    environment.feedbackSender = [self = QPointer(this)](OrivexFeedbackProperties) {
        return acceptFeedback(self);
    };
    m_transformer = std::make_unique<MessageTransformer>(environment);
    // The presenter and the view model factory are set before the rebuild() at the end, so the
    // first row is already made with them.
    if (m_recordForms) {
        m_formPresenter = std::make_shared<PreviewFormPresenter>(this);
        m_transformer->setFormSheetPresenter(m_formPresenter);
    }
    if (m_humanAgentMode) {
        m_transformer->setViewModelFactory([](ConversationMessage content, MessageRowEnvironment env,
                                              ConversationUIMessageViewModel::Flags flags) {
            // The flags arrive by value: the others stay as the transformer chose them, and the
            // change reaches just the view model made here.
            flags.wasCreatedDuringHumanAgentMode = true;
            return new ConversationUIMessageViewModel(std::move(content), std::move(env), flags);
        });
    }
    rebuild();
}

// Makes a new message from the settings at each call. It reads the component ids of the last build
// but does not store the new ones, which rebuild() does afterwards.
OrivexMessage MessageRowPreview::makeMessage() const {
    OrivexMessage message;
    message.responseId = m_messageId;
    // Without a text the field keeps its default, rather than being set to an empty string.
    if (m_hasText)
        message.message = m_text;
    message.isUserMessage = m_isUser;
    message.isWelcomeMessage = m_isWelcome;
    // A fixed time and not the clock, so that each build of the same settings carries the same
    // timestamp.
    message.timestamp = 1'765'000'000'000;
    // Has to come before the offset and citations are inserted below, as this assignment replaces
    // the whole map. Those two then win over entries of the same name in the settings.
    message.properties = m_properties;
    message.shouldShowChatStatus = m_showChatStatus;
    if (m_state == u"streaming"_s) {
        // The whole text counts as received: "Hello" gives 5, in the state and in the offset. The
        // size is in UTF-16 units, so an emoji outside the basic plane counts as 2.
        message.state = OrivexMessageState::streamingText(m_text.size());
        message.properties.insert(u"offset"_s, qint64(m_text.size()));
    } else if (m_state == u"processing"_s) {
        message.state = OrivexMessageState::progressIndicator(m_statusText);
    } else if (m_state == u"initializing"_s) {
        message.state = OrivexMessageState::initializing();
    } else {
        // Any other state name, a misspelt or empty one included, also gives a finished message.
        message.state = OrivexMessageState::finished();
    }
    for (qsizetype i = 0; i < m_components.size(); ++i) {
        const QVariantMap map = m_components.at(i).toMap();
        // The same component keeps its id across rebuilds, as a stream does.
        const QUuid id = i < m_componentIds.size() ? m_componentIds.at(i) : QUuid::createUuid();
        OrivexComponent component = componentFromVariant(map);
        // Ids follow the position, not the content: with A and B remembered and a third component
        // put in front, the new one takes A, the next takes B and the last gets a new id.
        component.id = id;
        // A form described as a map travels as the messaging channel hands
        // it on: decoded (a form that does not decode stays a map).
        const QVariant form = component.properties.value(u"form"_s);
        if (form.typeId() == QMetaType::QVariantMap) {
            try {
                // When fromJson throws, insert() has not run yet, so the properties still hold the
                // map.
                component.properties.insert(
                    u"form"_s, QVariant::fromValue(OrivexService::fromJson<OrivexService::ZorbForm>(
                                   QJsonObject::fromVariantMap(form.toMap()))));
            } catch (const Kestrin::Error&) {
            }
        }
        message.components.append(std::move(component));
    }
    for (const auto& value : m_actions) {
        const QVariantMap map = value.toMap();
        const auto type = actionTypeFromRaw(map.value(u"type"_s).toString());
        // An entry of unknown type is left out. Actions get a new id at every build, unlike the
        // components above.
        if (type)
            message.actions.append(Action{QUuid::createUuid(), *type, map.value(u"label"_s).toString(), {}});
    }
    QList<OrivexService::CitedReference> citations;
    for (qsizetype i = 0; i < m_citations.size(); ++i) {
        const QVariantMap map = m_citations.at(i).toMap();
        OrivexService::CitedReference reference;
        reference.id = u"citation-"_s + QString::number(i);
        // Everything but "record" counts as a link, a missing type included.
        reference.type = map.value(u"type"_s).toString() == u"record"_s
                             ? OrivexService::CitedReference::CitedReferenceType::record
                             : OrivexService::CitedReference::CitedReferenceType::link;
        reference.value = map.value(u"value"_s).toString();
        // The key decides, not its value: an empty label is set as empty, while a missing one
        // leaves the field unset.
        if (map.contains(u"label"_s))
            reference.label = map.value(u"label"_s).toString();
        // As with the label, an empty list differs from no list. [5, 12] gives two entries,
        // holding 5 and 12.
        if (map.contains(u"inline"_s)) {
            QList<OrivexService::InlineReferenceMetadata> locations;
            for (const auto& location : map.value(u"inline"_s).toList())
                locations.append(OrivexService::InlineReferenceMetadata{location.toLongLong()});
            reference.inlineMetadata = locations;
        }
        citations.append(reference);
    }
    // Without citations in the settings, a "citations" entry that came with the properties stays
    // in place.
    if (!citations.isEmpty())
        message.properties.insert(u"citations"_s, QVariant::fromValue(citations));
    const auto readFile = [](const QString& path) {
        // QFile knows resources by a leading ":/", so "qrc:/a.png" loses its first three
        // characters and becomes ":/a.png". A file that cannot be opened gives empty bytes, with
        // no error.
        QFile file(path.startsWith(u"qrc:"_s) ? path.mid(3) : path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // An attachment travels as the kit's own sent messages carry one: in a
    // component without a definition (no component view is built for it;
    // the row shows it from the bytes).
    if (!m_audioName.isEmpty()) {
        // The branches make at most one attachment: audio goes before video, video before image,
        // and image before PDF.
        QVariantMap attachment;
        // For audio, m_imageAttachment names the file that the bytes are read from. The length of
        // the built-in bytes is given because they end in a zero, at which a plain string would
        // stop.
        const QByteArray bytes =
            m_imageAttachment.isEmpty() ? QByteArray("ID3\x03\x00", 5) : readFile(m_imageAttachment);
        attachment.insert(u"audioAttachment"_s, bytes);
        attachment.insert(u"audioName"_s, m_audioName);
        attachment.insert(u"audioURL"_s, QUrl(u"file:///tmp/"_s + m_audioName));
        attachment.insert(u"audioMimeType"_s, u"audio/mpeg"_s);
        message.components.append(OrivexComponent{QUuid::createUuid(), QString(), attachment, {}});
    } else if (!m_videoAttachment.isEmpty()) {
        QVariantMap attachment;
        // The bytes of a video travel under the same key as those of an image.
        attachment.insert(u"imageAttachment"_s, readFile(m_videoAttachment));
        message.components.append(OrivexComponent{QUuid::createUuid(), QString(), attachment, {}});
    } else if (!m_imageAttachment.isEmpty() || !m_pdfName.isEmpty()) {
        QVariantMap attachment;
        if (!m_imageAttachment.isEmpty()) {
            attachment.insert(u"imageAttachment"_s, readFile(m_imageAttachment));
        } else {
            attachment.insert(u"pdfAttachment"_s, QByteArray("%PDF-1.4"));
            attachment.insert(u"pdfName"_s, m_pdfName);
            attachment.insert(u"pdfURL"_s, QUrl(u"file:///tmp/"_s + m_pdfName));
        }
        message.components.append(OrivexComponent{QUuid::createUuid(), QString(), attachment, {}});
    }
    return message;
}

// Safe to call again after any change of the message settings; the row from the last call goes
// back in, so the transformer can reuse it.
void MessageRowPreview::rebuild() {
    if (!m_transformer)
        return;
    OrivexMessage message = makeMessage();
    // Cleared after makeMessage() has read the old ids; the other way round, every component would
    // get a new id at each rebuild.
    m_componentIds.clear();
    for (const auto& component : message.components)
        m_componentIds.append(component.id);
    const QList<ConversationUIMessage> current =
        m_row.viewModel ? QList<ConversationUIMessage>{m_row} : QList<ConversationUIMessage>{};
    const auto rows = m_transformer->transform({message}, current, std::nullopt);
    // value(0) gives an empty row when the transformer returns none, and viewModel() is then null.
    m_row = rows.value(0);
    if (m_row.viewModel) {
        // QML may claim a parentless object that a method call returns and delete it in garbage
        // collection; m_row holds this one, so it is marked as owned by C++.
        QQmlEngine::setObjectOwnership(m_row.viewModel.get(), QQmlEngine::CppOwnership);
        // The banner is the conversation's switch, not part of the content:
        // an unchanged message keeps its cached row.
        if (!m_chatStatusTitle.isEmpty())
            m_row.viewModel->presentation()->setChatStatusComponentTitle(m_chatStatusTitle);
        m_row.viewModel->presentation()->setShouldShowChatStatus(m_showChatStatus);
    }
    // Sent even if the transformer gave back the same row, and after the banner is set, so
    // listeners read the final state.
    Q_EMIT rowChanged();
}

// A borrowed pointer: m_row holds the view model, and the next rebuild() may replace it. Null
// before the first row exists.
ConversationUIMessageViewModel* MessageRowPreview::viewModel() const {
    return m_row.viewModel.get();
}

// Lists the form's data as text, in key order since QVariantMap is sorted. A source value with
// property "city" and value "Oslo" under key "a" gives "a: city=Oslo"; a plain value gives "a:
// Oslo". Empty without a row or form data.
QStringList MessageRowPreview::formEntries() const {
    QStringList entries;
    const ChatMessageFormData* formData = m_row.viewModel ? m_row.viewModel->formData() : nullptr;
    if (!formData)
        return entries;
    const QVariantMap data = formData->data();
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        if (it->metaType() == QMetaType::fromType<OrivexService::SourceTypeMessage>()) {
            const auto entry = it->value<OrivexService::SourceTypeMessage>();
            entries.append(it.key() + u": "_s + entry.property.value_or(QString()) + u'=' +
                           entry.value.value().toString());
        } else {
            // A value that has no text form leaves the part after the colon empty.
            entries.append(it.key() + u": "_s + it->toString());
        }
    }
    return entries;
}

int MessageRowPreview::kind() const {
    return int(m_row.kind());
}

int MessageRowPreview::buttonAlignment() const {
    return int(m_row.actionButtonConfiguration.alignment);
}

int MessageRowPreview::buttonStyle() const {
    return int(m_row.actionButtonConfiguration.buttonStyle);
}

// The entry is stored before the signal, here and in the methods below, so a slot on recorded()
// already finds it.
void MessageRowPreview::recordCopy(const QString& text) {
    m_copied.append(text);
    Q_EMIT recorded();
}

void MessageRowPreview::recordAction(const QString& action) {
    m_tapped.append(action);
    Q_EMIT recorded();
}

void MessageRowPreview::recordReply(const QStringList& values) {
    // Wrapped in one QVariant so that a reply stays one entry: two replies of three values each
    // make two entries, not six.
    m_replies.append(QVariant(values));
    Q_EMIT recorded();
}

void MessageRowPreview::recordRequest() {
    ++m_recordRequests;
    Q_EMIT recorded();
}

void MessageRowPreview::recordLink(const QString& url) {
    m_openedLinks.append(url);
    Q_EMIT recorded();
}

void MessageRowPreview::recordNavigation(const QString& destination) {
    m_navigations.append(destination);
    Q_EMIT recorded();
}

void MessageRowPreview::recordForm(const QString& title) {
    m_presentedForms.append(title);
    Q_EMIT recorded();
}

void MessageRowPreview::recordFeedback() {
    ++m_feedbackSent;
    Q_EMIT recorded();
}

} // namespace Orivex
