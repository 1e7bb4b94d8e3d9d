#pragma once

#include "container/ConversationUIContainerViewModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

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
    Q_PROPERTY(bool isExpanded READ isExpanded WRITE setExpanded NOTIFY isExpandedChanged)
    Q_PROPERTY(Orivex::OrivexCardDisplay::CardDisplayMode displayMode READ displayMode CONSTANT)
    Q_PROPERTY(int fixedHeight READ fixedHeight CONSTANT)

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
    // The bound answer's row, if it is there.
    std::optional<ChatRow> responseMessage() const;
    QString responseText() const;
    bool responseFinished() const;
    bool isExpanded() const { return m_isExpanded; }
    void setExpanded(bool expanded);
    CardDisplayMode displayMode() const { return m_displayMode; }
    int fixedHeight() const { return 196; }
    int timeoutInterval() const { return m_timeout.interval(); }

Q_SIGNALS:
    void stateChanged();
    void responseChanged();
    void isExpandedChanged();

private:
    void check();

    const int m_cardIndex;
    const int m_answerIndex;
    QPointer<ConversationUIContainerViewModel> m_viewModel;
    const CardDisplayMode m_displayMode;
    bool m_isLoading = true;
    bool m_hasError = false;
    QString m_errorMessage;
    bool m_isExpanded = false;
    QTimer m_timeout;
};

// Asks a conversation one question at a time and keeps one card per
// question. Cards count answers from those present when the manager was
// made or last cleaned up, so earlier answers never fill a new card.
class OrivexResponseCardManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the client's factory")
    Q_PROPERTY(int count READ count NOTIFY cardsChanged)

public:
    explicit OrivexResponseCardManager(QObject* parent = nullptr);

    void setViewModel(ConversationUIContainerViewModel* viewModel);
    ConversationUIContainerViewModel* viewModel() const { return m_viewModel; }
    const QList<OrivexResponseCard*>& cards() const { return m_cards; }
    int count() const { return int(m_cards.size()); }
    Q_INVOKABLE Orivex::OrivexResponseCard* cardAt(int index) const;
    void setCardTimeout(int milliseconds) { m_cardTimeout = milliseconds; }
    int answerBase() const { return m_answerBase; }

    // Sends the query and returns its card (owned by the manager).
    QCoro::Task<OrivexResponseCard*> sendQueryAndCreateCard(QString query, CardDisplayMode displayMode);
    Q_INVOKABLE void cleanup();

    // A finished or streaming agent answer (not the user's words, not the
    // welcome message, not a progress line).
    static bool isAnswer(const OrivexMessage& message);
    static int answerCount(const QList<OrivexMessage>& messages);

Q_SIGNALS:
    void cardsChanged();

private:
    QPointer<ConversationUIContainerViewModel> m_viewModel;
    QList<OrivexResponseCard*> m_cards;
    int m_answerBase = 0;
    int m_cardTimeout = 60000;
};

} // namespace Orivex
