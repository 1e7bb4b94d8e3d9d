// The conversation's change notices are enough for a list model: a small
// model that mirrors the conversation only through the notices (its own row
// count, its own copy of each row, updated by the parts named) stays equal to
// the conversation after every notice, while the in-process agent service
// streams answers, turns a progress line into the answer and the conversation
// resets. QAbstractItemModelTester checks the model's side of the contract.

#include "ClientTestKit.h"

#include <QAbstractItemModelTester>
#include <QAbstractListModel>
#include <QSignalSpy>
#include <QTest>

using namespace ClientTestKit;

namespace {

// The values start above Qt::UserRole so they cannot clash with Qt's own roles. IdRole has no
// matching message part: an id change comes through messageIdReplaced, not through messageChanged.
enum Role {
    IdRole = Qt::UserRole + 1,
    TextRole,
    StateRole,
    ComponentsRole,
    ActionsRole,
    PropertiesRole,
    StatusFlagsRole,
};

// Tests each flag in turn, so the roles come out in a fixed order: Text and State together give
// {TextRole, StateRole}. No flags give an empty list, which Qt reads in dataChanged as "any role
// may have changed".
QList<int> rolesOf(OrivexMessageChanges parts) {
    QList<int> roles;
    if (parts & OrivexMessagePart::Text)
        roles.append(TextRole);
    if (parts & OrivexMessagePart::State)
        roles.append(StateRole);
    if (parts & OrivexMessagePart::Components)
        roles.append(ComponentsRole);
    if (parts & OrivexMessagePart::Actions)
        roles.append(ActionsRole);
    if (parts & OrivexMessagePart::Properties)
        roles.append(PropertiesRole);
    if (parts & OrivexMessagePart::StatusFlags)
        roles.append(StatusFlagsRole);
    return roles;
}

// Copies into `row` only the parts named; what it does not copy stays stale,
// so a part the conversation fails to name shows up as a difference.
void copyParts(OrivexMessage& row, const OrivexMessage& source, OrivexMessageChanges parts) {
    if (parts & OrivexMessagePart::Text)
        row.message = source.message;
    if (parts & OrivexMessagePart::State)
        row.state = source.state;
    if (parts & OrivexMessagePart::Components)
        row.components = source.components;
    if (parts & OrivexMessagePart::Actions)
        row.actions = source.actions;
    if (parts & OrivexMessagePart::Properties)
        row.properties = source.properties;
    // Three booleans travel under the one StatusFlags part, so they are copied together, and
    // StatusFlagsRole likewise returns them as one list.
    if (parts & OrivexMessagePart::StatusFlags) {
        row.isUserMessage = source.isUserMessage;
        row.isWelcomeMessage = source.isWelcomeMessage;
        row.shouldShowChatStatus = source.shouldShowChatStatus;
    }
}

// A list model that learns about the conversation only from its notices and
// reads one row at a time.
class MirrorModel : public QAbstractListModel {
public:
    // The model starts with no rows and does not read what the conversation already holds, so it
    // has to be attached before the first message or its rows would be out of step from the start.
    // The conversation is not owned and must outlive the model's reads.
    explicit MirrorModel(OrivexConversation* conversation)
        : m_conversation(conversation) {
        // The handler reads the new row back from the conversation, so the row must already be in
        // place there when the notice is sent. The local insert sits between beginInsertRows and
        // endInsertRows, as QAbstractItemModel requires.
        connect(conversation, &OrivexConversation::messageInserted, this, [this](int row) {
            beginInsertRows({}, row, row);
            m_rows.insert(row, m_conversation->messageAt(row));
            endInsertRows();
        });
        // The copy comes before dataChanged, so a listener that calls data() from the signal reads
        // the new values. The row itself is not announced as inserted or moved; it must already
        // exist in m_rows.
        connect(conversation, &OrivexConversation::messageChanged, this,
                [this](int row, OrivexMessageChanges parts) {
                    copyParts(m_rows[row], m_conversation->messageAt(row), parts);
                    Q_EMIT dataChanged(index(row), index(row), rolesOf(parts));
                });
        // A replaced id names no parts, so the whole row is copied again and dataChanged goes out
        // without roles, meaning all of them.
        connect(conversation, &OrivexConversation::messageIdReplaced, this,
                [this](int row, const QString& oldId, const QString& newId) {
                    replacedIds.append(oldId + u"->"_s + newId);
                    // Has to run before the row is overwritten: it compares the announced old id
                    // with the one the mirror still holds, and keeps the row number if they
                    // differ.
                    if (m_rows.at(row).responseId != oldId)
                        staleReplacements.append(row);
                    m_rows[row] = m_conversation->messageAt(row);
                    Q_EMIT dataChanged(index(row), index(row));
                });
        // Rebuilds from whatever the conversation holds at the moment of the notice rather than
        // assuming it is empty, so a reset that leaves messages behind would still be mirrored.
        connect(conversation, &OrivexConversation::messagesReset, this, [this] {
            beginResetModel();
            m_rows.clear();
            for (qsizetype row = 0; row < m_conversation->messageCount(); ++row)
                m_rows.append(m_conversation->messageAt(row));
            endResetModel();
        });
    }

