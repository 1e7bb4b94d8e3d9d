/*
 * Makes sheets from QML components on request, keeps them by key and owner while they show, and
 * closes them when their owner leaves a model. A view's attached object climbs to the nearest
 * presenter and owner, then hands the request to that presenter or, without one, to its own list.
 * Both roads end in the same reuse-then-make list, and finished() on the sheet's attached object
 * leads back to whichever list holds it. Model changes first note the sheets whose owners are
 * missing, then one loop closes them, at once or queued. Sheets are deleted later rather than in
 * place, so handlers of the closing signals still receive a live object.
 */
#include "theme/SheetPresenter.h"

#include <QAbstractItemModel>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QScopedValueRollback>
#include <algorithm>
#include <utility>

namespace Orivex {

namespace {
Q_LOGGING_CATEGORY(lcSheets, "orivex.theme", QtInfoMsg)

SheetPresenterAttached* attachedTo(QObject* object, bool create) {
    // With `create` false this returns null for an object that has no attached object yet, so a
    // walk up the parents does not leave new ones behind.
    return qobject_cast<SheetPresenterAttached*>(qmlAttachedPropertiesObject<SheetPresenter>(object, create));
}

// A property may arrive as a plain object pointer or wrapped in a JavaScript value; anything else,
// a list or a number, gives null and is not held.
QObject* objectIn(const QVariant& value) {
    if (value.metaType().flags().testFlag(QMetaType::PointerToQObject))
        return value.value<QObject*>();
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toQObject();
    return nullptr;
}

// A strong reference to each object of `properties` that JavaScript owns,
// and to each such object above it (a child goes with its parent).
QList<QJSValue> holdObjects(QJSEngine* engine, const QVariantMap& properties) {
    QList<QJSValue> held;
    if (!engine)
        return held;
    for (const QVariant& value : properties) {
        for (QObject* object = objectIn(value); object; object = object->parent()) {
            // Objects owned by C++ are skipped, since the collector does not delete them, but the
            // walk goes on above them: a JavaScript-owned parent further up would still take them
            // along.
            if (QJSEngine::objectOwnership(object) == QJSEngine::JavaScriptOwnership)
                held.append(engine->newQObject(object));
        }
    }
    return held;
}
} // namespace

// A null object pointer, an invalid value and an empty text all leave the key none. Other values
// are compared by their text, so the number 5 and the text "5" make matching keys.
SheetKey::SheetKey(const QVariant& key) {
    if (key.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        m_object = key.value<QObject*>();
        // Remembered apart from the pointer, which clears itself when the object is destroyed: the
        // key then still counts as an object key, not as none.
        m_isObject = m_object != nullptr;
    } else if (key.isValid() && !key.isNull()) {
        m_text = key.toString();
    }
}

// An object that went matches nothing: its sheet is not given to another
// object made where it was.
bool SheetKey::matches(const SheetKey& other) const {
    if (isNone() || other.isNone() || m_isObject != other.m_isObject)
        return false;
    // The test of m_object comes first because two keys whose objects are both gone hold null
    // pointers, which would otherwise compare equal.
    return m_isObject ? m_object && m_object == other.m_object : m_text == other.m_text;
}

bool SheetKey::matches(const QVariant& value) const {
    if (m_isObject)
        return m_object && value.metaType().flags().testFlag(QMetaType::PointerToQObject) &&
               value.value<QObject*>() == m_object;
    return !m_text.isEmpty() && value.isValid() && !value.isNull() &&
           !value.metaType().flags().testFlag(QMetaType::PointerToQObject) && value.toString() == m_text;
}

// Creation is split in two so that parent, initial properties and the presenter's mark are in
// place before bindings are completed and Component.onCompleted runs. The sheet enters the list
// only after that has succeeded.
QObject* PresentedSheets::make(QQmlComponent* component, QQmlContext* context, QObject* parent,
                               const QVariantMap& properties, const SheetKey& key, const SheetKey& owner,
                               SheetPresenterAttached* opener, QObject* presentedBy) {
    if (!component || !context) {
        qCWarning(lcSheets) << "A sheet was asked for without a component or a context to make it in";
        return nullptr;
    }
    QObject* sheet = component->beginCreate(context);
    if (!sheet) {
        qCWarning(lcSheets).noquote() << "A sheet could not be made:" << component->errorString();
        return nullptr;
    }
    // Set explicitly because the pointer is handed back to QML from invokable methods: the
    // JavaScript collector must not take a sheet that this list is to destroy.
    QQmlEngine::setObjectOwnership(sheet, QQmlEngine::CppOwnership);
    // Held as QML holds what is declared inside an item: its child, and one
    // of its data (a child item, or a resource such as a popup).
    sheet->setParent(parent);
    if (auto* item = qobject_cast<QQuickItem*>(parent))
        QQmlListReference(item, "data").append(sheet);
    if (!properties.isEmpty())
        component->setInitialProperties(sheet, properties);
    attachedTo(sheet, true)->m_presentedBy = presentedBy;
    component->completeCreate();
    if (component->isError()) {
        qCWarning(lcSheets).noquote() << "A sheet could not be made:" << component->errorString();
        // Deleted directly: the sheet is not in the list yet and has been returned to no caller.
        delete sheet;
        return nullptr;
    }
    // Sheets that were destroyed without release(), with their parent for instance, leave entries
    // with a null pointer. They are dropped here, and with them the references they held.
    prune();
    m_entries.append(Entry{sheet, key, owner, opener, holdObjects(context->engine(), properties)});
    return sheet;
}

// A none key matches nothing, so a sheet presented without a key is not found here and each such
// request makes another one. The owner may be none on both sides.
QObject* PresentedSheets::find(const SheetKey& key, const SheetKey& owner) const {
    for (const Entry& entry : m_entries) {
        if (entry.sheet && entry.key.matches(key) && entry.owner.same(owner))
            return entry.sheet;
    }
    return nullptr;
}

QObject* PresentedSheets::reuse(const SheetKey& key, const SheetKey& owner, SheetPresenterAttached* opener) {
    for (Entry& entry : m_entries) {
        if (entry.sheet && entry.key.matches(key) && entry.owner.same(owner)) {
            // The view that asked first may be gone, such as a list row destroyed and made again.
            // The new view takes its place, so sheetClosed reaches the one that is there now.
            entry.opener = opener;
            return entry.sheet;
        }
    }
    return nullptr;
}

bool PresentedSheets::release(QObject* sheet) {
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).sheet == sheet) {
            // The opener is copied and the entry removed before the signal goes out. A handler
            // that calls release() again gets false, and one that presents the same key gets a new
            // sheet instead of the closing one.
            const QPointer<SheetPresenterAttached> opener = m_entries.at(i).opener;
            m_entries.removeAt(i);
            sheet->deleteLater();
            if (opener)
                Q_EMIT opener->sheetClosed(sheet);
            return true;
        }
    }
    return false;
}

