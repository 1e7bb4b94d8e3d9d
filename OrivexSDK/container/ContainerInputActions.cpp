/*
 * Turns input events, suggestion taps and reset requests into coroutine calls on the chat view
 * model, none of which the caller waits for. An input map is read with strict type checks, built
 * into attachments and sent as one message or as an ordered series. setViewModel() puts this
 * object's hook in front of the options menu's reset, so that a reset from there passes through
 * resetConversation(), which runs the earlier hook and then drops the tapped map. The view model
 * is held weakly, because a coroutine can still be running when it is destroyed.
 */
#include "container/ContainerInputActions.h"

#include "container/ConversationUIContainerViewModel.h"

#include <QCoro/QCoroTask>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace OrivexService;

namespace Orivex {

namespace {

// A missing key gives an invalid QVariant, which fails the type test as well. The test comes first
// because toByteArray() would also convert a string: a text under "image" counts as absent and
// does not become image bytes.
std::optional<QByteArray> bytesAt(const QVariantMap& input, const QString& key) {
    const QVariant value = input.value(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

// An empty string is present, not absent; handleUserInput() relies on this to send attachments
// without text. A number is not converted to text.
std::optional<QString> textAt(const QVariantMap& input, const QString& key) {
    const QVariant value = input.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QUrl> urlAt(const QVariantMap& input, const QString& key) {
    const QVariant value = input.value(key);
    if (value.typeId() != QMetaType::QUrl)
        return std::nullopt;
    return value.toUrl();
}

// Runs `task` to its end without the caller waiting; errors are dropped.
QCoro::Task<> detached(QCoro::Task<> task) {
    // `task` is a by-value parameter, so the coroutine frame owns it until the end, after the
    // caller's temporary is gone.
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

// The text with the first attachment, then each further attachment with an
// empty text. Each send is handed on once the one before it is, so they
// reach the conversation's queue in this order.
QCoro::Task<> sendInTurn(QPointer<ConversationUIContainerViewModel> viewModel, QString text,
                         QList<OrivexAttachment> attachments) {
    for (qsizetype i = 0; i < attachments.size(); ++i) {
        // Checked on each round, since the view model can be destroyed while the send before is
        // awaited. A send that throws ends the loop, and the attachments after it are not sent.
        if (!viewModel)
            co_return;
        co_await viewModel->sendUtterance(i == 0 ? text : QString(), attachments.at(i));
    }
}

// `done` runs after a failed reset and also when the view model is already gone, so whoever waits
// for the completion is released either way.
QCoro::Task<> resetThenComplete(QPointer<ConversationUIContainerViewModel> viewModel,
                                std::function<void()> done) {
    try {
        if (viewModel)
            co_await viewModel->resetChat();
    } catch (...) {
    }
    done();
}

} // namespace

ContainerInputActions::ContainerInputActions(QObject* parent)
    : QObject(parent) {}

void ContainerInputActions::setViewModel(ConversationUIContainerViewModel* viewModel) {
    // Setting the same view model again must not wrap the reset hook a second time.
    if (m_viewModel == viewModel)
        return;
    m_viewModel = viewModel;
    // The options menu's reset goes through resetConversation(), so it
    // removes the tapped map; the view model's own reset hook still does the
    // resetting (and its in-progress state).
    m_viewModelReset = nullptr;
    if (viewModel && viewModel->optionsViewModel()) {
        QPointer<ContainerInputActions> self(this);
        // setChatReset() returns the earlier hook only after it has taken the new one, so the
        // lambda captures a shared slot that the assignment fills afterwards. If this object is
        // destroyed first, the lambda falls back to that hook, or just runs the completion.
        auto previous = std::make_shared<OrivexConversationOptionsViewModel::ChatReset>();
        *previous =
            viewModel->optionsViewModel()->setChatReset([self, previous](std::function<void()> completion) {
                if (self)
                    self->resetConversation(std::move(completion));
                else if (*previous)
                    (*previous)(std::move(completion));
                else if (completion)
                    completion();
            });
        m_viewModelReset = *previous;
    }
    Q_EMIT viewModelChanged();
}

QVariant ContainerInputActions::utterancesInvoked() const {
    if (!m_invoked)
        return {};
    QVariantMap map;
    for (auto it = m_invoked->cbegin(); it != m_invoked->cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

std::optional<OrivexAttachment> ContainerInputActions::makeAttachment(const QVariantMap& input) {
    const QList<OrivexAttachment> all = makeAttachments(input);
    if (all.isEmpty())
        return std::nullopt;
    return all.constFirst();
}

// An image needs only its bytes; a video also needs a MIME type, a PDF a name and a URL, an audio
// clip a name and a MIME type. With "image", "pdf" and "pdfName" but no "pdfURL", the list holds
// just the image.
QList<OrivexAttachment> ContainerInputActions::makeAttachments(const QVariantMap& input) {
    QList<OrivexAttachment> attachments;
    if (const auto image = bytesAt(input, u"image"_s))
        attachments.append(
            OrivexAttachment(u"Image.jpeg"_s, OrivexAttachmentType::Image(*image), u"image/jpeg"_s));
    if (const auto video = bytesAt(input, u"video"_s)) {
        if (const auto mimeType = textAt(input, u"mimeType"_s))
            attachments.append(OrivexAttachment(textAt(input, u"fileName"_s).value_or(u"Video.mp4"_s),
                                                OrivexAttachmentType::Video(*video), *mimeType));
    }
    if (const auto pdf = bytesAt(input, u"pdf"_s)) {
        const auto name = textAt(input, u"pdfName"_s);
        const auto url = urlAt(input, u"pdfURL"_s);
        if (name && url)
            attachments.append(
                OrivexAttachment(*name, OrivexAttachmentType::PDF(*pdf), u"application/pdf"_s, *url));
    }
    if (const auto audio = bytesAt(input, u"audio"_s)) {
        const auto name = textAt(input, u"audioName"_s);
        const auto mimeType = textAt(input, u"audioMimeType"_s);
        if (name && mimeType)
            attachments.append(OrivexAttachment(*name, OrivexAttachmentType::Audio(*audio), *mimeType,
                                                urlAt(input, u"audioURL"_s)));
    }
    return attachments;
}

void ContainerInputActions::handleUserInput(const QVariantMap& input) {
    const auto text = textAt(input, u"textSubmit"_s);
    if (!text || !m_viewModel)
        return;
    QList<OrivexAttachment> attachments = makeAttachments(input);
    // With no attachment the text still goes out, in a single send without one. sendInTurn() would
    // send nothing for an empty list, as it loops over the attachments.
    if (attachments.size() <= 1) {
        detached(m_viewModel->sendUtterance(
            *text, attachments.isEmpty() ? std::nullopt : std::optional(attachments.takeFirst())));
        return;
    }
    detached(sendInTurn(m_viewModel, *text, std::move(attachments)));
}

void ContainerInputActions::sendUtterance(const QString& utterance) {
    if (m_viewModel)
        detached(m_viewModel->sendUtterance(utterance, std::nullopt));
}

void ContainerInputActions::resetChat() {
    if (m_viewModel)
        detached(m_viewModel->resetChat());
}

void ContainerInputActions::resetConversation(std::function<void()> completion) {
    QPointer<ContainerInputActions> self(this);
    // Runs once the reset has ended. The map is never created again in this class, so a second
    // reset finds it gone and emits no signal, but still runs its completion.
    auto finish = [self, completion = std::move(completion)] {
        if (self && self->m_invoked) {
            self->m_invoked.reset();
            Q_EMIT self->utterancesInvokedChanged();
        }
        if (completion)
            completion();
    };
    // The stored hook is the one found before ours. Calling the installed hook here would lead
    // straight back into this method.
    if (m_viewModelReset)
        m_viewModelReset(std::move(finish));
    else
        resetThenComplete(m_viewModel, std::move(finish));
}

void ContainerInputActions::resetConversation(const QJSValue& completion) {
    resetConversation([completion]() mutable {
        if (completion.isCallable())
            completion.call();
    });
}

bool ContainerInputActions::isInvoked(const QString& utterance) const {
    return m_invoked && m_invoked->value(utterance, false);
}

void ContainerInputActions::tapRecommendedUtterance(const QString& utterance) {
    // Without the map only the marking is skipped; the suggestions are still cleared and the text
    // is still sent.
    if (m_invoked) {
        m_invoked->insert(utterance, true);
        Q_EMIT utterancesInvokedChanged();
    }
    if (!m_viewModel)
        return;
    m_viewModel->clearRecommendedUtterances();
    detached(m_viewModel->sendRecommendedUtterance(utterance));
}

} // namespace Orivex
