// Where the kit's log lines go: with no host logger, to the subsystem's Qt
// logging category, filtered by QT_LOGGING_RULES; with a host logger, all of
// them to the host and none to Qt.

#include "logging/Logger.h"

#include <QCoreApplication>
#include <QTest>

using namespace Qt::StringLiterals;
using Kestrin::LogLevel;

namespace {

// The category is copied into a QString because the message context hands it over as a bare char
// pointer, which the list should not depend on after the handler returns.
struct Captured {
    QString category;
    QtMsgType type;
    QString message;
};

// A Qt message handler is a plain function pointer and cannot carry state, so it finds the list of
// the current Capture here. Null means that no Capture is alive, and capture() then drops the
// message.
QList<Captured>* g_captured = nullptr;

// Nothing is passed on to the previous handler, so captured lines do not show in the test output.
// Messages of every category are recorded, so a stray qWarning() during a capture ends up in the
// list and upsets the exact comparisons below.
void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_captured)
        g_captured->append({QString::fromUtf8(context.category), type, message});
}

// Installs the capturing handler for its lifetime.
class Capture {
public:
    // The list is published before the handler is installed, so the first message already finds
    // it.
    Capture() {
        g_captured = &lines;
        m_previous = qInstallMessageHandler(capture);
    }
    // Undone in the reverse order of the constructor. Captures must not overlap: the inner one
    // would set g_captured to null on its way out, and the outer one would record nothing more.
    ~Capture() {
        qInstallMessageHandler(m_previous);
        g_captured = nullptr;
    }
    // Joins category and message with a space, for example "orivex.data data debug". The message
    // type is left out; levelsMapToQtMessageTypes reads it from lines instead.
    QStringList texts() const {
        QStringList result;
        for (const Captured& line : lines)
            result.append(line.category + u' ' + line.message);
        return result;
    }
    QList<Captured> lines;

private:
    QtMessageHandler m_previous = nullptr;
};

} // namespace

class TestLogging : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void categoriesAreTheSubsystems_data();
    void categoriesAreTheSubsystems();
    void withoutHostLoggerTheRulesDecide();
    void hostLoggerReceivesEveryLine();
    void levelsMapToQtMessageTypes();
};

// Each category travels as the integer value of its address, since QLoggingCategory cannot be
// copied into a column. The test casts it back to a pointer, so the objects must outlive the data
// function. Comparing addresses also proves identity, where comparing names would not.
void TestLogging::categoriesAreTheSubsystems_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<quintptr>("category");
    QTest::newRow("core") << u"orivex.core"_s << quintptr(&lcOrivexCore());
    QTest::newRow("data") << u"orivex.data"_s << quintptr(&lcOrivexData());
    QTest::newRow("typemapping") << u"orivex.typemapping"_s << quintptr(&lcOrivexTypeMapping());
    QTest::newRow("engine") << u"orivex.engine"_s << quintptr(&lcOrivexEngine());
    QTest::newRow("client") << u"orivex.client"_s << quintptr(&lcOrivexClient());
    QTest::newRow("service") << u"orivex.service"_s << quintptr(&lcOrivexService());
    QTest::newRow("messages") << u"orivex.messages"_s << quintptr(&lcOrivexMessages());
    QTest::newRow("container") << u"orivex.container"_s << quintptr(&lcOrivexContainer());
}

void TestLogging::categoriesAreTheSubsystems() {
    QFETCH(QString, name);
    QFETCH(quintptr, category);
    QCOMPARE(QString::fromUtf8(reinterpret_cast<const QLoggingCategory*>(category)->categoryName()), name);
    // A line logged by name lands in the same category object.
    QCOMPARE(quintptr(&Kestrin::categoryNamed(name.toUtf8().constData())), category);
}

