/*
 * Puts text on the system clipboard, and does nothing when the application object is not a
 * QGuiApplication.
 */
#include "messages/MessageRowServices.h"

#include <QClipboard>
#include <QGuiApplication>

namespace Orivex {

void DefaultOrivexCopier::copyToClipboard(const QString& text) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(text);
}

} // namespace Orivex
