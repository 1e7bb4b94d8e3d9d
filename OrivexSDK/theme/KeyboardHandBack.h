#pragma once

#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// The keyboard handed back: what held it (a popup, a sheet, a viewer, an
// alert, a menu, a toast) closes or hides, and the keyboard goes back to
// what had it before, or on to a stop that takes keys. That is the
// desktop's doing, not a person putting the keyboard somewhere: an item
// that acts on gaining the keyboard as on a person's act asks `running()`
// as it gains it, and leaves that act out while it is true.
//
// `item.KeyboardHandBack.give(reason)` gives `item` the keyboard so;
// `anyItem.KeyboardHandBack.run(move)` calls `move`, a function, every
// move of the keyboard it makes (also by handlers it sets off) being one.
// Both run on the UI thread and end before they return.
class KeyboardHandBackAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit KeyboardHandBackAttached(QObject* parent);

    Q_INVOKABLE void give(int reason);
    Q_INVOKABLE void run(const QJSValue& move);
    // Whether a hand-back is under way (anywhere, not only into this item).
    Q_INVOKABLE bool running() const;
};

class KeyboardHandBack : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("KeyboardHandBack is an attached property")
    QML_ATTACHED(Orivex::KeyboardHandBackAttached)

public:
    static KeyboardHandBackAttached* qmlAttachedProperties(QObject* object);

    static bool running();
};

} // namespace Orivex
