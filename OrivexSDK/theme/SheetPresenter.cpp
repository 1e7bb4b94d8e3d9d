#include "theme/SheetPresenter.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlListReference>

namespace Orivex {

namespace {
Q_LOGGING_CATEGORY(lcSheets, "orivex.theme", QtInfoMsg)

SheetPresenterAttached* attachedTo(QObject* object, bool create) {
    return qobject_cast<SheetPresenterAttached*>(qmlAttachedPropertiesObject<SheetPresenter>(object, create));
}
} // namespace

SheetKey::SheetKey(const QVariant& key) {
    if (key.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        m_object = key.value<QObject*>();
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
    return m_isObject ? m_object && m_object == other.m_object : m_text == other.m_text;
}

QObject* PresentedSheets::make(QQmlComponent* component, QQmlContext* context, QObject* parent,
                               const QVariantMap& properties, const SheetKey& key,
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
        delete sheet;
        return nullptr;
    }
    prune();
    m_entries.append(Entry{sheet, key, opener});
    return sheet;
}

QObject* PresentedSheets::find(const SheetKey& key) const {
    for (const Entry& entry : m_entries) {
        if (entry.sheet && entry.key.matches(key))
            return entry.sheet;
    }
    return nullptr;
}

QObject* PresentedSheets::reuse(const SheetKey& key, SheetPresenterAttached* opener) {
    for (Entry& entry : m_entries) {
        if (entry.sheet && entry.key.matches(key)) {
            entry.opener = opener;
            return entry.sheet;
        }
    }
    return nullptr;
}

bool PresentedSheets::release(QObject* sheet) {
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).sheet == sheet) {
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
    for (const Entry& entry : m_entries)
        n += entry.sheet ? 1 : 0;
    return n;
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

// Up the visual parents of an item, the object parents of anything else.
SheetPresenter* SheetPresenterAttached::nearest(QObject* object) {
    while (object) {
        if (const auto* attached = attachedTo(object, false); attached && attached->m_presenter)
            return attached->m_presenter;
        if (auto* item = qobject_cast<QQuickItem*>(object))
            object = item->parentItem();
        else
            object = object->parent();
    }
    return nullptr;
}

QObject* SheetPresenterAttached::present(QQmlComponent* component, const QVariantMap& properties,
                                         const QVariant& key) {
    const SheetKey sheetKey(key);
    if (SheetPresenter* presenter = nearest(parent()))
        return presenter->present(component, properties, sheetKey, this);
    if (QObject* shown = m_own.reuse(sheetKey, this))
        return shown;
    QQmlContext* context = component ? component->creationContext() : nullptr;
    if (!context)
        context = qmlContext(parent());
    return m_own.make(component, context, parent(), properties, sheetKey, this, this);
}

QObject* SheetPresenterAttached::presented(const QVariant& key) const {
    if (SheetPresenter* presenter = nearest(parent()))
        return presenter->presented(key);
    return m_own.find(SheetKey(key));
}

void SheetPresenterAttached::finished() {
    QObject* by = m_presentedBy;
    m_presentedBy = nullptr;
    if (auto* presenter = qobject_cast<SheetPresenter*>(by))
        presenter->release(parent());
    else if (auto* view = qobject_cast<SheetPresenterAttached*>(by))
        view->m_own.release(parent());
}

SheetPresenter::SheetPresenter(QQuickItem* parent)
    : QQuickItem(parent) {}

SheetPresenterAttached* SheetPresenter::qmlAttachedProperties(QObject* object) {
    return new SheetPresenterAttached(object);
}

QObject* SheetPresenter::present(QQmlComponent* component, const QVariantMap& properties,
                                 const QVariant& key) {
    return present(component, properties, SheetKey(key), nullptr);
}

QObject* SheetPresenter::present(QQmlComponent* component, const QVariantMap& properties, const SheetKey& key,
                                 SheetPresenterAttached* opener) {
    if (QObject* shown = m_sheets.reuse(key, opener))
        return shown;
    QObject* sheet = m_sheets.make(component, sheetContext(), this, properties, key, opener, this);
    if (sheet)
        Q_EMIT countChanged();
    return sheet;
}

void SheetPresenter::release(QObject* sheet) {
    if (!m_sheets.release(sheet))
        return;
    Q_EMIT sheetClosed(sheet);
    Q_EMIT countChanged();
}

// A context of the presenter's own under the engine's root: a sheet sees
// nothing of the view that asked for it, nor of the view hosting this item.
QQmlContext* SheetPresenter::sheetContext() {
    if (!m_context) {
        QQmlEngine* engine = qmlEngine(this);
        if (!engine)
            return nullptr;
        m_context = new QQmlContext(engine->rootContext(), this);
    }
    return m_context;
}

} // namespace Orivex