    // A valid parent means a child of a list row, and a flat list has none. The count comes from
    // the model's own rows, not from the conversation, so a missed insert shows up in the audit.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    // Reads only the mirrored copy, never the conversation. checkIndex turns away invalid indexes
    // and those out of range or belonging to another model before the row is looked up.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        const OrivexMessage& message = m_rows.at(index.row());
        switch (role) {
        case IdRole:
            return message.responseId;
        case Qt::DisplayRole:
        case TextRole:
            // A message without text reads as an empty string here; sameMessage still tells the
            // two apart, because it compares the optionals themselves.
            return message.message.value_or(QString());
        case StateRole:
            return debugString(message.state);
        case ComponentsRole:
            return message.definitions();
        // Only the number of actions is exposed, so two different lists of equal length look the
        // same through this role. The audit compares the full lists through rows() instead.
        case ActionsRole:
            return int(message.actions.size());
        case PropertiesRole:
            return message.properties;
        case StatusFlagsRole:
            return QVariantList{message.isUserMessage, message.isWelcomeMessage,
                                message.shouldShowChatStatus};
        default:
            return {};
        }
    }

    QHash<int, QByteArray> roleNames() const override {
        return {{IdRole, "responseId"},          {TextRole, "text"},       {StateRole, "state"},
                {ComponentsRole, "components"},  {ActionsRole, "actions"}, {PropertiesRole, "properties"},
                {StatusFlagsRole, "statusFlags"}};
    }

    // Gives the audit the whole copies, including detail that data() reduces, such as the actions
    // and the absent text.
    const QList<OrivexMessage>& rows() const { return m_rows; }

    // One entry for each messageIdReplaced, in order of arrival and written as "old->new", for
    // example "progress-1->answer-1".
    QStringList replacedIds;
    // Rows where the mirror's id was not the announced old id; empty as long as each replacement
    // follows on from the last known id.
    QList<int> staleReplacements;

private:
    // Not owned. In Fixture the shared pointer is declared before the model, so it is released
    // after the model is gone.
    OrivexConversation* m_conversation;
    QList<OrivexMessage> m_rows;
};

// Everything but the timestamp, which no notice covers.
bool sameMessage(const OrivexMessage& a, const OrivexMessage& b) {
    return a.responseId == b.responseId && a.message == b.message && a.state == b.state &&
           a.properties == b.properties && a.components == b.components && a.actions == b.actions &&
           a.isUserMessage == b.isUserMessage && a.isWelcomeMessage == b.isWelcomeMessage &&
           a.shouldShowChatStatus == b.shouldShowChatStatus;
}

// Compares the model with the conversation after every notice (connected
// after the model, so it runs once the model has handled the notice) and
// records each dataChanged.
class Auditor : public QObject {
public:
    // One line for each difference, starting with the number of the notice after which it was
    // found, so the first entry points to the earliest notice that went wrong.
    QStringList mismatches;
    int notices = 0;
    // One dataChanged from the model. Equal first and last mean a single row; empty roles come
    // from an id replacement, which names none.
    struct Change {
        int first;
        int last;
        QList<int> roles;
    };
    QList<Change> changes;

