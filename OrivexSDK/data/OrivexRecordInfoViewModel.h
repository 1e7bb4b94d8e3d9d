#pragma once

#include "core/OrivexEnums.h"
#include "data/KestrinRecordInfoViewModel.h"
#include "data/OrivexDataProviding.h"
#include "data/OrivexRecordLinkViewModel.h"
#include "data/RecordFieldDisplayValues.h"
#include "logging/Logger.h"
#include "navigation/Navigation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <utility>

namespace Orivex {

// The model behind a record-information card. Given a record id, an object
// type and the field values the agent drafted, it reads the object's
// description (and, where needed, the record's name fields) through the data
// provider, turns the draft values into display rows, and publishes the
// finished card model with a loading state. One load per model; no retry.
// Lives on the UI thread. Owns its card, the card's action lines until the
// card adopts them, and its record-link view model (all QObject children).
class OrivexRecordInfoViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Orivex::OrivexLoadingState loadingState READ loadingState NOTIFY loadingStateChanged)
    // The card, absent until loaded.
    Q_PROPERTY(Orivex::KestrinRecordInfoViewModel* kestrinRecordInfoViewModel READ
                   kestrinRecordInfoViewModelObject NOTIFY kestrinRecordInfoViewModelChanged)
    Q_PROPERTY(Orivex::OrivexRecordLinkViewModel* recordLinkViewModel READ recordLinkViewModelObject NOTIFY
                   recordLinkViewModelChanged)
    Q_PROPERTY(bool showTitle READ showTitle CONSTANT)
    // The list's record count so far; a streamed list grows while its cards
    // are loaded, and the card's title follows without a new load.
    Q_PROPERTY(int listCount READ listCount NOTIFY listCountChanged)

public:
    OrivexRecordInfoViewModel(OrivexDataProvidingPtr dataProvider, Kestrin::LoggerPtr logger,
                              Kestrin::NavigationPtr navigation, bool showTitle, int listCount,
                              QObject* parent = nullptr);

    OrivexLoadingState loadingState() const { return m_loadingState; }
    const KestrinRecordInfoViewModelPtr& kestrinRecordInfoViewModel() const {
        return m_kestrinRecordInfoViewModel;
    }
    OrivexRecordLinkViewModel* recordLinkViewModel() const { return m_recordLinkViewModel; }
    // Takes ownership of `viewModel` (it becomes a child); a previous one is
    // deleted with deleteLater().
    void setRecordLinkViewModel(OrivexRecordLinkViewModel* viewModel);
    // The card's record; set by a load with a record id and a navigation.
    const std::optional<RecordAttributeInfo>& recordInfoForReporting() const {
        return m_recordInfoForReporting;
    }
    // The card's title once built.
    const std::optional<QString>& modalTitle() const { return m_modalTitle; }
    const OrivexDataProvidingPtr& dataProvider() const { return m_dataProvider; }
    const Kestrin::LoggerPtr& logger() const { return m_logger; }
    const Kestrin::NavigationPtr& navigation() const { return m_navigation; }
    int listCount() const { return m_listCount; }
    // Takes a new record count: the built card's title and `modalTitle`
    // follow it; a load under way titles its card with the latest count.
    void setListCount(int listCount);
    // "<labelPlural> (<listCount>)" for two records or more, else the label.
    static QString cardTitle(int listCount, const QString& label, const QString& labelPlural);
    // The record's display name once computed.
    const std::optional<QString>& name() const { return m_name; }
    bool showTitle() const { return m_showTitle; }

    // Starts loading and returns at once. Without a data provider the state
    // becomes complete at once, with no card model. A failed record or
    // description request sets the error state.
    void load(std::optional<QString> recordId, QString objectType,
              std::optional<QVariantMap> draftFieldValues);

    // Builds the card model from the filtered draft values, the record read
    // from them and the object's description; fetches the name fields through
    // a draft-values provider's wrapped provider when the draft values give no
    // name. Sets `name` and `modalTitle`. Never throws. The card is a child of
    // this model; null when this model was deleted while the card was made.
    QCoro::Task<KestrinRecordInfoViewModelPtr>
    makeRecordInfoViewModel(std::optional<QString> recordId, QString objectType,
                            std::optional<QVariantMap> draftFieldValues,
                            std::optional<OrivexRecordRepresentation> record,
                            OrivexObjectRepresentation objectInfo, OrivexDataProvidingPtr dataProvider);

    // Display rows keyed by draft key: name fields as plain "String" rows,
    // other values with the label, type and reference target of the
    // description's field (else the key and "String"); a value that gives no
    // text is logged and left out.
    static FieldInfoMap makeFieldInfos(const std::optional<QVariantMap>& draftFieldValues,
                                       const std::optional<QVariantMap>& recordFields,
                                       const QStringList& nameFields,
                                       const OrivexObjectRepresentation& objectInfo,
                                       const Kestrin::LoggerPtr& logger);

    // "key=value" pairs joined by "," for the reporting record: map values are
    // replaced by their "value", "Id" and remaining maps are left out, an
    // absent value prints as nothing.
    static std::optional<QString> draftFieldValuesText(const std::optional<QVariantMap>& values);

    // A "View" line navigating to the referenced record; its icon is resolved
    // later from the referenced object's description. A child of this model.
    OrivexActionInfo* referenceActionInfo(const QString& key, const FieldInfo& field,
                                          const OrivexDataProvidingPtr& dataProvider,
                                          const Kestrin::NavigationPtr& navigation);
    // A "Call" or "Email" line opening a tel or mailto URL of the value, for
    // Phone and Email rows whose URL can be opened. A child of this model.
    OrivexActionInfo* contactActionInfo(const FieldInfo& field, const Kestrin::NavigationPtr& navigation);

    // A URL with exactly that scheme and path (percent-encoded as a path
    // needs); nothing for an empty path or one that makes no valid URL.
    static std::optional<QUrl> makeURLComponents(const QString& scheme, const QString& path);

    // Whether a contact link can be opened on this system. Links from outside
    // open only with the schemes http, https, mailto and tel.
    virtual bool canOpenURL(const QUrl& url) const;

    KestrinRecordInfoViewModel* kestrinRecordInfoViewModelObject() const {
        return m_kestrinRecordInfoViewModel.get();
    }
    OrivexRecordLinkViewModel* recordLinkViewModelObject() const { return m_recordLinkViewModel; }

Q_SIGNALS:
    void loadingStateChanged();
    void kestrinRecordInfoViewModelChanged();
    void recordLinkViewModelChanged();
    void listCountChanged();

private:
    static QCoro::Task<> runLoad(QPointer<OrivexRecordInfoViewModel> self,
                                 OrivexDataProvidingPtr dataProvider, std::optional<QString> recordId,
                                 QString objectType, std::optional<QVariantMap> draftFieldValues);
    void setLoadingState(OrivexLoadingState state);

    OrivexLoadingState m_loadingState = OrivexLoadingState::Loading;
    KestrinRecordInfoViewModelPtr m_kestrinRecordInfoViewModel;
    QPointer<OrivexRecordLinkViewModel> m_recordLinkViewModel;
    std::optional<RecordAttributeInfo> m_recordInfoForReporting;
    std::optional<QString> m_modalTitle;
    OrivexDataProvidingPtr m_dataProvider;
    Kestrin::LoggerPtr m_logger;
    Kestrin::NavigationPtr m_navigation;
    int m_listCount;
    std::optional<QString> m_name;
    // The object's label and plural label once a card was made, for titles
    // of later counts.
    std::optional<std::pair<QString, QString>> m_titleLabels;
    bool m_showTitle;
};

} // namespace Orivex
