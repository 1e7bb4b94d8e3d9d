/*
 * Builds a record card from draft values, the stored record and the object description, and
 * publishes it to QML. load() starts a detached runLoad, which makes the requests, has
 * makeRecordInfoViewModel turn the replies into rows, actions, name and title, then swaps the card
 * in and sets the loading state. The model may be destroyed during a suspension, so the coroutines
 * hold it through a QPointer and keep their own copies of the shared pointers. Labels kept from
 * the last build let a later count change rewrite the title without a new request.
 */
#include "data/OrivexRecordInfoViewModel.h"

#include "core/QmlOwnership.h"
#include "data/DestinationFactory.h"
#include "data/HexColor.h"
#include "data/RecordInfoDataProvider.h"
#include "data/UntypedJSON.h"

#include <QLocale>
#include <QMetaType>
#include <QUuid>
#include <utility>

using namespace Qt::StringLiterals;

namespace Orivex {

namespace {
// Nested values are described only this deep; agent data cannot drive the
// recursion without bound.
constexpr int kMaxDescriptionDepth = 16;

// Tests the stored type, not whether a conversion exists: the number 5 can be converted to a text
// but is not one here.
bool isString(const QVariant& value) {
    return value.metaType().id() == QMetaType::QString;
}
bool isMap(const QVariant& value) {
    return value.metaType().id() == QMetaType::QVariantMap;
}

// The default textual description of an untyped value: texts as they are,
// numbers as decimal text, Booleans as true/false, lists and maps in brackets.
QString describeValue(const QVariant& value, int depth = 0) {
    // Gives an empty text, so a list of 1 and an invalid value reads "[1, ]".
    if (!value.isValid() || isJSONNull(value))
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return QString::number(value.toLongLong());
    // Unsigned types have their own branch because a value above the signed 64-bit maximum would
    // come out negative in the one above.
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest digits that read back as the same double, so 0.1 gives "0.1".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QVariantList: {
        // Depth starts at 0, so levels 0 to 15 are written out and a list at depth 16 is cut to
        // "[...]".
        if (depth >= kMaxDescriptionDepth)
            return u"[...]"_s;
        QStringList items;
        for (const QVariant& item : value.toList())
            items.append(describeValue(item, depth + 1));
        return u"["_s + items.join(u", "_s) + u"]"_s;
    }
    case QMetaType::QVariantMap: {
        if (depth >= kMaxDescriptionDepth)
            return u"[...]"_s;
        const QVariantMap map = value.toMap();
        // Keeps an empty map apart from an empty list, which gives "[]".
        if (map.isEmpty())
            return u"[:]"_s;
        QStringList items;
        // QVariantMap iterates in key order, so b = 2 and a = 1 give "[a: 1, b: 2]" whatever the
        // order of insertion.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            items.append(it.key() + u": "_s + describeValue(it.value(), depth + 1));
        return u"["_s + items.join(u", "_s) + u"]"_s;
    }
    default:
        return value.toString();
    }
}

// The label, data type and reference target of a row: from the description's
// field when it has one, else the key as a plain "String".
FieldInfo rowWithMetadata(const QString& key, QString text, const OrivexObjectRepresentation& objectInfo) {
    if (objectInfo.fields) {
        const auto field = objectInfo.fields->constFind(key);
        if (field != objectInfo.fields->cend()) {
            std::optional<QString> referenceType;
            // A field may name several target types; the first is used. With none the type stays
            // empty, and referenceActionInfo makes no action for the row.
            if (!field->referenceToInfos.isEmpty())
                referenceType = field->referenceToInfos.first().apiName;
            return FieldInfo{field->label, std::move(text), field->dataType, field->reference, referenceType};
        }
    }
    return FieldInfo{key, std::move(text), u"String"_s, false, std::nullopt};
}

void logExtractionWarning(const Kestrin::LoggerPtr& logger, const QVariant& value, const QString& key) {
    Kestrin::log(logger, Kestrin::LogLevel::warning,
                 u"Unable to extract display value from "_s + describeValue(value) + u" for key "_s + key,
                 lcOrivexData());
}

// Detached: asks for the referenced object's description and hands its icon to
// the action line; a failure hands nothing.
QCoro::Task<> resolveReferenceIcon(OrivexDataProvidingPtr dataProvider, QString objectType,
                                   OrivexActionInfo::IconResolvedHandler handler) {
    // The arguments are held by value, so the provider stays alive although the caller drops the
    // task and returns.
    std::optional<QString> iconUrl;
    std::optional<OrivexImage> image;
    try {
        if (dataProvider) {
            const OrivexObjectRepresentation description = co_await dataProvider->objectInfo(
                objectType, OrivexCachePolicy::cacheAndNetwork, std::nullopt);
            iconUrl = description.theme.iconUrl;
            if (description.theme.fallbackImage)
                image = OrivexImage(description.theme.fallbackImage);
        }
    } catch (...) {
        // Clears a URL that was set before a later step threw, so that no half result is handed
        // on.
        iconUrl.reset();
        image.reset();
    }
    // Reached on success, on failure and without a provider; in the last two cases both arguments
    // are empty.
    handler(iconUrl, image);
}

} // namespace

