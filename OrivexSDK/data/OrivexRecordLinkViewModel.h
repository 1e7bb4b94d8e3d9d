#pragma once

#include "core/OrivexEnums.h"
#include "data/OrivexDataProviding.h"
#include "data/RecordFieldDisplayValues.h"
#include "foundation/KestrinError.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <variant>

namespace Orivex {

enum class RecordLinkError { unableToLoadRecord };

// The thrown form of RecordLinkError.
class RecordLinkException : public Kestrin::Error {
public:
    explicit RecordLinkException(RecordLinkError error)
        : m_error(error) {}
    RecordLinkError error() const { return m_error; }
    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("Orivex.RecordLinkError"); }
    int code() const override { return static_cast<int>(m_error); }

private:
    RecordLinkError m_error;
};

// The model behind a record link: from a record id alone it reads the record
// in its compact layout, then its object type's description, and publishes the
// record's non-name, non-reference field rows. The lookup starts on
// construction; one per model, no retry. Lives on the UI thread.
class OrivexRecordLinkViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Orivex::OrivexLoadingState loadingState READ loadingState NOTIFY loadingStateChanged)
    // Field API name to a map with "label", "displayValue", "dataType",
    // "isReference" and "referenceObjectType" (empty when absent).
    Q_PROPERTY(QVariantMap fields READ fieldValues NOTIFY fieldsChanged)

public:
    using ObjectTypeResult = std::variant<QString, RecordLinkError>;
    using ObjectTypeCompletion = std::function<void(ObjectTypeResult)>;

    // Without a data provider or a record id the state is complete at once.
    OrivexRecordLinkViewModel(std::optional<QString> recordId, OrivexDataProvidingPtr dataProvider,
                              QObject* parent = nullptr);

    OrivexLoadingState loadingState() const { return m_loadingState; }
    const FieldInfoMap& fields() const { return m_fields; }
    const OrivexDataProvidingPtr& dataProvider() const { return m_dataProvider; }
    const std::optional<QString>& recordId() const { return m_recordId; }

    // The first record of the compact-layout request (mode View). Throws
    // RecordLinkException when the answer is empty, and the provider's errors.
    static QCoro::Task<OrivexUIAPIRecord> loadRecord(QString recordId, OrivexDataProvidingPtr dataProvider);

    // Calls `completion` once with the record's object type, or with
    // unableToLoadRecord on any failure.
    static QCoro::Task<> loadObjectType(QString recordId, OrivexDataProvidingPtr dataProvider,
                                        ObjectTypeCompletion completion);

    // Adds a row for each field of the record that is neither a name field nor
    // a reference of the description, and that has a display value or value.
    void buildFields(const OrivexUIAPIRecord& record, const OrivexUIAPIObjectInfo& objectInfo);
    // Builds the rows when there is a description, then completes.
    void applyLookup(const std::optional<OrivexUIAPIObjectInfo>& objectInfo, const OrivexUIAPIRecord& record);

    QVariantMap fieldValues() const;

Q_SIGNALS:
    void loadingStateChanged();
    void fieldsChanged();

private:
    void startLookup();
    void setLoadingState(OrivexLoadingState state);
    static QCoro::Task<> lookup(QPointer<OrivexRecordLinkViewModel> self, QString recordId,
                                OrivexDataProvidingPtr dataProvider);

    OrivexLoadingState m_loadingState = OrivexLoadingState::Loading;
    FieldInfoMap m_fields;
    OrivexDataProvidingPtr m_dataProvider;
    std::optional<QString> m_recordId;
};

// A FieldInfo as a map for views: "label", "displayValue", "dataType",
// "isReference" and "referenceObjectType" (empty when absent).
QVariantMap fieldInfoValue(const FieldInfo& field);

} // namespace Orivex
