#include "theme/KeyboardFocus.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHash>
#include <QQuickWindow>

namespace Orivex {

namespace {

// Records from the focus events of items which of them got the keyboard by
// key. Qt Quick gives the reason only to the item in its focus event (a
// plain item keeps none), so the application's events are watched: the
// filter looks at the event type alone for every other event. An item is
// recorded from the first time it gets the keyboard until it is destroyed.
// - Tab, Shift+Tab or a shortcut: by key; a tap or a click: not.
// - The keyboard coming back from another window (to the item that lost
//   it), or going into or out of a popup, keeps how it was held: the item
//   takes over how the item that last lost the keyboard in its window had
//   it; into or out of a popup only while the last input to the window was
//   a key (a popup a tap opened or closed shows no ring).
// - A call (the arrows moving a list's current row, the scope a disabled
//   control's keyboard falls to, a view handing the keyboard on): by key
//   when the last input to the window was a key, not when it was a press of
//   the pointer.
class KeyFocusRecord : public QObject {
public:
    static KeyFocusRecord* instance() {
        static QPointer<KeyFocusRecord> record;
        if (!record && QCoreApplication::instance()) {
            record = new KeyFocusRecord(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(record);
        }
        return record;
    }

    bool byKey(const QQuickItem* item) const {
        const auto found = m_items.constFind(item);
        return found != m_items.cend() && found->byKey;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (auto* item = qobject_cast<QQuickItem*>(watched))
                cameIn(item, static_cast<QFocusEvent*>(event)->reason());
            break;
        case QEvent::FocusOut:
            if (auto* item = qobject_cast<QQuickItem*>(watched))
                wentOut(item);
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            if (auto* window = qobject_cast<QQuickWindow*>(watched)) {
                const bool key = event->type() == QEvent::KeyPress;
                windowState(window).keysLast = key;
                if (!key)
                    pointerPressed(window);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    struct Entry {
        bool byKey = false;
        QMetaObject::Connection gone;
    };
    struct WindowState {
        // The item that last lost the keyboard here, and how it had it.
        const QQuickItem* left = nullptr;
        bool leftByKey = false;
        // The last input here was a key, not a press of the pointer.
        bool keysLast = false;
        QMetaObject::Connection gone;
    };

    explicit KeyFocusRecord(QObject* parent)
        : QObject(parent) {}

    WindowState& windowState(QQuickWindow* window) {
        auto found = m_windows.find(window);
        if (found == m_windows.end()) {
            found = m_windows.insert(window, WindowState{});
            found->gone =
                connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
        }
        return *found;
    }

    // A press of the pointer ends every item's keyboard by key in its
    // window: a ring shows only where the keys brought the keyboard since.
    void pointerPressed(const QQuickWindow* window) {
        windowState(const_cast<QQuickWindow*>(window)).leftByKey = false;
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            if (it->byKey && it.key()->window() == window)
                it->byKey = false;
        }
    }

    void wentOut(QQuickItem* item) {
        if (QQuickWindow* window = item->window()) {
            WindowState& state = windowState(window);
            state.left = item;
            state.leftByKey = byKey(item);
        }
    }

    void cameIn(QQuickItem* item, Qt::FocusReason reason) {
        auto found = m_items.find(item);
        if (found == m_items.end()) {
            found = m_items.insert(item, Entry{});
            found->gone = connect(item, &QObject::destroyed, this, [this, item] { m_items.remove(item); });
        }
        const auto window = m_windows.constFind(item->window());
        const bool known = window != m_windows.cend();
        switch (reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            found->byKey = true;
            break;
        case Qt::MouseFocusReason:
            found->byKey = false;
            break;
        case Qt::ActiveWindowFocusReason:
            if (known && window->left != item)
                found->byKey = window->leftByKey;
            break;
        case Qt::PopupFocusReason:
            // A popup opened or closed by a tap (the last input here a press)
            // takes or gives back the keyboard without the ring.
            if (known && window->left != item)
                found->byKey = window->leftByKey && window->keysLast;
            break;
        default:
            found->byKey = known && window->keysLast;
            break;
        }
    }

    QHash<const QQuickItem*, Entry> m_items;
    QHash<const QQuickWindow*, WindowState> m_windows;
};

} // namespace

KeyboardFocusAttached::KeyboardFocusAttached(QObject* parent)
    : QObject(parent)
    , m_item(qobject_cast<QQuickItem*>(parent)) {
    KeyFocusRecord::instance();
    if (!m_item)
        return;
    connect(m_item, &QQuickItem::activeFocusChanged, this, &KeyboardFocusAttached::follow);
    follow();
}

void KeyboardFocusAttached::follow() {
    disconnect(m_windowWatch);
    m_windowWatch = {};
    if (m_pressWatched) {
        m_pressWatched->removeEventFilter(this);
        m_pressWatched = nullptr;
    }
    if (m_item && m_item->hasActiveFocus() && m_item->window()) {
        m_windowWatch = connect(m_item->window(), &QQuickWindow::activeFocusItemChanged, this,
                                &KeyboardFocusAttached::update);
        m_pressWatched = m_item->window();
        m_pressWatched->installEventFilter(this);
    }
    update();
}

// The application's record sees a press before the window's own filters.
bool KeyboardFocusAttached::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        if (watched == m_pressWatched)
            update();
        break;
    default:
        break;
    }
    return false;
}

void KeyboardFocusAttached::update() {
    const bool visual = m_item && m_item->hasActiveFocus() && m_item->window() &&
                        KeyboardFocus::cameByKey(m_item->window()->activeFocusItem());
    if (visual == m_visual)
        return;
    m_visual = visual;
    Q_EMIT visualChanged();
}

bool KeyboardFocusAttached::cameByKey() const {
    return KeyboardFocus::cameByKey(m_item);
}

bool KeyboardFocusAttached::windowHasKeyboard() const {
    return m_item && m_item->window() && QGuiApplication::focusWindow() == m_item->window();
}

QQuickItem* KeyboardFocusAttached::windowFocusItem() const {
    QQuickWindow* window = m_item ? m_item->window() : nullptr;
    if (!window)
        return nullptr;
    if (QQuickItem* active = window->activeFocusItem())
        return active;
    // Without the keyboard the window's content item keeps its chain of
    // focus scopes, not its own focus.
    QQuickItem* item = window->contentItem();
    if (!item)
        return nullptr;
    while (item->isFocusScope()) {
        QQuickItem* next = item->scopedFocusItem();
        if (!next)
            break;
        item = next;
    }
    return item;
}

KeyboardFocusAttached* KeyboardFocus::qmlAttachedProperties(QObject* object) {
    return new KeyboardFocusAttached(object);
}

bool KeyboardFocus::cameByKey(const QQuickItem* item) {
    const KeyFocusRecord* record = KeyFocusRecord::instance();
    return record && record->byKey(item);
}

} // namespace Orivex
