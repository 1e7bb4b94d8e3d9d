/*
 * Turns the engine's messages into the rows of the chat list while keeping each row's view model
 * alive across updates. Both transform functions go through lookUpRows to rowFor, which sends
 * streaming messages straight to convert and looks others up in m_cache by id and contentHash. On
 * a miss, convert updates the existing row's view model in place, or buildUIMessage makes a new
 * row. m_liveIds and m_passIds shield entries from eviction; lookUpRows sets them before the first
 * lookup and clears them after the last, and its callers then fill m_liveIds for the new list.
 */
#include "messages/MessageTransformer.h"

#include "client/OrivexConversation.h"
#include "core/SharedQObject.h"
#include "engine/ConversationManager.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <algorithm>

namespace Orivex {

using namespace Qt::StringLiterals;

namespace {

// Thirty minutes, 1,800,000 ms. Entries whose id is in m_liveIds outlast it.
constexpr qint64 kCacheLifetimeMs = 1800 * 1000;
constexpr int kEvictionCount = 10;

const QSet<QString>& thumbnailDefinitions() {
    static const QSet<QString> ids{u"marvane/attachment"_s, u"marvane/richLink"_s, u"marvane/webLink"_s,
                                   u"marvane/formLink"_s};
    return ids;
}

// A 64-bit FNV-1a over the fed values, seeded once per process. Every text
// is fed with its length first, so adjacent texts cannot run together.
class ContentHasher {
public:
    // Because of the seed, hashes can be compared only within one process and must not be stored.
    ContentHasher()
        : m_state(0xcbf29ce484222325ULL ^ seed()) {}

    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            m_state ^= p[i];
            m_state *= 0x100000001b3ULL;
        }
    }
    void byte(unsigned char value) { bytes(&value, 1); }
    void word(quint64 value) { bytes(&value, sizeof value); }
    void text(const QString& value) {
        word(quint64(value.size()));
        // The raw UTF-16 units are hashed, so texts that differ only in case or normalisation
        // count as different.
        bytes(value.constData(), size_t(value.size()) * sizeof(QChar));
    }
    qint64 result() const { return qint64(m_state); }

private:
    static quint64 seed() {
        static const quint64 value = QRandomGenerator::system()->generate64();
        return value;
    }
    quint64 m_state;
};

QString trimmedSpacesAndNewlines(const QString& text) {
    return text.trimmed();
}

} // namespace

FormSheetPresenter::~FormSheetPresenter() = default;

QSharedPointer<ConversationUIMessageViewModel>
makeSharedViewModel(ConversationUIMessageViewModel* viewModel) {
    if (!viewModel)
        return {};
    // The shared pointer will delete the object. A QObject parent would delete it as well, so a
    // view model handed in here must have none.
    Q_ASSERT(!viewModel->parent());
    return shareQObject(viewModel);
}

std::optional<QVariantMap> SavedFormDataStore::value(const QString& formId) const {
    const auto it = m_data.constFind(formId);
    if (it == m_data.constEnd())
        return std::nullopt;
    return *it;
}

MessageTransformer::MessageTransformer(MessageRowEnvironment environment,
                                       std::shared_ptr<SavedFormDataStore> savedFormData, int maxCacheSize,
                                       bool isVoiceEnabled)
    : m_environment(std::move(environment))
    , m_savedFormData(savedFormData ? std::move(savedFormData) : std::make_shared<SavedFormDataStore>())
    , m_maxCacheSize(maxCacheSize)
    , m_isVoiceEnabled(isVoiceEnabled) {
    prepareComponentViewProvider(m_environment);
}

// Affects view models built from now on. Those already built keep their own copy of the earlier
// environment, and cached rows are not dropped.
void MessageTransformer::setEnvironment(MessageRowEnvironment environment) {
    m_environment = std::move(environment);
    prepareComponentViewProvider(m_environment);
}

