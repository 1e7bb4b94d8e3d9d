/*
 * Turns record options into navigation and holds the display data of one record card for QML.
 * recordOptionActionInfo() binds an option and a record into a callback, and perform() later
 * builds the matching destination and hands it to the navigation. The view model owns its action
 * lines through QObject parenting, and replacing them follows a fixed order: adopt the new lines,
 * swap, signal, then delete the dropped ones. Two getters convert the typed members into variant
 * maps for property bindings.
 */
#include "data/KestrinRecordInfoViewModel.h"

#include "core/QmlOwnership.h"
#include "data/DestinationFactory.h"
#include "data/OrivexRecordLinkViewModel.h"
#include "data/UntypedJSON.h"

#include <QJsonDocument>
#include <QSet>
#include <QUuid>
#include <utility>

using namespace Qt::StringLiterals;

namespace Orivex {

QJsonObject PageReference::toJson() const {
    QJsonObject object;
    object.insert(u"type"_s, type);
    object.insert(u"attributes"_s, encodeAnyDictionary(attributes, {JSONCodingKeys(u"attributes"_s)}));
    if (state)
        object.insert(u"state"_s, encodeAnyDictionary(*state, {JSONCodingKeys(u"state"_s)}));
    return object;
}

QString rawValue(OrivexRecordOption option) {
    switch (option) {
    case OrivexRecordOption::View:
        return u"View"_s;
    case OrivexRecordOption::Edit:
        return u"Edit"_s;
    case OrivexRecordOption::EditFullRecord:
        return u"EditFullRecord"_s;
    }
    return {};
}

// Compares against rawValue() for each listed option, so the text is defined in one place. A new
// option must also be added to allRecordOptions(), or its text will not be recognised here.
std::optional<OrivexRecordOption> orivexRecordOption(const QString& raw) {
    for (OrivexRecordOption option : allRecordOptions()) {
        if (rawValue(option) == raw)
            return option;
    }
    return std::nullopt;
}

QList<OrivexRecordOption> allRecordOptions() {
    return {OrivexRecordOption::View, OrivexRecordOption::Edit, OrivexRecordOption::EditFullRecord};
}

QColor recordGlyphColor() {
    static const QColor color = QColor::fromRgb(0x74, 0x74, 0x74);
    return color;
}

OrivexImage image(OrivexRecordOption option) {
    switch (option) {
    case OrivexRecordOption::View:
        return OrivexBundleImage{u"record"_s};
    case OrivexRecordOption::Edit:
    case OrivexRecordOption::EditFullRecord:
        break;
    }
    return OrivexGlyphImage{u"utilityEdit"_s, recordGlyphColor(), 20};
}

void perform(OrivexRecordOption option, const RecordAttributeInfo& info) {
    if (!info.navigation)
        return;
    auto record = std::make_shared<Kestrin::Record>(info.id, info.objectType);
    switch (option) {
    case OrivexRecordOption::View:
        info.navigation->go(record);
        return;
    case OrivexRecordOption::Edit: {
        const QVariantMap attributes{
            {u"recordId"_s, info.id},
            {u"objectApiName"_s, info.objectType},
            {u"label"_s, info.label},
            {u"navigationLocal"_s, u"DETAIL"_s},
        };
        info.navigation->go(std::make_shared<Kestrin::QuickAction>(u"Edit"_s, attributes, record));
        return;
    }
    case OrivexRecordOption::EditFullRecord: {
        const PageReference reference{
            u"standard__recordPage"_s,
            QVariantMap{{u"recordId"_s, info.id},
                        {u"actionName"_s, u"edit"_s},
                        {u"objectApiName"_s, info.objectType}},
            info.state,
        };
        QJsonObject json;
        // State values may have no JSON form. The navigation is then dropped, so that the encoding
        // exception does not escape into the action callback that called perform().
        try {
            json = reference.toJson();
        } catch (const JSONEncodingError&) {
            return;
        }
        const QString text = QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
        // The factory takes the page reference as JSON text. When it gives no destination, nothing
        // is sent to the navigation.
        if (auto destination = DestinationFactory::create(text, std::nullopt, nullptr))
            info.navigation->go(std::move(destination));
        return;
    }
    }
}

// The callback captures the option and the record info by value, since it runs long after this
// function's locals are gone. The state is left unset, so a full edit started from such a line
// carries no extra page state.
OrivexActionInfo* recordOptionActionInfo(OrivexRecordOption option, QString recordId, QString objectType,
                                         QString label, Kestrin::NavigationPtr navigation, QObject* parent) {
    RecordAttributeInfo info{std::move(recordId), std::move(objectType), std::move(label),
                             std::move(navigation), std::nullopt};
    return new OrivexActionInfo(
        QUuid::createUuid(), rawValue(option), std::nullopt, image(option), std::nullopt, std::nullopt, false,
        std::nullopt, std::nullopt, [option, info] { perform(option, info); }, parent);
}

KestrinRecordInfoViewModel::KestrinRecordInfoViewModel(std::optional<QString> id, QString recordTitle,
                                                       QString objectType, std::optional<QString> objectLabel,
                                                       std::optional<FieldInfoMap> fields, bool showTitle,
                                                       QString title, std::optional<QUrl> iconUrl,
                                                       QColor iconColor,
                                                       std::shared_ptr<const QImage> fallbackImage,
                                                       RecordActionInfos recordActionInfos, QObject* parent)
    : QObject(parent)
    , m_id(std::move(id))
    , m_recordTitle(std::move(recordTitle))
    , m_objectType(std::move(objectType))
    , m_objectLabel(std::move(objectLabel))
    , m_fields(std::move(fields))
    , m_showTitle(showTitle)
    , m_title(std::move(title))
    , m_iconUrl(std::move(iconUrl))
    , m_iconColor(std::move(iconColor))
    , m_fallbackImage(std::move(fallbackImage))
    , m_recordActionInfos(std::move(recordActionInfos)) {
    keepCppOwnership(this);
    // Works on the member, because the constructor parameter of nearly the same name has already
    // been moved from.
    adopt(m_recordActionInfos);
}

// Makes this card the QObject parent of each non-null line. Reparenting takes a line away from its
// earlier parent, so a line given to two cards belongs to the one that adopted it last.
void KestrinRecordInfoViewModel::adopt(const RecordActionInfos& actionInfos) {
    for (const QList<OrivexActionInfoPtr>& group : actionInfos) {
        for (const OrivexActionInfoPtr& info : group) {
            if (info && info->parent() != this)
                info->setParent(this);
        }
    }
}

// An unchanged title emits no signal, which spares bindings a needless update.
void KestrinRecordInfoViewModel::setTitle(const QString& title) {
    if (m_title == title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

// Example: with old lines A and B and new lines B and C, C is adopted, B stays, the signal goes
// out, and only A is scheduled for deletion.
void KestrinRecordInfoViewModel::setRecordActionInfos(RecordActionInfos actionInfos) {
    adopt(actionInfos);
    QSet<OrivexActionInfo*> kept;
    for (const QList<OrivexActionInfoPtr>& group : std::as_const(actionInfos)) {
        for (const OrivexActionInfoPtr& info : group)
            kept.insert(info.get());
    }
    // The new lines are stored before the signal, so a slot that reads the property sees them. The
    // old lines are held in a local until the signal has been delivered.
    const RecordActionInfos previous = std::exchange(m_recordActionInfos, std::move(actionInfos));
    Q_EMIT recordActionInfosChanged();
    for (const QList<OrivexActionInfoPtr>& group : previous) {
        for (const OrivexActionInfoPtr& info : group) {
            // A line that has since been given another parent is left to that owner. Adding a
            // dropped line to the set keeps one that is listed in two groups from being handled
            // twice.
            if (info && info->parent() == this && !kept.contains(info.get())) {
                kept.insert(info.get());
                info->deleteLater();
            }
        }
    }
}

// A card without field data gives the same empty map as a card whose field map is empty.
QVariantMap KestrinRecordInfoViewModel::fieldValues() const {
    QVariantMap result;
    if (!m_fields)
        return result;
    for (auto it = m_fields->cbegin(); it != m_fields->cend(); ++it)
        result.insert(it.key(), fieldInfoValue(it.value()));
    return result;
}

// Variant map keys are text, so group 0 is found under "0". Null lines are left out, but their
// group still appears, with an empty list if nothing else is in it.
QVariantMap KestrinRecordInfoViewModel::recordActionInfoValues() const {
    QVariantMap result;
    for (auto it = m_recordActionInfos.cbegin(); it != m_recordActionInfos.cend(); ++it) {
        QVariantList actions;
        for (const OrivexActionInfoPtr& action : it.value()) {
            if (action)
                actions.append(QVariant::fromValue(static_cast<QObject*>(action.get())));
        }
        result.insert(QString::number(it.key()), actions);
    }
    return result;
}

} // namespace Orivex
