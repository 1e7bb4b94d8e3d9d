/*
 * Opens links either through the host's navigator or, when there is none, through the system. Both
 * public entry points share one system path, which checks the scheme and then calls a replaceable
 * opener held for the whole process.
 */
#include "components/ComponentLinks.h"

#include "data/DestinationFactory.h"

#include <QDesktopServices>

namespace Orivex {

namespace {

// Handed out by reference so that setSystemUrlOpener() can replace it; being a function-local
// static, it is built at first use, whatever the order of static initialisation.
std::function<bool(const QUrl&)>& systemOpener() {
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
    return opener;
}
} // namespace

bool isOpenableLinkScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto") || scheme == QLatin1String("tel");
}

namespace {
// Without a host navigator: the system opens links of the safe schemes.
bool openWithSystem(const QUrl& url, const Kestrin::LoggerPtr& logger) {
    // A "file:" link, for example, ends here with false; the log gets only its scheme, not the
    // address.
    if (!url.isValid() || url.isEmpty() || !isOpenableLinkScheme(url)) {
        Kestrin::log(logger, Kestrin::LogLevel::warning,
                     QStringLiteral("Link not opened, scheme not allowed: ") + url.scheme(),
                     lcOrivexComponents());
        return false;
    }
    return systemOpener()(url);
}
} // namespace

bool openContentLink(const QUrl& url, const Kestrin::NavigationPtr& navigation,
                     const Kestrin::LoggerPtr& logger) {
    if (!navigation)
        return openWithSystem(url, logger);
    auto destination = DestinationFactory::linkDestination(url);
    // No fallback to the system here: with a navigator present, a link without a destination is
    // simply unhandled.
    if (!destination)
        return false;
    navigation->go(std::move(destination));
    return true;
}

bool openCardLink(const QUrl& url, const Kestrin::NavigationPtr& navigation,
                  const Kestrin::LoggerPtr& logger) {
    if (!url.isValid() || url.isEmpty())
        return false;
    if (navigation) {
        navigation->go(std::make_shared<Kestrin::Link>(url));
        return true;
    }
    return openWithSystem(url, logger);
}

// The opener must be callable, since openWithSystem() calls it without a check and an empty
// std::function throws.
void setSystemUrlOpener(std::function<bool(const QUrl&)> opener) {
    systemOpener() = std::move(opener);
}

} // namespace Orivex
