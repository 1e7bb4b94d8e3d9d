/*
 * Serves records, object descriptions and a list query from JSON files bundled as Qt resources,
 * with the query answer built in code. An operation derives a file name, readMockFile() checks it
 * and returns the bytes or nothing, and the bytes are parsed and converted. What a missing file
 * means depends on the operation: a bare record, a thrown mockFailure, a skipped entry or an empty
 * representation. Cache policy and the last optional string argument have no effect on the
 * results.
 */
#include "data/MockDataProvider.h"

#include "data/JSONDecoding.h"
#include "data/UntypedJSON.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <mutex>

using namespace Qt::StringLiterals;

// The resources of a static library are linked in only when referenced.
static void initMockDataResources() {
    // Q_INIT_RESOURCE must not be used inside a namespace, so this function has to stay outside
    // Orivex. The once flag lets several threads make the first read at the same time while the
    // resource is registered a single time.
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(data); });
}

namespace Orivex {

namespace {

// Id "001" gives "Record_001", which readMockFile() looks up as :/mockdata/Record_001.json.
QString recordFileName(const QString& recordId) {
    return u"Record_"_s + recordId;
}
// The suffix keeps object descriptions apart from records in the same folder: "Account" gives
// "Account_Info".
QString objectFileName(const QString& objectType) {
    return objectType + u"_Info"_s;
}

// Sets only id and type. It is both the answer when no usable record file exists and the starting
// point for a record that gets its fields afterwards.
OrivexRecordRepresentation bareRecord(const QString& recordId, const QString& objectType) {
    OrivexRecordRepresentation record;
    record.recordId = recordId;
    record.objectType = objectType;
    return record;
}

OrivexUIAPIRecord decodeUIAPIRecord(const QByteArray& data) {
    return OrivexUIAPIRecord::fromJson(parseJSON(data));
}

// A grey circle with a white head and shoulders, drawn pixel by pixel so that
// no GUI application or font is needed.
std::shared_ptr<const QImage> personInCircleImage() {
    // Drawn on the first call only. Initialising a static local is thread-safe, and later callers
    // share the same constant image.
    static const std::shared_ptr<const QImage> image = [] {
        constexpr int size = 64;
        QImage drawn(size, size, QImage::Format_ARGB32);
        drawn.fill(Qt::transparent);
        // Pixels run from 0 to 63, so the middle lies at 31.5, which is also the radius of the
        // disc.
        const double centre = (size - 1) / 2.0;
        const QRgb disc = qRgb(0x74, 0x7E, 0x96);
        const QRgb figure = qRgb(0xFF, 0xFF, 0xFF);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const double dx = x - centre;
                const double dy = y - centre;
                // Skipped pixels stay transparent, such as the corner at 0,0, whose squared
                // distance of 1984.5 exceeds 992.25. As this test comes first, it also cuts the
                // shoulders off at the edge of the disc.
                if (dx * dx + dy * dy > centre * centre)
                    continue;
                // The head is a circle around row 24.32 with radius 10.24, so it covers rows 15 to
                // 34.
                const double hy = y - size * 0.38;
                const bool head = dx * dx + hy * hy <= (size * 0.16) * (size * 0.16);
                // The shoulders are an ellipse around row 60.8. Dividing by 0.8 narrows it to
                // about 20.6 pixels on either side, while it reaches 23.04 pixels up. It therefore
                // starts at row 38, and rows 35 to 37 show the disc colour as a neck gap.
                const double sy = y - size * 0.95;
                const bool shoulders = dx * dx / 0.8 + sy * sy <= (size * 0.36) * (size * 0.36);
                drawn.setPixel(x, y, head || shoulders ? figure : disc);
            }
        }
        return std::make_shared<const QImage>(std::move(drawn));
    }();
    return image;
}

} // namespace

QString MockDataProviderError::localizedDescription() const {
    switch (m_error) {
    case MockDataProvider::Errors::nonSupportedObjectType:
        return u"The mock data provider does not support this object type"_s;
    case MockDataProvider::Errors::unknownListId:
        return u"Unknown list id"_s;
    case MockDataProvider::Errors::unknownRecordId:
        return u"Unknown record id"_s;
    case MockDataProvider::Errors::noAccountData:
        return u"No account data"_s;
    case MockDataProvider::Errors::mockFailure:
        return u"No mock record file"_s;
    }
    return u"Mock data provider error"_s;
}

// MARK: ObjectInfo

