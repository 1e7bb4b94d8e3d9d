#include "messages/MessageRowServices.h"

#include "components/ComponentViewProvider.h"

#include <QQmlEngine>

namespace Orivex {

void prepareComponentViewProvider(MessageRowEnvironment& environment) {
    if (environment.componentViewProvider)
        return;
    OrivexViewProvider provider = environment.viewProvider.value_or(OrivexViewProvider{});
    if (!provider.imageProvider)
        provider.imageProvider = environment.imageProvider;
    if (!provider.dataProvider)
        provider.dataProvider = environment.dataProvider;
    if (!provider.instrumentationHandler)
        provider.instrumentationHandler = environment.instrumentationHandler;
    if (!provider.featureFlagSettings)
        provider.featureFlagSettings = environment.flagProvider;
    if (!provider.navigation)
        provider.navigation = environment.navigation;
    if (!provider.logger)
        provider.logger = environment.logger;
    // Views may still hold the provider while the last row goes; it leaves
    // with the next turn of the event loop.
    auto* object = new ComponentViewProvider(std::move(provider));
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    environment.componentViewProvider =
        std::shared_ptr<ComponentViewProvider>(object, [](ComponentViewProvider* p) { p->deleteLater(); });
}

} // namespace Orivex
