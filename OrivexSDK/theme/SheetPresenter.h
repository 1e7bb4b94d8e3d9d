#pragma once

#include <QAbstractItemModel>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlComponent;
class QQmlContext;

namespace Orivex {

class SheetPresenter;
class SheetPresenterAttached;

// What a sheet is shown for, or what it belongs to: an object (the view
// model whose sheet it is), or a text; none for a sheet that is one of many.
class SheetKey {
public:
    SheetKey() = default;
    explicit SheetKey(const QVariant& key);

    bool isNone() const { return !m_isObject && m_text.isEmpty(); }
    bool isObject() const { return m_isObject; }
    QObject* object() const { return m_object; }
    bool matches(const SheetKey& other) const;
    // matches() against a key given as a value (a model's data).
    bool matches(const QVariant& value) const;
    // Both none, or matching.
    bool same(const SheetKey& other) const { return (isNone() && other.isNone()) || matches(other); }

private:
    QPointer<QObject> m_object;
    bool m_isObject = false;
    QString m_text;
};

// The sheets one presenter (or one view presenting its own) shows: made from
// a component on request, at most one per key and owner while it shows, let
// go once it has closed. Each holds the objects handed to it as properties
// (and what owns them from JavaScript) for as long as it is kept: what a
// sheet shows or writes into is not collected under it when the view that
// made them goes.
class PresentedSheets {
public:
    // Makes a sheet from `component` in `context`, under `parent` (its
    // object and, for an item, its visual parent), with `properties` as its
    // initial properties, for the view whose attached object is `opener`,
    // belonging to `owner`; marks it as presented by `presentedBy`. Null
    // (and a warning) when the component cannot be made.
    QObject* make(QQmlComponent* component, QQmlContext* context, QObject* parent,
                  const QVariantMap& properties, const SheetKey& key, const SheetKey& owner,
                  SheetPresenterAttached* opener, QObject* presentedBy);
    // The sheet shown for `key` and `owner`, or null.
    QObject* find(const SheetKey& key, const SheetKey& owner) const;
    // find(), the sheet now being the one `opener` presented.
    QObject* reuse(const SheetKey& key, const SheetKey& owner, SheetPresenterAttached* opener);
    // Lets `sheet` go: destroyed once the current event has been handled;
    // the view that presented it, while it is there, hears of it
    // (SheetPresenterAttached::sheetClosed). False when it is not one of
    // these.
    bool release(QObject* sheet);
    int count() const;
    // The sheets that belong to an owner, each with it.
    QList<QPair<QPointer<QObject>, SheetKey>> owned() const;
    bool hasOwned() const;

private:
    struct Entry {
        QPointer<QObject> sheet;
        SheetKey key;
        SheetKey owner;
        QPointer<SheetPresenterAttached> opener;
        // Strong references to the objects handed to the sheet.
        QList<QJSValue> held;
    };
    void prune();

    QList<Entry> m_entries;
};

// `item.SheetPresenter`: how a view presents a sheet, a modal or a
// full-screen viewer (a popup that the view opens and the reader closes) so
// that the sheet outlives the view where the view may go while it shows: a
// row of a list, which the list destroys once it scrolls far away and makes
// again when it comes back.
//
// The view calls present() on its own attached object. The nearest item at
// or above the view whose `SheetPresenter.presenter` is set names the
// presenter, which makes the sheet in a context of its own, under itself, so
// that it stays, with everything the reader did in it, until it closes.
// Without one the view makes the sheet itself, in the component's own
// context, under itself, and the sheet goes with the view.
//
// `component` holds one object of a sheet type and nothing else: the
// sheet's inputs come as `properties` only, objects that outlive the view
// (the message's view models), never as bindings to the view's items, whose
// context a presenter's sheet does not share.
//
// A sheet shows from the start. Once it has closed (its close, Escape, a
// press outside, its own action) it calls finished() on its own attached
// object (the kit's sheets do as their popup closes): it is then let go,
// destroyed once the current event has been handled. First the view that
// presented it hears of it (`sheetClosed` of its attached object), while
// that view is there, and then the presenter (its `sheetClosed`).
//
// A sheet belongs to the owner of the view that presents it: the
// `SheetPresenter.owner` of the nearest item at or above the view that sets
// one (a row of the chat list: its message's view model). Its key names it
// among the sheets of that owner, so two messages showing the same thing
// each have their own. A presenter given the `model` of the owners shown
// closes every sheet whose owner leaves that model (see SheetPresenter).
class SheetPresenterAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // Set on the item that holds the views (a list): its views present
    // through this presenter.
    Q_PROPERTY(
        Orivex::SheetPresenter* presenter READ presenter WRITE setPresenter NOTIFY presenterChanged FINAL)
    // Set on the item that stands for what the sheets of the views below it
    // belong to (an object, or a text); unset: the owner of the item above.
    Q_PROPERTY(QVariant owner READ owner WRITE setOwner NOTIFY ownerChanged FINAL)

public:
    explicit SheetPresenterAttached(QObject* object);

    SheetPresenter* presenter() const { return m_presenter; }
    void setPresenter(SheetPresenter* presenter);
    QVariant owner() const { return m_owner; }
    void setOwner(const QVariant& owner);

