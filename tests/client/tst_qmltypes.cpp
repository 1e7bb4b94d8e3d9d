// The headless kit as QML sees it: every enum read by name after
// `import Orivex.Core`, typed child view models, and objects C++ holds (a
// conversation in a std::shared_ptr, view models) surviving QML's garbage
// collector after QML held them.

#include "ClientTestKit.h"

#include "client/OrivexQmlTypes.h"
#include "data/KestrinRecordInfoViewModel.h"
#include "data/OrivexActionInfo.h"
#include "data/OrivexRecordFetcher.h"
#include "data/OrivexRecordInfoViewModel.h"
#include "data/OrivexRecordLinkViewModel.h"

#include <QMetaEnum>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>

using namespace ClientTestKit;

namespace {

// Hands objects to QML the way that makes a QML engine take ownership of an
// object nobody claimed: as the return value of an invokable method.
class Handout : public QObject {
    Q_OBJECT

public:
    // Bare pointers: the list owns nothing, so the test that fills it keeps the objects alive
    // through its own handles.
    QList<QObject*> objects;

    // QList::value gives a null pointer for an index outside the list, so a wrong index from QML
    // reads as null and never past the end.
    Q_INVOKABLE QObject* object(int index) const { return objects.value(index); }
    Q_INVOKABLE int count() const { return int(objects.size()); }
};

// Evaluates `expression` in a component that imports the module.
QVariant evaluate(QQmlEngine& engine, const QString& expression, QString* error = nullptr) {
    // Declared before the object it creates, so that object is destroyed first.
    QQmlComponent component(&engine);
    // The expression becomes the binding of a var property, so a plain value, an enum key or an
    // instanceof test all pass through the same document. The URL names the document in error
    // messages; the text itself comes from setData.
    component.setData(
        (u"import QtQml\nimport Orivex.Core\nQtObject { property var value: "_s + expression + u" }\n"_s)
            .toUtf8(),
        QUrl(u"qrc:/tst_qmltypes/Eval.qml"_s));
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        // Filled only when the component can't be created. An expression that yields undefined
        // leaves the error as it was and comes back as an invalid QVariant, which callers use to
        // tell an unknown name from a real value.
        if (error)
            *error = component.errorString();
        return {};
    }
    return object->property("value");
}

// The collector deletes QObjects that QML owns through deleteLater, and processEvents alone may
// leave such events waiting. Sending the DeferredDelete events explicitly makes a wrong deletion
// happen here, before the caller looks at its objects.
void collectGarbage(QQmlEngine& engine) {
    engine.collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class TestQmlTypes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Registering twice checks that a repeated call does no harm: all the tests below then run on
    // types registered two times.
    void initTestCase() {
        registerOrivexCoreQmlTypes();
        registerOrivexCoreQmlTypes();
    }
    // Runs before each test function and each data row, so debug settings changed by one can't
    // leak into the next.
    void init() { OrivexDebugSettingsModel::current().resetToDefaults(); }

    void everyEnumReadsByName_data();
    void everyEnumReadsByName();
    void flagsCombineInQml();
    void childViewModelsAreTyped();
    void heldObjectsSurviveGarbageCollection();
    void objectTypesAreUncreatable_data();
    void objectTypesAreUncreatable();
};

void TestQmlTypes::everyEnumReadsByName_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("value");

    // Every key of every enum QML reads, taken from the meta-objects so a new
    // enum or key is covered without editing this table.
    const auto addEnums = [](const QMetaObject& meta, const QString& qmlType) {
        // Starting at enumeratorOffset leaves out enums inherited from a base class, so a key is
        // listed under the type that declares it.
        for (int e = meta.enumeratorOffset(); e < meta.enumeratorCount(); ++e) {
            const QMetaEnum metaEnum = meta.enumerator(e);
            for (int k = 0; k < metaEnum.keyCount(); ++k) {
                const QString key = QString::fromLatin1(metaEnum.key(k));
                // For a flag type, name() is the name of the flags and not of the single-bit enum,
                // which gives "Orivex.OrivexMessageChanges.Text" although C++ writes
                // OrivexMessagePart::Text.
                const QString expression = qmlType + u'.' + QString::fromLatin1(metaEnum.name()) + u'.' + key;
                QTest::newRow(qPrintable(expression)) << expression << metaEnum.value(k);
            }
        }
    };
    addEnums(Orivex::staticMetaObject, u"Orivex"_s);
    addEnums(OrivexRecordFetcher::staticMetaObject, u"OrivexRecordFetcher"_s);

    // The enums views read are all there.
    QStringList names;
    // The rows above come from the meta-object itself, so an enum that dropped out of it would
    // only make the table shorter without failing. This fixed list of names turns such a loss into
    // a failure.
    for (int e = 0; e < Orivex::staticMetaObject.enumeratorCount(); ++e)
        names.append(QString::fromLatin1(Orivex::staticMetaObject.enumerator(e).name()));
    for (const QString& expected :
         {u"OrivexConversationState"_s, u"OrivexMessageStateKind"_s, u"OrivexMessageChanges"_s,
          u"OrivexLoadingState"_s, u"OrivexAPIMode"_s, u"OrivexActionType"_s, u"StreamingStatus"_s,
          u"OrivexFeedbackTag"_s, u"OrivexRecordOption"_s, u"OrivexAccessMode"_s}) {
        QVERIFY2(names.contains(expected), qPrintable(expected));
    }
}

