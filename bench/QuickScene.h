#pragma once

// A QML scene shown in an offscreen window, for the benchmarks that measure
// what a key runs as the window delivers it.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVariantMap>
#include <memory>

namespace OrivexBench {

// Makes the scene `source` (which imports only modules) with `properties`,
// and shows it in `window` (390 x 720) until the window is active. Null, with
// `error` said, when the scene cannot be made or the window does not become
// active.
inline std::unique_ptr<QQuickItem> showScene(QQmlEngine& engine, QQuickWindow& window,
                                             const QByteArray& source, const QVariantMap& properties,
                                             QString& error) {
    QQmlComponent component(&engine);
    component.setData(source, QUrl());
    std::unique_ptr<QQuickItem> root(
        qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
    if (!root) {
        error = component.errorString();
        return nullptr;
    }
    window.resize(390, 720);
    root->setParentItem(window.contentItem());
    window.show();
    window.requestActivate();
    if (!QTest::qWaitForWindowActive(&window)) {
        error = QStringLiteral("the window did not become active");
        return nullptr;
    }
    return root;
}

} // namespace OrivexBench
