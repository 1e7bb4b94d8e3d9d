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

// A "Text" variable named `name` made from a present text (an empty text
// included); an absent text makes no variable.
std::optional<OrivexService::OrivexVariable> textContextVariable(QLatin1String name,
                                                                 const std::optional<QString>& text);

// The builder of one page-context variable: textContextVariable() of its name.
template <const QLatin1String& Name> struct TextContextVariable {
    explicit TextContextVariable(const std::optional<QString>& text)
        : variable(textContextVariable(Name, text)) {}
    std::optional<OrivexService::OrivexVariable> variable;
};

using RecordIdContextVariable = TextContextVariable<ContextVariables::recordId>;
using ObjectApiNameContextVariable = TextContextVariable<ContextVariables::objectApiName>;
using AppNameContextVariable = TextContextVariable<ContextVariables::appName>;
using PageTypeContextVariable = TextContextVariable<ContextVariables::pageType>;

namespace PageContextHelper {

// "name: value" for the first variable of each of "currentAppName",
// "currentObjectApiName", "currentPageType" and "currentRecordId", in that
// order, joined by " | "; missing names are left out, other names ignored. A
// variable without a value renders an empty value.
QString getPageContextValue(const QList<OrivexService::OrivexVariable>& variables);

} // namespace PageContextHelper

} // namespace Orivex