void TestQmlTypes::everyEnumReadsByName() {
    QFETCH(QString, expression);
    QFETCH(int, value);
    // The last dotted part is the key. QML resolves enum keys only when they begin with a capital,
    // so a lower-case key fails here with a clearer message than an undefined value would give.
    const QString key = expression.section(u'.', -1);
    QVERIFY2(key.at(0).isUpper(), qPrintable(key));

    QQmlEngine engine;
    QString error;
    const QVariant read = evaluate(engine, expression, &error);
    // Checked before the number because toInt() of an invalid QVariant is 0: a key whose value is
    // 0 would otherwise pass even if QML didn't know it.
    QVERIFY2(read.isValid(), qPrintable(error));
    QCOMPARE(read.toInt(), value);
}

void TestQmlTypes::flagsCombineInQml() {
    QQmlEngine engine;
    // The JavaScript operator works on plain numbers, so the result is compared as an int with the
    // same two bits combined in C++.
    const QVariant read =
        evaluate(engine, u"Orivex.OrivexMessageChanges.Text | Orivex.OrivexMessageChanges.StatusFlags"_s);
    QCOMPARE(read.toInt(),
             int(OrivexMessageChanges(OrivexMessagePart::Text | OrivexMessagePart::StatusFlags)));
    // Lower-case aliases of older code never reach QML.
    QVERIFY(!evaluate(engine, u"Orivex.OrivexConversationState.active"_s).isValid());
}

void TestQmlTypes::childViewModelsAreTyped() {
    const QMetaObject& meta = OrivexRecordInfoViewModel::staticMetaObject;
    for (const char* name : {"kestrinRecordInfoViewModel", "recordLinkViewModel"}) {
        const QMetaProperty property = meta.property(meta.indexOfProperty(name));
        QVERIFY2(property.isValid(), name);
        // The flag is set only for a pointer to a QObject type, which QML needs in order to look
        // into the child.
        QVERIFY2(property.metaType().flags().testFlag(QMetaType::PointerToQObject), name);
        // A property declared as plain QObject* would pass the check above; this one demands the
        // child's own class.
        QVERIFY2(property.metaType().metaObject() != &QObject::staticMetaObject, name);
    }

    // QML reads the child's own properties through the typed property.
    OrivexRecordInfoViewModel model(nullptr, nullptr, nullptr, true, 0);
    // Only the link child is set. The other child stays unset for the null check at the end.
    model.setRecordLinkViewModel(std::make_shared<OrivexRecordLinkViewModel>(u"001xx"_s, nullptr));
    QQmlEngine engine;
    // A context property stays owned by C++, and the model is declared before the engine, so it
    // outlives every binding that reads it.
    engine.rootContext()->setContextProperty(u"model"_s, &model);
    QString error;
    QCOMPARE(evaluate(engine, u"model.recordLinkViewModel.loadingState"_s, &error).toInt(),
             int(model.recordLinkViewModel()->loadingState()));
    // instanceof needs the type name to be registered in the module as well as the object to be of
    // that type.
    QCOMPARE(evaluate(engine, u"model.recordLinkViewModel instanceof OrivexRecordLinkViewModel"_s).toBool(),
             true);
    // Strict comparison: a property that didn't exist would read as undefined and fail, while an
    // unset child has to be a real null.
    QCOMPARE(evaluate(engine, u"model.kestrinRecordInfoViewModel === null"_s).toBool(), true);
}

