#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <optional>

namespace Orivex {

// Raw values are the case names; two action types are equal when their raw
// values are, which for an enum is plain equality.
enum class OrivexActionType {
    editFullRecord,
    editRecord,
    cancel,
    confirm,
    copy,
    save,
    submit,
    viewAll,
    navigate,
    performQuickAction,
};

QString rawValue(OrivexActionType type);
// Exact, case-sensitive match of a raw value; anything else is absent.
std::optional<OrivexActionType> actionTypeFromRaw(const QString& raw);

// One action offered with an agent response; identified by `id`.
struct Action {
    QUuid id;
    OrivexActionType actionType = OrivexActionType::navigate;
    QString actionLabel;
    QVariantMap actionAttributes;

    bool operator==(const Action&) const = default;
};

} // namespace Orivex

Q_DECLARE_METATYPE(Orivex::Action)
