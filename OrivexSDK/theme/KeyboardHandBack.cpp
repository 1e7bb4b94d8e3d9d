#include "theme/KeyboardHandBack.h"

#include <QJSEngine>
#include <QQuickItem>

namespace Orivex {

namespace {

// How many hand-backs are under way: one may set off another (a popup's
// close hands the keyboard to its opener, whose view hands it on).
int g_handBacks = 0;

class HandingBack {
public:
    HandingBack() { ++g_handBacks; }
    ~HandingBack() { --g_handBacks; }
    HandingBack(const HandingBack&) = delete;
    HandingBack& operator=(const HandingBack&) = delete;
};

} // namespace

KeyboardHandBackAttached::KeyboardHandBackAttached(QObject* parent)
    : QObject(parent) {}

void KeyboardHandBackAttached::give(int reason) {
    auto* item = qobject_cast<QQuickItem*>(parent());
    if (!item)
        return;
    const HandingBack handingBack;
    item->forceActiveFocus(static_cast<Qt::FocusReason>(reason));
}

void KeyboardHandBackAttached::run(const QJSValue& move) {
    if (!move.isCallable())
        return;
    QJSValue result;
    {
        const HandingBack handingBack;
        result = move.call();
    }
    // An error thrown by `move` reaches the caller as it would have.
    if (result.isError()) {
        if (QJSEngine* engine = qjsEngine(this))
            engine->throwError(result);
    }
}

bool KeyboardHandBackAttached::running() const {
    return KeyboardHandBack::running();
}

KeyboardHandBackAttached* KeyboardHandBack::qmlAttachedProperties(QObject* object) {
    return new KeyboardHandBackAttached(object);
}

bool KeyboardHandBack::running() {
    return g_handBacks > 0;
}

} // namespace Orivex
