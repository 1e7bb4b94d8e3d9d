#pragma once

#include "core/OrivexEnums.h"

#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <optional>

namespace Orivex {

QString rawValue(OrivexActionType type);
// Exact, case-sensitive match of a raw value; anything else is absent.
std::optional<OrivexActionType> actionTypeFromRaw(const QString& raw);

// One action offered with an agent response; identified by `id`.
struct Action {
    QUuid id;
    OrivexActionType actionType = OrivexActionType::Navigate;
    QString actionLabel;
    QVariantMap actionAttributes;

    bool operator==(const Action&) const = default;
};

} // namespace Orivex

Q_DECLARE_METATYPE(Orivex::Action)
