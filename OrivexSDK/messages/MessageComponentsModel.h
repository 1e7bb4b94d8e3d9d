#pragma once

#include "components/ComponentListModel.h"

#include <QtQml/qqmlregistration.h>

namespace Orivex {

// The components of one chat row, shown by a Repeater and a component
// chooser; a component's sub-components reach its view as their own model
// (subComponentsAt()). A new list is applied position by position (see
// ComponentListModel), so a streamed component updates in place; the row's
// converter hands unchanged components over as the values shown before,
// which makes an update cost what changed.
// The base is named in full: the QML type generator drops an unqualified one.
class MessageComponentsModel : public Orivex::ComponentListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the message view model")

public:
    explicit MessageComponentsModel(QObject* parent = nullptr)
        : ComponentListModel(parent) {
        setPlaced(false);
        setCountInPlace(true);
    }
};

} // namespace Orivex
