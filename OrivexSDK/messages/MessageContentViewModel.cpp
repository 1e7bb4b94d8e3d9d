/*
 * Turns the content and text of one message into what its row draws. apply() and setText() store
 * the input, and the getters derive the result on demand: displayMarkdown() converts links and
 * adds citations, and renderedHtml() renders that and remembers the last two results. The setters
 * here stay silent, so announce() has to follow them before bound views read again.
 */
#include "messages/MessageContentViewModel.h"

#include "messages/MessageText.h"

namespace Orivex {

using namespace Qt::StringLiterals;

MessageContentViewModel::MessageContentViewModel(bool inlineCitations, bool citations, QObject* parent)
    : QObject(parent)
    , m_inlineCitations(inlineCitations)
    , m_citations(citations)
    , m_components(new MessageComponentsModel(this)) {}

void MessageContentViewModel::apply(ConversationMessage message) {
    // The components are read before the message is moved away on the next line. A content without
    // any gives an empty list, which removes the rows shown before.
    m_components->setComponents(message.viewContent.value_or(QVariantList()));
    m_messageContent = std::move(message);
}

void MessageContentViewModel::setCitations(OrivexCitationsViewModel* viewModel,
                                           QList<OrivexService::CitedReference> source) {
    // Setting the same view model again changes nothing, and the `source` passed with it is
    // dropped too.
    if (viewModel == m_citationsViewModel)
        return;
    if (viewModel)
        viewModel->setParent(this);
    // Deletion waits for the event loop, because views may still be bound to the old object until
    // changed() is emitted. Passing null clears the citations.
    if (m_citationsViewModel)
        m_citationsViewModel->deleteLater();
    m_citationsViewModel = viewModel;
    m_citationsSource = std::move(source);
}

QString MessageContentViewModel::displayMarkdown() const {
    if (!m_text)
        return {};
    const QString converted = MessageText::convertHTMLLinksToMarkdown(*m_text);
    if (!m_inlineCitations || !m_citationsViewModel)
        return converted;
    return m_citationsViewModel->textWithInlineCitations(converted).value_or(QString());
}

QString MessageContentViewModel::displayHtml() const {
    // The link colour follows the palette in the view; anchors keep the
    // document's default here.
    return renderedHtml(QString());
}

QString MessageContentViewModel::displayHtmlWithLinkColor(const QString& linkColor) const {
    return renderedHtml(linkColor);
}

QString MessageContentViewModel::renderedHtml(const QString& linkColor) const {
    const QString markdown = displayMarkdown();
    for (const Rendered& rendered : m_rendered) {
        // `valid` tells an unused slot from a real result: empty Markdown with an empty colour
        // would otherwise match a fresh slot.
        if (rendered.valid && rendered.linkColor == linkColor && rendered.markdown == markdown)
            return rendered.html;
    }
    Rendered& slot = m_rendered[m_nextRendered];
    // The slots are filled in turn, 0, 1, 0, so one text can stay cached both with the default
    // link colour and with the view's colour.
    m_nextRendered = (m_nextRendered + 1) % 2;
    slot = Rendered{markdown, linkColor, MessageText::renderMarkdown(markdown, linkColor), true};
    return slot.html;
}

bool MessageContentViewModel::hasCitationLinks() const {
    return displayMarkdown().contains(u"citation://"_s);
}

QString MessageContentViewModel::participantNameText() const {
    return m_messageContent ? m_messageContent->participantName.value_or(QString()) : QString();
}

std::optional<QString> MessageContentViewModel::reasoningExplanation() const {
    if (!m_messageContent || !m_messageContent->properties)
        return std::nullopt;
    return stringProperty(*m_messageContent->properties, u"reasoningExplanation"_s);
}

bool MessageContentViewModel::showToxicity() const {
    if (!m_messageContent || !m_messageContent->properties)
        return false;
    return boolProperty(*m_messageContent->properties, u"isContentSafe"_s) == false;
}

bool MessageContentViewModel::showsCitations() const {
    return m_citations && m_citationsViewModel && !m_citationsViewModel->citations().isEmpty();
}

} // namespace Orivex
