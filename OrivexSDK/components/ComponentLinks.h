#pragma once

#include "logging/Logger.h"
#include "navigation/Navigation.h"

#include <QUrl>

#include <functional>

namespace Orivex {

// The schemes a link from outside may be opened with by the system.
bool isOpenableLinkScheme(const QUrl& url);

// A link inside rich text, Markdown or an e-mail body: through the
// destination factory to the navigator (a link it has no destination for is
// dropped). Without a navigator the system opens it, only for http, https,
// mailto and tel. Answers whether it was handled; a refused link is logged.
bool openContentLink(const QUrl& url, const Kestrin::NavigationPtr& navigation,
                     const Kestrin::LoggerPtr& logger = nullptr);

// A web-link or rich-link card: a Link destination to the navigator; without
// one, the system opens it only for http, https, mailto and tel. Answers
// whether it was handled; a refused link is logged.
bool openCardLink(const QUrl& url, const Kestrin::NavigationPtr& navigation,
                  const Kestrin::LoggerPtr& logger = nullptr);

// What opens a URL with the system (QDesktopServices by default); tests
// replace it.
void setSystemUrlOpener(std::function<bool(const QUrl&)> opener);

} // namespace Orivex
