#pragma once

// The demo's host hooks: the navigation that opens links, the clipboard the
// chat copies answers to, and the image provider that keeps the chat's
// pictures on this machine. The kit opens no link and, in an agent-API
// conversation, copies nothing without them.

#include "client/OrivexConfiguration.h"
#include "client/OrivexConversation.h"
#include "client/OrivexImageProviding.h"
#include "container/ConversationUIContainerViewModel.h"
#include "container/OrivexUIDelegate.h"
#include "navigation/Navigation.h"

#include <QImage>
#include <QUrl>
#include <functional>

namespace OrivexDemo {

// Opens web, mail and telephone links (http, https, mailto, tel) with the
// desktop. The demo has no pages of its own: every destination it is asked to
// open (a record, a quick action such as a record's "Edit", a page) is
// reported in one line, and only links go further.
class DemoNavigation : public Kestrin::Navigation {
public:
    using Opener = std::function<bool(const QUrl&)>;
    using Reporter = std::function<void(const QString&)>;
    // `opener` defaults to the desktop's URL handler, `reporter` to a line on
    // standard output.
    explicit DemoNavigation(Opener opener = {}, Reporter reporter = {});

    void go(Kestrin::DestinationPtr to) override;

    static bool opens(const QUrl& url);
    // One line that names the destination: "record Account 001...",
    // "quick action Edit on Account 001...", "link https://...", ...
    static QString describe(const Kestrin::Destination& destination);

private:
    Opener m_opener;
    Reporter m_reporter;
};

// Picks the recorded answer for what the user types into the window, unless
// one recording was chosen for all.
class DemoUIDelegate : public Orivex::OrivexUIDelegate {
public:
    explicit DemoUIDelegate(bool chooseRecording)
        : m_chooseRecording(chooseRecording) {}

    QCoro::Task<OrivexService::OrivexUtterance>
    modifyUtteranceBeforeSending(OrivexService::OrivexUtterance utterance) override;

private:
    const bool m_chooseRecording;
};

// The pictures of the demo's chat, made here and never downloaded: the
// record cards' object icons, which the kit's mock data gives at the
// platform's standard icon addresses (".../img/icon/<set>/standard/<object>_<size>.png"),
// are drawn from the kit's utility icon font, a white glyph on a clear
// square as the platform serves them; every other picture is refused at
// once. So the demo sends no request for a picture.
class DemoImageProvider : public Orivex::OrivexImageProviding {
public:
    QCoro::Task<QImage> fetchImageBy(QString iconUrl) override;

    // The demo's picture for `url`; null when it has none.
    static QImage pictureFor(const QUrl& url);
};

// Puts the demo's navigation (with `opener` and `reporter`), the kit's
// default copier and the demo's image provider into the configuration.
void installHostHooks(Orivex::OrivexConfiguration& configuration, DemoNavigation::Opener opener = {},
                      DemoNavigation::Reporter reporter = {});

// The chat's options ask their conversation whether the transcript may be
// downloaded when they are made. The demo makes its chat while the session is
// still starting, when the conversation has no agent service to ask and
// answers no; this asks once more as soon as `conversation` is active.
void askTranscriptOptionOnceActive(Orivex::ConversationUIContainerViewModel* chat,
                                   const QSharedPointer<Orivex::OrivexConversation>& conversation);

// Runs `start` once `chat` is open: at once when it already is, otherwise as
// soon as it opens (its onboarding notice accepted). The demo's scripted
// questions start there, so nothing is asked behind the notice.
void startOnceChatOpen(Orivex::ConversationUIContainerViewModel* chat, std::function<void()> start);

} // namespace OrivexDemo
