#pragma once

#include "core/OrivexEnums.h"
#include "data/OrivexActionInfo.h"
#include "data/RecordFieldDisplayValues.h"
#include "navigation/Navigation.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <optional>

class QImage;

namespace Orivex {

// A page reference as the platform describes pages. Its JSON form has "type",
// "attributes" and, only when present, "state". Encoding throws
// JSONEncodingError for a value of no untyped kind.
struct PageReference {
    QString type;
    QVariantMap attributes;
    std::optional<QVariantMap> state;

    QJsonObject toJson() const;
};

// A record with which record options are performed, and which a card reports
// to its message.
struct RecordAttributeInfo {
    QString id;
    QString objectType;
    QString label;
    Kestrin::NavigationPtr navigation;
    // Extra page state; the record info view model puts its draft values text
    // under "draftFieldValues".
    std::optional<QVariantMap> state;
};

// "View", "Edit", "EditFullRecord".
QString rawValue(OrivexRecordOption option);
// Exact, case-sensitive match of a raw value.
std::optional<OrivexRecordOption> orivexRecordOption(const QString& rawValue);
QList<OrivexRecordOption> allRecordOptions();

// The option's icon: the resource image "record" for view, the glyph
// "utilityEdit" in #747474 at 20 points for the other two.
OrivexImage image(OrivexRecordOption option);

// Sends the option's destination to `info.navigation` (nothing without one):
// view goes to the record; edit to its "Edit" quick action; editFullRecord to
// the record page in edit mode, carrying `info.state`.
void perform(OrivexRecordOption option, const RecordAttributeInfo& info);

// The action line of a record option: titled with the raw value, showing the
// option's image, performing the option on the record. Owned by `parent`.
OrivexActionInfo* recordOptionActionInfo(OrivexRecordOption option, QString recordId, QString objectType,
                                         QString label, Kestrin::NavigationPtr navigation,
                                         QObject* parent = nullptr);

// Record actions by group: 0 = record options (only for a card with a record
// id), 1 = field actions (reference links, then phone and e-mail links).
using RecordActionInfos = QMap<int, QList<OrivexActionInfoPtr>>;

// The finished, display-ready model of one record card. Only the actions and
// the title (it carries the list's record count) change after construction.
// Lives on the UI thread. The card owns the action lines it is given (they
// become its children); lines a later setRecordActionInfos drops are deleted
// with deleteLater(), as a view may still be drawing them.
class KestrinRecordInfoViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ idText CONSTANT)
    Q_PROPERTY(QString recordTitle READ recordTitle CONSTANT)
    Q_PROPERTY(QString objectType READ objectType CONSTANT)
    Q_PROPERTY(QString objectLabel READ objectLabelText CONSTANT)
    // Field API name to a map with "label", "displayValue", "dataType",
    // "isReference" and "referenceObjectType".
    Q_PROPERTY(QVariantMap fields READ fieldValues CONSTANT)
    Q_PROPERTY(bool showTitle READ showTitle CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QUrl iconUrl READ iconUrlValue CONSTANT)
    Q_PROPERTY(QColor iconColor READ iconColor CONSTANT)
    // Group number (as text) to a list of OrivexActionInfo objects.
    Q_PROPERTY(QVariantMap recordActionInfos READ recordActionInfoValues NOTIFY recordActionInfosChanged)

public:
    KestrinRecordInfoViewModel(std::optional<QString> id, QString recordTitle, QString objectType,
                               std::optional<QString> objectLabel, std::optional<FieldInfoMap> fields,
                               bool showTitle, QString title, std::optional<QUrl> iconUrl, QColor iconColor,
                               std::shared_ptr<const QImage> fallbackImage,
                               RecordActionInfos recordActionInfos, QObject* parent = nullptr);

    const std::optional<QString>& id() const { return m_id; }
    const QString& recordTitle() const { return m_recordTitle; }
    const QString& objectType() const { return m_objectType; }
    const std::optional<QString>& objectLabel() const { return m_objectLabel; }
    const std::optional<FieldInfoMap>& fields() const { return m_fields; }
    bool showTitle() const { return m_showTitle; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    const std::optional<QUrl>& iconUrl() const { return m_iconUrl; }
    const QColor& iconColor() const { return m_iconColor; }
    const std::shared_ptr<const QImage>& fallbackImage() const { return m_fallbackImage; }
    const RecordActionInfos& recordActionInfos() const { return m_recordActionInfos; }
    void setRecordActionInfos(RecordActionInfos actionInfos);

    QString idText() const { return m_id.value_or(QString()); }
    QString objectLabelText() const { return m_objectLabel.value_or(QString()); }
    QUrl iconUrlValue() const { return m_iconUrl.value_or(QUrl()); }
    QVariantMap fieldValues() const;
    QVariantMap recordActionInfoValues() const;

Q_SIGNALS:
    void recordActionInfosChanged();
    void titleChanged();

private:
    void adopt(const RecordActionInfos& actionInfos);

    std::optional<QString> m_id;
    QString m_recordTitle;
    QString m_objectType;
    std::optional<QString> m_objectLabel;
    std::optional<FieldInfoMap> m_fields;
    bool m_showTitle;
    QString m_title;
    std::optional<QUrl> m_iconUrl;
    QColor m_iconColor;
    std::shared_ptr<const QImage> m_fallbackImage;
    RecordActionInfos m_recordActionInfos;
};

// How the record-info view model refers to its card: an observer of a card
// owned by its QObject parent.
using KestrinRecordInfoViewModelPtr = QPointer<KestrinRecordInfoViewModel>;

// The colour in which record glyphs are drawn (#747474).
QColor recordGlyphColor();

} // namespace Orivex