MessageTransformer::~MessageTransformer() = default;

// ---- hashing and cache ---------------------------------------------------

QString MessageTransformer::contentHash(const OrivexMessage& message) {
    // This hash decides whether rowFor may hand back a cached row without touching its view model.
    // A field whose change should refresh a row that is no longer streaming has to be fed here.
    // Message properties count only by their number, and component properties only by their string
    // values.
    ContentHasher hasher;
    hasher.text(message.responseId);
    if (message.message) {
        // The marker byte keeps a missing text apart from an empty one.
        hasher.byte(1);
        hasher.text(*message.message);
    } else {
        hasher.byte(0);
    }
    switch (message.state.kind) {
    case OrivexMessageState::Kind::Initializing:
        hasher.word(0);
        break;
    case OrivexMessageState::Kind::ProgressIndicator:
        hasher.word(1);
        hasher.text(message.state.text);
        break;
    case OrivexMessageState::Kind::StreamingText:
        hasher.word(2);
        hasher.word(quint64(message.state.offset));
        break;
    case OrivexMessageState::Kind::StreamingComponent:
        hasher.word(3);
        hasher.word(quint64(message.state.offset));
        break;
    case OrivexMessageState::Kind::Finished:
        hasher.word(4);
        break;
    }
    hasher.byte(message.isUserMessage ? 1 : 0);
    hasher.byte(message.isWelcomeMessage ? 1 : 0);
    for (const auto& component : message.components) {
        hasher.text(component.definition);
        const QByteArray uuid = component.id.toRfc4122();
        // A UUID is 16 bytes in this form, so it needs no length in front.
        hasher.bytes(uuid.constData(), size_t(uuid.size()));
        // QVariantMap iterates in key order, so equal properties give the same hash however they
        // were inserted.
        for (auto it = component.properties.cbegin(); it != component.properties.cend(); ++it) {
            if (it->metaType().id() == QMetaType::QString)
                hasher.text(it->toString());
        }
    }
    hasher.word(quint64(message.properties.size()));
    for (const auto& action : message.actions) {
        hasher.text(rawValue(action.actionType));
        hasher.text(action.actionLabel);
    }
    return QString::number(hasher.result());
}

std::optional<ConversationUIMessage> MessageTransformer::cachedMessage(const QString& id,
                                                                       const QString& hash) {
    const auto it = m_cache.find(id);
    if (it == m_cache.end())
        return std::nullopt;
    // The age limit does not apply to a row still in the list, since dropping its entry would only
    // force needless work on the next pass.
    const bool fresh = now() - it->timestamp <= kCacheLifetimeMs || m_liveIds.contains(id);
    if (it->messageHash == hash && fresh)
        return it->uiMessage;
    // A changed hash or an expired entry can't be of use later, so it goes at once; rowFor stores
    // the replacement.
    m_cache.erase(it);
    return std::nullopt;
}

void MessageTransformer::cacheMessage(const ConversationUIMessage& row, const QString& id,
                                      const QString& hash) {
    // Replacing an entry does not grow the cache, so only a new id triggers eviction. With a limit
    // of 100, 100 entries and 15 of them neither live nor in this pass, the ten oldest of those 15
    // go and the cache ends at 91. If all are shielded, nothing goes and the cache grows past its
    // limit.
    if (m_cache.size() >= m_maxCacheSize && !m_cache.contains(id)) {
        // The ten oldest entries go, except those of messages still in the
        // list: evicting those would rebuild their rows on the next pass.
        QList<std::pair<qint64, QString>> candidates;
        for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it) {
            // m_passIds covers messages of the running pass that have no row in the current list
            // yet but may have a cached one further on.
            if (!m_liveIds.contains(it.key()) && !m_passIds.contains(it.key()))
                candidates.append({it->timestamp, it.key()});
        }
        // Pairs sort by timestamp first; the id only settles ties.
        std::sort(candidates.begin(), candidates.end());
        for (int i = 0; i < std::min<qsizetype>(kEvictionCount, candidates.size()); ++i)
            m_cache.remove(candidates.at(i).second);
    }
    m_cache.insert(id, CacheEntry{row, hash, now()});
}

