/*
 * Sends questions and ties each one to a card that waits for its answer. The link is a number: the
 * manager counts the answers already in the conversation, and a new card takes that base plus its
 * own index. The card then looks for the answer with that number whenever the chat rows change,
 * mirrors its row and ends loading, or ends in an error when its timer fires first. Counting and
 * lookup both rely on isAnswer(), so the two must keep using the same rule.
 */
#include "container/OrivexResponseCardManager.h"

#include "core/OriVexLocalization.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

using namespace Qt::StringLiterals;

namespace Orivex {

bool OrivexResponseCardManager::isAnswer(const OrivexMessage& message) {
    if (message.isUserMessage || message.isWelcomeMessage)
        return false;
    // A progress line is replaced in place by the answer it announces.
    return message.state.kind != OrivexMessageState::Kind::ProgressIndicator;
}

int OrivexResponseCardManager::answerCount(const QList<OrivexMessage>& messages) {
    int count = 0;
    for (const OrivexMessage& message : messages)
        count += isAnswer(message) ? 1 : 0;
    return count;
}

OrivexResponseCard::OrivexResponseCard(int cardIndex, int answerIndex,
                                       ConversationUIContainerViewModel* viewModel,
                                       CardDisplayMode displayMode, int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_cardIndex(cardIndex)
    , m_answerIndex(answerIndex)
    , m_viewModel(viewModel)
    , m_displayMode(displayMode)
    , m_responseRow(new CardRowModel(this))
    , m_loadingRow(new CardRowModel(this))
    , m_toastHandler(new ContainerToastHandler(this))
    , m_isExpanded(displayMode == CardDisplayMode::Fixed) {
    if (m_viewModel) {
        m_loadingRow->showStandBy(m_viewModel);
        // Both signals get the same handler: refresh() rebinds the row first, because check()
        // judges by whether that row is filled.
        for (auto signal : {&ConversationUIContainerViewModel::displayMessagesUpdated,
                            &ConversationUIContainerViewModel::displayMessagesChanged}) {
            connect(m_viewModel, signal, this, [this] {
                refresh();
                check();
            });
        }
    }
    // The answer's row leaves with the list's rows (a reset chat).
    connect(m_responseRow, &CardRowModel::countChanged, this, &OrivexResponseCard::responseChanged);
    refresh();
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeoutMs);
    // The end of loading is final. An answer arriving after the time-out still fills responseRow,
    // but check() no longer acts, so the error state stays.
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        if (!m_isLoading)
            return;
        m_isLoading = false;
        m_hasError = true;
        m_errorMessage = OriVexLocalization::localized(u"QX_ERROR_STREAMING_TIMEOUT"_s);
        Q_EMIT stateChanged();
    });
    // Started before check(), which stops it again when the answer is already bound.
    m_timeout.start();
    // The answer may be there already.
    check();
}

// Finds the row by counting answers from the top. With answer index 1 and the rows question,
// answer, question, progress line, only one answer is counted and the result is empty; once the
// second answer replaces the progress line, its row id is returned.
QString OrivexResponseCard::responseRowId() const {
    const MessageListModel* rows = m_viewModel ? m_viewModel->displayMessages() : nullptr;
    if (!rows)
        return {};
    // The conversation's rows (the stand-by row is no answer).
    int seen = 0;
    for (const ConversationUIMessage& row : rows->rows()) {
        const ConversationUIMessageViewModel* vm = row.viewModel.get();
        if (row.fixedKind || !vm || !vm->message() || !OrivexResponseCardManager::isAnswer(*vm->message()))
            continue;
        if (seen == m_answerIndex)
            return row.id;
        ++seen;
    }
    return {};
}

std::optional<OrivexMessage> OrivexResponseCard::responseMessage() const {
    const ConversationUIMessageViewModel* vm = m_responseRow->viewModel();
    return vm ? vm->message() : std::nullopt;
}

QString OrivexResponseCard::responseText() const {
    const auto message = responseMessage();
    if (!message)
        return {};
    // The message's own text wins. Without it, the non-empty "value" properties of the components
    // are joined in order with a blank line between them.
    if (!message->message.value_or(QString()).isEmpty())
        return *message->message;
    QStringList parts;
    for (const OrivexComponent& component : message->components) {
        const QString value = component.properties.value(u"value"_s).toString();
        if (!value.isEmpty())
            parts.append(value);
    }
    return parts.join(u"\n\n"_s);
}

bool OrivexResponseCard::responseFinished() const {
    const auto message = responseMessage();
    return message && message->state.kind == OrivexMessageState::Kind::Finished;
}

