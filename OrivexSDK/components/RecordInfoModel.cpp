/*
 * Turns a component's definition and property map into the state behind a record card, and reports
 * the shown record to a text collector and the form data. A static factory picks one of two ways
 * to build and load the view model, then keeps the inputs so that a later component differing only
 * in its place in the list can be taken over without a reload. Signals from the view model and its
 * current card are passed on as the model's own. The getters for record content first check that a
 * complete record is there and otherwise return empty values.
 */
#include "components/RecordInfoModel.h"

#include "components/ComponentViewProvider.h"
#include "data/KestrinRecordInfoViewModel.h"
#include "data/OrivexRecordLinkViewModel.h"
#include "forms/ChatMessageFormData.h"
#include "typemapping/HTMLEntities.h"

#include <QBuffer>
#include <QImage>

#include <cmath>

namespace Orivex {

namespace {

// Only numeric types count: a string "3" or a bool gives nullopt, so callers see it as absent.
std::optional<int> intOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toInt();
    case QMetaType::Double: {
        const double number = value.toDouble();
        // A whole double such as 3.0 becomes 3, while 2.5 gives nullopt. The bound keeps the cast
        // inside the range of int and also turns infinity away; NaN already fails the first
        // comparison.
        if (number == std::floor(number) && std::abs(number) < 1e9)
            return static_cast<int>(number);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Takes a real bool only. A 1 or a "true" gives nullopt, so the default a caller passes to
// value_or applies.
std::optional<bool> boolOf(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return std::nullopt;
}

// The record may sit under "value" or be the property map itself. When "value" is a plain id
// string, as for a record link, the properties come back unchanged.
QVariantMap recordMapOf(const QVariantMap& properties) {
    const QVariant value = properties.value(QStringLiteral("value"));
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : properties;
}

// The keys that only place a record in its list: its card needs no new load
// when they change.
bool isPlacementKey(const QString& key) {
    // firstInList is left out on purpose of this set: it reaches the view model only through the
    // constructor in build, so a change to it has to count as a real difference and lead to a new
    // model.
    return key == QLatin1String("listCount") || key == QLatin1String("recordIndex") ||
           key == QLatin1String("viewAll");
}

// Equal but for the placement keys, at the top and in a record map under
// "value" (the only two levels the builders read them from).
bool samePlacedRecord(const QVariantMap& before, const QVariantMap& after, bool inValue = false) {
    // Both maps iterate in key order, so one pass in step compares them. For example, {id: "a",
    // recordIndex: 0} and {id: "a", recordIndex: 2, viewAll: true} are equal, because each side
    // skips its own placement keys.
    auto i = before.cbegin();
    auto j = after.cbegin();
    for (;;) {
        while (i != before.cend() && isPlacementKey(i.key()))
            ++i;
        while (j != after.cend() && isPlacementKey(j.key()))
            ++j;
        // Equal only when both sides run out together; a key left over on one side is a
        // difference.
        if (i == before.cend() || j == after.cend())
            return i == before.cend() && j == after.cend();
        if (i.key() != j.key())
            return false;
        // inValue stops the descent after one level: a "value" map inside the record map is
        // compared whole, placement keys included.
        if (!inValue && i.key() == QLatin1String("value") && i->typeId() == QMetaType::QVariantMap &&
            j->typeId() == QMetaType::QVariantMap) {
            if (!samePlacedRecord(i->toMap(), j->toMap(), true))
                return false;
        } else if (i.value() != j.value()) {
            return false;
        }
        ++i;
        ++j;
    }
}

// The collector is any object with appendText(text, isComplete) and
// appendRecordText(text, recordIndex, totalRecords): typed C++ methods, or
// functions of a QML object (QVariant arguments).
void invokeAppendText(QObject* appender, const QString& text, bool complete) {
    // invokeMethod matches on argument type names, so the typed signature has to be looked up
    // first; a QML function is only found with QVariant arguments. The looked-up string must stay
    // in Qt's normalized form, without spaces.
    if (appender->metaObject()->indexOfMethod("appendText(QString,bool)") >= 0)
        QMetaObject::invokeMethod(appender, "appendText", Q_ARG(QString, text), Q_ARG(bool, complete));
    else
        QMetaObject::invokeMethod(appender, "appendText", Q_ARG(QVariant, text), Q_ARG(QVariant, complete));
}

void invokeAppendRecordText(QObject* appender, const QString& text, int index, int total) {
    if (appender->metaObject()->indexOfMethod("appendRecordText(QString,int,int)") >= 0)
        QMetaObject::invokeMethod(appender, "appendRecordText", Q_ARG(QString, text), Q_ARG(int, index),
                                  Q_ARG(int, total));
    else
        QMetaObject::invokeMethod(appender, "appendRecordText", Q_ARG(QVariant, text), Q_ARG(QVariant, index),
                                  Q_ARG(QVariant, total));
}
} // namespace

// Keys that are missing or of the wrong type stay nullopt. The braces fill the struct by position,
// so this order must follow the order of its fields.
ReadbackInfo ReadbackInfo::fromProperties(const QVariantMap& properties) {
    return {intOf(properties.value(QStringLiteral("recordIndex"))),
            boolOf(properties.value(QStringLiteral("firstInList"))),
            boolOf(properties.value(QStringLiteral("viewAll"))),
            intOf(properties.value(QStringLiteral("listCount")))};
}

// Takes ownership of the view model by becoming its parent. A null view model is allowed and
// stands for a component that could not be built: loadingState() then answers Error and the
// getters stay empty.
RecordInfoModel::RecordInfoModel(OrivexRecordInfoViewModel* viewModel, ReadbackInfo readbackInfo,
                                 QObject* parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_readbackInfo(readbackInfo) {
    // Everything that changes the card may change its title too.
    connect(this, &RecordInfoModel::changed, this, &RecordInfoModel::titleChanged);
    if (m_viewModel) {
        m_viewModel->setParent(this);
        connect(m_viewModel, &OrivexRecordInfoViewModel::loadingStateChanged, this,
                &RecordInfoModel::changed);
        connect(m_viewModel, &OrivexRecordInfoViewModel::kestrinRecordInfoViewModelChanged, this, [this] {
            // The connections move to the new card before listeners are told, so its own signals
            // are already passed on when they react.
            watchCard();
            Q_EMIT changed();
        });
        // A provider that answers without suspending has made the card
        // already.
        watchCard();
    }
}

// Follows the current card only: the connections to the card before it are dropped first,
// otherwise a replaced card that is still alive would go on triggering updates. Disconnecting a
// connection that was never made does nothing. Needs a non-null m_viewModel.
void RecordInfoModel::watchCard() {
    QObject::disconnect(m_actionsConnection);
    QObject::disconnect(m_titleConnection);
    if (KestrinRecordInfoViewModel* card = m_viewModel->kestrinRecordInfoViewModel()) {
        m_actionsConnection = connect(card, &KestrinRecordInfoViewModel::recordActionInfosChanged, this,
                                      &RecordInfoModel::changed);
        // A new title alone is passed on as titleChanged, without announcing a change of the whole
        // card.
        m_titleConnection =
            connect(card, &KestrinRecordInfoViewModel::titleChanged, this, &RecordInfoModel::titleChanged);
    }
}

// Keeps the inputs next to the built model, since takeProperties compares a later component
// against them.
RecordInfoModel* RecordInfoModel::fromComponent(const QString& definition, const QVariantMap& properties,
                                                const ComponentViewProvider* provider, QObject* parent) {
    RecordInfoModel* model = build(definition, properties, provider, parent);
    model->m_definition = definition;
    model->m_properties = properties;
    model->m_provider = provider;
    // m_provider reads as null both when there never was a provider and when it has been
    // destroyed; this flag tells the two apart.
    model->m_withProvider = provider != nullptr;
    return model;
}

// Unpacks a component given as a map. An object that is not a ComponentViewProvider is treated as
// no provider at all.
bool RecordInfoModel::takeComponent(const QVariantMap& component, QObject* provider) {
    const QVariant definition = component.value(QStringLiteral("definition"));
    if (definition.typeId() != QMetaType::QString)
        return false;
    return takeProperties(definition.toString(), component.value(QStringLiteral("properties")).toMap(),
                          qobject_cast<const ComponentViewProvider*>(provider));
}

// Takes the new properties only if the same record is meant. On false nothing has been changed and
// the model does not fit the component; on true the loaded card stays and just its placement
// moves, as when recordIndex goes from 1 to 2 with the same id.
bool RecordInfoModel::takeProperties(const QString& definition, const QVariantMap& properties,
                                     const ComponentViewProvider* provider) {
    // A provider gone since (even if another now lives at its address) is
    // another provider.
    if (definition != m_definition || provider != m_provider.data() || (m_withProvider && !m_provider))
        return false;
    if (!samePlacedRecord(m_properties, properties))
        return false;
    m_properties = properties;
    // A model that failed to build has no placement to update, and the same properties would fail
    // again, so it is kept.
    if (!m_viewModel)
        return true;
    // The record-link builder reads the placement from the properties, the
    // record-info builder from the record map.
    const ReadbackInfo place = ReadbackInfo::fromProperties(
        definition == QLatin1String("marvane/recordLink") ? properties : recordMapOf(properties));
    // isFirstRecord needs no update: samePlacedRecord has just established that firstInList is
    // unchanged.
    m_readbackInfo.index = place.index;
    m_readbackInfo.isViewAll = place.isViewAll;
    m_readbackInfo.listCount = place.listCount;
    m_viewModel->setListCount(place.listCount.value_or(0));
    return true;
}

bool RecordInfoModel::takeItem(const ComponentItem& component, ComponentViewProvider* provider) {
    return takeProperties(component.definition, component.properties, provider);
}

// Returns a model in every case. Properties that cannot be used are logged and give a model
// without a view model, which shows as an error.
RecordInfoModel* RecordInfoModel::build(const QString& definition, const QVariantMap& properties,
                                        const ComponentViewProvider* provider, QObject* parent) {
    OrivexViewProvider fields = provider ? provider->provider() : OrivexViewProvider{};
    const QVariantMap recordMap = recordMapOf(properties);
    // A default provider stands in when none is given, so that the data provider lookup and the
    // logging below need no null checks.
    const ComponentViewProvider fallback;
    const ComponentViewProvider& effective = provider ? *provider : fallback;
    auto log = [&effective](const QString& message) { effective.logFailure(message); };
    if (definition == QLatin1String("marvane/recordLink")) {
        const ReadbackInfo info = ReadbackInfo::fromProperties(properties);
        // Here "value" is the record id. Anything but a string leaves the id unset, and the view
        // model is then loaded without an object type.
        const auto id = properties.value(QStringLiteral("value")).typeId() == QMetaType::QString
                            ? std::optional<QString>(properties.value(QStringLiteral("value")).toString())
                            : std::nullopt;
        auto dataProvider = effective.effectiveDataProvider(recordMap);
        auto* viewModel = new OrivexRecordInfoViewModel(
            dataProvider, fields.logger, fields.navigation,
            boolOf(properties.value(QStringLiteral("firstInList"))).value_or(true),
            info.listCount.value_or(0));
        viewModel->setRecordLinkViewModel(new OrivexRecordLinkViewModel(id, dataProvider));
        // Created before either load below, so that its connections already exist when the loading
        // state changes.
        auto* model = new RecordInfoModel(viewModel, info, parent);
        if (!id || !fields.dataProvider) {
            viewModel->load(id, QString(), std::nullopt);
        } else {
            // Loads the card once the object type is known (empty on failure);
            // the card shows loading until then. The card owns the view
            // model: a card gone before the answer leaves nothing to load.
            QPointer<OrivexRecordInfoViewModel> target = viewModel;
            OrivexRecordLinkViewModel::loadObjectType(
                *id, fields.dataProvider, [target, id](OrivexRecordLinkViewModel::ObjectTypeResult result) {
                    if (!target)
                        return;
                    const QString* type = std::get_if<QString>(&result);
                    target->load(id, type ? *type : QString(), std::nullopt);
                });
        }
        return model;
    }
    const QVariant objectInfo = recordMap.value(QStringLiteral("kObjectInfo"));
    // An object info map with a string apiName is required.
    if (recordMap.isEmpty() || objectInfo.typeId() != QMetaType::QVariantMap) {
        log(QStringLiteral(
            "Unable to create the view model for RecordInfo because `kObjectInfo` is missing"));
        return new RecordInfoModel(nullptr, {}, parent);
    }
    const QVariant apiName = objectInfo.toMap().value(QStringLiteral("apiName"));
    if (apiName.typeId() != QMetaType::QString) {
        log(QStringLiteral("Unable to create the view model for RecordInfo because `apiName` is missing from "
                           "`kObjectInfo`"));
        return new RecordInfoModel(nullptr, {}, parent);
    }
    // The id and the draft data are optional: a value of another type counts as absent and the
    // load still goes ahead.
    const QVariant idValue = recordMap.value(QStringLiteral("id"));
    const auto id =
        idValue.typeId() == QMetaType::QString ? std::optional<QString>(idValue.toString()) : std::nullopt;
    const QVariant data = recordMap.value(QStringLiteral("data"));
    const auto draft =
        data.typeId() == QMetaType::QVariantMap ? std::optional<QVariantMap>(data.toMap()) : std::nullopt;
    const ReadbackInfo info = ReadbackInfo::fromProperties(recordMap);
    auto* viewModel = new OrivexRecordInfoViewModel(
        effective.effectiveDataProvider(recordMap), fields.logger, fields.navigation,
        boolOf(recordMap.value(QStringLiteral("firstInList"))).value_or(true), info.listCount.value_or(0));
    // Runs before the model is connected, so signals sent during this call reach no one here. The
    // model's constructor makes up for it by calling watchCard() for a card that already exists.
    viewModel->load(id, apiName.toString(), draft);
    return new RecordInfoModel(viewModel, info, parent);
}

OrivexLoadingState RecordInfoModel::loadingState() const {
    return m_viewModel ? m_viewModel->loadingState() : OrivexLoadingState::Error;
}

// The guard to pass before the card is dereferenced. Complete alone is not enough, since the card
// pointer can still be null.
bool RecordInfoModel::hasRecord() const {
    return m_viewModel && m_viewModel->loadingState() == OrivexLoadingState::Complete &&
           m_viewModel->kestrinRecordInfoViewModel();
}

bool RecordInfoModel::showTitle() const {
    return m_viewModel ? m_viewModel->showTitle() : false;
}

QString RecordInfoModel::title() const {
    return hasRecord() ? m_viewModel->kestrinRecordInfoViewModel()->title() : QString();
}

QString RecordInfoModel::recordTitle() const {
    if (!hasRecord())
        return {};
    const QString title = m_viewModel->kestrinRecordInfoViewModel()->recordTitle();
    try {
        // Decoding may throw; the title is then shown as it came rather than lost.
        return HTMLEntities::decode(title);
    } catch (const HTMLEntitiesError&) {
        return title;
    }
}

QString RecordInfoModel::objectLabel() const {
    return hasRecord() ? m_viewModel->kestrinRecordInfoViewModel()->objectLabelText() : QString();
}

QString RecordInfoModel::objectType() const {
    return hasRecord() ? m_viewModel->kestrinRecordInfoViewModel()->objectType() : QString();
}

QString RecordInfoModel::iconUrl() const {
    if (!hasRecord())
        return {};
    const auto& url = m_viewModel->kestrinRecordInfoViewModel()->iconUrl();
    return url && url->isValid() ? url->toString() : QString();
}

QString RecordInfoModel::iconColor() const {
    if (!hasRecord())
        return {};
    // QColor::name() writes #rrggbb, so any transparency of the colour is dropped here.
    const QColor& color = m_viewModel->kestrinRecordInfoViewModel()->iconColor();
    return color.isValid() ? color.name() : QString();
}

// One label and value row per field, in the order of the map's keys.
QVariantList RecordInfoModel::fields() const {
    QVariantList rows;
    if (!hasRecord())
        return rows;
    QVariantMap values = m_viewModel->kestrinRecordInfoViewModel()->fieldValues();
    // The record link's values step in only when the card has none of its own.
    if (m_viewModel->recordLinkViewModel() && values.isEmpty())
        values = m_viewModel->recordLinkViewModel()->fieldValues();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariantMap field = it.value().toMap();
        rows.append(QVariantMap{{QStringLiteral("label"), field.value(QStringLiteral("label"))},
                                {QStringLiteral("value"), field.value(QStringLiteral("displayValue"))}});
    }
    return rows;
}

QString RecordInfoModel::readbackText() const {
    if (!hasRecord())
        return {};
    // Starts from the undecoded title. A title "Lake" with a field labelled City and valued Oslo
    // gives "Lake. City: Oslo. "; without fields it is "Lake. ".
    QStringList parts{m_viewModel->kestrinRecordInfoViewModel()->recordTitle()};
    for (const QVariant& row : fields()) {
        const QVariantMap field = row.toMap();
        parts.append(field.value(QStringLiteral("label")).toString() + QStringLiteral(": ") +
                     field.value(QStringLiteral("value")).toString());
    }
    return parts.join(QStringLiteral(". ")) + QStringLiteral(". ");
}

QString RecordInfoModel::rawRecordTitle() const {
    return hasRecord() ? m_viewModel->kestrinRecordInfoViewModel()->recordTitle() : QString();
}

// Encodes the image as a PNG data URL, so a view can use it as a source without a file. A missing
// or null image, or a failed save, gives an empty string.
QString RecordInfoModel::fallbackImageSource() const {
    if (!hasRecord())
        return {};
    const auto& image = m_viewModel->kestrinRecordInfoViewModel()->fallbackImage();
    if (!image || image->isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image->save(&buffer, "PNG"))
        return {};
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Group numbers become string keys, as a QVariantMap requires. A group whose actions are all left
// out still appears, with an empty list.
QVariantMap RecordInfoModel::sheetActionInfos() const {
    QVariantMap sections;
    if (!hasRecord())
        return sections;
    const RecordActionInfos& groups = m_viewModel->kestrinRecordInfoViewModel()->recordActionInfos();
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        QVariantList infos;
        for (const OrivexActionInfoPtr& info : it.value()) {
            if (!info)
                continue;
            // These two are hidden in group 0 only; the same titles in other groups stay.
            // openRecord() finds View in the card's own groups, so it still works.
            if (it.key() == 0 &&
                (info->title() == QLatin1String("View") || info->title() == QLatin1String("EditFullRecord")))
                continue;
            // The list holds plain object pointers and does not keep the actions alive.
            infos.append(QVariant::fromValue(static_cast<QObject*>(info.get())));
        }
        sections.insert(QString::number(it.key()), infos);
    }
    return sections;
}

// Triggers the first View action of group 0. False means that nothing was triggered.
bool RecordInfoModel::openRecord() const {
    if (!hasRecord())
        return false;
    const RecordActionInfos& groups = m_viewModel->kestrinRecordInfoViewModel()->recordActionInfos();
    const auto group = groups.constFind(0);
    if (group == groups.cend())
        return false;
    for (const OrivexActionInfoPtr& info : group.value()) {
        if (info && info->title() == QLatin1String("View")) {
            info->trigger();
            return true;
        }
    }
    return false;
}

void RecordInfoModel::reportRecord(QObject* appender, const QString& heading, const QString& text,
                                   bool withHeading) {
    // Without an index the record stands alone and is reported as record 0 of 1.
    if (!m_readbackInfo.index) {
        if (withHeading)
            invokeAppendText(appender, heading, false);
        invokeAppendRecordText(appender, text, 0, 1);
        return;
    }
    // In a list only the first record brings the heading, so it is not repeated for each card.
    if (withHeading && m_readbackInfo.isFirstRecord.value_or(false))
        invokeAppendText(appender, heading, false);
    // Unless the whole list is shown, the total is capped at 3: a listCount of 10 is reported as
    // 3, or as 10 with viewAll, and a listCount of 2 stays 2.
    const int total = m_readbackInfo.listCount.value_or(0);
    invokeAppendRecordText(appender, text, *m_readbackInfo.index,
                           m_readbackInfo.isViewAll.value_or(false) ? total : std::min(total, 3));
}

void RecordInfoModel::cardAppeared(QObject* object) {
    auto* formData = qobject_cast<ChatMessageFormData*>(object);
    // Leaves before m_initialAppear is touched, so an appearance without a record does not use up
    // the one report.
    if (!formData || !hasRecord())
        return;
    // The text is reported on the first appearance only, while the form values below are written
    // again at every one.
    if (m_initialAppear) {
        m_initialAppear = false;
        if (QObject* appender = formData->readbackTextAppender())
            reportRecord(appender, title() + QStringLiteral(". "), readbackText(), true);
    }
    if (const auto& info = m_viewModel->recordInfoForReporting()) {
        // The page state goes with the record, so that editing the full
        // record opens with the card's draft values.
        QVariantMap stored{{QStringLiteral("id"), info->id},
                           {QStringLiteral("objectType"), info->objectType},
                           {QStringLiteral("label"), info->label}};
        if (info->state)
            stored.insert(QStringLiteral("state"), *info->state);
        formData->setValue(QStringLiteral("recordAttributeInfo"), stored);
    }
    // Without a modal title the form keeps the value it has.
    if (const auto& title = m_viewModel->modalTitle())
        formData->setValue(QStringLiteral("orivexModalTitle"), *title);
}

// Reports a failed card once, with empty text, so that the collector still hears of this record's
// place in the list. A card still loading is skipped and can report later. A finished load without
// a card counts as failed; a model that could not be built has no index and reports 0 of 1.
void RecordInfoModel::failureShown(QObject* object) {
    auto* formData = qobject_cast<ChatMessageFormData*>(object);
    if (!formData || m_reportedFailure || loadingState() == OrivexLoadingState::Loading || hasRecord())
        return;
    m_reportedFailure = true;
    if (QObject* appender = formData->readbackTextAppender())
        reportRecord(appender, QString(), QString(), false);
}

} // namespace Orivex
