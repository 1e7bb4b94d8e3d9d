#pragma once

#include "agentservice/RequestMessages.h"
#include "container/ConversationUIContainerViewModel.h"

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace Orivex {

// The chat screen's own actions on its view model: a submission of the input
// bar becomes a send (every pending attachment goes out: the first with the
// text, each further one in a message of its own), a tapped suggestion is
// marked and sent, and the two resets. Every action starts its work on the
// view model and returns at once.
//
// The tapped-suggestion map starts with every suggestion the view model
// offers when the view model is set, each untapped. The reset of the options
// menu (resetConversation) removes the map for good: afterwards no chip reads
// as tapped and taps are no longer recorded.
class ContainerInputActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Orivex::ConversationUIContainerViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY
                   viewModelChanged)
    // The tapped-suggestion map (text to bool), or undefined once removed.
    Q_PROPERTY(QVariant utterancesInvoked READ utterancesInvoked NOTIFY utterancesInvokedChanged)

public:
    explicit ContainerInputActions(QObject* parent = nullptr);

    ConversationUIContainerViewModel* viewModel() const { return m_viewModel; }
    void setViewModel(ConversationUIContainerViewModel* viewModel);
    QVariant utterancesInvoked() const;
    const std::optional<QHash<QString, bool>>& invokedMap() const { return m_invoked; }

    // The attachment of one input event: the first complete group of image,
    // video, PDF, audio keys; none when no group is complete. A value of the
    // wrong type counts as absent.
    static std::optional<OrivexService::OrivexAttachment> makeAttachment(const QVariantMap& input);
    // Every complete group of the event, in the order image, video, PDF,
    // audio; an incomplete group is skipped.
    static QList<OrivexService::OrivexAttachment> makeAttachments(const QVariantMap& input);

    // Sends "textSubmit" (unchanged, even when empty) with the event's first
    // attachment, then each further attachment in a message of its own with
    // an empty text, in that order; an event without a text "textSubmit" is
    // dropped.
    Q_INVOKABLE void handleUserInput(const QVariantMap& input);
    Q_INVOKABLE void sendUtterance(const QString& utterance);
    // Resets the chat; errors are dropped and the tapped map is kept.
    Q_INVOKABLE void resetChat();
    // The options menu's reset: resets the chat, removes the tapped map
    // (whether or not the reset failed), then runs `completion` once.
    void resetConversation(std::function<void()> completion);
    Q_INVOKABLE void resetConversation(const QJSValue& completion);

    Q_INVOKABLE bool isInvoked(const QString& utterance) const;
    // A chip tap: marks the text (while the map exists), empties the
    // suggestions, then sends the text as a recommended utterance.
    Q_INVOKABLE void tapRecommendedUtterance(const QString& utterance);

Q_SIGNALS:
    void viewModelChanged();
    void utterancesInvokedChanged();

private:
    QPointer<ConversationUIContainerViewModel> m_viewModel;
    std::optional<QHash<QString, bool>> m_invoked = QHash<QString, bool>{};
    // The view model's own reset, which the options menu ran before.
    std::function<void(std::function<void()>)> m_viewModelReset;
};

} // namespace Orivex