MockDataProvider::ObjectInfo MockDataProvider::ObjectInfo::fromJson(const QJsonValue& json,
                                                                    const QStringList& codingPath) {
    // Each member read here is required, so one missing or wrongly typed entry fails the whole
    // description. The nested lambdas pass the growing path along, and an error deep inside can
    // read "fields.OwnerId.referenceToInfos.Index 0.apiName".
    const JSONKeyedReader reader(json, codingPath);
    ObjectInfo info;
    info.apiName = reader.requiredString(u"apiName"_s);
    info.label = reader.requiredString(u"label"_s);
    info.labelPlural = reader.requiredString(u"labelPlural"_s);
    info.fields = reader.required<QMap<QString, Field>>(u"fields"_s, [](const QJsonValue& value,
                                                                        const QStringList& path) {
        return json::toMap<Field>(
            value, path, [](const QJsonValue& fieldValue, const QStringList& fieldPath) {
                const JSONKeyedReader fieldReader(fieldValue, fieldPath);
                Field field;
                field.apiName = fieldReader.requiredString(u"apiName"_s);
                field.dataType = fieldReader.requiredString(u"dataType"_s);
                field.label = fieldReader.requiredString(u"label"_s);
                field.reference = fieldReader.requiredBool(u"reference"_s);
                field.referenceToInfos = fieldReader.required<QList<Field::ReferenceInfo>>(
                    u"referenceToInfos"_s, [](const QJsonValue& list, const QStringList& listPath) {
                        return json::toList<Field::ReferenceInfo>(
                            list, listPath, [](const QJsonValue& entry, const QStringList& entryPath) {
                                const JSONKeyedReader entryReader(entry, entryPath);
                                return Field::ReferenceInfo{entryReader.requiredString(u"apiName"_s),
                                                            entryReader.requiredStringList(u"nameFields"_s)};
                            });
                    });
                return field;
            });
    });
    info.nameFields = reader.requiredStringList(u"nameFields"_s);
    info.themeInfo =
        reader.required<Theme>(u"themeInfo"_s, [](const QJsonValue& value, const QStringList& path) {
            const JSONKeyedReader themeReader(value, path);
            return Theme{themeReader.requiredString(u"color"_s), themeReader.requiredString(u"iconUrl"_s)};
        });
    return info;
}

// Writes the same keys that fromJson() reads, so the output can be read back. A new required
// member has to be added in both places. The key of each field comes from the map, not from the
// field's own apiName.
QJsonObject MockDataProvider::ObjectInfo::toJson() const {
    QJsonObject fieldsObject;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        QJsonArray references;
        for (const Field::ReferenceInfo& reference : it->referenceToInfos) {
            references.append(
                QJsonObject{{u"apiName"_s, reference.apiName},
                            {u"nameFields"_s, QJsonArray::fromStringList(reference.nameFields)}});
        }
        fieldsObject.insert(it.key(), QJsonObject{{u"apiName"_s, it->apiName},
                                                  {u"dataType"_s, it->dataType},
                                                  {u"label"_s, it->label},
                                                  {u"reference"_s, it->reference},
                                                  {u"referenceToInfos"_s, references}});
    }
    return QJsonObject{
        {u"apiName"_s, apiName},
        {u"label"_s, label},
        {u"labelPlural"_s, labelPlural},
        {u"fields"_s, fieldsObject},
        {u"nameFields"_s, QJsonArray::fromStringList(nameFields)},
        {u"themeInfo"_s, QJsonObject{{u"color"_s, themeInfo.color}, {u"iconUrl"_s, themeInfo.iconUrl}}},
    };
}

OrivexObjectRepresentation MockDataProvider::ObjectInfo::makeObjectRepresentation() const {
    OrivexObjectRepresentation representation;
    representation.objectType = apiName;
    representation.label = label;
    representation.labelPlural = labelPlural;
    representation.fields = fields;
    representation.nameFields = nameFields;
    // The representation's theme takes the icon URL before the colour, the reverse of the order in
    // Theme. Both are text, so a swap would go unnoticed by the compiler. No fallback image is
    // set.
    representation.theme = OrivexThemeRepresentation{themeInfo.iconUrl, themeInfo.color, nullptr};
    return representation;
}

// MARK: Files

bool MockDataProvider::isSafeResourceName(const QString& name) {
    // Needed because the loop below would accept an empty name.
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Only ASCII letters, digits and the underscore pass. Without slashes and dots a name
        // cannot point outside the mock data folder: "Record_001" is accepted, "a/b" and "a.b" are
        // not.
        const bool allowed =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
        if (!allowed)
            return false;
    }
    return true;
}