int PresentedSheets::count() const {
    int n = 0;
    // Entries stay until the next prune(), so those whose sheet is already destroyed are left out
    // of the count.
    for (const Entry& entry : m_entries)
        n += entry.sheet ? 1 : 0;
    return n;
}

QList<QPair<QPointer<QObject>, SheetKey>> PresentedSheets::owned() const {
    QList<QPair<QPointer<QObject>, SheetKey>> sheets;
    for (const Entry& entry : m_entries) {
        if (entry.sheet && !entry.owner.isNone())
            sheets.append({entry.sheet, entry.owner});
    }
    return sheets;
}

bool PresentedSheets::hasOwned() const {
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [](const Entry& entry) { return entry.sheet && !entry.owner.isNone(); });
}

void PresentedSheets::prune() {
    m_entries.removeIf([](const Entry& entry) { return !entry.sheet; });
}

SheetPresenterAttached::SheetPresenterAttached(QObject* object)
    : QObject(object) {}

void SheetPresenterAttached::setPresenter(SheetPresenter* presenter) {
    if (m_presenter == presenter)
        return;
    m_presenter = presenter;
    Q_EMIT presenterChanged();
}

void SheetPresenterAttached::setOwner(const QVariant& owner) {
    if (m_owner == owner)
        return;
    m_owner = owner;
    Q_EMIT ownerChanged();
}