// An entry stays only if its id is in `keeping` and it is either fresh or live. Being live saves
// it from its age, not from being absent in `keeping`.
void MessageTransformer::pruneCache(const QSet<QString>& keeping) {
    const qint64 current = now();
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        const bool keep = keeping.contains(it.key()) &&
                          (current - it->timestamp <= kCacheLifetimeMs || m_liveIds.contains(it.key()));
        if (keep)
            ++it;
        else
            it = m_cache.erase(it);
    }
}

// Moves a row's cache entry to a new id, along with its place among the live ids. The entry keeps
// its timestamp and shares its view model with the list's row. An entry already stored under the
// new id is replaced.
void MessageTransformer::renameRow(const QString& oldId, const QString& newId) {
    if (oldId == newId)
        return;
    if (m_liveIds.remove(oldId))
        m_liveIds.insert(newId);
    const auto it = m_cache.find(oldId);
    if (it == m_cache.end())
        return;
    // Copied out first, because erasing invalidates the iterator.
    CacheEntry entry = *it;
    m_cache.erase(it);
    entry.uiMessage.id = newId;
    // The hash covered the old id; the next pass computes it anew.
    entry.messageHash.clear();
    m_cache.insert(newId, entry);
}

// ---- list operations -----------------------------------------------------

ConversationUIMessage MessageTransformer::rowFor(const OrivexMessage& message,
                                                 const ConversationUIMessage* existing,
                                                 const std::optional<QString>& participantName) {
    // A streaming message changes with each chunk, so hashing and caching it would cost time
    // without giving hits.
    if (message.state.isStreaming())
        return convert(message, existing, participantName);
    ++m_counters.hashesComputed;
    const QString hash = contentHash(message);
    if (auto cached = cachedMessage(message.responseId, hash)) {
        // The cached row and the current one share their view model; the
        // current row's view states win.
        if (existing && existing->viewModel == cached->viewModel)
            return *existing;
        return *cached;
    }
    ConversationUIMessage row = convert(message, existing, participantName);
    cacheMessage(row, message.responseId, hash);
    return row;
}

QList<ConversationUIMessage> MessageTransformer::lookUpRows(const QList<OrivexMessage>& messages,
                                                            const QList<ConversationUIMessage>& current,
                                                            const std::optional<QString>& participantName,
                                                            bool leaveOutFormUpdates) {
    QHash<QString, const ConversationUIMessage*> byId;
    QSet<QString> live;
    for (const auto& row : current) {
        live.insert(row.id);
        // With duplicate ids the first row wins. The map points into `current`, so that list must
        // stay unchanged until the rows are built.
        if (!byId.contains(row.id))
            byId.insert(row.id, &row);
    }
    // The rows on screen are live during the pass, so neither age nor eviction takes their entries
    // while their messages are looked up.
    m_liveIds = live;
    // All ids are noted before the first row is made. Otherwise caching an early row could evict
    // the entry of a message later in the same list.
    for (const auto& message : messages)
        m_passIds.insert(message.responseId);
    QList<ConversationUIMessage> rows;
    rows.reserve(messages.size());
    for (const auto& message : messages) {
        // Such a message carries the state of a submitted form and gets no row of its own here.
        if (leaveOutFormUpdates && message.properties.contains(u"formSubmissionState"_s))
            continue;
        rows.append(rowFor(message, byId.value(message.responseId), participantName));
    }
    m_passIds.clear();
    m_liveIds.clear();
    return rows;
}

