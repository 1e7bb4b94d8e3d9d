#pragma once

#include "container/CardRowModel.h"
#include "container/ConversationUIContainerViewModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QQuickItem;

namespace Orivex {

namespace OrivexCardDisplay {
Q_NAMESPACE
QML_ELEMENT
enum class CardDisplayMode { Collapsible, Fixed };
Q_ENUM_NS(CardDisplayMode)
} // namespace OrivexCardDisplay

using CardDisplayMode = OrivexCardDisplay::CardDisplayMode;

// One asked question shown as a card: it binds to the agent answer that
// follows its question, stops loading when that answer is there and turns
// into an error card when none came within the time-out.
//
// Its view is the QML component at cardViewUrl() (OrivexResponseCardView,
// whose one input is `card`); createCardView() builds one with a host's
// engine. Every view of one card shows the same state: the expansion and the
// measured heights live here. The view draws the bound answer with the chat
// list's own delegate, from `responseRow` (the answer's row of the chat
// list, or none) and `loadingRow` (the card's stand-by row while loading).
class OrivexResponseCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the response-card manager")
    Q_PROPERTY(int cardIndex READ cardIndex CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(QString responseText READ responseText NOTIFY responseChanged)
    Q_PROPERTY(bool responseFinished READ responseFinished NOTIFY responseChanged)
    Q_PROPERTY(bool hasResponse READ hasResponse NOTIFY responseChanged)
    Q_PROPERTY(Orivex::CardRowModel* responseRow READ responseRow CONSTANT)
    Q_PROPERTY(Orivex::CardRowModel* loadingRow READ loadingRow CONSTANT)
    Q_PROPERTY(Orivex::ConversationUIContainerViewModel* viewModel READ viewModel CONSTANT)
    Q_PROPERTY(bool isExpanded READ isExpanded WRITE setExpanded NOTIFY isExpandedChanged)
    Q_PROPERTY(qreal contentHeight READ contentHeight WRITE setContentHeight NOTIFY contentHeightChanged)
    Q_PROPERTY(qreal footerHeight READ footerHeight WRITE setFooterHeight NOTIFY footerHeightChanged)
    Q_PROPERTY(Orivex::OrivexCardDisplay::CardDisplayMode displayMode READ displayMode CONSTANT)
    Q_PROPERTY(int fixedHeight READ fixedHeight CONSTANT)
    // The card's own toast state: toasts its rows raise land here, not in
    // the chat's.
    Q_PROPERTY(Orivex::ContainerToastHandler* toastHandler READ toastHandler CONSTANT)

public:
    // `answerIndex`: which agent answer of the conversation is this card's
    // (0 = the first answer in the list).
    OrivexResponseCard(int cardIndex, int answerIndex, ConversationUIContainerViewModel* viewModel,
                       CardDisplayMode displayMode, int timeoutMs, QObject* parent = nullptr);

    int cardIndex() const { return m_cardIndex; }
    int answerIndex() const { return m_answerIndex; }
    bool isLoading() const { return m_isLoading; }
    bool hasError() const { return m_hasError; }
    QString errorMessage() const { return m_errorMessage; }
    // The bound answer's message, if it is there.
    std::optional<OrivexMessage> responseMessage() const;
    bool hasResponse() const { return m_responseRow->count() > 0; }
    QString responseText() const;
    bool responseFinished() const;
    CardRowModel* responseRow() const { return m_responseRow; }
    CardRowModel* loadingRow() const { return m_loadingRow; }
    ConversationUIContainerViewModel* viewModel() const { return m_viewModel; }
    bool isExpanded() const { return m_isExpanded; }
    void setExpanded(bool expanded);
    qreal contentHeight() const { return m_contentHeight; }
    void setContentHeight(qreal height);
    qreal footerHeight() const { return m_footerHeight; }
    void setFooterHeight(qreal height);
    CardDisplayMode displayMode() const { return m_displayMode; }
    int fixedHeight() const { return 196; }
    int timeoutInterval() const { return m_timeout.interval(); }
    ContainerToastHandler* toastHandler() const { return m_toastHandler; }

    // The card's view component (qrc of the Orivex.Container module).
    static QUrl cardViewUrl();
    // A new view over this card, built by `engine` (which must import the
    // kit's QML modules) and placed under `parent`; the caller owns it (or
    // `parent` does). Null, with the errors logged, when the component
    // cannot be built. Every call makes a new view of the same card.
    QQuickItem* createCardView(QQmlEngine& engine, QQuickItem* parent = nullptr);

Q_SIGNALS:
    void stateChanged();
    void responseChanged();
    void isExpandedChanged();
    void contentHeightChanged();
    void footerHeightChanged();

private:
    // The id of the bound answer's row in the chat list; empty while it is
    // not there.
    QString responseRowId() const;
    void refresh();
    void check();

    const int m_cardIndex;
    const int m_answerIndex;
    QPointer<ConversationUIContainerViewModel> m_viewModel;
    const CardDisplayMode m_displayMode;
    CardRowModel* m_responseRow;
    CardRowModel* m_loadingRow;
    ContainerToastHandler* m_toastHandler;
    bool m_isLoading = true;
    bool m_hasError = false;
    QString m_errorMessage;
    bool m_isExpanded = false;
    qreal m_contentHeight = 0;
    qreal m_footerHeight = 0;
    QTimer m_timeout;
};

// What a host holds of a response-card manager: the cards made so far, one
// question at a time, and forgetting them. The client's factory hands out
// the kit's manager behind this face; a host may put its own in its place.
// `cardsChanged` follows every change of cards().
class OrivexResponseCardManaging : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("abstract; made by the client's factory")
    Q_PROPERTY(int count READ count NOTIFY cardsChanged)

public:
    using QObject::QObject;
    ~OrivexResponseCardManaging() override;