OrivexRecordInfoViewModel::OrivexRecordInfoViewModel(OrivexDataProvidingPtr dataProvider,
                                                     Kestrin::LoggerPtr logger,
                                                     Kestrin::NavigationPtr navigation, bool showTitle,
                                                     int listCount, QObject* parent)
    : QObject(parent)
    , m_dataProvider(std::move(dataProvider))
    , m_logger(std::move(logger))
    , m_navigation(std::move(navigation))
    , m_listCount(listCount)
    , m_showTitle(showTitle) {
    keepCppOwnership(this);
}

void OrivexRecordInfoViewModel::setLoadingState(OrivexLoadingState state) {
    if (m_loadingState == state)
        return;
    m_loadingState = state;
    Q_EMIT loadingStateChanged();
}

// Counts below 2 use the singular label: 1 gives "Contact", 3 gives "Contacts (3)".
QString OrivexRecordInfoViewModel::cardTitle(int listCount, const QString& label,
                                             const QString& labelPlural) {
    return listCount >= 2 ? labelPlural + u" ("_s + QString::number(listCount) + u")"_s : label;
}

void OrivexRecordInfoViewModel::setListCount(int listCount) {
    if (m_listCount == listCount)
        return;
    m_listCount = listCount;
    // Before the first card there are no labels yet. The count is then just stored, and
    // makeRecordInfoViewModel reads it when it forms the title.
    if (m_titleLabels) {
        const QString title = cardTitle(listCount, m_titleLabels->first, m_titleLabels->second);
        m_modalTitle = title;
        if (m_kestrinRecordInfoViewModel)
            m_kestrinRecordInfoViewModel->setTitle(title);
    }
    Q_EMIT listCountChanged();
}

void OrivexRecordInfoViewModel::setRecordLinkViewModel(OrivexRecordLinkViewModel* viewModel) {
    if (viewModel == m_recordLinkViewModel)
        return;
    // Parenting makes this model the owner, so the link model is destroyed along with it. Passing
    // null clears the property.
    if (viewModel)
        viewModel->setParent(this);
    // Held in a QPointer because a slot run by the signal below might delete the old model itself.
    const QPointer<OrivexRecordLinkViewModel> previous = std::exchange(m_recordLinkViewModel, viewModel);
    Q_EMIT recordLinkViewModelChanged();
    // Released after the signal and through deleteLater, so that code still using the old model
    // can finish. One that has been given another parent belongs to that parent and is left alone.
    if (previous && previous->parent() == this)
        previous->deleteLater();
}

void OrivexRecordInfoViewModel::load(std::optional<QString> recordId, QString objectType,
                                     std::optional<QVariantMap> draftFieldValues) {
    // Without a provider there is nothing to wait for, so the model reports completion at once and
    // leaves the card as it is.
    if (!m_dataProvider) {
        setLoadingState(OrivexLoadingState::Complete);
        return;
    }
    // The task is dropped and runs on by itself; callers learn the outcome from the state and card
    // signals. The arguments move into the coroutine, which outlives this call.
    runLoad(QPointer<OrivexRecordInfoViewModel>(this), m_dataProvider, std::move(recordId),
            std::move(objectType), std::move(draftFieldValues));
}

