/*
 * Each operation follows the same four steps: append a Call to calls, suspend in later(), throw
 * through failIfTold() if its name is in failing, then build the answer from the tables. The
 * tables and failing are read only after the suspension, so a test can still change them between
 * making a call and letting the event loop turn. The two free functions at the end parse JSON
 * fixtures into values that fit uiRecords and uiObjectInfos.
 */
#pragma once

// A small host data provider for view-model tests: it answers from tables the
// test fills, records every call, fails the operations it is told to fail,
// and always answers from the event loop so callers see a real suspension.

#include "data/JSONDecoding.h"
#include "data/OrivexDataProviding.h"
#include "foundation/KestrinError.h"
#include "support/HttpTestServer.h"

#include <QCoro/QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTimer>

using namespace Qt::StringLiterals;

class ScriptedDataProvider : public Orivex::OrivexDataProviding {
public:
    struct Call {
        QString operation; // "record", "recordsForLayoutType", "objectInfo", "objectInfos", "query"
        QString objectType;
        QStringList ids;
        QStringList fields;
        std::optional<QList<Orivex::OrivexAccessMode>> modes;
        Orivex::OrivexCachePolicy cachePolicy = Orivex::OrivexCachePolicy::networkOnly;
        std::optional<QString> transactionId;
    };

    QList<Call> calls;
    // The names must match the literals used by the operations, such as "recordsForLayoutType";
    // any other string is simply never matched.
    QSet<QString> failing;                                        // operation names that throw
    QMap<QString, Orivex::OrivexUIAPIRecord> uiRecords;           // by id
    // Returned whole by objectInfos(), whatever types were asked for.
    QList<Orivex::OrivexUIAPIObjectInfo> uiObjectInfos;           // returned when asked for
    QMap<QString, Orivex::OrivexObjectRepresentation> objectReps; // by object type
    QMap<QString, QVariantMap> recordFields;                      // by record id

    QList<Call> callsOf(const QString& operation) const {
        QList<Call> result;
        for (const Call& call : calls)
            if (call.operation == operation)
                result.append(call);
        return result;
    }

    QCoro::Task<Orivex::OrivexRecordRepresentation> record(QString objectType, QString recordId,
                                                           QStringList fields,
                                                           Orivex::OrivexCachePolicy cachePolicy,
                                                           std::optional<QString> transactionId) override {
        // Recorded before the suspension, so the entry is there even while the caller is still
        // waiting, and also when the operation then fails.
        calls.append({u"record"_s, objectType, {recordId}, fields, std::nullopt, cachePolicy, transactionId});
        co_await later();
        failIfTold(u"record"_s);
        Orivex::OrivexRecordRepresentation representation;
        representation.recordId = recordId;
        representation.objectType = objectType;
        // An id missing from recordFields gives a representation with empty fields, not an error.
        representation.fields = recordFields.value(recordId);
        co_return representation;
    }

    QCoro::Task<QList<Orivex::OrivexUIAPIRecord>> recordsForLayoutType(
        QString layoutType, QStringList recordIds, std::optional<QList<Orivex::OrivexAccessMode>> modes,
        Orivex::OrivexCachePolicy cachePolicy, std::optional<QString> transactionId) override {
        calls.append(
            {u"recordsForLayoutType"_s, layoutType, recordIds, {}, modes, cachePolicy, transactionId});
        co_await later();
        failIfTold(u"recordsForLayoutType"_s);
        QList<Orivex::OrivexUIAPIRecord> result;
        // The answer follows the order of the requested ids and leaves out unknown ones: asking
        // for A, X, B with only A and B stored gives A, B. An id asked for twice is answered
        // twice.
        for (const QString& id : recordIds)
            if (uiRecords.contains(id))
                result.append(uiRecords.value(id));
        co_return result;
    }

    QCoro::Task<Orivex::OrivexObjectRepresentation>
    objectInfo(QString objectType, Orivex::OrivexCachePolicy cachePolicy,
               std::optional<QString> transactionId) override {
        calls.append({u"objectInfo"_s, objectType, {}, {}, std::nullopt, cachePolicy, transactionId});
        co_await later();
        failIfTold(u"objectInfo"_s);
        co_return objectReps.value(objectType);
    }

    QCoro::Task<QList<Orivex::OrivexUIAPIObjectInfo>>
    objectInfos(QStringList objectTypes, Orivex::OrivexCachePolicy cachePolicy,
                std::optional<QString> transactionId) override {
        // The requested types are kept in the ids slot, and objectType stays empty.
        calls.append({u"objectInfos"_s, {}, objectTypes, {}, std::nullopt, cachePolicy, transactionId});
        co_await later();
        failIfTold(u"objectInfos"_s);
        co_return uiObjectInfos;
    }

    QCoro::Task<QVariantMap> query(Orivex::OrivexQueryData queryData, Orivex::OrivexCachePolicy cachePolicy,
                                   std::optional<QString> transactionId) override {
        calls.append({u"query"_s, queryData.objectType, {}, {}, std::nullopt, cachePolicy, transactionId});
        co_await later();
        failIfTold(u"query"_s);
        co_return QVariantMap{{u"answered"_s, true}};
    }

    // Calls whose answer has been released to the caller; a test waits on it
    // instead of sleeping.
    int releasedCalls = 0;

private:
    // A zero timeout still needs a turn of the event loop, so no operation can finish inside the
    // call that started it. The timer is started before it is awaited because QCoro does not
    // suspend on an inactive timer.
    QCoro::Task<> later() {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(0);
        co_await timer;
        // Counted before failIfTold() runs, so calls that end in a scripted failure count as well.
        ++releasedCalls;
    }
    void failIfTold(const QString& operation) const {
        // Thrown inside the coroutine, so the exception is held by the task and reaches whoever
        // awaits it.
        if (failing.contains(operation))
            throw Kestrin::GenericError(u"scripted failure of "_s + operation, 500, u"Scripted"_s);
    }
};

// A UI-API record and object information from the shared record fixtures.
inline Orivex::OrivexUIAPIRecord fixtureRecord(const QString& id) {
    // The id is part of the resource name: id "001" reads mockdata/Record_001.json.
    return Orivex::OrivexUIAPIRecord::fromJson(
        Orivex::parseJSON(readKitResource(u"mockdata/Record_"_s + id + u".json"_s)));
}

inline Orivex::OrivexUIAPIObjectInfo fixtureObjectInfo(const QString& objectType) {
    return Orivex::OrivexUIAPIObjectInfo::fromJson(
        Orivex::parseJSON(readKitResource(u"mockdata/"_s + objectType + u"_Info.json"_s)));
}