void TestLogging::withoutHostLoggerTheRulesDecide() {
    // main() set QT_LOGGING_RULES to "orivex.data=true" before the
    // application started.
    Capture captured;
    // Of these eight lines five get through: both data lines, because the rule switches on every
    // type of that category, and the warnings and errors of the others. Debug and info lines
    // without a rule are dropped.
    Kestrin::log(nullptr, LogLevel::debug, u"data debug"_s, lcOrivexData());
    Kestrin::log(nullptr, LogLevel::info, u"data info"_s, lcOrivexData());
    Kestrin::log(nullptr, LogLevel::debug, u"engine debug"_s, lcOrivexEngine());
    Kestrin::log(nullptr, LogLevel::info, u"engine info"_s, lcOrivexEngine());
    Kestrin::log(nullptr, LogLevel::warning, u"engine warning"_s, lcOrivexEngine());
    // From here the category is given by name. The name "orivex.custom" belongs to none of the
    // category functions in the table above, yet it is filtered in the same way.
    Kestrin::log(nullptr, LogLevel::error, u"client error"_s, "orivex.client");
    Kestrin::log(nullptr, LogLevel::info, u"custom info"_s, "orivex.custom");
    Kestrin::log(nullptr, LogLevel::warning, u"custom warning"_s, "orivex.custom");
    QCOMPARE(captured.texts(),
             (QStringList{u"orivex.data data debug"_s, u"orivex.data data info"_s,
                          u"orivex.engine engine warning"_s, u"orivex.client client error"_s,
                          u"orivex.custom custom warning"_s}));
    // logs() answers as the lines above went.
    QVERIFY(Kestrin::logs(nullptr, LogLevel::debug, lcOrivexData()));
    QVERIFY(!Kestrin::logs(nullptr, LogLevel::debug, lcOrivexEngine()));
    QVERIFY(!Kestrin::logs(nullptr, LogLevel::info, lcOrivexEngine()));
    QVERIFY(Kestrin::logs(nullptr, LogLevel::warning, lcOrivexEngine()));
    QVERIFY(Kestrin::logs(nullptr, LogLevel::error, lcOrivexClient()));

    // Rules set at run time apply the same way.
    captured.lines.clear();
    // The rule names the info type alone, so debug stays off for the same category.
    QLoggingCategory::setFilterRules(u"orivex.engine.info=true"_s);
    Kestrin::log(nullptr, LogLevel::info, u"engine info"_s, lcOrivexEngine());
    Kestrin::log(nullptr, LogLevel::debug, u"engine debug"_s, lcOrivexEngine());
    QVERIFY(Kestrin::logs(nullptr, LogLevel::info, lcOrivexEngine()));
    QVERIFY(!Kestrin::logs(nullptr, LogLevel::debug, lcOrivexEngine()));
    // Categories are global to the process, so the rule is taken back before the comparison, which
    // leaves the function when it fails. Rules from the environment are held apart and stay in
    // force.
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(captured.texts(), (QStringList{u"orivex.engine engine info"_s}));
}

void TestLogging::hostLoggerReceivesEveryLine() {
    Capture captured;
    const auto host = std::make_shared<Kestrin::MemoryLogger>();
    // The previous test shows that this category drops debug lines without a host logger; with
    // one, the filter rules have no say.
    QVERIFY(Kestrin::logs(host, LogLevel::debug, lcOrivexEngine()));
    Kestrin::log(host, LogLevel::debug, u"engine debug"_s, lcOrivexEngine());
    Kestrin::log(host, LogLevel::info, u"typemapping info"_s, lcOrivexTypeMapping());
    Kestrin::log(host, LogLevel::error, u"client error"_s, "orivex.client");
    QCOMPARE(host->lines().size(), 3);
    QCOMPARE(host->lines().at(0).category, u"orivex.engine"_s);
    QCOMPARE(host->lines().at(0).level, LogLevel::debug);
    QCOMPARE(host->lines().at(1).category, u"orivex.typemapping"_s);
    QCOMPARE(host->lines().at(2).message, u"client error"_s);
    // The host's logger replaces Qt's output.
    QVERIFY2(captured.lines.isEmpty(), qPrintable(captured.texts().join(u'\n')));
}

void TestLogging::levelsMapToQtMessageTypes() {
    Capture captured;
    // Without this rule the debug and info lines would be filtered out and the list would hold
    // fewer than five entries.
    QLoggingCategory::setFilterRules(u"orivex.core=true"_s);
    Kestrin::log(nullptr, LogLevel::debug, u"d"_s, lcOrivexCore());
    Kestrin::log(nullptr, LogLevel::info, u"i"_s, lcOrivexCore());
    Kestrin::log(nullptr, LogLevel::warning, u"w"_s, lcOrivexCore());
    Kestrin::log(nullptr, LogLevel::error, u"e"_s, lcOrivexCore());
    Kestrin::QtCategoryLogger().log(u"q"_s, LogLevel::warning, "orivex.core");
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(captured.lines.size(), 5);
    // One entry for each call above, in order. An error becomes QtCriticalMsg and not QtFatalMsg,
    // which would end the process. The last entry belongs to the line sent through
    // QtCategoryLogger directly.
    const QList<QtMsgType> expected{QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg, QtWarningMsg};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(captured.lines.at(i).type, expected.at(i));
        QCOMPARE(captured.lines.at(i).category, u"orivex.core"_s);
    }
}

// Written out instead of using a QTEST macro, because the variable has to be set before the
// application object exists. The result of qExec becomes the exit code, so a failed test makes the
// process fail.
int main(int argc, char** argv) {
    // Read by Qt when the application starts.
    qputenv("QT_LOGGING_RULES", "orivex.data=true");
    QCoreApplication app(argc, argv);
    TestLogging test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logging.moc"