    Auditor(OrivexConversation* conversation, MirrorModel* model)
        : m_conversation(conversation)
        , m_model(model) {
        // One lambda serves all four signals, since Qt lets a slot take fewer arguments than the
        // signal carries.
        const auto audit = [this] { check(); };
        connect(conversation, &OrivexConversation::messageInserted, this, audit);
        connect(conversation, &OrivexConversation::messageChanged, this, audit);
        connect(conversation, &OrivexConversation::messageIdReplaced, this, audit);
        connect(conversation, &OrivexConversation::messagesReset, this, audit);
        // The model emits dataChanged while it is still handling a notice, so the change is
        // recorded before check() runs for that same notice.
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                    changes.append({first.row(), last.row(), roles});
                });
    }

    // Compares the two sides row by row against one snapshot of the conversation, and adds to
    // mismatches instead of failing at once, so the tests can print all differences together.
    void check() {
        ++notices;
        const QString at = u"notice "_s + QString::number(notices) + u": "_s;
        // Ends the audit of this notice when the counts differ: the loop below reads the model at
        // each of the conversation's rows and would run past the end of a shorter model.
        if (m_model->rowCount() != m_conversation->messageCount()) {
            mismatches.append(
                at + u"row count %1 != %2"_s.arg(m_model->rowCount()).arg(m_conversation->messageCount()));
            return;
        }
        const QList<OrivexMessage> truth = m_conversation->messages();
        for (int row = 0; row < truth.size(); ++row) {
            if (!sameMessage(m_model->rows().at(row), truth.at(row)))
                mismatches.append(at + u"row "_s + QString::number(row) + u" differs"_s);
            // Also holds the conversation to itself: reading one row must give the same message as
            // reading the full list.
            if (!sameMessage(m_conversation->messageAt(row), truth.at(row)))
                mismatches.append(at + u"messageAt("_s + QString::number(row) + u") differs"_s);
            // An id shared by two rows reads as the first of them, so a smaller row is accepted.
            // If rows 0 and 1 share an id, the lookup for row 1 gives 0; a result above the row
            // would mean an earlier holder was missed.
            if (m_conversation->rowOfMessage(truth.at(row).responseId) > row)
                mismatches.append(at + u"rowOfMessage of row "_s + QString::number(row));
        }
    }

private:
    OrivexConversation* m_conversation;
    MirrorModel* m_model;
};

// One fixture: a conversation on the in-process service with the model and
// its tester attached before any message exists.
struct Fixture {
    // Members are built in this order and destroyed in reverse, and the order matters: the harness
    // starts the conversation, the model needs the conversation, and the auditor must connect
    // after the model. Putting the auditor above the model would audit each notice before the
    // model had handled it.
    ClientHarness h;
    QSharedPointer<OrivexConversation> conversation = h.start();
    MirrorModel model{conversation.get()};
    // In QtTest mode a broken model contract is reported as a failure of the running test.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    Auditor auditor{conversation.get(), &model};

    // Each test calls this before sending anything, and then idle() after each utterance, so that
    // the streamed events have been applied before rows are compared.
    bool ready() { return waitForState(conversation, OrivexConversationState::Active); }
    bool idle() { return waitUntilIdle(conversation, h.service()); }
};

// The origin, not the id inside the message, becomes the row's response id: the progress test
// sends messages "pi-1" and "m-1" and finds its rows under "progress-1" and "answer-1".
OrivexEvent eventWithOrigin(const QString& origin, qint64 offset, const AbstractResponseMessage& message) {
    return OrivexEvent(nowMilliseconds(), origin, u"trace"_s, offset, message);
}

} // namespace