    virtual QList<OrivexResponseCard*> cards() const = 0;
    int count() const { return int(cards().size()); }
    // Sends `query` and returns its card; never fails (a conversation that
    // does not answer ends in the card's time-out). Null only when the
    // manager was gone before the send returned.
    virtual QCoro::Task<OrivexResponseCard*> sendQueryAndCreateCard(QString query,
                                                                    CardDisplayMode displayMode) = 0;
    // Forgets every card; cards a host still holds keep working.
    Q_INVOKABLE virtual void cleanup() = 0;

Q_SIGNALS:
    void cardsChanged();
};

using OrivexResponseCardManagingPtr = QSharedPointer<OrivexResponseCardManaging>;

// The kit's manager. Cards count answers from those present when the manager
// was made or last cleaned up, so earlier answers never fill a new card.
// The base is named in full: the QML type generator drops an unqualified one.
class OrivexResponseCardManager : public Orivex::OrivexResponseCardManaging {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the client's factory")

public:
    explicit OrivexResponseCardManager(QObject* parent = nullptr);

    void setViewModel(ConversationUIContainerViewModel* viewModel);
    ConversationUIContainerViewModel* viewModel() const { return m_viewModel; }
    QList<OrivexResponseCard*> cards() const override { return m_cards; }
    Q_INVOKABLE Orivex::OrivexResponseCard* cardAt(int index) const;
    void setCardTimeout(int milliseconds) { m_cardTimeout = milliseconds; }
    int answerBase() const { return m_answerBase; }

    // Sends the query and returns its card (owned by the manager).
    QCoro::Task<OrivexResponseCard*> sendQueryAndCreateCard(QString query,
                                                            CardDisplayMode displayMode) override;
    Q_INVOKABLE void cleanup() override;

    // A finished or streaming agent answer (not the user's words, not the
    // welcome message, not a progress line).
    static bool isAnswer(const OrivexMessage& message);
    static int answerCount(const QList<OrivexMessage>& messages);

private:
    QPointer<ConversationUIContainerViewModel> m_viewModel;
    QList<OrivexResponseCard*> m_cards;
    int m_answerBase = 0;
    int m_cardTimeout = 60000;
};

} // namespace Orivex
