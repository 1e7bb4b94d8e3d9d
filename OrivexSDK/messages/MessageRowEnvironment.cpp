#include "messages/MessageRowServices.h"

#include "components/ComponentViewProvider.h"
#include "core/SharedQObject.h"

#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace Orivex {

void registerRowComponentViews(ComponentViewProvider& provider) {
    // The status, processing and error components are drawn by this module's
    // row views, which the component views below cannot import.
    static const struct {
        const char16_t* definition;
        const char16_t* file;
    } views[] = {
        {u"marvane/chatResponseStatus", u"ChatResponseStatusView.qml"},
        {u"marvane/chatResponseProcessing", u"ChatResponseProcessingView.qml"},
        {u"marvane/chatReset", u"ChatResponseProcessingView.qml"},
        {u"marvane/chatResponseError", u"ChatResponseErrorView.qml"},
    };
    for (const auto& view : views)
        provider.setBuiltinView(QString::fromUtf16(view.definition),
                                QUrl(u"qrc:/Orivex/Messages/"_s + QString::fromUtf16(view.file)));
}

void prepareComponentViewProvider(MessageRowEnvironment& environment) {
    if (environment.componentViewProvider)
        return;
    OrivexViewProvider provider = environment.viewProvider.value_or(OrivexViewProvider{});
    // Each part the host's provider leaves out comes from the environment.
    const auto fillIn = [](auto& part, const auto& fallback) {
        if (!part)
            part = fallback;
    };
    fillIn(provider.imageProvider, environment.imageProvider);
    fillIn(provider.dataProvider, environment.dataProvider);
    fillIn(provider.instrumentationHandler, environment.instrumentationHandler);
    fillIn(provider.featureFlagSettings, environment.flagProvider);
    fillIn(provider.navigation, environment.navigation);
    fillIn(provider.logger, environment.logger);
    // Views may still hold the provider while the last row goes; it leaves
    // with the next turn of the event loop.
    auto* object = new ComponentViewProvider(std::move(provider));
    registerRowComponentViews(*object);
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    environment.componentViewProvider = shareQObject(object);
}

} // namespace Orivex
