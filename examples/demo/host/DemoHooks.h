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
// desktop; any other destination is ignored.
class DemoNavigation : public Kestrin::Navigation {
public:
    using Opener = std::function<bool(const QUrl&)>;
    // `opener` defaults to the desktop's URL handler.
    explicit DemoNavigation(Opener opener = {});

    void go(Kestrin::DestinationPtr to) override;

    static bool opens(const QUrl& url);

private:
    Opener m_opener;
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

// Puts the demo's navigation (with `opener`) and the kit's default copier
// into the configuration.
void installHostHooks(Orivex::OrivexConfiguration& configuration, DemoNavigation::Opener opener = {});

} // namespace OrivexDemo