// Qt Test runs each private slot as a test. Q_OBJECT in a .cpp file needs the .moc include at the
// end of the file.
class TestConversationNotices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, so debug settings changed in one test do not carry over into
    // the next.
    void init() { OrivexDebugSettingsModel::current().resetToDefaults(); }

    void streamedAnswerChangesOnlyItsRow();
    void progressLineBecomesTheAnswer();
    void userMessageTakesTheServiceId();
    void resetEmptiesTheModel();
    void readsByRowAndById();
};

void TestConversationNotices::streamedAnswerChangesOnlyItsRow() {
    Fixture f;
    QVERIFY(f.ready());
    const auto service = f.h.service();
    InProcessOrivexService::TextAnswerOptions options;
    // The first answer has 26 characters, well over one chunk of 5, so its row has to be changed
    // several times.
    options.chunkLength = 5;
    service->queueAnswer(InProcessOrivexService::textAnswer(u"The weather is fine today."_s, options));
    service->queueAnswer(InProcessOrivexService::textAnswer(u"Second answer, streamed too."_s, options));

    awaitTask(f.conversation->sendUtterance(u"weather?"_s, std::nullopt));
    QVERIFY(f.idle());
    // Marks where the first turn ends in the list of changes. It must be read after idle() and
    // before the second utterance, or changes of the two turns would mix.
    const int changesOfFirstTurn = int(f.auditor.changes.size());
    awaitTask(f.conversation->sendUtterance(u"again"_s, std::nullopt));
    QVERIFY(f.idle());

    QVERIFY2(f.auditor.mismatches.isEmpty(), qPrintable(f.auditor.mismatches.join(u'\n')));
    QCOMPARE(texts(f.conversation->messages()),
             (QStringList{u"user:weather?"_s, u"agent:The weather is fine today."_s, u"user:again"_s,
                          u"agent:Second answer, streamed too."_s}));
    QCOMPARE(f.model.rowCount(), 4);

    // The streamed chunks and the final answer changed their own row in
    // place: one row per dataChanged, with the roles of the parts that
    // changed and never more than the text, state, component and property
    // roles a text answer touches.
    QVERIFY(changesOfFirstTurn >= 3);
    // ActionsRole is left out because a text answer brings no actions, so a notice that named them
    // would fail here.
    const QList<int> streamedRoles{TextRole, StateRole, ComponentsRole, PropertiesRole, StatusFlagsRole};
    for (int i = 0; i < f.auditor.changes.size(); ++i) {
        const auto& change = f.auditor.changes.at(i);
        QCOMPARE(change.first, change.last);
        // The rows are user 0, agent 1, user 2, agent 3. Changes with an index below
        // changesOfFirstTurn must therefore hit row 1, and the later ones row 3.
        QCOMPARE(change.first, i < changesOfFirstTurn ? 1 : 3);
        // An empty list would tell a view to refresh everything, which would hide a notice that
        // failed to say what changed.
        QVERIFY(!change.roles.isEmpty());
        for (int role : change.roles)
            QVERIFY2(streamedRoles.contains(role), qPrintable(QString::number(role)));
    }
    // A chunk changes the text; the final inform ends the stream.
    QVERIFY(std::any_of(f.auditor.changes.cbegin(), f.auditor.changes.cend(),
                        [](const Auditor::Change& c) { return c.roles.contains(TextRole); }));
    QVERIFY(f.auditor.changes.last().roles.contains(StateRole));
    // A plain streamed answer keeps one id from its first chunk to the final inform.
    QVERIFY(f.model.replacedIds.isEmpty());
}

