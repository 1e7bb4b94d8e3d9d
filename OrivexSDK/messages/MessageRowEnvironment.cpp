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
    registerRowComponentViews(*object);
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    environment.componentViewProvider = shareQObject(object);
}

} // namespace Orivex
