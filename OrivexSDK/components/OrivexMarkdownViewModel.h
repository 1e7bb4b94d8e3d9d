#pragma once

#include "components/ComponentViewProvider.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// Markdown through Qt's own importer with raw HTML switched off; images that
// are not the kit's own (the streaming sparkle) are removed before anything
// could fetch them. The result is Qt's HTML of that document, which the view
// shows as rich text. `plainText`, when given, receives the characters of
// that document without the sparkle (what a screen reader speaks).
QString markdownToSafeHtml(const QString& markdown, const QString& sparkleColor,
                           const QString& fontFamily = QString(), int pixelSize = 16,
                           const QString& linkColor = QStringLiteral("#0176d3"),
                           QString* plainText = nullptr);

class OrivexMarkdownViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY changed)
    Q_PROPERTY(bool hasValue READ hasValue WRITE setHasValue NOTIFY changed)
    Q_PROPERTY(bool isPartialResult READ isPartialResult WRITE setIsPartialResult NOTIFY changed)
    Q_PROPERTY(QColor sparkleColor READ sparkleColorValue WRITE setSparkleColorValue NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY changed)
    Q_PROPERTY(
        Orivex::ComponentViewProvider* viewProvider READ viewProvider WRITE setViewProvider NOTIFY changed)
    // The Markdown that is rendered: the value, plus the sparkle while partial.
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString html READ html NOTIFY changed)
    // The characters the HTML shows, without the sparkle.
    Q_PROPERTY(QString plainText READ plainText NOTIFY changed)
public:
    using QObject::QObject;

    QString value() const { return m_value; }
    void setValue(const QString& value);
    bool hasValue() const { return m_hasValue; }
    void setHasValue(bool hasValue);
    bool isPartialResult() const { return m_partial; }
    void setIsPartialResult(bool partial);
    QString sparkleColor() const { return m_sparkleColor; }
    QColor sparkleColorValue() const { return QColor(m_sparkleColor); }
    void setSparkleColorValue(const QColor& color) {
        setSparkleColor(color.name(color.alpha() < 255 ? QColor::HexArgb : QColor::HexRgb));
    }
    void setSparkleColor(const QString& color);
    QString fontFamily() const { return m_fontFamily; }
    void setFontFamily(const QString& family);
    ComponentViewProvider* viewProvider() const { return m_viewProvider; }
    void setViewProvider(ComponentViewProvider* provider);
    QString text() const;
    QString html() const { return m_html; }
    QString plainText() const { return m_plainText; }

    Q_INVOKABLE bool openLink(const QString& url) const;

Q_SIGNALS:
    void changed();

private:
    void update();

    QString m_value;
    bool m_hasValue = true;
    bool m_partial = false;
    QString m_sparkleColor = QStringLiteral("#0176d3");
    QString m_fontFamily;
    QPointer<ComponentViewProvider> m_viewProvider;
    QString m_html;
    QString m_plainText;
};

} // namespace Orivex