QCoro::Task<> OrivexRecordInfoViewModel::runLoad(QPointer<OrivexRecordInfoViewModel> self,
                                                 OrivexDataProvidingPtr dataProvider,
                                                 std::optional<QString> recordId, QString objectType,
                                                 std::optional<QVariantMap> draftFieldValues) {
    // Detached: every failure ends here as the error state.
    std::optional<QVariantMap> filtered = draftFieldValues;
    // Taken out before the field names are gathered, so "Id" is neither requested nor shown as a
    // row.
    if (filtered)
        filtered->remove(u"Id"_s);
    // Only drafts that hold a text are looked up in the stored record, where makeFieldInfos may
    // find a better display text for them. Other drafts are displayed from their own value.
    QStringList stringKeys;
    if (filtered) {
        for (auto it = filtered->cbegin(); it != filtered->cend(); ++it) {
            if (isString(it.value()))
                stringKeys.append(it.key());
        }
    }

    std::optional<OrivexRecordRepresentation> record;
    std::optional<OrivexObjectRepresentation> objectInfo;
    bool failed = false;
    try {
        // Without a record id, or without text drafts, no record is requested and the rows come
        // from the drafts alone.
        if (recordId && !stringKeys.isEmpty())
            record = co_await dataProvider->record(objectType, *recordId, stringKeys,
                                                   OrivexCachePolicy::cacheAndNetwork, std::nullopt);
        // Runs after the record request, not beside it. A failure of either one ends the load, so
        // when the record fails the description is not requested.
        objectInfo =
            co_await dataProvider->objectInfo(objectType, OrivexCachePolicy::cacheAndNetwork, std::nullopt);
    } catch (...) {
        // Only noted here, because the state may be set just after the check that the model still
        // exists.
        failed = true;
    }
    if (!self)
        co_return;
    if (failed || !objectInfo) {
        // An earlier card stays published; only the state changes.
        self->setLoadingState(OrivexLoadingState::Error);
        co_return;
    }

    KestrinRecordInfoViewModelPtr card;
    try {
        card = co_await self->makeRecordInfoViewModel(recordId, objectType, filtered, record, *objectInfo,
                                                      dataProvider);
    } catch (...) {
        card.clear();
    }
    if (!self)
        co_return;
    if (!card) {
        self->setLoadingState(OrivexLoadingState::Error);
        co_return;
    }

    if (self->m_navigation && recordId) {
        // The text is built from the fetched record's fields, not from the drafts given to load().
        // When no record was fetched, no state is attached.
        std::optional<QVariantMap> state;
        if (const auto text = draftFieldValuesText(record ? std::optional(record->fields) : std::nullopt))
            state = QVariantMap{{u"draftFieldValues"_s, *text}};
        self->m_recordInfoForReporting =
            RecordAttributeInfo{*recordId, objectType, objectInfo->label, self->m_navigation, state};
    }
    // The new card is in place before the signal, so slots that read the property get it. The old
    // card goes afterwards through deleteLater, once bindings have had the chance to let go of it.
    const KestrinRecordInfoViewModelPtr previous = std::exchange(self->m_kestrinRecordInfoViewModel, card);
    Q_EMIT self->kestrinRecordInfoViewModelChanged();
    if (previous && previous != card)
        previous->deleteLater();
    // Set last, so a view that reacts to completion already finds the new card.
    self->setLoadingState(OrivexLoadingState::Complete);
}

