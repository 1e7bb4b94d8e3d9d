#pragma once

#include "components/ComponentItem.h"
#include "components/ComponentListModel.h"
#include "components/ComponentMessageContext.h"
#include "components/ComponentViewProvider.h"

#include <QObject>
#include <QQmlComponent>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// The routing and the builders of the component views, for QML code that may
// hold no provider object (a null `provider` routes by the built-in table
// alone and logs to the components' category).
class ComponentRouting : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // An empty item: no definition, no properties.
    Q_PROPERTY(Orivex::ComponentItem noComponent READ noComponent CONSTANT)
public:
    using QObject::QObject;
    ComponentItem noComponent() const { return {}; }
    Q_INVOKABLE Orivex::ComponentViewRoute resolve(const Orivex::ComponentItem& component,
                                                   Orivex::ComponentViewProvider* provider) const;
    // resolve() of the component at `row` of `model`, read where it is kept:
    // a large component (a streamed list's whole value) is not copied out of
    // the model at each of its updates. An empty route out of range.
    Q_INVOKABLE Orivex::ComponentViewRoute resolveRow(const Orivex::ComponentListModel* model, int row,
                                                      Orivex::ComponentViewProvider* provider) const;
    // The component at `row` of `model` as its view is given it (the row's
    // item, see ComponentListModel), less the list a list view shows as its
    // sub-components (its "value" when that is a list) when the built-in
    // list view draws it. The route it found is what the next resolveRow()
    // of the row answers. An empty item out of range.
    Q_INVOKABLE Orivex::ComponentItem shownRow(const Orivex::ComponentListModel* model, int row,
                                               Orivex::ComponentViewProvider* provider) const;
    // What the list view drawing `rows` hands its message's sheet (the form
    // data's contentForSheet) as it comes on screen: the list in full, drawn
    // from `rows` with the message's form data, view provider and context.
    // Made once for `rows` and kept with it (its child), so it outlives the
    // view that handed it on while the message's model of the list is there;
    // a later call for the same `rows` answers the same content, given the
    // latest message values. Null without `rows` or an engine (logged).
    Q_INVOKABLE QQmlComponent* listSheetContent(Orivex::ComponentListModel* rows,
                                                Orivex::ChatMessageFormData* formData,
                                                Orivex::ComponentViewProvider* provider,
                                                Orivex::ComponentMessageContext* messageContext) const;
    // The models of the record card and the record selector, owned by the
    // calling view (JavaScript ownership).
    Q_INVOKABLE QObject* makeRecordInfo(const Orivex::ComponentItem& component,
                                        Orivex::ComponentViewProvider* provider) const;
    Q_INVOKABLE QObject* makeRecordSelector(const Orivex::ComponentItem& component,
                                            Orivex::ComponentViewProvider* provider) const;
    // The attachment tile's view model, with video and audio as the internal
    // flags "enableVideoUpload" and "enableAudioUpload" allow (off when
    // absent); null, logged, without a text "url" that parses, "name" and
    // "mimeType". Owned by the calling view. A partial state of the
    // component ("isPartialResult" true) that cannot be read is not logged:
    // it is not a failure yet (the same for the form link).
    Q_INVOKABLE QObject* makeAttachment(const Orivex::ComponentItem& component,
                                        Orivex::ComponentViewProvider* provider) const;
    // The forms module's input model of an input component (see
    // OrivexFormsFactory::inputModelForComponent, unnamed inputs keyed by the
    // component id); null for other ids. Owned by the calling view.
    Q_INVOKABLE QObject* makeInput(const Orivex::ComponentItem& component) const;
    // The form link's title; null, logged, when "form" is missing or
    // unreadable ("formId" is not needed).
    Q_INVOKABLE QVariant formLinkTitle(const Orivex::ComponentItem& component,
                                       Orivex::ComponentViewProvider* provider) const;
    // A record name with its character references decoded (unchanged when
    // the entity table cannot be read).
    Q_INVOKABLE QString decodeEntities(const QString& text) const;

    // Two states of a component a built view draws the same: equal
    // definitions and properties (values without an equality count as
    // different).
    Q_INVOKABLE bool sameState(const Orivex::ComponentItem& a, const Orivex::ComponentItem& b) const;
    // Carries into `fresh`, the model a built view made of a new state of its
    // component, what the user entered or chose in `previous`, the model of
    // the earlier state `previousComponent`: a choice, typed text or a picked
    // date that differs from what that earlier state started with, where the
    // new state still offers it (otherwise `fresh` keeps its own start).
    // Models of other kinds (an e-mail draft makes its own recipient look-up
    // for each state), or of different kinds, are left alone. Returns the
    // form-data keys of a choice made in `previous` that `fresh` no longer
    // offers: their entries are to go, so that an answer sends only what
    // the form shows.
    Q_INVOKABLE QStringList carryInput(QObject* previous, const Orivex::ComponentItem& previousComponent,
                                       QObject* fresh) const;
};

} // namespace Orivex
