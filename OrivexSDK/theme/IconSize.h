#pragma once

#include <QtGlobal>
#include <array>
#include <optional>

namespace Orivex {

// The fixed scale of icon sides, in logical pixels. The QML theme's icon*
// constants read these values.
enum class IconSize { xxxSmall, xxSmall, xSmall, small, medium, large, xLarge };

inline constexpr std::array<IconSize, 7> kAllIconSizes = {
    IconSize::xxxSmall, IconSize::xxSmall, IconSize::xSmall, IconSize::small,
    IconSize::medium,   IconSize::large,   IconSize::xLarge};
inline constexpr std::array<qreal, 7> kIconSides = {12, 16, 20, 24, 32, 48, 64};

// The side of `size`.
constexpr qreal rawValue(IconSize size) {
    return kIconSides[static_cast<size_t>(size)];
}

// Exactly the seven listed sides have a size (compared as numbers); any other
// value, NaN included, has none.
constexpr std::optional<IconSize> iconSizeFromRawValue(qreal side) {
    for (size_t i = 0; i < kIconSides.size(); ++i) {
        if (kIconSides[i] == side)
            return kAllIconSizes[i];
    }
    return std::nullopt;
}

} // namespace Orivex