QList<ConversationUIMessage> MessageTransformer::transform(const QList<OrivexMessage>& messages,
                                                           const QList<ConversationUIMessage>& current,
                                                           const std::optional<QString>& participantName) {
    QList<ConversationUIMessage> rows = lookUpRows(messages, current, participantName, false);
    // The new list now defines what is live. pruneCache and renameRow work with this set until the
    // next pass replaces it.
    for (const auto& message : messages)
        m_liveIds.insert(message.responseId);
    return rows;
}

QList<ConversationUIMessage>
MessageTransformer::transformApplyingFormUpdate(const QList<OrivexMessage>& messages,
                                                const QList<ConversationUIMessage>& current,
                                                const std::optional<QString>& participantName) {
    // Form updates go to the current rows first, as the lookup below leaves their messages out.
    applyFormUpdates(messages, current);
    QList<ConversationUIMessage> rows = lookUpRows(messages, current, participantName, true);
    for (const auto& row : std::as_const(rows))
        m_liveIds.insert(row.id);
    // Rows that do not come from the message list would vanish with each pass, so they are taken
    // over from the current list. They are appended at the end and find their place in the sort
    // below.
    for (const auto& row : current) {
        if (isCarriedOverRow(row))
            rows.append(row);
    }
    // Each timestamp is read once, up front: sortTimestamp may fall back to the clock, and a value
    // that changed between comparisons would break the sort's ordering.
    QList<std::pair<qint64, qsizetype>> keys;
    keys.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        keys.append({sortTimestamp(rows.at(i)), i});
    // Only the timestamps are compared, so rows with equal ones keep their order: message rows in
    // message order, then the carried-over ones.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<ConversationUIMessage> sorted;
    sorted.reserve(rows.size());
    for (const auto& key : keys)
        sorted.append(rows.at(key.second));
    if (m_isVoiceEnabled)
        return filterDuplicateWelcomeMessages(sorted);
    return sorted;
}

// True for participant rows, and for rows that hold view content without text and are not a
// response. An unset isResponse counts as not a response.
bool MessageTransformer::isCarriedOverRow(const ConversationUIMessage& row) {
    if (row.fixedKind == MessageRow::Kind::Participant)
        return true;
    if (!row.viewModel || !row.viewModel->messageContent())
        return false;
    const auto& content = *row.viewModel->messageContent();
    return content.viewContent && !content.message && !content.isResponse.value_or(false);
}

// The message's own timestamp comes first, then the one in the participant data. A row with
// neither sorts as of now, which puts it after everything stamped earlier.
qint64 MessageTransformer::sortTimestamp(const ConversationUIMessage& row) const {
    if (row.viewModel && row.viewModel->message())
        return row.viewModel->message()->timestamp;
    if (row.viewModel && row.viewModel->messageContent() && row.viewModel->messageContent()->properties) {
        const QVariant participant = row.viewModel->messageContent()->properties->value(u"participantData"_s);
        if (participant.metaType().id() == QMetaType::QVariantMap) {
            if (const auto stamp = int64Property(participant.toMap(), u"timestamp"_s))
                return *stamp;
        }
    }
    return now();
}

// Drops repeated agent texts at the start of the conversation. The first two agent rows are
// checked, and welcome messages wherever they stand. If the first two agent rows read "Hello" and
// " hello ", the second is dropped; a third "Hello" is kept unless it is marked as welcome. User
// rows and rows without a message pass through uncounted.
QList<ConversationUIMessage>
MessageTransformer::filterDuplicateWelcomeMessages(const QList<ConversationUIMessage>& rows) const {
    QSet<QString> seen;
    int agentRows = 0;
    QList<ConversationUIMessage> result;
    for (const auto& row : rows) {
        // The conditional yields a temporary copy, which the reference keeps alive for the rest of
        // the loop body.
        const auto& message = row.viewModel ? row.viewModel->message() : std::nullopt;
        if (!message || message->isUserMessage) {
            result.append(row);
            continue;
        }
        // Dropped rows count as well, so a duplicate does not widen the window.
        ++agentRows;
        if (agentRows >= 3 && !message->isWelcomeMessage) {
            result.append(row);
            continue;
        }
        const QString trimmed = trimmedSpacesAndNewlines(message->message.value_or(QString()));
        const QString key = trimmed.toLower();
        // Rows without text, such as those with only components, can't be compared and are kept.
        if (key.isEmpty()) {
            result.append(row);
        } else if (seen.contains(key)) {
            Kestrin::log(m_environment.logger, Kestrin::LogLevel::debug,
                         u"Filtering duplicate message in welcome window: "_s + trimmed.left(50) + u"..."_s,
                         "orivex.messages");
        } else {
            seen.insert(key);
            result.append(row);
        }
    }
    return result;
}

