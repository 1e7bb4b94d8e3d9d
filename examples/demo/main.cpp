// A console host that replays recorded agent-service events through the
// in-process service and prints each answer as it grows. Needs no network and
// no display.

#include "agentservice/EventCoding.h"
#include "agentservice/InProcessOrivexService.h"
#include "agentservice/RecordedEvents.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QTextStream>
#include <QTimer>
#include <memory>

using namespace OrivexService;

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// The pieces of one answer, keyed by offset so that they join in stream order
// whatever order they arrive in.
struct AnswerText {
    QMap<qint64, QString> text;
    QMap<qint64, QString> typed;
    static QString joined(const QMap<qint64, QString>& pieces) {
        QString result;
        for (const QString& piece : pieces)
            result += piece;
        return result;
    }
};

QString compact(const QJsonValue& value) {
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}

class Printer {
public:
    void print(const OrivexEvent& event) {
        const QString tag = QStringLiteral("[%1] ").arg(event.originEventId);
        AnswerText& answer = m_answers[event.originEventId];
        const AbstractResponseMessage& message = event.message;
        if (const auto* progress = message.asProgressIndicator()) {
            out() << tag << "progress: " << progress->message << '\n';
        } else if (const auto* chunk = message.asTextChunk()) {
            answer.text.insert(chunk->offset, chunk->message);
            out() << tag << "text: " << AnswerText::joined(answer.text) << '\n';
        } else if (const auto* typed = message.asFlarionChunk()) {
            answer.typed.insert(typed->offset, typed->value.stringValue().value_or(QString()));
            out() << tag << "typed value (" << typed->flarionType.value_or(QStringLiteral("unknown type"))
                  << "): " << AnswerText::joined(answer.typed) << '\n';
        } else if (const auto* inform = message.asInform()) {
            out() << tag << "message: " << inform->message << '\n';
            for (const auto& result : inform->result.value_or(QList<SourceTypeMessage>{}))
                out() << tag << "result " << result.type << ": " << compact(result.value.json()) << '\n';
        } else if (message.is<EndOfTurnMessage>()) {
            out() << tag << "end of turn\n";
            ++m_turns;
        } else {
            out() << tag << message.type() << ": " << message.message().value_or(QString()) << '\n';
        }
        out().flush();
    }
    int turns() const { return m_turns; }

private:
    QMap<QString, AnswerText> m_answers;
    int m_turns = 0;
};

// A file path when one exists, else the name of a bundled recording.
QString recordingPath(const QString& nameOrPath) {
    if (QFileInfo::exists(nameOrPath))
        return nameOrPath;
    return bundledRecordingPath(nameOrPath);
}

QList<OrivexEvent> readRecording(const QString& nameOrPath) {
    const QString path = recordingPath(nameOrPath);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw OrivexError(OrivexError::Kind::InvalidResponse,
                          QStringLiteral("No recording named or found at \"%1\".").arg(nameOrPath));
    return decodeEvents(file.readAll());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orivex_demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Replays recorded agent-service events through the in-process service and prints the answers as they grow."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("recordings"),
                                 QStringLiteral("Bundled recording names or JSON files (default: Message FlarionChunk)."),
                                 QStringLiteral("[recordings...]"));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Milliseconds between events (default 40)."),
                                   QStringLiteral("ms"), QStringLiteral("40"));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("Lists the bundled recordings."));
    parser.addOption(delay);
    parser.addOption(list);
    parser.process(app);

    if (parser.isSet(list)) {
        for (const QString& name : bundledRecordingNames())
            out() << name << '\n';
        return 0;
    }

    QStringList names = parser.positionalArguments();
    if (names.isEmpty())
        names = {QStringLiteral("Message"), QStringLiteral("FlarionChunk")};

    QList<QList<OrivexEvent>> recordings;
    try {
        for (const QString& name : std::as_const(names))
            recordings.append(readRecording(name));
    } catch (const Kestrin::Error& error) {
        err() << error.localizedDescription() << '\n';
        return 1;
    }

    auto service = std::make_shared<InProcessOrivexService>(QStringLiteral("demo-agent"));
    service->setEventDelay(parser.value(delay).toInt());
    service->setRequiresSession(false);

    Printer printer;
    qsizetype expected = 0;
    qsizetype received = 0;
    int exitCode = 0;
    QObject context;
    auto subscription = service->eventPublisher()->subscribe(
        &context,
        [&](const OrivexEvent& event) {
            printer.print(event);
            if (++received == expected)
                QCoreApplication::exit(exitCode);
        },
        [&](const OrivexError& error) {
            err() << "The event stream failed: " << error.localizedDescription() << '\n';
            QCoreApplication::exit(1);
        });

    for (qsizetype i = 0; i < recordings.size(); ++i) {
        out() << "Replaying " << names[i] << " (" << recordings[i].size() << " events)\n";
        expected += recordings[i].size();
        service->replay(recordings[i]);
    }
    out().flush();
    if (expected == 0)
        return 0;

    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &app, [] {
        err() << "Timed out before every event was replayed.\n";
        QCoreApplication::exit(2);
    });
    watchdog.start(60000);

    const int result = QCoreApplication::exec();
    if (result == 0)
        out() << "Done: " << printer.turns() << " answer(s), " << received << " event(s).\n";
    return result;
}