// Up the visual parents of an item, the object parents of anything else.
SheetPresenter* SheetPresenterAttached::nearest(QObject* object) {
    while (object) {
        // The object itself is looked at first, then what is above it. A presenter that was
        // destroyed reads as null here, and the search goes on upwards.
        if (const auto* attached = attachedTo(object, false); attached && attached->m_presenter)
            return attached->m_presenter;
        if (auto* item = qobject_cast<QQuickItem*>(object))
            object = item->parentItem();
        else
            object = object->parent();
    }
    return nullptr;
}

SheetKey SheetPresenterAttached::ownerOf(QObject* object) {
    while (object) {
        if (const auto* attached = attachedTo(object, false)) {
            // An owner that is unset, null or an empty text does not end the search; the item
            // above decides then.
            SheetKey owner(attached->m_owner);
            if (!owner.isNone())
                return owner;
        }
        if (auto* item = qobject_cast<QQuickItem*>(object))
            object = item->parentItem();
        else
            object = object->parent();
    }
    return {};
}

// The presenter is looked up at each call, so a view moved under another one uses that from then
// on. The attached object's parent() is the view it is attached to, where both searches start.
QObject* SheetPresenterAttached::present(QQmlComponent* component, const QVariantMap& properties,
                                         const QVariant& key) {
    const SheetKey sheetKey(key);
    const SheetKey owner = ownerOf(parent());
    if (SheetPresenter* presenter = nearest(parent()))
        return presenter->present(component, properties, sheetKey, owner, this);
    if (QObject* shown = m_own.reuse(sheetKey, owner, this))
        return shown;
    // A component made in C++ may have no creation context; the view's own context serves instead.
    // If that is missing too, make() warns and returns null.
    QQmlContext* context = component ? component->creationContext() : nullptr;
    if (!context)
        context = qmlContext(parent());
    // The attached object is passed twice: as the opener that hears of the closing, and as the
    // presenter that finished() comes back to.
    return m_own.make(component, context, parent(), properties, sheetKey, owner, this, this);
}

QObject* SheetPresenterAttached::presented(const QVariant& key) const {
    const SheetKey owner = ownerOf(parent());
    if (SheetPresenter* presenter = nearest(parent()))
        return presenter->m_sheets.find(SheetKey(key), owner);
    return m_own.find(SheetKey(key), owner);
}

void SheetPresenterAttached::finished() {
    // Both links are cleared before they are followed, so a second finished(), or one called from
    // a handler of the closing signals, finds nothing to do.
    if (SheetPresenter* tiedTo = m_tiedTo) {
        m_tiedTo = nullptr;
        tiedTo->untie(parent());
    }
    QObject* by = m_presentedBy;
    m_presentedBy = nullptr;
    // The link holds either kind of presenter, told apart by the casts. When it is null, because
    // the sheet was just tied or its presenter is gone, both casts fail and nothing happens.
    if (auto* presenter = qobject_cast<SheetPresenter*>(by))
        presenter->release(parent());
    else if (auto* view = qobject_cast<SheetPresenterAttached*>(by))
        view->m_own.release(parent());
}

void SheetPresenterAttached::tie(QObject* sheet) {
    SheetPresenter* presenter = nearest(parent());
    if (!presenter || !sheet)
        return;
    presenter->tie(sheet, ownerOf(parent()));
}

SheetPresenter::SheetPresenter(QQuickItem* parent)
    : QQuickItem(parent) {}

SheetPresenterAttached* SheetPresenter::qmlAttachedProperties(QObject* object) {
    return new SheetPresenterAttached(object);
}

QObject* SheetPresenter::present(QQmlComponent* component, const QVariantMap& properties,
                                 const QVariant& key) {
    // Without an owner the sheet is left out of the checks against the model, and without an
    // opener its closing is reported by the presenter's own signal alone.
    return present(component, properties, SheetKey(key), {}, nullptr);
}

QObject* SheetPresenter::present(QQmlComponent* component, const QVariantMap& properties, const SheetKey& key,
                                 const SheetKey& owner, SheetPresenterAttached* opener) {
    // A reused sheet keeps the properties it was made with: the new `properties` are not applied,
    // and the count does not change.
    if (QObject* shown = m_sheets.reuse(key, owner, opener))
        return shown;
    QObject* sheet = m_sheets.make(component, sheetContext(), this, properties, key, owner, opener, this);
    if (sheet) {
        watchOwner(owner);
        Q_EMIT countChanged();
    }
    return sheet;
}