// Has three outcomes: the bytes, nothing for a rejected name or an absent file, and an exception
// for a file that exists but cannot be opened. Callers cannot tell a rejected name from an absent
// file.
std::optional<QByteArray> MockDataProvider::readMockFile(const QString& name) {
    if (!isSafeResourceName(name))
        return std::nullopt;
    // Must come before the lookup, as the files cannot be found until the resource is registered.
    initMockDataResources();
    QFile file(u":/mockdata/"_s + name + u".json"_s);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw Kestrin::GenericError(
            u"Unable to read the mock file %1.json: %2"_s.arg(name, file.errorString()));
    return file.readAll();
}

// MARK: Operations

QCoro::Task<OrivexRecordRepresentation> MockDataProvider::record(QString objectType, QString recordId,
                                                                 QStringList fields, OrivexCachePolicy,
                                                                 std::optional<QString>) {
    // A record without a file is no error here: the caller gets back the id and type it asked for,
    // without fields.
    const std::optional<QByteArray> data = readMockFile(recordFileName(recordId));
    if (!data)
        co_return bareRecord(recordId, objectType);
    co_return recordRepresentation(objectType, recordId, *data, fields);
}

OrivexRecordRepresentation MockDataProvider::recordRepresentation(const QString& objectType,
                                                                  const QString& recordId,
                                                                  const QByteArray& data,
                                                                  const QStringList& fields) const {
    // Text that is not JSON throws from parseJSON(). Valid JSON of the wrong shape does not: it
    // falls back to a bare record further down.
    const QJsonValue json = parseJSON(data);
    const QJsonObject object = json.toObject();
    const QJsonValue id = object.value(u"id"_s);
    const QJsonValue apiName = object.value(u"apiName"_s);
    const QJsonValue fileFields = object.value(u"fields"_s);
    // Members that are absent come back as undefined values and fail these type tests, so no
    // separate presence check is needed. The fallback uses the requested id and type, as the
    // file's own cannot be relied on.
    if (!json.isObject() || object.isEmpty() || !id.isString() || !apiName.isString() ||
        !fileFields.isObject())
        return bareRecord(recordId, objectType);

    const QVariantMap available = decodeAnyDictionary(fileFields.toObject());
    QVariantMap selected;
    // Copies only the requested fields. With "Name" and "Foo" requested and "Name" and "Phone" in
    // the file, the result holds just "Name"; an unknown field is left out without an error.
    for (const QString& name : fields) {
        const auto value = available.constFind(name);
        if (value != available.cend())
            selected.insert(name, *value);
        else
            selected.remove(name);
    }
    // On success the id and type come from the file and not from the arguments, so they can differ
    // from what was requested.
    OrivexRecordRepresentation representation = bareRecord(id.toString(), apiName.toString());
    representation.fields = selected;
    return representation;
}

QCoro::Task<OrivexRecordRepresentation> MockDataProvider::recordForLayoutType(QString, QString recordId,
                                                                              QList<OrivexAccessMode>,
                                                                              OrivexCachePolicy,
                                                                              std::optional<QString>) {
    // Unlike record(), a missing file is a failure here. The exception is stored in the task and
    // reaches the caller when it awaits the result.
    const std::optional<QByteArray> data = readMockFile(recordFileName(recordId));
    if (!data)
        throw MockDataProviderError(Errors::mockFailure);
    const OrivexUIAPIRecord record = decodeUIAPIRecord(*data);
    // Only the id and type are carried over; the fields of the decoded record are not part of the
    // result.
    co_return bareRecord(record.id, record.apiName);
}

QCoro::Task<QList<OrivexUIAPIRecord>>
MockDataProvider::recordsForLayoutType(QString, QStringList recordIds, std::optional<QList<OrivexAccessMode>>,
                                       OrivexCachePolicy, std::optional<QString>) {
    // Follows the order of the requested ids and skips those without a file, so the list can be
    // shorter than the request and must not be matched to it by index. An id given twice yields
    // two entries, and one file with invalid JSON fails the whole call.
    QList<OrivexUIAPIRecord> records;
    for (const QString& recordId : recordIds) {
        const std::optional<QByteArray> data = readMockFile(recordFileName(recordId));
        if (data)
            records.append(decodeUIAPIRecord(*data));
    }
    co_return records;
}

