#include "components/ComponentLinks.h"

#include "data/DestinationFactory.h"

#include <QDesktopServices>
#include <QLoggingCategory>

namespace Orivex {

namespace {
Q_LOGGING_CATEGORY(componentsLog, "orivex.components")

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

bool openContentLink(const QUrl& url, const Kestrin::NavigationPtr& navigation) {
    auto destination = DestinationFactory::linkDestination(url);
    if (!destination || !navigation)
        return false;
    navigation->go(std::move(destination));
    return true;
}

bool openCardLink(const QUrl& url, const Kestrin::NavigationPtr& navigation) {
    if (!url.isValid() || url.isEmpty())
        return false;
    if (navigation) {
        navigation->go(std::make_shared<Kestrin::Link>(url));
        return true;
    }
    if (!isOpenableLinkScheme(url)) {
        qCWarning(componentsLog) << "Link not opened, scheme not allowed:" << url.scheme();
        return false;
    }
    return systemOpener()(url);
}

void setSystemUrlOpener(std::function<bool(const QUrl&)> opener) {
    systemOpener() = std::move(opener);
}

} // namespace Orivex