void TestConversationNotices::progressLineBecomesTheAnswer() {
    Fixture f;
    QVERIFY(f.ready());
    const auto service = f.h.service();
    // The two progress events share an origin, so the second rewrites the row of the first. The
    // first chunk from "answer-1" then takes over that same row under a new id, and the later
    // chunk and the inform go on filling it.
    service->queueAnswer(InProcessOrivexService::eventsAnswer(
        {eventWithOrigin(u"progress-1"_s, 0, ProgressIndicatorMessage{u"pi-1"_s, u"Looking it up"_s}),
         eventWithOrigin(u"progress-1"_s, 1, ProgressIndicatorMessage{u"pi-2"_s, u"Almost there"_s}),
         eventWithOrigin(u"answer-1"_s, 2, TextChunkMessage{u"m-1"_s, u"Found "_s, 2}),
         eventWithOrigin(u"answer-1"_s, 3, TextChunkMessage{u"m-1"_s, u"it."_s, 3}),
         eventWithOrigin(u"answer-1"_s, 4, inform(u"Found it."_s, u"m-1"_s)),
         eventWithOrigin(u"end-1"_s, 5, EndOfTurnMessage{u"eot-1"_s, std::nullopt})},
        true));

    awaitTask(f.conversation->sendUtterance(u"find it"_s, std::nullopt));
    QVERIFY(f.idle());

    QVERIFY2(f.auditor.mismatches.isEmpty(), qPrintable(f.auditor.mismatches.join(u'\n')));
    // Two rows, not three: the progress line leaves no row of its own once the answer has taken
    // its place.
    QCOMPARE(texts(f.conversation->messages()), (QStringList{u"user:find it"_s, u"agent:Found it."_s}));
    QCOMPARE(f.model.replacedIds, (QStringList{u"progress-1->answer-1"_s}));
    QVERIFY(f.model.staleReplacements.isEmpty());
    // The old id must stop resolving, or a late lookup by it would land on the answer.
    QCOMPARE(f.conversation->rowOfMessage(u"progress-1"_s), -1);
    QCOMPARE(f.conversation->rowOfMessage(u"answer-1"_s), 1);
    // The second progress text changed the progress row in place.
    QVERIFY(std::any_of(f.auditor.changes.cbegin(), f.auditor.changes.cend(), [](const Auditor::Change& c) {
        // Both roles must come in a single notice for row 1; two separate notices would not
        // satisfy this.
        return c.first == 1 && c.roles.contains(TextRole) && c.roles.contains(StateRole);
    }));
    for (const auto& change : f.auditor.changes)
        QCOMPARE(change.first, change.last);
}

void TestConversationNotices::userMessageTakesTheServiceId() {
    Fixture f;
    QVERIFY(f.ready());
    // No answer is queued, so the service replies by itself. That reply is row 1, whose id is
    // borrowed further down.
    awaitTask(f.conversation->sendUtterance(u"hi"_s, std::nullopt));
    QVERIFY(f.idle());
    const QString localId = f.conversation->messageAt(0).responseId;
    // Attached after the turn has ended, so it counts only the replacements made by the calls
    // below.
    QSignalSpy replaced(f.conversation.get(), &OrivexConversation::messageIdReplaced);

    f.conversation->updateLatestUserMessageResponseId(u"server-7"_s);

    QCOMPARE(replaced.size(), 1);
    QCOMPARE(replaced.first().at(0).toInt(), 0);
    QCOMPARE(replaced.first().at(1).toString(), localId);
    QCOMPARE(replaced.first().at(2).toString(), u"server-7"_s);
    QCOMPARE(f.conversation->rowOfMessage(u"server-7"_s), 0);
    QCOMPARE(f.conversation->rowOfMessage(localId), -1);
    QCOMPARE(f.model.data(f.model.index(0), IdRole).toString(), u"server-7"_s);

    // Two rows briefly share an id: the id reads as the first of them, and
    // as the other once the first lets go of it.
    const QString answerId = f.conversation->messageAt(1).responseId;
    // Row 0 now carries the id of the answer in row 1, the case in which an index from id to row
    // could lose one of its two holders.
    f.conversation->updateLatestUserMessageResponseId(answerId);
    QCOMPARE(f.conversation->rowOfMessage(answerId), 0);
    QCOMPARE(f.conversation->rowOfMessage(u"server-7"_s), -1);
    // Once row 0 moves on, the answer's id must lead to row 1 again; simply dropping the id from
    // an index would give -1 here.
    f.conversation->updateLatestUserMessageResponseId(u"server-8"_s);
    QCOMPARE(f.conversation->rowOfMessage(answerId), 1);
    QCOMPARE(f.conversation->rowOfMessage(u"server-8"_s), 0);
    // One notice for each call: local id to "server-7", then to the answer's id, then to
    // "server-8".
    QCOMPARE(replaced.size(), 3);
    QVERIFY2(f.auditor.mismatches.isEmpty(), qPrintable(f.auditor.mismatches.join(u'\n')));
}