QCoro::Task<OrivexObjectRepresentation> MockDataProvider::objectInfo(QString objectType, OrivexCachePolicy,
                                                                     std::optional<QString>) {
    co_return loadObjectInfo(objectType);
}

OrivexObjectRepresentation MockDataProvider::loadObjectInfo(const QString& objectType) const {
    const std::optional<QByteArray> data = readMockFile(objectFileName(objectType));
    // An object type without a file gives a representation with default members instead of an
    // error. The theme is still set, though it carries no image.
    if (!data) {
        OrivexObjectRepresentation empty;
        empty.theme = OrivexThemeRepresentation{QString(), QString(), nullptr};
        return empty;
    }
    // Goes through ObjectInfo, whose strict reading means that an incomplete file throws instead
    // of giving a partly filled representation.
    return ObjectInfo::fromJson(parseJSON(*data)).makeObjectRepresentation();
}

QCoro::Task<QList<OrivexUIAPIObjectInfo>>
MockDataProvider::objectInfos(QStringList objectTypes, OrivexCachePolicy, std::optional<QString>) {
    co_return loadObjectInfos(objectTypes);
}

// Reads the same "_Info" files as loadObjectInfo() but decodes them into another type, so a mock
// file has to satisfy both decoders. Types without a file are skipped, which can make the result
// shorter than the request.
QList<OrivexUIAPIObjectInfo> MockDataProvider::loadObjectInfos(const QStringList& objectTypes) const {
    QList<OrivexUIAPIObjectInfo> infos;
    for (const QString& objectType : objectTypes) {
        const std::optional<QByteArray> data = readMockFile(objectFileName(objectType));
        if (data)
            infos.append(OrivexUIAPIObjectInfo::fromJson(parseJSON(*data)));
    }
    return infos;
}

QCoro::Task<QVariantMap> MockDataProvider::query(OrivexQueryData queryData, OrivexCachePolicy,
                                                 std::optional<QString>) {
    // The object type is the only part of the query that is looked at. The comparison is
    // case-sensitive, and any other type throws nonSupportedObjectType.
    if (queryData.objectType != QLatin1String("Opportunity"))
        throw MockDataProviderError(Errors::nonSupportedObjectType);
    co_return mockOpportunityQueryResponse();
}

// Builds the nested shape of a GraphQL answer, where a record sits under data, uiapi, query,
// Opportunity, edges and then node. Code that walks this path depends on the exact spelling of the
// keys.
QVariantMap MockDataProvider::mockOpportunityQueryResponse() {
    const QString owner = u"Avery Test User"_s;
    // Captures the owner by reference, which holds only because the lambda is used within this
    // function and does not outlive it.
    const auto node = [&owner](const QString& id, const QString& name) {
        return QVariantMap{
            {u"node"_s, QVariantMap{
                            {u"Id"_s, id},
                            {u"Name"_s, QVariantMap{{u"value"_s, name}, {u"displayValue"_s, jsonNull()}}},
                            {u"ApiName"_s, u"Opportunity"_s},
                            {u"Owner"_s, QVariantMap{{u"DisplayValue"_s, owner}}},
                        }}};
    };
    const QVariantList edges{
        node(u"006RN000002FzJNYA0"_s, u"Acme - 1,200 Widgets"_s),
        node(u"006RN000002FzJOYA0"_s, u"Acme - 600 Widgets"_s),
        node(u"006RN000002FzJPYA0"_s, u"Acme - 200 Widgets"_s),
    };
    return QVariantMap{
        {u"data"_s,
         QVariantMap{
             {u"uiapi"_s,
              QVariantMap{{u"query"_s, QVariantMap{{u"Opportunity"_s, QVariantMap{{u"edges"_s, edges}}}}}}}}},
        {u"errors"_s, QVariantList{}},
    };
}

QCoro::Task<OrivexObjectRepresentation> MockDataProvider_ImageFallback::objectInfo(QString, OrivexCachePolicy,
                                                                                   std::optional<QString>) {
    // Ignores the requested type and always describes Account. The theme has no icon URL but does
    // have a drawn image, which exercises the fallback case. Its colour 747E96 equals the disc
    // colour in personInCircleImage(), so the two should be changed together.
    OrivexObjectRepresentation representation;
    representation.objectType = u"Account"_s;
    representation.label = u"Account"_s;
    representation.labelPlural = u"Accounts"_s;
    representation.theme = OrivexThemeRepresentation{std::nullopt, u"747E96"_s, personInCircleImage()};
    co_return representation;
}

} // namespace Orivex
