#pragma once

#include "core/OrivexMessage.h"
#include "data/OrivexActionInfo.h"
#include "logging/Logger.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlComponent;
class QQmlEngine;
class QJSEngine;

namespace Orivex {

class ChatMessageFormData;
class OrivexFormViewModel;

// Builds the input models of a reply's components (and a messaging-channel
// form's view model) from component properties, for C++ and QML callers.
// Models made for QML are owned by the JavaScript engine unless a parent is
// given.
class OrivexFormsFactory : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Not default-constructible, so that QML makes its singleton through
    // create() and the factory knows its engine.
    explicit OrivexFormsFactory(QObject* parent);
    static OrivexFormsFactory* create(QQmlEngine* engine, QJSEngine*);

    // The host logger of the views built on `engine`: the lines of the
    // engine's factory and of form sheets built there go to it (to the
    // "orivex.forms" category while none is set). A null logger removes it.
    static void setLogger(QQmlEngine& engine, Kestrin::LoggerPtr logger);
    static Kestrin::LoggerPtr loggerOf(const QQmlEngine* engine);

    // The model of an input component by its id: OrivexEditTextViewModel
    // ("marvane/editText", "marvane/inputNumber"), OrivexDateTimeModalViewModel
    // ("marvane/datePicker", "marvane/timePicker"),
    // KestrinDateTimeCompositeViewModel ("marvane/dateTimePicker",
    // "marvane/dateTimeStringPicker"), OrivexCheckboxViewModel
    // ("marvane/checkBox"), OrivexRadioGroupViewModel ("marvane/radioGroup",
    // "marvane/selectSingleDateTime", "marvane/selectSingleText"),
    // OrivexButtonChoiceViewModel ("marvane/button"); null for other ids.
    // `position` is the component's index in its message (the key of an
    // unnamed input).
    static QObject* inputModel(const OrivexComponent& component, int position, QObject* parent = nullptr);
    Q_INVOKABLE QObject* inputModel(const QString& definition, const QVariantMap& properties,
                                    int position = 0, QObject* parent = nullptr) const;
    // The same from a component map as the component views get it ("id",
    // "definition", "properties"). Pass the component's index in its message
    // as `position`; without one (-1) unnamed inputs are keyed by their
    // component id.
    Q_INVOKABLE QObject* inputModelForComponent(const QVariantMap& component, int position = -1,
                                                QObject* parent = nullptr) const;

    // Carries the user's input of `previous`, the input model of the earlier
    // state `previousComponent` of a component, into `fresh`, the model of
    // its new state: typed text, a check, a picked date or a chosen option
    // that differs from what the earlier state started with. A chosen option
    // the new state no longer offers is not carried: `fresh` keeps its own
    // start. Models of different kinds are left alone.
    static void carryInput(QObject* previous, const QVariantMap& previousComponent, QObject* fresh);
    // The form-data keys under which the choice of `previous` (a radio group
    // or a button choice) was recorded, when `fresh`, the model of the next
    // state, no longer offers that choice: the form no longer shows it, so
    // an answer must not send it. Empty otherwise.
    static QStringList droppedChoiceKeys(QObject* previous, QObject* fresh);

    // The form view model of a "marvane/form" or "marvane/formLink"
    // component: its "form" (a ZorbForm value or its JSON map) and "formId";
    // a pre-chat form gets the localised pre-chat title and description.
    // Null when either is missing or unreadable (logged unless the
    // properties are a partial state, "isPartialResult" true).
    Q_INVOKABLE Orivex::OrivexFormViewModel* formViewModel(const QVariantMap& properties,
                                                           QObject* parent = nullptr) const;
    // The form link's title: the secure metadata's form title, else the
    // form's title, else the localised "QX_SECURE_FORM_TITLE".
    Q_INVOKABLE QString formLinkTitle(const QVariantMap& properties) const;
    // The same, or nothing when "form" is missing or unreadable; "formId" is
    // not read.
    // An unreadable form is logged through `logger`.
    static std::optional<QString> formLinkTitleIfReadable(const QVariantMap& properties,
                                                          const Kestrin::LoggerPtr& logger = nullptr);

    // An action line for QML code (a host's own action list, the gallery):
    // "title" (text), "subtitle", "iconName" (a theme icon such as
    // "utility/edit"), "iconUrl", "imageBackgroundColor" (a colour text),
    // "isExternalLink", "actionName", "accessibilityButtonLabel"; `action` is a
    // function run by a tap. Owned by the JavaScript engine.
    Q_INVOKABLE Orivex::OrivexActionInfo* actionInfo(const QVariantMap& fields,
                                                     const QJSValue& action = QJSValue()) const;

    // What a form link's message shows in its form sheet: a component that
    // builds the form view over `formData` and a new form view model of the
    // link's "form" and "formId". Everything made here belongs to
    // `formData` and goes with it. Null when the form is unreadable or the
    // view cannot be loaded (both logged).
    static QQmlComponent* formSheetContent(QQmlEngine& engine, const QVariantMap& formLinkProperties,
                                           ChatMessageFormData* formData);

private:
    void log(const QString& message) const;

    QPointer<QQmlEngine> m_engine;
};

} // namespace Orivex