// ---- rows ----------------------------------------------------------------

bool MessageTransformer::isHumanAgentMode() const {
    return m_environment.session && m_environment.session->isHumanAgentMode();
}

std::optional<QString> MessageTransformer::selectedAgentName() const {
    if (!m_environment.session)
        return std::nullopt;
    const auto manager = m_environment.session->conversationManager();
    if (!manager || !manager->selectedAgentInfo)
        return std::nullopt;
    return manager->selectedAgentInfo->label;
}

// Searches the list on each call. lookUpRows avoids that cost by passing the row from its map to
// the overload below.
ConversationUIMessage MessageTransformer::convert(const OrivexMessage& message,
                                                  const QList<ConversationUIMessage>& current,
                                                  const std::optional<QString>& participantName) {
    const auto it = std::find_if(current.cbegin(), current.cend(), [&](const ConversationUIMessage& row) {
        return row.id == message.responseId;
    });
    return convert(message, it == current.cend() ? nullptr : &*it, participantName);
}

ConversationUIMessage MessageTransformer::convert(const OrivexMessage& message,
                                                  const ConversationUIMessage* existing,
                                                  const std::optional<QString>& participantName) {
    if (!existing || !existing->viewModel)
        return buildUIMessage(message, participantName);
    const auto& old = existing->viewModel->message();
    const bool newFinished = message.state.kind == OrivexMessageState::Kind::Finished;
    // A finished message does not go back to an unfinished state: a late chunk leaves the row as
    // it is.
    if (old && old->state.kind == OrivexMessageState::Kind::Finished && !newFinished)
        return *existing;
    // Chunks can arrive out of order. With offset 12 shown, a chunk at offset 8 is ignored, while
    // one at 12 or above is applied. The check needs both offsets, and a finished message skips
    // it.
    if (!newFinished && old) {
        const auto newOffset = int64Property(message.properties, u"offset"_s);
        const auto oldOffset = int64Property(old->properties, u"offset"_s);
        if (newOffset && oldOffset && *newOffset < *oldOffset)
            return *existing;
    }
    // The row keeps its view model: it takes the new content in place, so its
    // form data and everything the user did to it stay.
    ConversationUIMessageViewModel* viewModel = existing->viewModel.get();
    const ConversationMessage content =
        makeMessageContent(message, participantName, viewModel->messageContent());
    // The human-agent flag is carried over from the row's creation instead of being read from the
    // session, so a later change of mode does not alter how an older row names its agent.
    viewModel->update(content, message, viewModelFlags(message, viewModel->wasCreatedDuringHumanAgentMode()));
    viewModel->setLoadingState(message.state.kind == OrivexMessageState::Kind::ProgressIndicator
                                   ? ContainerState::Processing
                                   : ContainerState::Ready);
    // Set only for a progress message, which alone has a status text to show.
    if (message.state.kind == OrivexMessageState::Kind::ProgressIndicator)
        viewModel->setStatusText(message.state.text);
    viewModel->setIsPreChatForm(isPreChatFormMessage(message));
    viewModel->setCanCopyFromCorvaLinkAPI(actionButtonConfiguration(message).canShowCopyAction);
    bindFormLink(viewModel, message);
    ++m_counters.viewModelsUpdated;
    // The returned copy shares the view model with the row in the list, so the changes show there
    // without a new row.
    return *existing;
}

