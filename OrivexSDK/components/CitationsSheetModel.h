#pragma once

#include "theme/IconLoader.h"

#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

class OrivexCitationsViewModel;

// What the citations row and sheet show of a message's citations view model,
// one map per citation in the model's order:
//   "id", "recordForm" (a record citation whose record was fetched: record
//   icon and object type in the header; otherwise the link header),
//   "objectType" (text, empty for none), "iconUrl", "iconColor" (a colour
//   text such as "#7f8de1", empty for none), "body" (record form: label, else the record's name, else empty;
//   a link: label, else the address), "number" (the citation's index when
//   inline citations are shown and it has inline positions, else -1) and
//   "divider" (false for every citation equal to the last one).
// With an OrivexCitationsViewModel the entries come from its citations and
// fetched records; any other object is read through its "citations",
// "records", "state" and "showInlineCitations" properties (a citation map may
// carry "hasInlineMetadata"), which is how QML hosts and fixtures stand in.
class CitationsSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY entriesChanged)
    Q_PROPERTY(int count READ count NOTIFY entriesChanged)
    // The sheet's height before it is measured.
    Q_PROPERTY(int estimatedHeight READ estimatedHeight NOTIFY entriesChanged)
    // The view model's image provider as QML holds it (a stand-in's own
    // "imageSource"); null without one.
    Q_PROPERTY(Orivex::OrivexImageSource* imageSource READ imageSource NOTIFY entriesChanged)
    // The view model's "isSheetPresenting", read and written through this
    // model; false without a view model.
    Q_PROPERTY(
        bool sheetPresenting READ sheetPresenting WRITE setSheetPresenting NOTIFY sheetPresentingChanged)

public:
    explicit CitationsSheetModel(QObject* parent = nullptr);
    ~CitationsSheetModel() override;

    QObject* viewModel() const { return m_viewModel; }
    void setViewModel(QObject* viewModel);
    QVariantList entries() const { return m_entries; }
    bool loading() const { return m_loading; }
    int count() const { return static_cast<int>(m_entries.size()); }
    OrivexImageSource* imageSource() const {
        return m_imageSource ? m_imageSource : m_hostImageSource.data();
    }

    bool sheetPresenting() const;
    void setSheetPresenting(bool presenting);

    // The tap on the collapsed row: reports "user_expand_citations", then
    // starts the record look-up, which presents the sheet.
    Q_INVOKABLE void expand();
    // The tap on an item: reports "user_click_citation", then opens the
    // citation at `index` (which closes the sheet when there is navigation).
    Q_INVOKABLE void open(int index);

    // 70 points per citation plus 58 for the header.
    static int estimatedSheetHeight(int citations) { return 70 * citations + 58; }
    int estimatedHeight() const { return estimatedSheetHeight(count()); }

Q_SIGNALS:
    void viewModelChanged();
    void entriesChanged();
    void sheetPresentingChanged();

private Q_SLOTS:
    void rebuild();

private:
    void report(const QString& name) const;

    QPointer<QObject> m_viewModel;
    QPointer<OrivexCitationsViewModel> m_citations;
    OrivexImageSource* m_imageSource = nullptr;
    QPointer<OrivexImageSource> m_hostImageSource;
    QList<QMetaObject::Connection> m_connections;
    QVariantList m_entries;
    bool m_loading = true;
};

} // namespace Orivex
