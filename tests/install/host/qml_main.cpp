// Loads the kit's theme module from the installed static QML plugin.

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <memory>

// A static plugin is not found at run time by itself: the executable has to import it by name, or
// the import of Orivex.Theme below fails.
Q_IMPORT_QML_PLUGIN(Orivex_ThemePlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Orivex.Theme\nQtObject { property real gap: Theme.spacing1 }\n",
                      QUrl(QStringLiteral("qrc:/host.qml")));
    // create() returns null when the import or the inline document fails, and the caller owns what
    // it returns.
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        std::fprintf(stderr, "qml host: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    const double gap = object->property("gap").toDouble();
    // Written as a negation so that NaN fails too; a missing property reads as 0.
    if (!(gap > 0)) {
        std::fprintf(stderr, "qml host: Theme.spacing1 is %f\n", gap);
        return 1;
    }
    std::printf("qml host: Theme.spacing1 = %g\n", gap);
    return 0;
}
