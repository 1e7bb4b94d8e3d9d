#pragma once

#include "client/OrivexHostHooks.h"
#include "core/OrivexFeatureFlagSettings.h"
#include "core/OrivexInstrumentation.h"
#include "data/OrivexDataProviding.h"
#include "logging/Logger.h"
#include "navigation/Navigation.h"

#include <optional>

namespace Orivex {

// What the component views are built from: the host's own view hook (asked
// first) and the providers of the configuration. The client fills it once and
// every chat view copies it.
struct OrivexViewProvider {
    OrivexViewProvidingPtr hostViewProvider;
    OrivexDataProvidingPtr dataProvider;
    OrivexImageProvidingPtr imageProvider;
    OrivexInstrumentationHandlerPtr instrumentationHandler;
    std::optional<OrivexFeatureFlagSettings> featureFlagSettings;
    OrivexThemeManagingPtr themeManager;
    Kestrin::NavigationPtr navigation;
    Kestrin::LoggerPtr logger;
};

} // namespace Orivex
