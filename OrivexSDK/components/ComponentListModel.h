#pragma once

#include "components/ComponentItem.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Orivex {

// `a == b` for component values (see componentToVariant()), without walking
// what is shared: maps and lists that share their data are equal at once,
// and lists are compared from their ends, where a streamed list changes.
bool sameComponentValue(const QVariant& a, const QVariant& b);

// A list of component values as a model, applied position by position: an
// equal component stays untouched, a changed one is a dataChanged of its row,
// extra ones are inserted or removed at the end, so views made from the rows
// stay while a streamed list grows. Each row's view is given the row's item
// (ComponentItem), which carries the row's place and count in its list. Values that share their data are
// equal without a walk, so an update costs what changed when the producer hands unchanged components over as
// the values it gave before.
//
// The chat row keeps one per component with sub-components (the list views
// take their rows from it); a view given a plain list makes its own.
class ComponentListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // "component": the row's item (itemAt()). "definition" and
    // "componentId" the value's own. "revision" counts the changes of the
    // row's value (a change of its count alone in place is none, see
    // countInPlace()). "listCount": the item's count, -1 when it has none.
    enum Role {
        ComponentRole = Qt::UserRole + 1,
        DefinitionRole,
        ComponentIdRole,
        RevisionRole,
        ListCountRole
    };

    explicit ComponentListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_components.size()); }
    const QVariantList& components() const { return m_components; }
    // Answers whether anything changed.
    Q_INVOKABLE bool setComponents(const QVariantList& components);
    // The row's component as its view is given it: the value without its
    // "subComponents" (a view takes them from subComponentsAt(), so a long
    // list is not copied at every update of its component). When `placed`,
    // its properties carry the row as "recordIndex", and the number of rows
    // as "listCount" when the value gives no count of its own (an integer
    // from 0 to INT_MAX): so a record knows its place among the records the
    // list shows while the list still grows. Empty out of range.
    Q_INVOKABLE Orivex::ComponentItem itemAt(int row) const;

    // The sub-components of the value at `row` as a model of their own
    // (placed), made when first asked for and kept up to date with the row
    // for as long as the row is there; null out of range.
    Q_INVOKABLE Orivex::ComponentListModel* subComponentsAt(int row) const;

    // A route resolved for the row's current value under `provider`, kept
    // for the one next use: takeRoute() hands it over once (empty when none
    // is kept, or the row changed since), so a route is never older than
    // the moment the row's view asks for it.
    std::optional<ComponentViewRoute> takeRoute(int row, const QObject* provider) const;
    void keepRoute(int row, const QObject* provider, const ComponentViewRoute& route) const;

    // Whether the rows' values carry their place as "recordIndex" (the list
    // view's sub-components do; a message's own components do not).
    bool placed() const { return m_placed; }
    void setPlaced(bool placed) { m_placed = placed; }

    // Whether a row whose value changed in nothing but an integer
    // "listCount" in its properties (every record of a streamed list when
    // one joins it) keeps its revision, its route and its sub-component
    // model: it is announced as a change of its item and count only, which a
    // record card takes in place. Off by default.
    bool countInPlace() const { return m_countInPlace; }
    void setCountInPlace(bool inPlace) { m_countInPlace = inPlace; }

Q_SIGNALS:
    void countChanged();

private:
    void updateSubModel(int row);
    // Whether the row's item takes its count from the number of rows.
    bool countedByRows(int row) const;

    struct KeptRoute {
        QPointer<const QObject> provider;
        ComponentViewRoute route;
        bool valid = false;
    };

    QVariantList m_components;
    // Per row: its sub-component model once asked for, else null.
    mutable QList<ComponentListModel*> m_subModels;
    // Per row: the changes of its value, and the route of its current value.
    QList<int> m_revisions;
    mutable QList<KeptRoute> m_routes;
    bool m_placed = true;
    bool m_countInPlace = false;
};

} // namespace Orivex