void TestConversationNotices::resetEmptiesTheModel() {
    Fixture f;
    QVERIFY(f.ready());
    awaitTask(f.conversation->sendUtterance(u"before reset"_s, std::nullopt));
    QVERIFY(f.idle());
    QCOMPARE(f.model.rowCount(), 2);
    // Kept now because the row is gone after the reset, and the old id is needed to show that it
    // no longer resolves.
    const QString answerId = f.conversation->messageAt(1).responseId;
    QSignalSpy modelReset(&f.model, &QAbstractItemModel::modelReset);

    awaitTask(f.conversation->reset());
    QVERIFY(waitForState(f.conversation, OrivexConversationState::Active));
    // The whole restart must reach the model as one reset, not as several.
    QCOMPARE(modelReset.size(), 1);
    QCOMPARE(f.conversation->rowOfMessage(answerId), -1);

    awaitTask(f.conversation->sendUtterance(u"after reset"_s, std::nullopt));
    QVERIFY(f.idle());
    QVERIFY2(f.auditor.mismatches.isEmpty(), qPrintable(f.auditor.mismatches.join(u'\n')));
    // Compared with the conversation's own count, so the test assumes no fixed number of rows
    // after the restart.
    QCOMPARE(f.model.rowCount(), f.conversation->messageCount());
    QCOMPARE(f.model.data(f.model.index(f.model.rowCount() - 1), TextRole).toString(),
             u"You said: after reset"_s);
}

void TestConversationNotices::readsByRowAndById() {
    Fixture f;
    QVERIFY(f.ready());
    // Sets only the id, text and state; all other fields keep their defaults.
    const auto message = [](const QString& id, const QString& text, OrivexMessageState state) {
        OrivexMessage m;
        m.responseId = id;
        m.message = text;
        m.state = state;
        return m;
    };
    // Messages go straight into the conversation without passing through the service. Each new id
    // adds a row at the end, so "id-7" lands in row 7.
    for (int i = 0; i < 50; ++i)
        f.conversation->applyAgentMessage(
            message(u"id-"_s + QString::number(i), u"text"_s, OrivexMessageState::finished()));
    QCOMPARE(f.conversation->messageCount(), 50);
    for (int i = 0; i < 50; ++i) {
        QCOMPARE(f.conversation->rowOfMessage(u"id-"_s + QString::number(i)), i);
        QCOMPARE(f.conversation->messageAt(i).responseId, u"id-"_s + QString::number(i));
    }
    QCOMPARE(f.conversation->rowOfMessage(u"absent"_s), -1);
    // A null id is treated like an unknown one and matches no row.
    QCOMPARE(f.conversation->rowOfMessage(QString()), -1);

    // An update of the same id names only what changed; an identical one
    // announces nothing.
    QSignalSpy changed(f.conversation.get(), &OrivexConversation::messageChanged);
    // This is a copy, so the insert below leaves the stored row alone; the difference appears only
    // when the message is applied.
    OrivexMessage updated = f.conversation->messageAt(20);
    updated.properties.insert(u"k"_s, 1);
    f.conversation->applyAgentMessage(updated);
    f.conversation->applyAgentMessage(updated);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toInt(), 20);
    // The full message is passed in, yet only the part that differs from the stored row may be
    // named.
    QCOMPARE(changed.first().at(1).value<OrivexMessageChanges>(),
             OrivexMessageChanges(OrivexMessagePart::Properties));
    QVERIFY2(f.auditor.mismatches.isEmpty(), qPrintable(f.auditor.mismatches.join(u'\n')));
}

// Runs under a QCoreApplication, which supplies the event loop the waits need without a display.
QTEST_GUILESS_MAIN(TestConversationNotices)
#include "tst_conversationnotices.moc"
