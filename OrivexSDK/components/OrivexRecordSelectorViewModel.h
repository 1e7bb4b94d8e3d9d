#pragma once

#include "agentservice/SourceTypeMessage.h"
#include "data/OrivexRecordFetcher.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// The record selector's model over the record fetcher: the ids come from the
// component's "value" (a list of id texts, or of record maps with a text
// "id"); one selection; the form entry a selection produces. A selector that
// is built again for an answered message restores the user's choice (the
// replied record, else the "recordInfo" answer already in the form data)
// instead of selecting the first record and overwriting that answer.
class OrivexRecordSelectorViewModel : public Orivex::OrivexRecordFetcher {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by ComponentRouting.makeRecordSelector")
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectedRecordChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QStringList placeholderIds READ recordIds NOTIFY inputsChanged)
public:
    OrivexRecordSelectorViewModel(QVariant value, std::optional<QVariantList> repliesExtra,
                                  std::optional<QString> esType, std::optional<QString> esProperty,
                                  std::optional<QString> name, OrivexDataProvidingPtr dataProvider,
                                  Kestrin::LoggerPtr logger, QObject* parent = nullptr);

    // The builder: reads "value", "replied-extra", "esType", "property" and
    // "name" of the properties.
    static OrivexRecordSelectorViewModel* fromProperties(const QVariantMap& properties,
                                                         OrivexDataProvidingPtr dataProvider,
                                                         Kestrin::LoggerPtr logger,
                                                         QObject* parent = nullptr);

    QStringList recordIds() const override;
    std::optional<RecordDisplay> repliedRecord() const;
    const std::optional<RecordDisplay>& selectedRecord() const { return m_selectedRecord; }
    void setSelectedRecord(std::optional<RecordDisplay> record);
    QString selectedId() const { return m_selectedRecord ? m_selectedRecord->id : QString(); }
    bool loading() const { return state() == State::Loading; }

    // The entry a selection writes under "recordInfo"; none without an esType
    // or a selection.
    std::optional<OrivexService::SourceTypeMessage> formEntry() const;

    // Selects the record with this id (a tap).
    Q_INVOKABLE void select(const QString& id);
    // The appearance step: restores an earlier answer from `formData`'s data
    // (or the replied record), else loads the records and selects the first.
    Q_INVOKABLE void appear(QObject* formData);
    // The object colour of a loaded record as "#rrggbb"; empty for none.
    Q_INVOKABLE QString iconColorOf(const QString& id) const;

Q_SIGNALS:
    void inputsChanged();
    void selectedRecordChanged();

private:
    static QCoro::Task<> runAppear(QPointer<OrivexRecordSelectorViewModel> self, QPointer<QObject> formData);
    void writeEntry();
    std::optional<QString> storedAnswerId(QObject* formData) const;
    QVariant m_value;
    std::optional<QVariantList> m_repliesExtra;
    std::optional<QString> m_esType;
    std::optional<QString> m_esProperty;
    std::optional<QString> m_name;
    std::optional<RecordDisplay> m_selectedRecord;
    QPointer<QObject> m_formData;
    bool m_restoring = false;
};

} // namespace Orivex

Q_DECLARE_METATYPE(Orivex::OrivexRecordFetcher::RecordDisplay)
