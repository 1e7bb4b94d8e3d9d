// Uses Qt's keywords (signals, slots, emit) next to the kit's headers and
// links the client library from the installed package.

#include "client/OrivexClient.h"
#include "client/OrivexConfiguration.h"
#include "core/OrivexDebugSettingsModel.h"

#include <QCoreApplication>
#include <QObject>
#include <cstdio>

// Holds a signal and a slot of its own, so that one counter can show both a signal from the
// library and one emitted here arriving.
class HostSettingsWatcher : public QObject {
    Q_OBJECT
public:
    int changes = 0;

    void announce() { emit announced(); }

signals:
    void announced();

public slots:
    void countChange() { ++changes; }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    HostSettingsWatcher watcher;
    auto& settings = Orivex::OrivexDebugSettingsModel::current();
    QObject::connect(&settings, &Orivex::OrivexDebugSettingsModel::mockQuickTimeoutChanged, &watcher,
                     &HostSettingsWatcher::countChange);
    QObject::connect(&watcher, &HostSettingsWatcher::announced, &watcher, &HostSettingsWatcher::countChange);
    // Writing the negated value makes it a real change whatever the current setting is; setting an
    // equal value might emit nothing.
    settings.setMockQuickTimeout(!settings.mockQuickTimeout());
    watcher.announce();

    const auto info = Orivex::OrivexBotInfo::decode(QByteArrayLiteral("{\"botId\":\"bot-1\"}"));
    // The 2 is one settings change plus one announce(). No event loop runs in this program, so
    // both slots must have been called directly, inside the setter and the emit.
    if (watcher.changes != 2 || info.botId != QStringLiteral("bot-1")) {
        std::fprintf(stderr, "host: unexpected state (%d changes, bot %s)\n", watcher.changes,
                     qPrintable(info.botId));
        return 1;
    }
    std::printf("host: kit linked, %d changes seen\n", watcher.changes);
    return 0;
}

#include "main.moc"
