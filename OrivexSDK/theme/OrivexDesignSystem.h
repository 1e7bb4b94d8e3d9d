#pragma once

#include <QtGlobal>
#include <array>
#include <cmath>
#include <optional>

namespace Orivex::OrivexDesignSystem {

// The public scales of the design language, in logical pixels. Each
// fromRawValue() accepts exactly a listed value (compared as a number) and
// gives nothing for anything else, NaN included.

enum class BorderWidth { zero, thin, thick, extraThick };
enum class BorderRadius { zero, small, medium, large, xLarge, xxLarge };
enum class Spacing { zero, xxxSmall, xxSmall, xSmall, small, medium, large, xLarge, xxLarge };

inline constexpr std::array<qreal, 4> kBorderWidths = {0, 1, 2, 3};
inline constexpr std::array<qreal, 6> kBorderRadii = {0, 2, 4, 8, 12, 20};
inline constexpr std::array<qreal, 9> kSpacings = {0, 2, 4, 8, 12, 16, 24, 32, 48};

inline qreal rawValue(BorderWidth v) {
    return kBorderWidths[static_cast<size_t>(v)];
}
inline qreal rawValue(BorderRadius v) {
    return kBorderRadii[static_cast<size_t>(v)];
}
inline qreal rawValue(Spacing v) {
    return kSpacings[static_cast<size_t>(v)];
}

template <typename Enum, size_t N>
std::optional<Enum> fromRawValueIn(const std::array<qreal, N>& table, qreal value) {
    for (size_t i = 0; i < N; ++i) {
        if (table[i] == value)
            return static_cast<Enum>(i);
    }
    return std::nullopt;
}

inline std::optional<BorderWidth> borderWidthFromRawValue(qreal v) {
    return fromRawValueIn<BorderWidth>(kBorderWidths, v);
}
inline std::optional<BorderRadius> borderRadiusFromRawValue(qreal v) {
    return fromRawValueIn<BorderRadius>(kBorderRadii, v);
}
inline std::optional<Spacing> spacingFromRawValue(qreal v) {
    return fromRawValueIn<Spacing>(kSpacings, v);
}

} // namespace Orivex::OrivexDesignSystem
