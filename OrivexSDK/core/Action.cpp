/*
 * Converts action types to and from their raw names by scanning one constant table, so both
 * directions agree as long as each type and each name appears in it once.
 */
#include "core/Action.h"

#include <array>
#include <utility>

namespace Orivex {

namespace {

using Entry = std::pair<OrivexActionType, QLatin1String>;

// The size must equal the number of rows: a larger one would add a value-initialised entry,
// pairing EditFullRecord with an empty name that an empty raw string would match.
constexpr std::array<Entry, 10> kActionTypes{{
    {OrivexActionType::EditFullRecord, QLatin1String("editFullRecord")},
    {OrivexActionType::EditRecord, QLatin1String("editRecord")},
    {OrivexActionType::Cancel, QLatin1String("cancel")},
    {OrivexActionType::Confirm, QLatin1String("confirm")},
    {OrivexActionType::Copy, QLatin1String("copy")},
    {OrivexActionType::Save, QLatin1String("save")},
    {OrivexActionType::Submit, QLatin1String("submit")},
    {OrivexActionType::ViewAll, QLatin1String("viewAll")},
    {OrivexActionType::Navigate, QLatin1String("navigate")},
    {OrivexActionType::PerformQuickAction, QLatin1String("performQuickAction")},
}};

} // namespace

QString rawValue(OrivexActionType type) {
    for (const auto& [value, name] : kActionTypes) {
        if (value == type)
            return QString(name);
    }
    // A type without a row gives a null string.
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
