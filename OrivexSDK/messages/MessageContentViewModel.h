#pragma once

#include "data/OrivexCitationsViewModel.h"
#include "messages/ConversationMessage.h"
#include "messages/MessageComponentsModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Orivex {

// What one chat row says: the message content it was built from, its text as
// the row shows it, the rendered Markdown of a response with its inline
// citation links, the components, the reasoning explanation, the toxicity
// notice and the citations. Owned by the row's ConversationUIMessageViewModel,
// which applies every new content and message state to it. UI thread only.
class MessageContentViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of a message view model")

    Q_PROPERTY(QString text READ textValue NOTIFY changed)
    Q_PROPERTY(bool hasText READ hasText NOTIFY changed)
    // The row draws a text: one is present and it is not empty.
    Q_PROPERTY(bool showsText READ showsText NOTIFY changed)
    Q_PROPERTY(QString displayHtml READ displayHtml NOTIFY changed)
    // The shown text holds citation links (inline citations, or the agent's
    // own "citation://" links).
    Q_PROPERTY(bool hasCitationLinks READ hasCitationLinks NOTIFY changed)
    Q_PROPERTY(QString participantName READ participantNameText NOTIFY changed)
    Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY changed)
    Q_PROPERTY(bool isFinished READ isFinished NOTIFY changed)
    Q_PROPERTY(Orivex::MessageComponentsModel* components READ components CONSTANT)
    Q_PROPERTY(QString reasoningExplanation READ reasoningExplanationText NOTIFY changed)
    Q_PROPERTY(bool showToxicity READ showToxicity NOTIFY changed)
    Q_PROPERTY(Orivex::OrivexCitationsViewModel* citationsViewModel READ citationsViewModel NOTIFY changed)
    Q_PROPERTY(bool showsCitations READ showsCitations NOTIFY changed)

public:
    // `inlineCitations`: citation links are put into the text; `citations`:
    // the citations card may show (the feature flags of the same names).
    MessageContentViewModel(bool inlineCitations, bool citations, QObject* parent = nullptr);

    // Takes a new content (its components are applied at once), then the
    // text the row shows for it, without announcing them (see announce()).
    void apply(ConversationMessage message);
    void setText(std::optional<QString> text) { m_text = std::move(text); }
    // The state of the message behind the row (absent: no message).
    void setMessageState(std::optional<OrivexMessageState> state) { m_state = std::move(state); }
    // Emits changed() once for whatever apply() and setMessageState() did.
    void announce() { Q_EMIT changed(); }

    const std::optional<ConversationMessage>& messageContent() const { return m_messageContent; }
    const std::optional<QString>& text() const { return m_text; }
    QString textValue() const { return m_text.value_or(QString()); }
    bool hasText() const { return m_text.has_value(); }
    bool showsText() const { return m_text && !m_text->isEmpty(); }
    // The text as the row draws it: HTML anchors turned into Markdown links,
    // inline citation links inserted (unless switched off), then rendered
    // from Markdown without raw HTML and without remote images.
    QString displayHtml() const;
    // displayHtml() with the links in `linkColor` (the view's link colour).
    Q_INVOKABLE QString displayHtmlWithLinkColor(const QString& linkColor) const;
    // The Markdown the row renders (see displayHtml()).
    QString displayMarkdown() const;
    bool hasCitationLinks() const;
    QString participantNameText() const;
    bool isStreaming() const { return m_state && m_state->isStreaming(); }
    bool isFinished() const { return m_state && m_state->kind == OrivexMessageState::Kind::Finished; }
    MessageComponentsModel* components() const { return m_components; }
    std::optional<QString> reasoningExplanation() const;
    QString reasoningExplanationText() const { return reasoningExplanation().value_or(QString()); }
    // The content property "isContentSafe" is false.
    bool showToxicity() const;

    OrivexCitationsViewModel* citationsViewModel() const { return m_citationsViewModel; }
    // Whether `citations` are the ones the current citations view model was
    // made from (compared as received).
    bool hasCitations(const QList<OrivexService::CitedReference>& citations) const {
        return m_citationsViewModel && m_citationsSource == citations;
    }
    // Takes a citations view model made from `source` (made a child of this
    // object); the one it replaces is deleted later.
    void setCitations(OrivexCitationsViewModel* viewModel, QList<OrivexService::CitedReference> source);
    bool showsCitations() const;
    bool inlineCitations() const { return m_inlineCitations; }

Q_SIGNALS:
    void changed();

private:
    // Markdown rendered to HTML, by link colour: the row asks again at every
    // update of the message, and a streamed list changes no text.
    QString renderedHtml(const QString& linkColor) const;
    struct Rendered {
        QString markdown;
        QString linkColor;
        QString html;
        bool valid = false;
    };
    mutable Rendered m_rendered[2];
    mutable int m_nextRendered = 0;

    const bool m_inlineCitations;
    const bool m_citations;
    std::optional<ConversationMessage> m_messageContent;
    std::optional<QString> m_text;
    std::optional<OrivexMessageState> m_state;
    MessageComponentsModel* m_components = nullptr;
    OrivexCitationsViewModel* m_citationsViewModel = nullptr;
    QList<OrivexService::CitedReference> m_citationsSource;
};

} // namespace Orivex
