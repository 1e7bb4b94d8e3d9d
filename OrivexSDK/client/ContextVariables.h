#pragma once

#include "agentservice/RequestMessages.h"

#include <QLatin1String>
#include <QList>
#include <QString>
#include <optional>

// The page-context variables a host hands to a conversation to tell the agent
// where its user is, and their one-line summary.
namespace Orivex {

namespace ContextVariables {
inline constexpr QLatin1String recordId{"currentRecordId"};
inline constexpr QLatin1String objectApiName{"currentObjectApiName"};
inline constexpr QLatin1String appName{"currentAppName"};
inline constexpr QLatin1String pageType{"currentPageType"};
} // namespace ContextVariables

// Each builder makes a "Text" variable of its name from a present text (an
// empty text included); an absent text makes no variable.
struct RecordIdContextVariable {
    explicit RecordIdContextVariable(const std::optional<QString>& text);
    std::optional<OrivexService::OrivexVariable> variable;
};

struct ObjectApiNameContextVariable {
    explicit ObjectApiNameContextVariable(const std::optional<QString>& text);
    std::optional<OrivexService::OrivexVariable> variable;
};

struct AppNameContextVariable {
    explicit AppNameContextVariable(const std::optional<QString>& text);
    std::optional<OrivexService::OrivexVariable> variable;
};

struct PageTypeContextVariable {
    explicit PageTypeContextVariable(const std::optional<QString>& text);
    std::optional<OrivexService::OrivexVariable> variable;
};

namespace PageContextHelper {

// "name: value" for the first variable of each of "currentAppName",
// "currentObjectApiName", "currentPageType" and "currentRecordId", in that
// order, joined by " | "; missing names are left out, other names ignored. A
// variable without a value renders an empty value.
QString getPageContextValue(const QList<OrivexService::OrivexVariable>& variables);

} // namespace PageContextHelper

} // namespace Orivex
