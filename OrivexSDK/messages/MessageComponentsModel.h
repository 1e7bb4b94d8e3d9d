#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// The components of one chat row, shown by a Repeater and a component
// chooser. A new list is applied position by position: an equal component
// stays untouched, a changed one is a dataChanged of its row, extra ones are
// inserted or removed at the end, so a streamed component updates in place.
// Values that share their data are equal without a walk, so the cost of an
// update follows what changed when the row's converter hands unchanged
// components over as the values shown before.
class MessageComponentsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the message view model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ComponentRole = Qt::UserRole + 1, DefinitionRole, ComponentIdRole };

    explicit MessageComponentsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_components.size()); }
    const QVariantList& components() const { return m_components; }
    // Answers whether anything changed.
    bool setComponents(const QVariantList& components);
    Q_INVOKABLE QVariantMap get(int row) const { return m_components.value(row).toMap(); }

Q_SIGNALS:
    void countChanged();

private:
    QVariantList m_components;
};

} // namespace Orivex