ConversationUIMessage MessageTransformer::buildUIMessage(const OrivexMessage& message,
                                                         const std::optional<QString>& participantName) {
    const ConversationMessage content = makeMessageContent(message, participantName);
    ConversationUIMessage row;
    row.id = message.responseId;
    row.viewModel = makeMessageViewModel(content, message);
    // Read back from the view model and not from `content`, so the row agrees with what a view
    // model from the factory really holds. Without content the row counts as a response.
    row.attachmentData =
        row.viewModel->messageContent() ? row.viewModel->messageContent()->attachmentData : std::nullopt;
    row.isResponse =
        row.viewModel->messageContent() ? row.viewModel->messageContent()->isResponse.value_or(true) : true;
    row.actionButtonConfiguration = actionButtonConfiguration(message);
    // Taken when the row is built. Choosing another agent later does not rename the row, since
    // convert returns existing rows with this field untouched.
    row.selectedAgentName = selectedAgentName();
    return row;
}

ConversationMessage
MessageTransformer::makeMessageContent(const OrivexMessage& message,
                                       const std::optional<QString>& participantName,
                                       const std::optional<ConversationMessage>& previous) const {
    ConversationMessage content;
    content.message = message.message;
    if (!message.components.isEmpty())
        setViewContent(content, message.components, previous);
    QVariantMap properties = message.properties;
    // These two keys replace any of the same name that came with the message.
    properties.insert(u"isPartialMessage"_s, message.state.isStreaming());
    // Integer division drops the remainder: 1700000123456 becomes 1700000123.
    properties.insert(u"timestamp"_s, qint64(message.timestamp / 1000));
    // Has to run before the properties are stored, as it adds the attachment's name and address to
    // them.
    content.attachmentData = attachmentData(message, properties);
    content.properties = properties;
    content.isResponse = !message.isUserMessage;
    content.isWelcome = message.isWelcomeMessage;
    // Action buttons appear only once the message is finished, not while it is still growing.
    if (message.state.kind == OrivexMessageState::Kind::Finished)
        content.buttonActions = message.actions;
    content.shouldShowChatStatus = message.shouldShowChatStatus;
    if (!message.isUserMessage)
        content.participantName = participantName;
    return content;
}

ConversationUIMessageViewModel::Flags MessageTransformer::viewModelFlags(const OrivexMessage& message,
                                                                         bool humanAgentMode) {
    ConversationUIMessageViewModel::Flags flags;
    flags.isThumbnailView =
        std::any_of(message.components.cbegin(), message.components.cend(),
                    [](const OrivexComponent& c) { return thumbnailDefinitions().contains(c.definition); });
    // The value must be exactly the lower-case text "true".
    flags.isValidationFailureChunk =
        !message.properties.isEmpty() &&
        stringProperty(message.properties, u"validationFailureChunk"_s) == u"true"_s;
    flags.wasCreatedDuringHumanAgentMode = humanAgentMode;
    return flags;
}

QSharedPointer<ConversationUIMessageViewModel>
MessageTransformer::makeMessageViewModel(const ConversationMessage& content, const OrivexMessage& message) {
    // The session's mode is sampled here, once in the view model's life; convert passes the stored
    // value on afterwards.
    const auto flags = viewModelFlags(message, isHumanAgentMode());
    // Ownership of the raw pointer passes to the shared pointer made next. A factory must
    // therefore return a new object that is not null and has no parent.
    ConversationUIMessageViewModel* raw =
        m_viewModelFactory ? m_viewModelFactory(content, m_environment, flags)
                           : new ConversationUIMessageViewModel(content, m_environment, flags);
    auto viewModel = makeSharedViewModel(raw);
    viewModel->setLoadingState(message.state.kind == OrivexMessageState::Kind::ProgressIndicator
                                   ? ContainerState::Processing
                                   : ContainerState::Ready);
    // Stored so that convert can compare the next update's state and offset with this one, and
    // sortTimestamp can read its time.
    viewModel->setMessage(message);
    viewModel->setIsPreChatForm(isPreChatFormMessage(message));
    if (message.state.kind == OrivexMessageState::Kind::ProgressIndicator)
        viewModel->setStatusText(message.state.text);
    viewModel->setCanCopyFromCorvaLinkAPI(actionButtonConfiguration(message).canShowCopyAction);
    bindFormLink(viewModel.get(), message);
    ++m_counters.viewModelsBuilt;
    return viewModel;
}

