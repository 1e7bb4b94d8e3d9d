#include "core/Action.h"

#include <array>
#include <utility>

namespace Orivex {

namespace {

using Entry = std::pair<OrivexActionType, QLatin1String>;

constexpr std::array<Entry, 10> kActionTypes{{
    {OrivexActionType::editFullRecord, QLatin1String("editFullRecord")},
    {OrivexActionType::editRecord, QLatin1String("editRecord")},
    {OrivexActionType::cancel, QLatin1String("cancel")},
    {OrivexActionType::confirm, QLatin1String("confirm")},
    {OrivexActionType::copy, QLatin1String("copy")},
    {OrivexActionType::save, QLatin1String("save")},
    {OrivexActionType::submit, QLatin1String("submit")},
    {OrivexActionType::viewAll, QLatin1String("viewAll")},
    {OrivexActionType::navigate, QLatin1String("navigate")},
    {OrivexActionType::performQuickAction, QLatin1String("performQuickAction")},
}};

} // namespace

QString rawValue(OrivexActionType type) {
    for (const auto& [value, name] : kActionTypes) {
        if (value == type)
            return QString(name);
    }
    return {};
}

std::optional<OrivexActionType> actionTypeFromRaw(const QString& raw) {
    for (const auto& [value, name] : kActionTypes) {
        if (raw == name)
            return value;
    }
    return std::nullopt;
}

} // namespace Orivex