// Suspends at one point at most, when the name has to be asked from the wrapped provider. Members
// are written after that point, once the model is known to exist. A null result means that it was
// destroyed meanwhile.
QCoro::Task<KestrinRecordInfoViewModelPtr> OrivexRecordInfoViewModel::makeRecordInfoViewModel(
    std::optional<QString> recordId, QString objectType, std::optional<QVariantMap> draftFieldValues,
    std::optional<OrivexRecordRepresentation> record, OrivexObjectRepresentation objectInfo,
    OrivexDataProvidingPtr dataProvider) {
    // Everything read from this object is read before the first suspension.
    QPointer<OrivexRecordInfoViewModel> self(this);
    const Kestrin::LoggerPtr logger = m_logger;
    const Kestrin::NavigationPtr navigation = m_navigation;
    const bool showTitle = m_showTitle;

    // The fallback applies when the description gives no list at all; an empty list is kept and
    // then no row counts as a name field.
    const QStringList nameFields = objectInfo.nameFields.value_or(QStringList{u"Name"_s});
    const FieldInfoMap rows =
        makeFieldInfos(draftFieldValues, record ? std::optional(record->fields) : std::nullopt, nameFields,
                       objectInfo, logger);

    std::optional<QUrl> iconUrl;
    if (objectInfo.theme.iconUrl) {
        // Strict parsing turns a malformed address into an invalid URL, which costs the card its
        // icon URL but does not fail the load.
        const QUrl url(*objectInfo.theme.iconUrl, QUrl::StrictMode);
        if (url.isValid() && !url.isEmpty())
            iconUrl = url;
    }

    RecordActionInfos actions;
    // Group 0 holds the record options and group 1 the field actions. Without a record id group 0
    // is missing; with an id but no navigation it is present and empty.
    if (recordId) {
        QList<OrivexActionInfoPtr> options;
        if (navigation) {
            for (OrivexRecordOption option : allRecordOptions())
                options.append(recordOptionActionInfo(option, *recordId, objectType, objectInfo.label,
                                                      navigation, this));
        }
        actions.insert(0, options);
    }
    QList<OrivexActionInfoPtr> fieldActions;
    if (navigation) {
        // Two passes over the rows put the reference actions ahead of the phone and email actions;
        // one pass would mix them in row order.
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            if (!it->isReference)
                continue;
            if (auto* action = referenceActionInfo(it.key(), it.value(), dataProvider, navigation))
                fieldActions.append(action);
        }
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            if (it->dataType != QLatin1String("Phone") && it->dataType != QLatin1String("Email"))
                continue;
            if (auto* action = contactActionInfo(it.value(), navigation))
                fieldActions.append(action);
        }
    }
    actions.insert(1, fieldActions);

    // The drafts come first, so a name the user is about to save wins over the stored one.
    std::optional<QString> name;
    if (draftFieldValues)
        name = displayName(nameFields, *draftFieldValues);

    // A provider of another type makes the cast give null, and the name then stays empty without a
    // request.
    if (!name && recordId) {
        if (const auto* draftProvider = dynamic_cast<const RecordInfoDataProvider*>(dataProvider.get())) {
            // An owning copy, which keeps the wrapped provider alive across the suspension.
            const OrivexDataProvidingPtr wrapped = draftProvider->dataProvider();
            try {
                // Sends a missing wrapped provider down the same path as a failed request: one log
                // line, and the card is built without a name.
                if (!wrapped)
                    throw OrivexDataProviderError(OrivexDataProviderErrors::NotImplemented);
                const OrivexRecordRepresentation stored = co_await wrapped->record(
                    objectType, *recordId, nameFields, OrivexCachePolicy::cacheAndNetwork, std::nullopt);
                name = displayName(nameFields, stored.fields);
            } catch (...) {
                Kestrin::log(logger, Kestrin::LogLevel::info, u"Unable to fetch Name field"_s,
                             lcOrivexData());
            }
        }
    }

    // The action lines are children of this model; gone with it, so is the
    // card.
    if (!self)
        co_return KestrinRecordInfoViewModelPtr();
    // Read after the last suspension: the count may have grown meanwhile.
    const QString title = cardTitle(self->m_listCount, objectInfo.label, objectInfo.labelPlural);
    auto* card = new KestrinRecordInfoViewModel(
        recordId, name.value_or(QString()), objectType, objectInfo.label, rows, showTitle, title, iconUrl,
        colorFromHex(objectInfo.theme.iconColor), objectInfo.theme.fallbackImage, actions, self.get());
    // Stays without a value when no name was found, while the card received an empty text.
    self->m_name = name;
    self->m_modalTitle = title;
    // setListCount needs both forms to rebuild the title, as a count going from 1 to 2 switches
    // from singular to plural.
    self->m_titleLabels = std::pair(objectInfo.label, objectInfo.labelPlural);
    co_return KestrinRecordInfoViewModelPtr(card);
}

// The drafts decide which rows exist; record fields merely improve the text of a row, so without
// drafts the result is empty. A value with no display text is logged and skipped, and the
// remaining rows are still built.
FieldInfoMap OrivexRecordInfoViewModel::makeFieldInfos(const std::optional<QVariantMap>& draftFieldValues,
                                                       const std::optional<QVariantMap>& recordFields,
                                                       const QStringList& nameFields,
                                                       const OrivexObjectRepresentation& objectInfo,
                                                       const Kestrin::LoggerPtr& logger) {
    FieldInfoMap rows;
    if (!draftFieldValues)
        return rows;
    for (auto it = draftFieldValues->cbegin(); it != draftFieldValues->cend(); ++it) {
        const QString& key = it.key();
        const QVariant& value = it.value();
        // Name fields get the key as label and plain "String" as type, whatever the description
        // says, so they produce no reference or contact action.
        if (nameFields.contains(key)) {
            const auto text = displayValue(value);
            if (!text) {
                logExtractionWarning(logger, value, key);
                continue;
            }
            rows.insert(key, FieldInfo{key, *text, u"String"_s, false, std::nullopt});
        } else if (isString(value)) {
            // Prefers the record's display text for the same key. If a draft holds "new" and the
            // record's field displays as "New", the row shows "New"; without that field it shows
            // "new".
            std::optional<QString> text;
            if (recordFields && !recordFields->isEmpty() && recordFields->contains(key))
                text = displayValue(recordFields->value(key));
            rows.insert(key, rowWithMetadata(key, text.value_or(value.toString()), objectInfo));
        } else {
            const auto text = displayValue(value);
            if (!text) {
                logExtractionWarning(logger, value, key);
                continue;
            }
            rows.insert(key, rowWithMetadata(key, *text, objectInfo));
        }
    }
    return rows;
}

