#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>

// The QML engine's warnings and errors (binding loops, script and type
// errors, bindings without a change signal, item focus misuse), reported
// through the message handler with the "qml" or "js" category or a QML
// source location in the text. Install `handler` with qInstallMessageHandler
// and keep what it returns in `previous()`; `seen()` collects the lines.
struct QmlWarnings {
    // Kept to the end of the process: Qt may still log while statics go.
    static QStringList& seen() {
        static QStringList* lines = new QStringList;
        return *lines;
    }
    static bool isQml(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg)
            return false;
        const QLatin1String category(context.category ? context.category : "");
        return category == QLatin1String("qml") || category == QLatin1String("js") ||
               category.startsWith(QLatin1String("qt.qml")) || message.contains(QLatin1String(".qml:")) ||
               message.startsWith(QLatin1String("QQmlExpression")) ||
               message.startsWith(QLatin1String("QQuickItem:"));
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (isQml(type, context, message))
            seen().append(message);
        if (QtMessageHandler next = previous())
            next(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
    static QtMessageHandler& previous() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
};