void SheetPresenter::setModel(QAbstractItemModel* model) {
    if (m_model == model)
        return;
    for (const QMetaObject::Connection& connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    // The old model's rowsRemoved no longer arrives after the disconnect, so a removal begun there
    // must not be left pending for the new model.
    m_ownerRowGoing = false;
    m_model = model;
    if (model) {
        m_modelConnections = {
            connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &SheetPresenter::ownerRowsGoing),
            connect(model, &QAbstractItemModel::rowsRemoved, this, &SheetPresenter::ownerRowsGone),
            connect(model, &QAbstractItemModel::modelReset, this, &SheetPresenter::ownersShownNow),
            connect(model, &QObject::destroyed, this, &SheetPresenter::ownersChanged),
        };
    }
    ownersShownNow();
    Q_EMIT modelChanged();
}

void SheetPresenter::setOwnerRole(const QString& role) {
    if (m_ownerRole == role)
        return;
    m_ownerRole = role;
    ownersChanged();
    Q_EMIT ownerRoleChanged();
}

void SheetPresenter::tie(QObject* sheet, const SheetKey& owner) {
    // Tying again replaces the earlier tie, so a sheet is listed at most once with this presenter.
    untie(sheet);
    attachedTo(sheet, true)->m_tiedTo = this;
    if (owner.isNone())
        return;
    m_ties.append(Tie{sheet, owner});
    watchOwner(owner);
}

void SheetPresenter::untie(QObject* sheet) {
    m_ties.removeIf([sheet](const Tie& tie) { return !tie.sheet || tie.sheet == sheet; });
}

// An owner object that goes leaves the model too.
void SheetPresenter::watchOwner(const SheetKey& owner) {
    // The connection is unique, so several sheets of one owner lead to one call when it is
    // destroyed. Its key's pointer is null by then and matches no row, which is how noteGone()
    // finds those sheets.
    if (QObject* object = owner.object())
        connect(object, &QObject::destroyed, this, &SheetPresenter::ownersChanged, Qt::UniqueConnection);
}

bool SheetPresenter::hasOwners() const {
    // An empty role name turns the whole check off, whatever sheets and ties there are.
    if (!m_ownerRole.isEmpty()) {
        for (const Tie& tie : m_ties) {
            if (tie.sheet)
                return true;
        }
        return m_sheets.hasOwned();
    }
    return false;
}

int SheetPresenter::ownerRoleIndex() const {
    if (!m_model)
        return -1;
    // Looks the role number up by its name; -1 stands for no model or no such role.
    return m_model->roleNames().key(m_ownerRole.toUtf8(), -1);
}

// A row going may be put back at once (a row that moves is removed and
// inserted again): the owners are looked for once the change is over.
void SheetPresenter::ownerRowsGoing(const QModelIndex& parent, int first, int last) {
    // Only top-level rows stand for owners, and one hit is enough, so nothing is read once the
    // flag is set.
    if (m_ownerRowGoing || parent.isValid() || !hasOwners())
        return;
    const int role = ownerRoleIndex();
    if (role < 0)
        return;
    const auto sheets = m_sheets.owned();
    // The owners must be read now, while the rows still exist. If rows 3 to 5 go and row 4 holds a
    // sheet's owner, the flag is set at 4 and row 5 is not read.
    for (int row = first; row <= last && !m_ownerRowGoing; ++row) {
        const QVariant owner = m_model->data(m_model->index(row, 0), role);
        m_ownerRowGoing = std::any_of(sheets.cbegin(), sheets.cend(),
                                      [&owner](const auto& sheet) { return sheet.second.matches(owner); }) ||
                          std::any_of(m_ties.cbegin(), m_ties.cend(),
                                      [&owner](const Tie& tie) { return tie.owner.matches(owner); });
    }
}

void SheetPresenter::ownerRowsGone() {
    if (!m_ownerRowGoing)
        return;
    m_ownerRowGoing = false;
    // Nothing is noted yet: closeGone() compares with the model when it runs, and an owner whose
    // row has been put back by then keeps its sheet.
    m_recheck = true;
    scheduleClose();
}

