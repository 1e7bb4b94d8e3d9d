#pragma once

#include "data/OrivexDataProviding.h"
#include "logging/Logger.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

class QImage;

namespace Orivex {

// Base of the view models that show a short list of records as chips or
// rows. For `recordIds()` it asks the data provider for the records in their
// compact layout and for their object types' information, and publishes one
// `RecordDisplay` per record. Until then, and after a failed fetch, views show
// `placeholderRecords()`. Lives on the UI thread.
class OrivexRecordFetcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    // One map per record with "id", "name", "objectType", "iconUrl" (texts,
    // empty when absent) and "iconColor" (a colour, invalid when absent).
    // Changes only together with `state`.
    Q_PROPERTY(QVariantList records READ recordValues NOTIFY stateChanged)

public:
    enum class State { Loading, Ready };
    Q_ENUM(State)

    // What a view shows of one record.
    struct RecordDisplay {
        QString id;
        std::optional<QString> name;
        // The object type's label, not its API name.
        std::optional<QString> objectType;
        std::optional<QString> iconUrl;
        // Compared by identity. The fetcher never sets it.
        std::shared_ptr<const QImage> fallbackIconImage;
        std::optional<QColor> iconColor;

        bool operator==(const RecordDisplay& other) const = default;
    };

    OrivexRecordFetcher(OrivexDataProvidingPtr dataProvider, Kestrin::LoggerPtr logger,
                        QObject* parent = nullptr);

    const OrivexDataProvidingPtr& dataProvider() const { return m_dataProvider; }
    const Kestrin::LoggerPtr& logger() const { return m_logger; }

    State state() const { return m_state; }
    // Every assignment notifies, also when the state does not change.
    void setState(State state);

    const QList<RecordDisplay>& records() const { return m_records; }
    void setRecords(QList<RecordDisplay> records) { m_records = std::move(records); }

    // The ids to fetch; subclasses compute them.
    virtual QStringList recordIds() const { return m_recordIds; }
    void setRecordIds(QStringList ids) { m_recordIds = std::move(ids); }

    // One entry per id, in order, with the id as its name and nothing else.
    QList<RecordDisplay> placeholderRecords() const;

    // Fetches the displays of the current ids and publishes them, then sets
    // `state` to ready. A failure is logged and publishes the placeholders;
    // it never reaches the caller.
    QCoro::Task<> loadRecords();

    // The displays of the current ids. Throws what the data provider throws.
    QCoro::Task<QList<RecordDisplay>> fetchRecordDisplays();

    // The displays of `recordIds` from `dataProvider`: nothing is requested
    // without a provider or ids, and the object information is requested only
    // when there are records. Records whose object type has no information in
    // the reply are left out.
    static QCoro::Task<QList<RecordDisplay>> fetchRecordDisplays(OrivexDataProvidingPtr dataProvider,
                                                                 QStringList recordIds);

    QVariantList recordValues() const;

Q_SIGNALS:
    void stateChanged();

private:
    OrivexDataProvidingPtr m_dataProvider;
    Kestrin::LoggerPtr m_logger;
    State m_state = State::Loading;
    QList<RecordDisplay> m_records;
    QStringList m_recordIds;
};

// "<domain> code <n>: <description>" for a Kestrin error, the text of any
// other exception; the full form that log lines append after the localized one.
QString fullErrorDescription(const std::exception_ptr& error);

} // namespace Orivex