void TestQmlTypes::heldObjectsSurviveGarbageCollection() {
    ClientHarness h;
    std::shared_ptr<OrivexConversation> conversation = h.start();
    // touch() later returns the conversation's state, which is compared with Active, so the start
    // has to be finished first.
    QVERIFY(waitForState(conversation, OrivexConversationState::Active));
    auto card = std::make_shared<KestrinRecordInfoViewModel>(
        u"001xx"_s, u"Acme"_s, u"Account"_s, u"Account"_s, std::nullopt, true, u"Acme"_s, std::nullopt,
        QColor(), nullptr, RecordActionInfos());
    auto link = std::make_shared<OrivexRecordLinkViewModel>(u"001xx"_s, nullptr);
    // Uses new because make_shared can't forward bare {} arguments, which have no type to deduce.
    const std::shared_ptr<OrivexActionInfo> action(
        new OrivexActionInfo(QUuid::createUuid(), u"Copy"_s, {}, {}, {}, {}, false, {}, {}, [] {}));

    Handout handout;
    // The conversation has to stay first: touch() reads conversationState from index 0.
    handout.objects = QList<QObject*>{conversation.get(), card.get(), link.get(), action.get()};
    // A QPointer turns null when its object is destroyed, so a deletion shows up as a failed check
    // and not as a read of freed memory.
    QList<QPointer<QObject>> watched;
    for (QObject* object : handout.objects)
        watched.append(object);

    {
        // The engine lives in a scope of its own so that its destruction, a second chance for QML
        // to delete what it owns, falls between the two rounds of checks.
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(u"handout"_s, &handout);
        QQmlComponent component(&engine);
        component.setData(QByteArrayLiteral("import QtQml\n"
                                            "import Orivex.Core\n"
                                            "QtObject {\n"
                                            "  property string seen\n"
                                            "  function touch() {\n"
                                            "    var names = []\n"
                                            "    for (var i = 0; i < handout.count(); ++i) {\n"
                                            "      var o = handout.object(i)\n"
                                            "      names.push(String(o))\n"
                                            "    }\n"
                                            "    seen = names.join(',')\n"
                                            "    return handout.object(0).conversationState\n"
                                            "  }\n"
                                            "}\n"),
                          QUrl(u"qrc:/tst_qmltypes/Holder.qml"_s));
        std::unique_ptr<QObject> holder(component.create());
        QVERIFY2(holder, qPrintable(component.errorString()));
        QVariant state;
        // A QML function without type annotations returns a QVariant, so the return argument must
        // be one too.
        QVERIFY(QMetaObject::invokeMethod(holder.get(), "touch", Q_RETURN_ARG(QVariant, state)));
        QCOMPARE(state.toInt(), int(OrivexConversationState::Active));
        QVERIFY(!holder->property("seen").toString().isEmpty());

        // QML drops every reference; its collector runs.
        holder.reset();
        // The second pass picks up whatever became unreachable only through the deletions of the
        // first.
        collectGarbage(engine);
        collectGarbage(engine);
        for (int i = 0; i < watched.size(); ++i)
            QVERIFY2(watched.at(i), qPrintable(u"object %1 was deleted by QML"_s.arg(i)));
    }

    // Still alive and usable in C++ after the engine is gone.
    for (int i = 0; i < watched.size(); ++i)
        QVERIFY2(watched.at(i), qPrintable(u"object %1 was deleted with the engine"_s.arg(i)));
    // A live pointer alone wouldn't show that the conversation still works, so one more utterance
    // is sent and its answer awaited: "still here" has to end the list as "You said: still here".
    awaitTask(conversation->sendUtterance(u"still here"_s, std::nullopt));
    QVERIFY(waitUntilIdle(conversation, h.service()));
    QCOMPARE(conversation->messageAt(conversation->messageCount() - 1).message.value_or(QString()),
             u"You said: still here"_s);
    QCOMPARE(card->recordTitle(), u"Acme"_s);
}

void TestQmlTypes::objectTypesAreUncreatable_data() {
    QTest::addColumn<QString>("type");
    for (const char* type : {"AgentConversation", "OrivexConversation", "OrivexClient", "OrivexVoice",
                             "OrivexRecordFetcher", "OrivexCitationsViewModel", "OrivexRecordInfoViewModel",
                             "KestrinRecordInfoViewModel", "OrivexRecordLinkViewModel", "OrivexActionInfo"})
        QTest::newRow(type) << QString::fromLatin1(type);
}

// Every object type is known to QML by name, and QML cannot make one.
void TestQmlTypes::objectTypesAreUncreatable() {
    QFETCH(QString, type);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData((u"import Orivex.Core\n"_s + type + u" {}\n"_s).toUtf8(),
                      QUrl(u"qrc:/tst_qmltypes/Make.qml"_s));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY(!object);
    // An unknown type would fail to create as well. Asking for the type's name in front of the
    // registered reason, as in "OrivexClient objects are made by the kit", proves that QML knows
    // the type and refuses it.
    QVERIFY2(component.errorString().contains(type + u" objects are made by the kit"_s),
             qPrintable(component.errorString()));
}

// Runs on a QCoreApplication, without a GUI. The moc output is included below because the Q_OBJECT
// classes are declared in this source file.
QTEST_GUILESS_MAIN(TestQmlTypes)
#include "tst_qmltypes.moc"