// Finds the message's attachment bytes and adds the details of a PDF or audio file to
// `properties`. For each kind the first complete component wins. The result is one set of bytes,
// image before PDF before audio, but the details of both files are added even when the image wins:
// with an image and a PDF the image's bytes come back and pdfName and pdfURL are still set.
std::optional<QByteArray> MessageTransformer::attachmentData(const OrivexMessage& message,
                                                             QVariantMap& properties) {
    // Read in place: every component of the message is looked at on every
    // update of it, and most have none of these keys.
    const auto bytesOf = [](const QVariantMap& p, const QString& key) -> std::optional<QByteArray> {
        const auto it = p.constFind(key);
        // The stored type must match exactly. A string under this key is passed over, not
        // converted to bytes.
        if (it != p.constEnd() && it->metaType().id() == QMetaType::QByteArray)
            return it->toByteArray();
        return std::nullopt;
    };
    const auto urlOf = [](const QVariantMap& p, const QString& key) -> std::optional<QUrl> {
        const auto it = p.constFind(key);
        if (it != p.constEnd() && it->metaType().id() == QMetaType::QUrl)
            return it->toUrl();
        return std::nullopt;
    };
    static const QString imageKey = u"imageAttachment"_s;
    static const QString pdfKey = u"pdfAttachment"_s;
    static const QString audioKey = u"audioAttachment"_s;
    std::optional<QByteArray> image;
    std::optional<std::tuple<QByteArray, QString, QUrl>> pdf;
    std::optional<std::tuple<QByteArray, QString, QUrl, QString>> audio;
    for (const auto& component : message.components) {
        const auto& p = component.properties;
        if (!image)
            image = bytesOf(p, imageKey);
        if (!pdf) {
            if (const auto data = bytesOf(p, pdfKey)) {
                const auto name = stringProperty(p, u"pdfName"_s);
                const auto url = urlOf(p, u"pdfURL"_s);
                // A PDF without a name or address is skipped, and a later component may still
                // supply a complete one. Audio follows the same rule and also needs its MIME type.
                if (name && url)
                    pdf = std::make_tuple(*data, *name, *url);
            }
        }
        if (!audio) {
            if (const auto data = bytesOf(p, audioKey)) {
                const auto name = stringProperty(p, u"audioName"_s);
                const auto url = urlOf(p, u"audioURL"_s);
                const auto mime = stringProperty(p, u"audioMimeType"_s);
                if (name && url && mime)
                    audio = std::make_tuple(*data, *name, *url, *mime);
            }
        }
    }
    if (pdf) {
        properties.insert(u"pdfName"_s, std::get<1>(*pdf));
        properties.insert(u"pdfURL"_s, std::get<2>(*pdf));
    }
    if (audio) {
        properties.insert(u"audioName"_s, std::get<1>(*audio));
        properties.insert(u"audioURL"_s, std::get<2>(*audio));
        properties.insert(u"audioMimeType"_s, std::get<3>(*audio));
    }
    if (image)
        return image;
    if (pdf)
        return std::get<0>(*pdf);
    if (audio)
        return std::get<0>(*audio);
    return std::nullopt;
}

} // namespace Orivex