void SheetPresenter::ownersChanged() {
    if (!hasOwners())
        return;
    // Noted now but closed later: a sheet in the list of those to go stays there even if its owner
    // returns to the model before the queued call.
    noteGone();
    scheduleClose();
}

void SheetPresenter::ownersShownNow() {
    if (!hasOwners())
        return;
    noteGone();
    if (m_gone.isEmpty())
        return;
    // A close already queued finds nothing left to close but what goes
    // later; one running now (a sheet closing set off this change) closes
    // these itself.
    if (!m_closing)
        closeGone();
}

void SheetPresenter::scheduleClose() {
    // Several changes within one event share a single queued call.
    if (m_closeScheduled)
        return;
    m_closeScheduled = true;
    QMetaObject::invokeMethod(this, &SheetPresenter::closeGone, Qt::QueuedConnection);
}

void SheetPresenter::noteGone() {
    QList<QPair<QPointer<QObject>, SheetKey>> sheets = m_sheets.owned();
    for (const Tie& tie : std::as_const(m_ties)) {
        if (tie.sheet)
            sheets.append({tie.sheet, tie.owner});
    }
    if (sheets.isEmpty())
        return;
    const int role = ownerRoleIndex();
    // A model without the named role says nothing about owners, so no sheet is closed for it.
    // Having no model is different: there are zero rows and each owner counts as missing.
    if (m_model && role < 0) {
        qCWarning(lcSheets).noquote() << "The model of the owners shown has no role" << m_ownerRole;
        return;
    }
    QList<bool> shown(sheets.size(), false);
    // Counts the sheets whose owner has not been found, to stop reading early. With three sheets,
    // two owned by row 0 and one by row 7, it drops from 3 to 1, then to 0, and row 8 is not read.
    qsizetype left = sheets.size();
    const int rows = m_model ? m_model->rowCount() : 0;
    for (int row = 0; row < rows && left > 0; ++row) {
        const QVariant owner = m_model->data(m_model->index(row, 0), role);
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            if (!shown.at(i) && sheets.at(i).second.matches(owner)) {
                shown[i] = true;
                --left;
            }
        }
    }
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        // A sheet may already wait from an earlier change, or be both presented and tied; it is
        // listed once.
        if (!shown.at(i) && !m_gone.contains(sheets.at(i).first))
            m_gone.append(sheets.at(i).first);
    }
}

void SheetPresenter::closeGone() {
    // Cleared before any signal goes out, so a change set off by a closing sheet can queue another
    // call.
    m_closeScheduled = false;
    if (m_recheck) {
        m_recheck = false;
        if (hasOwners())
            noteGone();
    }
    const QScopedValueRollback closing(m_closing, true);
    // Takes from the front until the list is empty, because handlers run inside the loop and may
    // add sheets to it.
    while (!m_gone.isEmpty()) {
        const QPointer<QObject> sheet = m_gone.takeFirst();
        if (!sheet)
            continue;
        // Untied first, so a change of the model during the signals does not note the sheet again
        // through its tie.
        untie(sheet);
        if (SheetPresenterAttached* attached = attachedTo(sheet, false))
            Q_EMIT attached->closeRequested();
        // The request may have led to finished(), which already released the sheet; release() then
        // does nothing. The pointer is tested again after each step because a handler may delete
        // the sheet outright.
        if (sheet)
            release(sheet);
        if (sheet)
            Q_EMIT sheetDismissed(sheet);
    }
}

void SheetPresenter::release(QObject* sheet) {
    // A sheet not in the list, already released or just tied, emits nothing, so sheetClosed comes
    // once for a presented sheet.
    if (!m_sheets.release(sheet))
        return;
    Q_EMIT sheetClosed(sheet);
    Q_EMIT countChanged();
}

// A context of the presenter's own under the engine's root: a sheet sees
// nothing of the view that asked for it, nor of the view hosting this item.
QQmlContext* SheetPresenter::sheetContext() {
    // Made at the first request, when the item has its engine, and then shared by this presenter's
    // sheets. Without an engine it stays null and make() refuses with a warning.
    if (!m_context) {
        QQmlEngine* engine = qmlEngine(this);
        if (!engine)
            return nullptr;
        m_context = new QQmlContext(engine->rootContext(), this);
    }
    return m_context;
}

} // namespace Orivex
