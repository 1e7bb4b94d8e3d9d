/*
 * Value types for a message that offers the user choices, held in one variant: buttons, quick
 * replies, a carousel, or a fallback that keeps the raw JSON. The first three share their building
 * blocks: an option is an identifier with a title item, and a carousel entry is a title item with
 * its own list of options. Equality goes member by member, so two contents are equal when they
 * hold the same alternative with equal fields.
 */
#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>
#include <variant>

namespace OrivexService {

struct ZorbTitleItem {
    QString title;
    std::optional<QString> subTitle;
    std::optional<QString> imageId;

    bool operator==(const ZorbTitleItem&) const = default;
};

struct ZorbOptionItem {
    QString optionIdentifier;
    ZorbTitleItem titleItem;

    bool operator==(const ZorbOptionItem&) const = default;
};

struct ZorbTitleItemWithInteractions {
    ZorbTitleItem titleItem;
    QList<ZorbOptionItem> interactionItems;

    bool operator==(const ZorbTitleItemWithInteractions&) const = default;
};

struct ZorbImageAsset {
    QString id;
    QString assetUrl;

    bool operator==(const ZorbImageAsset&) const = default;
};

struct ZorbChoicesButtons {
    QString text;
    QList<ZorbOptionItem> optionItems;
    // Takes part in ==, so the same text and options with another time compare unequal.
    std::optional<QDateTime> timestamp;

    bool operator==(const ZorbChoicesButtons&) const = default;
};

struct ZorbChoicesQuickReplies {
    QString text;
    QList<ZorbOptionItem> optionItems;
    std::optional<QDateTime> timestamp;

    bool operator==(const ZorbChoicesQuickReplies&) const = default;
};

struct ZorbChoicesCarousel {
    QList<ZorbTitleItemWithInteractions> items;
    std::optional<QList<ZorbImageAsset>> images;
    std::optional<QDateTime> timestamp;

    bool operator==(const ZorbChoicesCarousel&) const = default;
};

// A choices format the kit does not draw (for example a list picker); kept
// with its kind name and raw JSON so it survives a round trip.
struct ZorbChoicesOther {
    QString kind;
    QJsonValue content;

    bool operator==(const ZorbChoicesOther&) const = default;
};

using ZorbChoicesContent =
    std::variant<ZorbChoicesButtons, ZorbChoicesQuickReplies, ZorbChoicesCarousel, ZorbChoicesOther>;

} // namespace OrivexService