void OrivexResponseCard::setExpanded(bool expanded) {
    if (m_isExpanded == expanded)
        return;
    m_isExpanded = expanded;
    Q_EMIT isExpandedChanged();
}

void OrivexResponseCard::setContentHeight(qreal height) {
    if (m_contentHeight == height)
        return;
    m_contentHeight = height;
    Q_EMIT contentHeightChanged();
}

void OrivexResponseCard::setFooterHeight(qreal height) {
    if (m_footerHeight == height)
        return;
    m_footerHeight = height;
    Q_EMIT footerHeightChanged();
}

// Looks the id up again each time rather than caching it, and signals even when the id is
// unchanged, since the text or finished state of the same row may have moved on.
void OrivexResponseCard::refresh() {
    m_responseRow->show(m_viewModel ? m_viewModel->displayMessages() : nullptr, responseRowId());
    Q_EMIT responseChanged();
}

QUrl OrivexResponseCard::cardViewUrl() {
    return QUrl(u"qrc:/Orivex/Container/OrivexResponseCardView.qml"_s);
}

QQuickItem* OrivexResponseCard::createCardView(QQmlEngine& engine, QQuickItem* parent) {
    QQmlComponent component(&engine, cardViewUrl());
    // Set as an initial property so that the view's bindings already find the card when they are
    // first evaluated.
    QObject* object = component.createWithInitialProperties({{u"card"_s, QVariant::fromValue(this)}});
    auto* item = qobject_cast<QQuickItem*>(object);
    // Covers both a component that failed to build and a root object that is not an item; in the
    // first case the delete acts on null and does nothing.
    if (!item) {
        Kestrin::log(m_viewModel ? m_viewModel->logger() : Kestrin::LoggerPtr(), Kestrin::LogLevel::warning,
                     u"Response card view not built: "_s + component.errorString(), "orivex.container");
        delete object;
        return nullptr;
    }
    // Keeps the QML engine's garbage collector from deleting a view that C++ holds.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    if (parent) {
        // The parent item places the view in the scene; the QObject parent set next decides its
        // lifetime.
        item->setParentItem(parent);
        item->setParent(parent);
    }
    return item;
}

void OrivexResponseCard::check() {
    if (m_isLoading && hasResponse()) {
        m_isLoading = false;
        m_timeout.stop();
        Q_EMIT stateChanged();
    }
}

OrivexResponseCardManaging::~OrivexResponseCardManaging() = default;

OrivexResponseCardManager::OrivexResponseCardManager(QObject* parent)
    : OrivexResponseCardManaging(parent) {}

void OrivexResponseCardManager::setViewModel(ConversationUIContainerViewModel* viewModel) {
    m_viewModel = viewModel;
    // Answers already in the conversation are skipped: with three present, the first card waits
    // for answer index 3.
    m_answerBase =
        viewModel && viewModel->currentSession() ? answerCount(viewModel->currentSession()->messages()) : 0;
}

OrivexResponseCard* OrivexResponseCardManager::cardAt(int index) const {
    return index >= 0 && index < m_cards.size() ? m_cards.at(index) : nullptr;
}

QCoro::Task<OrivexResponseCard*>
OrivexResponseCardManager::sendQueryAndCreateCard(QString query, CardDisplayMode displayMode) {
    // The manager may be destroyed while the send is suspended, so everything after the co_await
    // goes through this guarded pointer instead of `this`.
    QPointer<OrivexResponseCardManager> self(this);
    const QPointer<ConversationUIContainerViewModel> viewModel = m_viewModel;
    if (!viewModel)
        co_return nullptr;
    const OrivexConversationPtr session = viewModel->currentSession();
    co_await session->sendUtterance(std::move(query), std::nullopt);
    if (!self || !self->m_viewModel)
        co_return nullptr;
    // Read after the send, so cards added in the meantime are counted. With a base of 2 and one
    // card present, the new card gets index 1 and answer index 3.
    const int index = int(self->m_cards.size());
    auto* card = new OrivexResponseCard(index, self->m_answerBase + index, self->m_viewModel, displayMode,
                                        self->m_cardTimeout, self);
    self->m_cards.append(card);
    Q_EMIT self->cardsChanged();
    co_return card;
}

void OrivexResponseCardManager::cleanup() {
    // Cards the host still holds keep working; they stay children of the
    // manager.
    m_cards.clear();
    // Card indexes restart at 0 once the list is empty, so the base has to be counted again; with
    // the old base the next card would bind to an earlier answer.
    m_answerBase = m_viewModel && m_viewModel->currentSession()
                       ? answerCount(m_viewModel->currentSession()->messages())
                       : 0;
    Q_EMIT cardsChanged();
}

} // namespace Orivex
