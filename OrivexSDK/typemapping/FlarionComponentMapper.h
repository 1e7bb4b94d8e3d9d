#pragma once

#include "core/OrivexMessage.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace Orivex {

// Chooses the component that shows (or, for "Inquire", collects) a typed
// value without the platform's type definitions, and fills the properties its
// view reads. Stateless.
class FlarionComponentMapper {
public:
    // Absent for object and kObject-info ids: the caller walks the entries.
    std::optional<QString> componentDefinition(const QString& typedValueId, const QString& messageType) const;
    std::optional<QString> selectionDefinition(const QString& itemTypedValueId) const;
    bool hasContent(const QVariant& value) const;
    // A value of another shape than the definition expects leaves the map as
    // it was.
    void applyProperties(const QString& definition, const QVariant& value, QVariantMap& properties) const;
    OrivexComponent listComponent(const QString& label, const QVariantList& items, const QString& messageType,
                                  bool isPartialResult, const QVariantMap& properties) const;
    // The same around item components already built by listItemComponent().
    OrivexComponent listComponentOfItems(const QString& label, QList<OrivexComponent> itemComponents,
                                         const QString& messageType, bool isPartialResult,
                                         const QVariantMap& properties) const;
    // The component of a list component's item at `index`; it depends on
    // nothing else.
    OrivexComponent listItemComponent(qsizetype index, const QVariant& item, const QString& messageType,
                                      bool isPartialResult) const;
};

} // namespace Orivex
