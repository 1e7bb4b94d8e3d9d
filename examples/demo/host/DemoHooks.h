#pragma once

// The demo's host hooks: the navigation that opens links and the clipboard
// the chat copies answers to. The kit opens no link and, in an agent-API
// conversation, copies nothing without them.

#include "client/OrivexConfiguration.h"
#include "container/OrivexUIDelegate.h"
#include "navigation/Navigation.h"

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

// Puts the demo's navigation (with `opener` and `reporter`) and the kit's
// default copier into the configuration.
void installHostHooks(Orivex::OrivexConfiguration& configuration, DemoNavigation::Opener opener = {},
                      DemoNavigation::Reporter reporter = {});

} // namespace OrivexDemo
