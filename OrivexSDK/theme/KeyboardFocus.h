#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// `item.KeyboardFocus.visual`: the item has the active focus and the keyboard
// came to the window's item with the keyboard by key (Tab, Shift+Tab, a
// shortcut), not by a tap or a click. It is the rule of Qt's
// Control.visualFocus for any item, plain items included: the focus ring
// shows by it. The keyboard coming back from another window keeps how the
// item had it, and the keyboard going into a popup as it opens, or back out
// of it, keeps how it was held before (a ring shown before shows again)
// unless a press of the pointer was the last input to the window. A
// call that moves the keyboard counts as a key when the last input to the
// window was a key (the arrows moving a list's current row), and as a tap
// when it was a press of the pointer. A press of the pointer in the window
// ends the keyboard by key of every item there: the ring shows only where
// the keys brought the keyboard since the last press.
class KeyboardFocusAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool visual READ visual NOTIFY visualChanged FINAL)

public:
    explicit KeyboardFocusAttached(QObject* parent);

    bool visual() const { return m_visual; }
    // Whether the item got the keyboard by key the last time it got it,
    // whether it has it now or not.
    Q_INVOKABLE bool cameByKey() const;
    // Whether the item's window is the one the keyboard goes to. A window
    // that lost the keyboard to another (a page a link opened, even one
    // that Qt counts as part of this window, as a transient child) has no
    // item with the keyboard until it gets it back.
    Q_INVOKABLE bool windowHasKeyboard() const;
    // The item of the item's window that has the keyboard, or, while
    // another window has it, the one that gets it back when this window
    // does (the end of the window's chain of focus scopes); null when the
    // item is in no window or the window gives the keyboard to no item.
    Q_INVOKABLE QQuickItem* windowFocusItem() const;

Q_SIGNALS:
    void visualChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Follows the window's item with the keyboard only while the item has
    // the active focus: the keyboard may move inside it (a scope) by key.
    void follow();
    void update();

    QPointer<QQuickItem> m_item;
    QMetaObject::Connection m_windowWatch;
    QPointer<QQuickWindow> m_pressWatched;
    bool m_visual = false;
};

class KeyboardFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("KeyboardFocus is an attached property")
    QML_ATTACHED(Orivex::KeyboardFocusAttached)

public:
    static KeyboardFocusAttached* qmlAttachedProperties(QObject* object);

    // Whether `item` got the keyboard by key the last time it got it (a
    // return from another window or a popup keeps the time before). Reasons
    // are recorded from the first use of KeyboardFocus on.
    static bool cameByKey(const QQuickItem* item);
};

} // namespace Orivex
