#include "DemoHooks.h"

#include "DemoServices.h"
#include "core/OrivexDebugSettingsModel.h"
#include "messages/MessageRowServices.h"

#include <QDesktopServices>
#include <QLoggingCategory>

namespace OrivexDemo {

namespace {
Q_LOGGING_CATEGORY(lcDemo, "orivex.demo")
} // namespace

DemoNavigation::DemoNavigation(Opener opener)
    : m_opener(opener ? std::move(opener)
                      : Opener([](const QUrl& url) { return QDesktopServices::openUrl(url); })) {}

bool DemoNavigation::opens(const QUrl& url) {
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("mailto"), QStringLiteral("tel")};
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

void DemoNavigation::go(Kestrin::DestinationPtr to) {
    const auto link = std::dynamic_pointer_cast<const Kestrin::Link>(to);
    if (!link) {
        qCInfo(lcDemo) << "The demo has no page for this destination";
        return;
    }
    if (!opens(link->url)) {
        qCWarning(lcDemo) << "Not opening a link with the scheme" << link->url.scheme();
        return;
    }
    if (!m_opener(link->url))
        qCWarning(lcDemo) << "The desktop could not open" << link->url.toDisplayString();
}

QCoro::Task<OrivexService::OrivexUtterance>
DemoUIDelegate::modifyUtteranceBeforeSending(OrivexService::OrivexUtterance utterance) {
    if (m_chooseRecording)
        Orivex::OrivexDebugSettingsModel::current().setStreamedMockName(recordingFor(utterance.utterance));
    co_return utterance;
}

void installHostHooks(Orivex::OrivexConfiguration& configuration, DemoNavigation::Opener opener) {
    configuration.kestrinNavigation = std::make_shared<DemoNavigation>(std::move(opener));
    configuration.orivexCopier = std::make_shared<Orivex::DefaultOrivexCopier>();
}

} // namespace OrivexDemo
