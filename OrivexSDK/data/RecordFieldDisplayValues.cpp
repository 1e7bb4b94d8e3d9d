/*
 * Turns record field values into display text and joins name fields into a record's display name.
 * The free functions work on loosely typed variants, the member functions on UI-API records; both
 * name builders collect the texts, pass them through joinedName and fall back to the "Name" field
 * when nothing remains.
 */
#include "data/RecordFieldDisplayValues.h"

namespace Orivex {

namespace {
// A tab is a control character, not a space separator, so it needs its own test.
bool isSpaceOrTab(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Two empty parts join to a single space, which trims to nothing and gives nullopt, so the caller
// falls back to "Name".
std::optional<QString> joinedName(const QStringList& parts) {
    const QString name = trimmedOfSpacesAndTabs(parts.join(u' '));
    if (name.isEmpty())
        return std::nullopt;
    return name;
}
} // namespace

QString trimmedOfSpacesAndTabs(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceOrTab(text.at(start)))
        ++start;
    // The bound end > start stops this loop on all-blank text, where start has already reached the
    // end.
    while (end > start && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

std::optional<QString> displayValue(const QVariant& value) {
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        const QVariant display = map.value(QStringLiteral("displayValue"));
        // An empty display value falls through to "value", which is returned even when empty.
        if (display.typeId() == QMetaType::QString && !display.toString().isEmpty())
            return display.toString();
        const QVariant raw = map.value(QStringLiteral("value"));
        if (raw.typeId() == QMetaType::QString)
            return raw.toString();
    }
    return std::nullopt;
}

std::optional<QString> displayName(const QStringList& nameFields, const QVariantMap& values) {
    QStringList parts;
    for (const auto& field : nameFields) {
        // A missing field yields an invalid variant and is skipped, adding no extra space.
        if (const auto text = displayValue(values.value(field)))
            parts.append(*text);
    }
    if (auto name = joinedName(parts))
        return name;
    return displayValue(values.value(QStringLiteral("Name")));
}

std::optional<QString> OrivexUIAPIFieldValues::displayText() const {
    // Unlike the free displayValue, a display value that is set but empty is returned as it is.
    if (displayValue)
        return displayValue;
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

std::optional<QString> OrivexUIAPIRecord::displayName(const QStringList& nameFields) const {
    QStringList parts;
    for (const auto& field : nameFields) {
        const auto it = fields.constFind(field);
        if (it == fields.constEnd())
            continue;
        if (const auto text = it->displayText())
            parts.append(*text);
    }
    if (auto name = joinedName(parts))
        return name;
    // The fallback text is returned untrimmed.
    const auto name = fields.constFind(QStringLiteral("Name"));
    if (name == fields.constEnd())
        return std::nullopt;
    return name->displayText();
}

} // namespace Orivex
