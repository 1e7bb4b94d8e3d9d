#pragma once

#include "components/ComponentViewProvider.h"
#include "typemapping/RichTextModel.h"
#include "typemapping/RichTextParser.h"

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// Escaped Qt rich text for one chunk's flow, made only from the parser's
// model: every character escaped, links only as href attributes, images only
// the kit's own streaming sparkle. Service markup never reaches the renderer.
QString richTextFlowHtml(const RichTextChunk& chunk, const QString& sparkleColor);

// One row per chunk of the parsed text, for the rich-text view. Rows are
// updated in place when the text changes (a streamed answer): a row whose
// content is unchanged is left alone, a changed one gets dataChanged, new
// ones are inserted at the end and missing ones removed. A text that extends
// the one before (a streamed answer) is parsed on from the parser's last
// checkpoint: the chunks completed before it and their rows are kept.
// A block that stays open (a table, a link or list never closed) is read and
// written out again from its start at every update. So while a text streams,
// once an update costs more than kEagerWork, the next reading waits until the
// text has grown by a kWorkPerCharacter-th of that cost: an update's work is
// then bounded by a constant times what it adds, the rows lag behind the
// value by a fraction of the open block, and a whole stream costs a small
// multiple of one reading however long the block stays open. A text that
// stops streaming, or that does not extend the one shown, is read at once; a
// stream that pauses for kCatchUpMs is read up to where it stands.
class OrivexRichTextViewModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool hasValue READ hasValue WRITE setHasValue NOTIFY valueChanged)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY valueChanged)
    Q_PROPERTY(bool isPartial READ isPartial WRITE setIsPartial NOTIFY valueChanged)
    Q_PROPERTY(QColor sparkleColor READ sparkleColorValue WRITE setSparkleColorValue NOTIFY valueChanged)
    Q_PROPERTY(Orivex::ComponentViewProvider* viewProvider READ viewProvider WRITE setViewProvider NOTIFY
                   viewProviderChanged)
    Q_PROPERTY(QString plainText READ plainText NOTIFY valueChanged)
    Q_PROPERTY(int count READ count NOTIFY valueChanged)
public:
    enum Role { KindRole = Qt::UserRole + 1, HtmlRole, PrefixRole, RowsRole, HasBorderRole, PlainRole };

    // The cost of a reading (characters read and written out) up to which
    // every update is read at once, and the cost allowed per character added
    // beyond it.
    static constexpr qsizetype kEagerWork = 16384;
    static constexpr qsizetype kWorkPerCharacter = 4;
    static constexpr int kCatchUpMs = 250;

    explicit OrivexRichTextViewModel(QObject* parent = nullptr);

    QString value() const { return m_value; }
    void setValue(const QString& value);
    bool hasValue() const { return m_hasValue; }
    void setHasValue(bool hasValue);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size);
    bool isPartial() const { return m_isPartial; }
    void setIsPartial(bool partial);
    QString sparkleColor() const { return m_sparkleColor; }
    QColor sparkleColorValue() const { return QColor(m_sparkleColor); }
    void setSparkleColorValue(const QColor& color) {
        setSparkleColor(color.name(color.alpha() < 255 ? QColor::HexArgb : QColor::HexRgb));
    }
    void setSparkleColor(const QString& color);
    ComponentViewProvider* viewProvider() const { return m_viewProvider; }
    void setViewProvider(ComponentViewProvider* provider);
    QString plainText() const;
    int count() const { return static_cast<int>(m_rows.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A tap on a link: through the destination factory to the navigator.
    Q_INVOKABLE bool openLink(const QString& url) const;

    // The rows of a chunk list as plain maps (table cells use this).
    static QVariantList rowsOf(const QList<RichTextChunk>& chunks, const QString& sparkleColor, int depth);

Q_SIGNALS:
    void valueChanged();
    void viewProviderChanged();

private:
    void reparse(bool mayDefer = false);
    qsizetype updatePlainText(qsizetype kept);

    QString m_value;
    bool m_hasValue = true;
    double m_fontSize = 16.0;
    bool m_isPartial = false;
    QString m_sparkleColor = QStringLiteral("#0176d3");
    QPointer<ComponentViewProvider> m_viewProvider;
    QList<RichTextChunk> m_chunks;
    RichTextParser::Checkpoint m_checkpoint; // of the parse m_chunks came from
    bool m_rowsStale = false;                // the rows' colours changed
    QVariantList m_rows;
    QString m_parsedValue; // the value m_chunks were read from
    bool m_parsed = false;
    qsizetype m_lastWork = 0; // of the last reading
    QTimer* m_catchUp = nullptr;
    // The plain text of the first m_plainChunks chunks, and of the others;
    // the whole is put together when asked for.
    QString m_keptPlainText;
    qsizetype m_plainChunks = 0;
    QString m_restPlainText;
};

} // namespace Orivex