    // Presents a sheet made from `component` with `properties`, and returns
    // it (null when it cannot be made). With a `key` (the object whose sheet
    // it is, which outlives the view, or a text that names what it shows),
    // the sheet of that key and of this view's owner already shown is
    // returned instead of a new one: a view made again while its sheet shows
    // does not present it twice.
    Q_INVOKABLE QObject* present(QQmlComponent* component, const QVariantMap& properties = {},
                                 const QVariant& key = {});
    // The sheet shown for `key` and this view's owner by the presenter this
    // view presents through (or by the view itself), or null.
    Q_INVOKABLE QObject* presented(const QVariant& key) const;
    // The sheet this object is attached to has closed: it is let go. Does
    // nothing for an object that was neither presented nor tied.
    Q_INVOKABLE void finished();
    // Ties `sheet`, shown for this view by other means (a presenter of its
    // own kind), to this view's owner: the presenter this view presents
    // through asks it to close (its `closeRequested`) once the owner leaves
    // the presenter's model, unless it has closed (finished()) before. Does
    // nothing without a presenter.
    Q_INVOKABLE void tie(QObject* sheet);

    // The presenter the views at or above `object` present through, or null.
    static SheetPresenter* nearest(QObject* object);
    // The owner of the views at or above `object`; none without one.
    static SheetKey ownerOf(QObject* object);

Q_SIGNALS:
    void presenterChanged();
    void ownerChanged();
    // A sheet this view presented has closed; it goes once the current
    // event has been handled.
    void sheetClosed(QObject* sheet);
    // On the attached object of a sheet: what it belongs to has left the
    // conversation shown, and it is to close at once by its own road
    // (handing the keyboard back to nothing: what opened it goes too). A
    // presented sheet that is still open afterwards is let go all the same.
    void closeRequested();

private:
    friend class SheetPresenter;
    friend class PresentedSheets;

    QPointer<SheetPresenter> m_presenter;
    QVariant m_owner;
    // The sheets this view presents itself, for want of a presenter.
    PresentedSheets m_own;
    // Who presented the sheet this object is attached to: its presenter, or
    // the attached object of the view that presented it itself.
    QPointer<QObject> m_presentedBy;
    // The presenter the sheet this object is attached to is tied to.
    QPointer<SheetPresenter> m_tiedTo;
};

// Presents the sheets of the views below the item that names it (see
// SheetPresenterAttached). Host it in the view that outlives those views
// (the chat, beside its list), and set `SheetPresenter.presenter` on the
// item that holds them.
//
// Given the `model` whose rows are the owners shown (the chat's list, each
// row's `ownerRole` being its owner), it closes each sheet that belongs to
// an owner (and each sheet tied to one) once that owner is no longer in the
// model: the model reset (a chat cleared) or replaced (another conversation
// shown), looked at and closed at once, so that no sheet whose owner left
// still shows (and holds the keyboard) once the change is shown; or the
// owner's row removed and not put back by the end of the event that removed
// it (a row that moves is removed and inserted again), or the owner object
// destroyed, closed once the current event has been handled. It looks only
// then, and not at all without sheets that belong to an owner. Without a
// model no owner shows.
class SheetPresenter : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(Orivex::SheetPresenterAttached)
    // How many sheets it shows.
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
    Q_PROPERTY(QAbstractItemModel* model READ model WRITE setModel NOTIFY modelChanged FINAL)
    // The name of the role of `model` whose data is a row's owner; empty:
    // sheets are not closed for their owners.
    Q_PROPERTY(QString ownerRole READ ownerRole WRITE setOwnerRole NOTIFY ownerRoleChanged FINAL)

public:
    explicit SheetPresenter(QQuickItem* parent = nullptr);

    static SheetPresenterAttached* qmlAttachedProperties(QObject* object);

    int count() const { return m_sheets.count(); }
    QAbstractItemModel* model() const { return m_model; }
    void setModel(QAbstractItemModel* model);
    QString ownerRole() const { return m_ownerRole; }
    void setOwnerRole(const QString& role);

    Q_INVOKABLE QObject* present(QQmlComponent* component, const QVariantMap& properties = {},
                                 const QVariant& key = {});
    Q_INVOKABLE QObject* presented(const QVariant& key) const { return m_sheets.find(SheetKey(key), {}); }

    // present() for the view whose attached object is `opener`, belonging
    // to `owner`.
    QObject* present(QQmlComponent* component, const QVariantMap& properties, const SheetKey& key,
                     const SheetKey& owner, SheetPresenterAttached* opener);

Q_SIGNALS:
    // `sheet` has closed and goes once the current event has been handled.
    void sheetClosed(QObject* sheet);
    // `sheet` (one it made, after its sheetClosed, or one tied to it) was
    // closed because what it belongs to left `model`: the keyboard that
    // the sheet held goes to what outlives that.
    void sheetDismissed(QObject* sheet);
    void countChanged();
    void modelChanged();
    void ownerRoleChanged();

private:
    friend class SheetPresenterAttached;
    struct Tie {
        QPointer<QObject> sheet;
        SheetKey owner;
    };

    void release(QObject* sheet);
    QQmlContext* sheetContext();
    void tie(QObject* sheet, const SheetKey& owner);
    void untie(QObject* sheet);
    void watchOwner(const SheetKey& owner);
    bool hasOwners() const;
    int ownerRoleIndex() const;
    void ownerRowsGoing(const QModelIndex& parent, int first, int last);
    void ownerRowsGone();
    // The model shows its owners as it is now (set, reset, gone; an owner
    // went): the sheets of those it lacks close once the current event has
    // been handled, whatever the model shows by then.
    void ownersChanged();
    // The model was reset or replaced: the sheets of the owners it lacks
    // close at once.
    void ownersShownNow();
    // Notes the sheets whose owners the model lacks now.
    void noteGone();
    void scheduleClose();
    // Closes the sheets noted (and, after rows went, those whose owners the
    // model lacks now).
    void closeGone();

    PresentedSheets m_sheets;
    QList<Tie> m_ties;
    QPointer<QQmlContext> m_context;
    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    QString m_ownerRole;
    QList<QPointer<QObject>> m_gone;
    bool m_closeScheduled = false;
    bool m_ownerRowGoing = false;
    bool m_recheck = false;
    bool m_closing = false;
};

} // namespace Orivex
