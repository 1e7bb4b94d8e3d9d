#pragma once

#include "agentservice/SourceTypeMessage.h"
#include "core/OrivexInstrumentation.h"
#include "data/OrivexRecordFetcher.h"
#include "navigation/Navigation.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

namespace Orivex {

class OrivexImageProviding;

// The citations of one chat message: numbers the citations that have inline
// positions, inserts numbered citation links into the answer's Markdown text,
// fetches display information for the cited records, titles and opens
// citations, and keeps the state of the citations sheet. Lives on the UI
// thread.
class OrivexCitationsViewModel : public Orivex::OrivexRecordFetcher {
    Q_OBJECT
    Q_PROPERTY(bool isSheetPresenting READ isSheetPresenting WRITE setSheetPresenting NOTIFY
                   isSheetPresentingChanged)
    // One map per citation with "id", "type" (raw value), "value", "recordId"
    // and "label" (texts, empty when absent) and "citationIndex" (an integer,
    // invalid when absent).
    Q_PROPERTY(QVariantList citations READ citationValues NOTIFY citationsChanged)
    Q_PROPERTY(bool showInlineCitations READ showInlineCitations CONSTANT)

public:
    using CitedReference = OrivexService::CitedReference;

    // The citations are kept stably ordered: those with inline positions
    // first, each group in the given order.
    OrivexCitationsViewModel(QList<CitedReference> citations, bool showInlineCitations,
                             OrivexDataProvidingPtr dataProvider, Kestrin::LoggerPtr logger,
                             Kestrin::NavigationPtr navigation,
                             OrivexInstrumentationHandlerPtr instrumentationHandler,
                             std::shared_ptr<OrivexImageProviding> imageProvider, QObject* parent = nullptr);

    bool isSheetPresenting() const { return m_isSheetPresenting; }
    void setSheetPresenting(bool presenting);

    const QList<CitedReference>& citations() const { return m_citations; }
    bool showInlineCitations() const { return m_showInlineCitations; }
    const Kestrin::NavigationPtr& navigation() const { return m_navigation; }
    const OrivexInstrumentationHandlerPtr& instrumentationHandler() const { return m_instrumentationHandler; }
    const std::shared_ptr<OrivexImageProviding>& imageProvider() const { return m_imageProvider; }

    // The values of the record citations, in order, then the record ids of
    // the citations that have one, in order; duplicates stay.
    QStringList recordIds() const override;

    // Opens the sheet (posted to the event loop), loads the records and
    // reports "citations_response".
    QCoro::Task<> loadCitationRecords();
    // Loads the records, then reports "citations_response" whether the fetch
    // succeeded or fell back to placeholders.
    QCoro::Task<> loadAndReportRecords();

    // Closes the sheet at once and navigates to the citation from the event
    // loop: a record citation or a link with a record id to its record, any
    // other link to its web page. Without navigation nothing happens.
    void openCitation(const CitedReference& citation);

    // The label, else the fetched record's name, else the value.
    QString title(const CitedReference& citation) const;
    std::optional<QString> objectType(const CitedReference& citation) const;
    // The fetched record whose id is the citation's record id, or its value
    // when it has none.
    std::optional<RecordDisplay> recordDisplay(const CitedReference& citation) const;

    // The text with a Markdown link "[[n]](citation://n)" inserted at each
    // inline position (several numbers at one position in ascending order).
    // Positions outside the text or inside a character are skipped; a link
    // right after a Markdown link or bare URL gets a space in front. An absent
    // or empty text gives nothing.
    std::optional<QString> textWithInlineCitations(const std::optional<QString>& text);

    // Numbers the citations (posting the numbered list to the event loop) and
    // returns each inline location with the ascending numbers placed there.
    QMap<qint64, QList<int>> assignCitationIndexes();

    // For views: starts loadCitationRecords() without awaiting it.
    Q_INVOKABLE void startLoadingCitationRecords();
    // For views: openCitation() of the citation at `index` of `citations`.
    Q_INVOKABLE void openCitationAt(int index);

    QVariantList citationValues() const;

Q_SIGNALS:
    void isSheetPresentingChanged();
    void citationsChanged();

private:
    static bool hasInlinePositions(const CitedReference& citation);

    bool m_isSheetPresenting = false;
    QList<CitedReference> m_citations;
    bool m_showInlineCitations;
    Kestrin::NavigationPtr m_navigation;
    OrivexInstrumentationHandlerPtr m_instrumentationHandler;
    std::shared_ptr<OrivexImageProviding> m_imageProvider;
};

} // namespace Orivex