// Joins fields as "key=value" in key order. A field Name holding a map whose "value" is "X", next
// to Amount = 5, gives "Amount=5,Name=X". An absent map gives nullopt, while a map with nothing to
// write gives an empty text.
std::optional<QString>
OrivexRecordInfoViewModel::draftFieldValuesText(const std::optional<QVariantMap>& values) {
    if (!values)
        return std::nullopt;
    QStringList pieces;
    for (auto it = values->cbegin(); it != values->cend(); ++it) {
        if (it.key() == QLatin1String("Id"))
            continue;
        QVariant value = it.value();
        // Unwraps one level. What is still a map after that is a compound value and is left out; a
        // map without a "value" entry leaves just "key=".
        if (isMap(value))
            value = value.toMap().value(u"value"_s);
        if (isMap(value))
            continue;
        pieces.append(it.key() + u"="_s + describeValue(value));
    }
    return pieces.join(u","_s);
}

OrivexActionInfo* OrivexRecordInfoViewModel::referenceActionInfo(const QString& key, const FieldInfo& field,
                                                                 const OrivexDataProvidingPtr& dataProvider,
                                                                 const Kestrin::NavigationPtr& navigation) {
    // Without a target type there is no record page to open, and the caller skips the null.
    if (!field.referenceObjectType)
        return nullptr;
    const QString referenceType = *field.referenceObjectType;
    const QString recordId = field.displayValue;
    auto* action = new OrivexActionInfo(
        QUuid::createUuid(), key, field.displayValue, std::nullopt, std::nullopt, std::nullopt, false,
        u"View"_s, std::nullopt,
        [navigation, recordId, referenceType] {
            if (navigation)
                navigation->go(std::make_shared<Kestrin::Record>(recordId, referenceType));
        },
        this);
    // The action is returned without waiting for its icon, which the handler delivers when the
    // description arrives.
    resolveReferenceIcon(dataProvider, referenceType, action->iconResolvedHandler());
    return action;
}

OrivexActionInfo* OrivexRecordInfoViewModel::contactActionInfo(const FieldInfo& field,
                                                               const Kestrin::NavigationPtr& navigation) {
    // Compared in lower case here, although the caller has already let through just "Phone" and
    // "Email".
    const QString kind = field.dataType.toLower();
    QString glyph;
    QString scheme;
    if (kind == QLatin1String("email")) {
        glyph = u"utilityEmail"_s;
        scheme = u"mailto"_s;
    } else if (kind == QLatin1String("phone")) {
        glyph = u"utilityCall"_s;
        scheme = u"tel"_s;
    } else {
        return nullptr;
    }
    const std::optional<QUrl> url = makeURLComponents(scheme, field.displayValue);
    // An empty value or a scheme that may not be opened yields no action, so the card does not
    // offer a line that leads nowhere.
    if (!url || !canOpenURL(*url))
        return nullptr;
    const QString actionName = field.dataType == QLatin1String("Phone") ? u"Call"_s : u"Email"_s;
    const QUrl target = *url;
    return new OrivexActionInfo(
        QUuid::createUuid(), field.label, field.displayValue, OrivexGlyphImage{glyph, recordGlyphColor(), 20},
        std::nullopt, std::nullopt, true, actionName, std::nullopt,
        [navigation, target] {
            if (navigation)
                navigation->go(std::make_shared<Kestrin::Link>(target));
        },
        this);
}

std::optional<QUrl> OrivexRecordInfoViewModel::makeURLComponents(const QString& scheme, const QString& path) {
    // A scheme alone, such as "tel:", still counts as a valid URL, so the check further down would
    // not catch an empty path.
    if (path.isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(scheme);
    // The path is plain text, not encoded text: a "%" in the value is kept as a literal character
    // and encoded as "%25" instead of starting an escape.
    url.setPath(path, QUrl::DecodedMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// Decides by validity and scheme alone; which schemes pass is up to DestinationFactory.
bool OrivexRecordInfoViewModel::canOpenURL(const QUrl& url) const {
    return url.isValid() && DestinationFactory::isOpenableLinkScheme(url.scheme());
}

} // namespace Orivex
