#pragma once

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

// What a sheet is shown for: an object (the view model whose sheet it is),
// or a text; none for a sheet that is one of many.
class SheetKey {
public:
    SheetKey() = default;
    explicit SheetKey(const QVariant& key);

    bool isNone() const { return !m_isObject && m_text.isEmpty(); }
    bool matches(const SheetKey& other) const;

private:
    QPointer<QObject> m_object;
    bool m_isObject = false;
    QString m_text;
};

// The sheets one presenter (or one view presenting its own) shows: made from
// a component on request, at most one per key while it shows, let go once it
// has closed.
class PresentedSheets {
public:
    // Makes a sheet from `component` in `context`, under `parent` (its
    // object and, for an item, its visual parent), with `properties` as its
    // initial properties, for the view whose attached object is `opener`;
    // marks it as presented by `presentedBy`. Null (and a warning) when the
    // component cannot be made.
    QObject* make(QQmlComponent* component, QQmlContext* context, QObject* parent,
                  const QVariantMap& properties, const SheetKey& key, SheetPresenterAttached* opener,
                  QObject* presentedBy);
    // The sheet shown for `key`, or null.
    QObject* find(const SheetKey& key) const;
    // find(), the sheet now being the one `opener` presented.
    QObject* reuse(const SheetKey& key, SheetPresenterAttached* opener);
    // Lets `sheet` go: destroyed once the current event has been handled;
    // the view that presented it, while it is there, hears of it
    // (SheetPresenterAttached::sheetClosed). False when it is not one of
    // these.
    bool release(QObject* sheet);
    int count() const;

private:
    struct Entry {
        QPointer<QObject> sheet;
        SheetKey key;
        QPointer<SheetPresenterAttached> opener;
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
class SheetPresenterAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // Set on the item that holds the views (a list): its views present
    // through this presenter.
    Q_PROPERTY(
        Orivex::SheetPresenter* presenter READ presenter WRITE setPresenter NOTIFY presenterChanged FINAL)

public:
    explicit SheetPresenterAttached(QObject* object);

    SheetPresenter* presenter() const { return m_presenter; }
    void setPresenter(SheetPresenter* presenter);

    // Presents a sheet made from `component` with `properties`, and returns
    // it (null when it cannot be made). With a `key` (the object whose sheet
    // it is, which outlives the view, or a text that names what it shows),
    // the sheet of that key already shown is returned instead of a new one:
    // a view made again while its sheet shows does not present it twice.
    Q_INVOKABLE QObject* present(QQmlComponent* component, const QVariantMap& properties = {},
                                 const QVariant& key = {});
    // The sheet shown for `key` by the presenter this view presents
    // through (or by the view itself), or null.
    Q_INVOKABLE QObject* presented(const QVariant& key) const;
    // The sheet this object is attached to has closed: it is let go. Does
    // nothing for an object that was not presented.
    Q_INVOKABLE void finished();

    // The presenter the views at or above `object` present through, or null.
    static SheetPresenter* nearest(QObject* object);

Q_SIGNALS:
    void presenterChanged();
    // A sheet this view presented has closed; it goes once the current
    // event has been handled.
    void sheetClosed(QObject* sheet);

private:
    friend class SheetPresenter;
    friend class PresentedSheets;

    QPointer<SheetPresenter> m_presenter;
    // The sheets this view presents itself, for want of a presenter.
    PresentedSheets m_own;
    // Who presented the sheet this object is attached to: its presenter, or
    // the attached object of the view that presented it itself.
    QPointer<QObject> m_presentedBy;
};

// Presents the sheets of the views below the item that names it (see
// SheetPresenterAttached). Host it in the view that outlives those views
// (the chat, beside its list), and set `SheetPresenter.presenter` on the
// item that holds them.
class SheetPresenter : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(Orivex::SheetPresenterAttached)
    // How many sheets it shows.
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    explicit SheetPresenter(QQuickItem* parent = nullptr);

    static SheetPresenterAttached* qmlAttachedProperties(QObject* object);

    int count() const { return m_sheets.count(); }

    Q_INVOKABLE QObject* present(QQmlComponent* component, const QVariantMap& properties = {},
                                 const QVariant& key = {});
    Q_INVOKABLE QObject* presented(const QVariant& key) const { return m_sheets.find(SheetKey(key)); }

    // present() for the view whose attached object is `opener`.
    QObject* present(QQmlComponent* component, const QVariantMap& properties, const SheetKey& key,
                     SheetPresenterAttached* opener);

Q_SIGNALS:
    // `sheet` has closed and goes once the current event has been handled.
    void sheetClosed(QObject* sheet);
    void countChanged();

private:
    friend class SheetPresenterAttached;
    void release(QObject* sheet);
    QQmlContext* sheetContext();

    PresentedSheets m_sheets;
    QPointer<QQmlContext> m_context;
};

} // namespace Orivex
