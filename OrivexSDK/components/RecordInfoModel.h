#pragma once

#include "components/ComponentItem.h"
#include "core/OrivexEnums.h"
#include "data/OrivexRecordInfoViewModel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

class ComponentViewProvider;

// Where a record card stands among the records of one answer.
struct ReadbackInfo {
    std::optional<int> index;
    std::optional<bool> isFirstRecord;
    std::optional<bool> isViewAll;
    std::optional<int> listCount;

    static ReadbackInfo fromProperties(const QVariantMap& properties);
};

// The record card's model for "marvane/recordInfo" and "marvane/recordLink":
// builds and starts the record-info view model as the builders do, and hands
// the record to the message's read-back. A record that fails to load or
// finds nothing still reports (an empty text at its index), so a list's
// read-back always completes.
class RecordInfoModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by ComponentRouting.makeRecordInfo")
    Q_PROPERTY(Orivex::OrivexLoadingState loadingState READ loadingState NOTIFY changed)
    Q_PROPERTY(bool hasRecord READ hasRecord NOTIFY changed)
    Q_PROPERTY(bool showTitle READ showTitle CONSTANT)
    // Follows the list's record count (titleChanged alone when only the count
    // moved, so the rest of the card is not read again).
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // The record's name, entities decoded for display.
    Q_PROPERTY(QString recordTitle READ recordTitle NOTIFY changed)
    Q_PROPERTY(QString objectLabel READ objectLabel NOTIFY changed)
    Q_PROPERTY(QString objectType READ objectType NOTIFY changed)
    // The object's icon URL and colour ("#rrggbb"); empty for none.
    Q_PROPERTY(QString iconUrl READ iconUrl NOTIFY changed)
    Q_PROPERTY(QString iconColor READ iconColor NOTIFY changed)
    // {"label", "value"} per field, in the record's order.
    Q_PROPERTY(QVariantList fields READ fields NOTIFY changed)
    Q_PROPERTY(QString readbackText READ readbackText NOTIFY changed)
    // The record's name as it came (character references not decoded): the
    // actions sheet's title and the accessibility details.
    Q_PROPERTY(QString rawRecordTitle READ rawRecordTitle NOTIFY changed)
    // The object type's own image as a data URL; empty for none.
    Q_PROPERTY(QString fallbackImageSource READ fallbackImageSource NOTIFY changed)
    // The actions sheet's sections, keyed "0" and "1" (lists of
    // OrivexActionInfo): the record's actions without "View" and
    // "EditFullRecord" of group 0; other groups as they are.
    Q_PROPERTY(QVariantMap sheetActionInfos READ sheetActionInfos NOTIFY changed)
    Q_PROPERTY(bool valid READ valid CONSTANT)
public:
    // Null view model: the component could not be read (the card shows
    // nothing). Takes ownership of `viewModel` (it becomes a child).
    RecordInfoModel(OrivexRecordInfoViewModel* viewModel, ReadbackInfo readbackInfo,
                    QObject* parent = nullptr);

    // The record-info builder ("kObjectInfo" with a text "apiName" in the
    // record map) or the record-link builder.
    static RecordInfoModel* fromComponent(const QString& definition, const QVariantMap& properties,
                                          const ComponentViewProvider* provider, QObject* parent = nullptr);

    // A newer state of the component this model was made from
    // ({"definition", "properties"}), through the view provider `provider`.
    // When it differs only in the keys that place the record in its list
    // ("listCount", "recordIndex", "viewAll", at the top or in the record
    // map), the model takes them in place: the loaded or loading record
    // stays, the title and the read-back information follow the new count,
    // and the answer is true. False, with nothing changed, for any other
    // difference (another record, its fields, "firstInList", another
    // definition or view provider): the caller makes a new model.
    Q_INVOKABLE bool takeComponent(const QVariantMap& component, QObject* provider);
    // The same for a component as its view is given it.
    Q_INVOKABLE bool takeItem(const Orivex::ComponentItem& component,
                              Orivex::ComponentViewProvider* provider);
    bool takeProperties(const QString& definition, const QVariantMap& properties,
                        const ComponentViewProvider* provider);

    OrivexLoadingState loadingState() const;
    bool hasRecord() const;
    bool showTitle() const;
    QString title() const;
    QString recordTitle() const;
    QString objectLabel() const;
    QString objectType() const;
    QString iconUrl() const;
    QString iconColor() const;
    QVariantList fields() const;
    QString readbackText() const;
    QString rawRecordTitle() const;
    QString fallbackImageSource() const;
    QVariantMap sheetActionInfos() const;

    // A tap on the card: runs the first action titled "View" of group 0.
    // False when there is none.
    Q_INVOKABLE bool openRecord() const;
    bool valid() const { return m_viewModel != nullptr; }
    const ReadbackInfo& readbackInfo() const { return m_readbackInfo; }
    OrivexRecordInfoViewModel* viewModel() const { return m_viewModel; }

    // The card appeared: the first time, the read-back; every time, the two
    // form-data facts.
    Q_INVOKABLE void cardAppeared(QObject* formData);
    // The load ended without a card: the record's empty read-back piece.
    Q_INVOKABLE void failureShown(QObject* formData);

Q_SIGNALS:
    void changed();
    void titleChanged();

private:
    static RecordInfoModel* build(const QString& definition, const QVariantMap& properties,
                                  const ComponentViewProvider* provider, QObject* parent);
    void watchCard();
    void reportRecord(QObject* appender, const QString& heading, const QString& text, bool withHeading);

    QPointer<OrivexRecordInfoViewModel> m_viewModel;
    ReadbackInfo m_readbackInfo;
    QMetaObject::Connection m_actionsConnection;
    QMetaObject::Connection m_titleConnection;
    // What the model was made from, to tell a newer count of the same record
    // from another record.
    QString m_definition;
    QVariantMap m_properties;
    QPointer<const ComponentViewProvider> m_provider;
    bool m_withProvider = false;
    bool m_initialAppear = true;
    bool m_reportedFailure = false;
};

} // namespace Orivex
