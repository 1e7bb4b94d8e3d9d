#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace Orivex {

// The host's own views for component ids it wants to draw itself. Asked
// before any built-in view: when canHandle answers true for a component's
// definition, the kit loads the QML component at view(...)'s URL in place of
// its own and sets on the new item the properties `definition` (text) and
// `componentProperties` (the component's properties). An empty or invalid URL
// shows nothing.
class OrivexViewProviding {
public:
    virtual ~OrivexViewProviding() = default;
    virtual bool canHandle(const QString& type) const = 0;
    virtual QUrl view(const QString& type, const QVariantMap& data) const = 0;
};

} // namespace Orivex
