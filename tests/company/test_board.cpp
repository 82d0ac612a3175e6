// The presence board's poll, delivery and writes over a real company database, a shared file or a
// database on a PostgreSQL server, and the local file, without a window.
#include "companyfixture.h"
#include "testserver.h"

#include "company/message.h"
#include "company/presenceboard.h"

#include "storage/serverconnection.h"
#include <QProcess>
#include <QtTest>

namespace {

// A company database ("file" or "server") with users and their inboxes, and the local database with
// its message queue.
struct BoardFiles
{
    // Declared first, so it is built before the company connection and destroyed after it. Its
    // constructor also opens the local database that queue() and queued() use.
    CompanyFixture f;
    QString companyPath;
    std::unique_ptr<db::Database> company;

    // Builds either kind of company database and gives each listed user a row and an inbox. The
    // tests mostly poll as AB and let CD and EF be the colleagues. An empty list leaves the Users
    // table for the test to fill.
    explicit BoardFiles(const QString& place,
                        const QStringList& usersWithInbox = {QStringLiteral("AB"), QStringLiteral("CD"),
                                                             QStringLiteral("EF")})
    {
        if (place == QLatin1String("server")) {
            companyPath = TestServer::newDatabase();
        } else {
            companyPath = f.dir.file(QStringLiteral("Jobs.mdb"));
            f.makeCompany(companyPath);
        }
        company = db::Database::open(companyPath, db::OpenMode::Shared);
        for (const QString& user : usersWithInbox) {
            // State 0 is Out and the comment stays null, so users() shows such a row as
            // "CD|0|<null>".
            CompanyFixture::addUser(*company, user, QVariant(), 0);
            addInbox(user);
        }
    }

    // An inbox is a table named after the user's initials. It can be made without a row in Users,
    // which some tests need. Message is declared with 90, the length at which the messageLine
    // cases below are cut.
    bool addInbox(const QString& user)
    {
        db::FieldDef from{QStringLiteral("From"), db::FieldType::Text, 20, true, false};
        db::FieldDef message{QStringLiteral("Message"), db::FieldType::Text, 90, true, false};
        return company->createTable(user, {from, message});
    }

    // Writes straight into the recipient's inbox, past the board, as if a colleague's message had
    // already been delivered. The table name cannot be a bound value, so it is quoted into the
    // statement.
    bool send(const QString& from, const QString& to, const QString& text)
    {
        return company->execute(QStringLiteral("INSERT INTO %1 (\"From\", \"Message\") VALUES (?, ?)")
                                    .arg(db::quoteIdentifier(to)),
                                {from, text});
    }

    // Puts a message into the local queue, which a poll is to deliver. The row names no sender: it
    // arrives under the initials of the board that delivers it.
    bool queue(const QString& to, const QString& text)
    {
        return LocalDb->execute(
            QStringLiteral("INSERT INTO \"MessageBuffer\" (\"To\", \"Message\") VALUES (?, ?)"), {to, text});
    }

    // Rows come as "sender|text" in rowid order, so a comparison also checks the order in which
    // messages went in.
    QStringList inbox(const QString& user)
    {
        return CompanyFixture::rows(*company,
                                    QStringLiteral("SELECT \"From\", \"Message\" FROM %1 ORDER BY rowid")
                                        .arg(db::quoteIdentifier(user)));
    }

    QStringList queued()
    {
        return CompanyFixture::rows(
            *LocalDb, QStringLiteral("SELECT \"To\", \"Message\" FROM \"MessageBuffer\" ORDER BY rowid"));
    }

    // A null column shows as "<null>" and an empty text as nothing, so the two can be told apart
    // in the expected rows.
    QStringList users()
    {
        return CompanyFixture::rows(
            *company, QStringLiteral(
                          "SELECT \"User\", \"State\", \"Comment\" FROM \"Users\" ORDER BY \"User\", rowid"));
    }
};

// Gives "user:message" for the users whose message is on show, in the order of the poll. The name
// is the one from the Users table, so a message sent by "cd" is listed under "CD".
QStringList Shown(const BoardPoll& poll)
{
    QStringList shown;
    for (const BoardUser& user : poll.users) {
        if (user.messageShown)
            shown << user.user + QLatin1Char(':') + user.message;
    }
    return shown;
}

// A second program holding the company file alone until told to let go.
class FileHolder
{
public:
    // Waits up to 10 seconds for the helper's first line, so the file is already held when the
    // constructor returns. If the helper does not start or cannot open the file, opened() is false
    // and the test has to stop there.
    explicit FileHolder(const QString& path)
    {
        m_process.start(QStringLiteral(KLOKK_LOCK_HELPER),
                        {path, QStringLiteral("exclusive"), QStringLiteral("rw"), QStringLiteral("hold")});
        m_process.waitForReadyRead(10000);
        m_opened = m_process.readLine().startsWith("opened");
    }
    ~FileHolder() { release(); }
    bool opened() const { return m_opened; }
    // The line break is the sign to let go. Waiting for the process to end matters, as the test
    // polls the file right afterwards. A second call, such as the destructor's after an explicit
    // release, finds the process ended and returns.
    void release()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("\n");
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
    bool m_opened = false;
};

// Another program keeping everyone else out of the company database until told to let go: a file held
// exclusively, or the server's tables locked by a transaction.
class CompanyHolder
{
public:
    // Exactly one of the two holders is made, depending on whether the path is a server address.
    // The server lock names its tables one by one, the inboxes of AB, CD and EF among them, so it
    // fits a BoardFiles made with the default users.
    explicit CompanyHolder(const BoardFiles& files)
    {
        if (db::isServerUrl(files.companyPath))
            m_lock = std::make_unique<TestServer::TableLock>(
                files.companyPath,
                QStringList{QStringLiteral("Users"), QStringLiteral("Projects"), QStringLiteral("AB"),
                            QStringLiteral("CD"), QStringLiteral("EF")});
        else
            m_file = std::make_unique<FileHolder>(files.companyPath);
    }
    bool opened() const { return m_lock ? m_lock->held() : m_file->opened(); }

private:
    std::unique_ptr<TestServer::TableLock> m_lock;
    std::unique_ptr<FileHolder> m_file;
};

// Runs a test twice, once over a shared file and once over a server database, as both must behave
// alike.
void Places()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("file") << QStringLiteral("file");
    QTest::newRow("server") << QStringLiteral("server");
}

} // namespace

// Qt Test runs each slot once for every row of the slot with the same name and "_data". The tests
// that need databases build their own BoardFiles for each row, so none depends on what another
// left behind.
class TestBoard : public QObject
{
    Q_OBJECT

private slots:
    void presenceOfState_data();
    void presenceOfState();
    void pollReadsUsersInIndexOrder_data();
    void pollReadsUsersInIndexOrder();
    void messagesFromOneSenderShowOneAtATime_data();
    void messagesFromOneSenderShowOneAtATime();
    void shownMessageStaysUntilAcknowledged_data();
    void shownMessageStaysUntilAcknowledged();
    void messageFromUnknownSenderIsNeverShown_data();
    void messageFromUnknownSenderIsNeverShown();
    void inboxWithWrongColumnsIsSkipped_data();
    void inboxWithWrongColumnsIsSkipped();
    void deliveryPassesOverRowsThatCannotBeDelivered_data();
    void deliveryPassesOverRowsThatCannotBeDelivered();
    void emptyUsersTableDeliversNothing_data();
    void emptyUsersTableDeliversNothing();
    void lockedFileSkipsThePoll_data();
    void lockedFileSkipsThePoll();
    // Has no data slot, since only a server connection can be dropped; it runs once.
    void lostServerSkipsThePoll();
    void acknowledgementWaitsForALockedFile_data();
    void acknowledgementWaitsForALockedFile();
    void presenceAddsAMissingUserRow_data();
    void presenceAddsAMissingUserRow();
    void klokkOnTheBoard_data();
    void klokkOnTheBoard();
    void klokkBoardTexts_data();
    void klokkBoardTexts();
    void commentOnlyForAUserWithARow_data();
    void commentOnlyForAUserWithARow();
    void messageLine_data();
    void messageLine();
    void messageRecipients_data();
    void messageRecipients();
};

void TestBoard::presenceOfState_data()
{
    QTest::addColumn<QVariant>("state");
    QTest::addColumn<int>("presence");
    QTest::addColumn<quint32>("color");
    QTest::newRow("in") << QVariant(-1) << int(Presence::In) << 0u;
    // -7 and 3 show that the sign decides and not the exact number: below zero is In, above zero
    // is Off. Zero and a null state are both Out.
    QTest::newRow("below zero") << QVariant(-7) << int(Presence::In) << 0u;
    QTest::newRow("out") << QVariant(0) << int(Presence::Out) << 0x00FFFF00u;
    QTest::newRow("empty") << QVariant() << int(Presence::Out) << 0x00FFFF00u;
    QTest::newRow("off") << QVariant(1) << int(Presence::Off) << 0x000000FFu;
    QTest::newRow("above one") << QVariant(3) << int(Presence::Off) << 0x000000FFu;
}

void TestBoard::presenceOfState()
{
    QFETCH(QVariant, state);
    QFETCH(int, presence);
    QFETCH(quint32, color);
    QCOMPARE(int(PresenceOf(state)), presence);
    QCOMPARE(PresenceColor(PresenceOf(state)), color);
}

void TestBoard::pollReadsUsersInIndexOrder_data()
{
    Places();
}

void TestBoard::pollReadsUsersInIndexOrder()
{
    QFETCH(QString, place);
    // No users are made here, so AB has no inbox table either. The poll must still read the board.
    BoardFiles files(place, QStringList{});
    // The rows go in as mm, AB, Zq and are expected as AB, mm, Zq. That is an order without regard
    // to case: comparing plain character codes would put Zq before mm, and the order of insertion
    // would put mm first.
    CompanyFixture::addUser(*files.company, QStringLiteral("mm"), QVariant(), -1,
                            QStringLiteral("In a meeting"));
    CompanyFixture::addUser(*files.company, QStringLiteral("AB"), QVariant(), 1);
    // State and comment are both null; the comment must reach the board as an empty text.
    CompanyFixture::addUser(*files.company, QStringLiteral("Zq"), QVariant(), QVariant());
    CompanyFixture::addJob(*files.company, QStringLiteral("1"), QStringLiteral("One"));
    CompanyFixture::addJob(*files.company, QStringLiteral("2"), QStringLiteral("Two"));

    PresenceBoard board(QStringLiteral("AB"));
    const BoardPoll poll = board.poll(*files.company, LocalDb.get());
    QVERIFY(poll.read);
    QCOMPARE(poll.jobCount, 2);
    QCOMPARE(poll.users.size(), 3);
    QCOMPARE(poll.users[0].user, QStringLiteral("AB"));
    QCOMPARE(int(poll.users[0].presence), int(Presence::Off));
    QCOMPARE(poll.users[1].user, QStringLiteral("mm"));
    QCOMPARE(int(poll.users[1].presence), int(Presence::In));
    QCOMPARE(poll.users[1].comment, QStringLiteral("In a meeting"));
    QCOMPARE(poll.users[2].user, QStringLiteral("Zq"));
    QCOMPARE(poll.users[2].comment, QString());
    QVERIFY(!poll.messageOnShow);
}

void TestBoard::messagesFromOneSenderShowOneAtATime_data()
{
    Places();
}

void TestBoard::messagesFromOneSenderShowOneAtATime()
{
    QFETCH(QString, place);
    BoardFiles files(place);
    files.send(QStringLiteral("CD"), QStringLiteral("AB"), QStringLiteral("first"));
    files.send(QStringLiteral("EF"), QStringLiteral("AB"), QStringLiteral("from EF"));
    // The sender is written in small letters on purpose. It counts as the same sender as CD, so
    // "second" has to wait behind "first".
    files.send(QStringLiteral("cd"), QStringLiteral("AB"), QStringLiteral("second"));

    PresenceBoard board(QStringLiteral("AB"));
    BoardPoll poll = board.poll(*files.company, LocalDb.get());
    QCOMPARE(Shown(poll), QStringList({QStringLiteral("CD:first"), QStringLiteral("EF:from EF")}));
    // EF's message is on show beside CD's: the limit of one message holds for each sender and not
    // for the whole board.
    QVERIFY(poll.messageOnShow);
    // Still the first while it is on show.
    poll = board.poll(*files.company, LocalDb.get());
    QCOMPARE(Shown(poll), QStringList({QStringLiteral("CD:first"), QStringLiteral("EF:from EF")}));

    // Acknowledging deletes only the message that was on show. "second" has not been seen yet and
    // must stay in the inbox.
    QVERIFY(board.acknowledge(*files.company, QStringLiteral("CD")));
    QCOMPARE(files.inbox(QStringLiteral("AB")),
             QStringList({QStringLiteral("EF|from EF"), QStringLiteral("cd|second")}));
    // With the first one gone, the next poll brings up the waiting message, shown under CD
    // although its row says "cd".
    poll = board.poll(*files.company, LocalDb.get());
    QCOMPARE(Shown(poll), QStringList({QStringLiteral("CD:second"), QStringLiteral("EF:from EF")}));
}

void TestBoard::shownMessageStaysUntilAcknowledged_data()
{
    Places();
}

void TestBoard::shownMessageStaysUntilAcknowledged()
{
    QFETCH(QString, place);
    BoardFiles files(place);
    files.send(QStringLiteral("CD"), QStringLiteral("AB"), QStringLiteral("call me"));
    {
        // The board lives only inside this block. Showing a message must not delete its row, or a
        // message nobody acknowledged would be lost when the program ends.
        PresenceBoard board(QStringLiteral("AB"));
        QCOMPARE(Shown(board.poll(*files.company, LocalDb.get())),
                 QStringList({QStringLiteral("CD:call me")}));
        // The program ends with the message on show.
    }
    QCOMPARE(files.inbox(QStringLiteral("AB")), QStringList({QStringLiteral("CD|call me")}));

    // A new board remembers nothing of the earlier run, so what it shows can only come from the
    // inbox row.
    PresenceBoard nextRun(QStringLiteral("AB"));
    QCOMPARE(Shown(nextRun.poll(*files.company, LocalDb.get())), QStringList({QStringLiteral("CD:call me")}));
    QVERIFY(nextRun.acknowledge(*files.company, QStringLiteral("CD")));
    QCOMPARE(files.inbox(QStringLiteral("AB")), QStringList());
    QCOMPARE(Shown(nextRun.poll(*files.company, LocalDb.get())), QStringList());
}

void TestBoard::messageFromUnknownSenderIsNeverShown_data()
{
    Places();
}

void TestBoard::messageFromUnknownSenderIsNeverShown()
{
    QFETCH(QString, place);
    BoardFiles files(place);
    // XY has no row in Users, so there is no place on the board where the message could appear.
    files.send(QStringLiteral("XY"), QStringLiteral("AB"), QStringLiteral("who am I"));
    PresenceBoard board(QStringLiteral("AB"));
    // Polled twice, so that a message held back the first time does not appear the second time.
    // The row must also still be in the inbox afterwards.
    for (int i = 0; i < 2; ++i)
        QCOMPARE(Shown(board.poll(*files.company, LocalDb.get())), QStringList());
    QCOMPARE(files.inbox(QStringLiteral("AB")), QStringList({QStringLiteral("XY|who am I")}));
}

void TestBoard::inboxWithWrongColumnsIsSkipped_data()
{
    Places();
}

void TestBoard::inboxWithWrongColumnsIsSkipped()
{
    QFETCH(QString, place);
    BoardFiles files(place);
    QVERIFY(files.company->execute(QStringLiteral("DROP TABLE \"AB\"")));
    // The table has the right name and a row from the known sender CD. Only the column "Text" in
    // place of "Message" sets it apart from a real inbox.
    QVERIFY(files.company->execute(QStringLiteral("CREATE TABLE \"AB\" (\"From\" TEXT, \"Text\" TEXT)")));
    QVERIFY(files.company->execute(
        QStringLiteral("INSERT INTO \"AB\" (\"From\", \"Text\") VALUES ('CD', 'hi')")));
    PresenceBoard board(QStringLiteral("AB"));
    const BoardPoll poll = board.poll(*files.company, LocalDb.get());
    // The board is read as usual; no message is made up out of the table.
    QVERIFY(poll.read);
    QCOMPARE(poll.users.size(), 3);
    QCOMPARE(Shown(poll), QStringList());
    QVERIFY(!poll.messageOnShow);
}

void TestBoard::deliveryPassesOverRowsThatCannotBeDelivered_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("bad");
    // The place is put before each row name, which keeps the names of the eight rows apart in the
    // test's output.
    for (const QString& place : {QStringLiteral("file"), QStringLiteral("server")}) {
        const QByteArray p = place.toUtf8() + ": ";
        QTest::newRow(p + "no message table") << place << QStringLiteral("ZZ");
        // Users and Projects are real tables of the company database, so it is not enough to check
        // that a table with the recipient's name exists.
        QTest::newRow(p + "the company's Users table") << place << QStringLiteral("Users");
        QTest::newRow(p + "the company's job list") << place << QStringLiteral("Projects");
        QTest::newRow(p + "no initials") << place << QStringLiteral("A B");
    }
}

void TestBoard::deliveryPassesOverRowsThatCannotBeDelivered()
{
    QFETCH(QString, place);
    QFETCH(QString, bad);
    BoardFiles files(place);
    files.queue(QStringLiteral("CD"), QStringLiteral("one"));
    // The row that cannot be delivered is queued between two good ones. A delivery that stopped at
    // it would leave "two" behind.
    files.queue(bad, QStringLiteral("nowhere"));
    files.queue(QStringLiteral("EF"), QStringLiteral("two"));
    // Kept for the case where the bad recipient is "Users" itself: delivering there would change
    // the very table that lists the users.
    const QStringList usersBefore = files.users();

    PresenceBoard board(QStringLiteral("AB"));
    BoardPoll poll = board.poll(*files.company, LocalDb.get());
    QVERIFY(poll.read);
    // Of the three queued rows, the ones for CD and EF leave the queue and the bad one stays. Both
    // arrive with AB as the sender, the initials the board was made with.
    QCOMPARE(poll.delivered, 2);
    QCOMPARE(poll.stillQueued, 1);
    QCOMPARE(files.inbox(QStringLiteral("CD")), QStringList({QStringLiteral("AB|one")}));
    QCOMPARE(files.inbox(QStringLiteral("EF")), QStringList({QStringLiteral("AB|two")}));
    QCOMPARE(files.queued(), QStringList({bad + QStringLiteral("|nowhere")}));
    QCOMPARE(files.users(), usersBefore);

    // Tried again at every poll, and never delivered twice what went before.
    files.queue(QStringLiteral("CD"), QStringLiteral("three"));
    poll = board.poll(*files.company, LocalDb.get());
    // Counts this poll alone. "one" must not arrive a second time, which the inbox contents below
    // confirm.
    QCOMPARE(poll.delivered, 1);
    QCOMPARE(files.inbox(QStringLiteral("CD")),
             QStringList({QStringLiteral("AB|one"), QStringLiteral("AB|three")}));
    QCOMPARE(files.queued(), QStringList({bad + QStringLiteral("|nowhere")}));

    // Of the four recipients only ZZ can become a valid one. Once its inbox exists the row kept
    // since the first poll goes out, although ZZ still has no row in Users.
    if (bad == QLatin1String("ZZ")) {
        QVERIFY(files.addInbox(QStringLiteral("ZZ")));
        poll = board.poll(*files.company, LocalDb.get());
        QCOMPARE(poll.delivered, 1);
        QCOMPARE(files.inbox(QStringLiteral("ZZ")), QStringList({QStringLiteral("AB|nowhere")}));
        QCOMPARE(files.queued(), QStringList());
    }
}

void TestBoard::emptyUsersTableDeliversNothing_data()
{
    Places();
}

void TestBoard::emptyUsersTableDeliversNothing()
{
    QFETCH(QString, place);
    BoardFiles files(place, QStringList{});
    // CD has an inbox, so only the empty Users table holds the delivery back. The queued message
    // has to stay for a later poll.
    files.addInbox(QStringLiteral("CD"));
    files.queue(QStringLiteral("CD"), QStringLiteral("hello"));
    PresenceBoard board(QStringLiteral("AB"));
    const BoardPoll poll = board.poll(*files.company, LocalDb.get());
    QVERIFY(poll.read);
    QVERIFY(poll.users.isEmpty());
    QCOMPARE(poll.delivered, 0);
    QCOMPARE(files.queued(), QStringList({QStringLiteral("CD|hello")}));
}

void TestBoard::lockedFileSkipsThePoll_data()
{
    Places();
}

void TestBoard::lockedFileSkipsThePoll()
{
    QFETCH(QString, place);
    BoardFiles files(place);
    files.send(QStringLiteral("CD"), QStringLiteral("AB"), QStringLiteral("waiting"));
    files.queue(QStringLiteral("CD"), QStringLiteral("queued"));
    PresenceBoard board(QStringLiteral("AB"));
    {
        // The lock lasts as long as this block: the holder's destructor lets go before the second
        // poll runs.
        CompanyHolder holder(files);
        QVERIFY(holder.opened());
        const BoardPoll poll = board.poll(*files.company, LocalDb.get());
        QVERIFY(!poll.read);
        // The poll must give a reason along with the failure, since without read the rest of its
        // result says nothing about the board.
        QVERIFY(!poll.error.isEmpty());
        QCOMPARE(poll.delivered, 0);
        QCOMPARE(files.queued(), QStringList({QStringLiteral("CD|queued")}));
        // A poll that failed must not note the message as shown, for the user has not seen it.
        QVERIFY(!board.isShown(QStringLiteral("CD")));
    }
    // The same board object is used again, so this also proves that a skipped poll leaves nothing
    // behind that hinders the next. One poll both shows the waiting message and delivers the
    // queued one.
    const BoardPoll poll = board.poll(*files.company, LocalDb.get());
    QVERIFY(poll.read);
    QCOMPARE(Shown(poll), QStringList({QStringLiteral("CD:waiting")}));
    QCOMPARE(poll.delivered, 1);
    QCOMPARE(files.queued(), QStringList());
    QCOMPARE(files.inbox(QStringLiteral("CD")), QStringList({QStringLiteral("AB|queued")}));
}

void TestBoard::lostServerSkipsThePoll()
{
    BoardFiles files(QStringLiteral("server"));
    files.send(QStringLiteral("CD"), QStringLiteral("AB"), QStringLiteral("waiting"));
    files.queue(QStringLiteral("CD"), QStringLiteral("queued"));
    PresenceBoard board(QStringLiteral("AB"));
    // The server restarts (or the network drops) between two polls: the poll that meets it is skipped.
    QVERIFY(TestServer::dropConnections(files.companyPath));
    BoardPoll poll = board.poll(*files.company, LocalDb.get());
    QVERIFY(!poll.read);
    // The queued message must survive the lost connection: it may leave the local queue only when
    // it has reached the inbox.
    QCOMPARE(poll.delivered, 0);
    QCOMPARE(files.queued(), QStringList({QStringLiteral("CD|queued")}));
    // The next poll connects again and does what the skipped one would have done.
    poll = board.poll(*files.company, LocalDb.get());
    QVERIFY2(poll.read, qPrintable(poll.error));
    QCOMPARE(Shown(poll), QStringList({QStringLiteral("CD:waiting")}));
    QCOMPARE(poll.delivered, 1);
    QCOMPARE(files.queued(), QStringList());
    QCOMPARE(files.inbox(QStringLiteral("CD")), QStringList({QStringLiteral("AB|queued")}));
}

void TestBoard::acknowledgementWaitsForALockedFile_data()
{
    Places();
}

void TestBoard::acknowledgementWaitsForALockedFile()
{
    QFETCH(QString, place);
    BoardFiles files(place);
    files.send(QStringLiteral("CD"), QStringLiteral("AB"), QStringLiteral("seen"));
    PresenceBoard board(QStringLiteral("AB"));
    QCOMPARE(Shown(board.poll(*files.company, LocalDb.get())), QStringList({QStringLiteral("CD:seen")}));
    {
        CompanyHolder holder(files);
        QVERIFY(holder.opened());
        // The deletion fails under the lock, and acknowledge says so. Yet the message leaves the
        // board at once, because the board remembers the acknowledgement.
        QVERIFY(!board.acknowledge(*files.company, QStringLiteral("CD")));
        QVERIFY(!board.isShown(QStringLiteral("CD")));
    }
    // The row is still there after the lock is gone, so the deletion checked below is the work of
    // the next poll.
    QCOMPARE(files.inbox(QStringLiteral("AB")), QStringList({QStringLiteral("CD|seen")}));
    // The next poll deletes it and does not show it again.
    QCOMPARE(Shown(board.poll(*files.company, LocalDb.get())), QStringList());
    QCOMPARE(files.inbox(QStringLiteral("AB")), QStringList());
}

void TestBoard::presenceAddsAMissingUserRow_data()
{
    Places();
}

void TestBoard::presenceAddsAMissingUserRow()
{
    QFETCH(QString, place);
    BoardFiles files(place, QStringList{QStringLiteral("CD")});
    // The board is made with small letters, but the row it adds must read "AB".
    PresenceBoard board(QStringLiteral("ab"));
    QVERIFY(board.setPresence(*files.company, Presence::In));
    QCOMPARE(files.users(), QStringList({QStringLiteral("AB|-1|<null>"), QStringLiteral("CD|0|<null>")}));
    // Two more changes must reuse the row made above. The rows compared next show the last state,
    // 0 for Out, and just one row for AB, with CD untouched.
    QVERIFY(board.setPresence(*files.company, Presence::Off));
    QVERIFY(board.setPresence(*files.company, Presence::Out));
    QCOMPARE(files.users(), QStringList({QStringLiteral("AB|0|<null>"), QStringLiteral("CD|0|<null>")}));
}

void TestBoard::klokkOnTheBoard_data()
{
    QTest::addColumn<bool>("show");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("klokk");
    QTest::addColumn<QString>("expected");

    const QString typed = QStringLiteral("Out to lunch");
    const QString ownIn = QStringLiteral("In since 07:30 on P7");
    const QString in = QStringLiteral("In since 08:12 on P100");
    const QString away = QStringLiteral("Away since 16:03");
    struct Stored
    {
        const char* name;
        QString text;
    };
    const Stored storedTexts[] = {{"empty", QString()}, {"own text", ownIn}, {"typed", typed}};
    // Two settings, three stored texts and three klokk states make 18 rows.
    for (const bool show : {false, true})
        for (const Stored& stored : storedTexts)
            for (const char* klokk : {"in", "away", "out"}) {
                QString expected = stored.text;
                // A typed text stays whatever the klokk says. An empty one or one the program
                // wrote is replaced when the option is on and emptied when it is off. With the
                // option on, "In since 07:30 on P7" and an away klokk become "Away since 16:03".
                if (stored.text != typed) {
                    const QString wanted = QLatin1String(klokk) == QLatin1String("in")     ? in
                                           : QLatin1String(klokk) == QLatin1String("away") ? away
                                                                                           : QString();
                    expected = show ? wanted : QString();
                }
                QTest::addRow("%s, %s, %s", show ? "on" : "off", stored.name, klokk)
                    << show << stored.text << QString::fromLatin1(klokk) << expected;
            }
}

void TestBoard::klokkOnTheBoard()
{
    QFETCH(bool, show);
    QFETCH(QString, stored);
    QFETCH(QString, klokk);
    QFETCH(QString, expected);

    BoardFiles files(QStringLiteral("file"), QStringList{QStringLiteral("AB"), QStringLiteral("CD")});
    PresenceBoard board(QStringLiteral("ab"));
    QVERIFY(board.setComment(*files.company, QStringLiteral("AB"), stored));
    // CD's comment has the same form as a text the program writes. It would be replaced or emptied
    // too if showKlokk reached beyond the user's own row.
    QVERIFY(board.setComment(*files.company, QStringLiteral("CD"), QStringLiteral("Away since 09:00")));

    // The seconds are there to be dropped: 08:12:40 must read "08:12", and 16:03:10 must read
    // "16:03".
    const QDateTime inSince(QDate(2026, 3, 2), QTime(8, 12, 40));
    // An invalid time means not away. When it is valid the away text is wanted, although the time
    // of klokking in and the job are still passed along.
    const QDateTime awayStart =
        klokk == QLatin1String("away") ? QDateTime(QDate(2026, 3, 2), QTime(16, 3, 10)) : QDateTime();
    const QString wanted =
        KlokkBoardText(klokk != QLatin1String("out"), inSince, QStringLiteral("P100"), awayStart);
    // No local database is handed over here; the poll must still read the board without one. Index
    // 0 is AB, as users come in index order.
    const BoardPoll before = board.poll(*files.company, nullptr);
    QVERIFY(before.read);
    QCOMPARE(before.users.at(0).comment, stored);
    // The returned text is what the board now holds. The poll below checks it against the database
    // itself.
    QCOMPARE(board.showKlokk(*files.company, before.users.at(0).comment, show, wanted), expected);

    // What the colleagues' boards read: only the user's own status changed.
    const BoardPoll after = board.poll(*files.company, nullptr);
    QVERIFY(after.read);
    QCOMPARE(after.users.at(0).comment, expected);
    QCOMPARE(after.users.at(1).comment, QStringLiteral("Away since 09:00"));
}

// A text taken for the program's own is replaced or emptied without asking, so only a complete
// match may count. An addition before or after it, a word in place of the time or a missing job
// after "on" makes it the user's text.
void TestBoard::klokkBoardTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("own");

    QTest::newRow("in on a job") << QStringLiteral("In since 08:12 on P100") << true;
    QTest::newRow("in without a job") << QStringLiteral("In since 23:59") << true;
    QTest::newRow("away") << QStringLiteral("Away since 16:03") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("typed in") << QStringLiteral("In") << false;
    QTest::newRow("typed away") << QStringLiteral("Away since Monday") << false;
    QTest::newRow("typed after own") << QStringLiteral("Away since 16:03, back soon") << false;
    QTest::newRow("typed before own") << QStringLiteral("Still In since 08:12 on P100") << false;
    QTest::newRow("no job after on") << QStringLiteral("In since 08:12 on ") << false;
}

void TestBoard::klokkBoardTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, own);
    QCOMPARE(IsKlokkBoardText(text), own);
}

void TestBoard::commentOnlyForAUserWithARow_data()
{
    Places();
}

void TestBoard::commentOnlyForAUserWithARow()
{
    QFETCH(QString, place);
    BoardFiles files(place, QStringList{QStringLiteral("CD")});
    PresenceBoard board(QStringLiteral("AB"));
    // "cd" finds the row CD, so the initials are compared without regard to case.
    QVERIFY(board.setComment(*files.company, QStringLiteral("cd"), QStringLiteral("Out to lunch")));
    QCOMPARE(files.users(), QStringList({QStringLiteral("CD|0|Out to lunch")}));
    QString error;
    QVERIFY(!board.setComment(*files.company, QStringLiteral("XY"), QStringLiteral("nobody"), &error));
    // A missing row is not a database failure: the call returns false but leaves the error empty,
    // which lets a caller tell the two apart.
    QVERIFY(error.isEmpty());
    QVERIFY(board.setComment(*files.company, QStringLiteral("CD"), QString()));
    // The cleared comment is stored as an empty text and not as null, hence "CD|0|" and not
    // "CD|0|<null>".
    QCOMPARE(files.users(), QStringList({QStringLiteral("CD|0|")}));
}

void TestBoard::messageLine_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    const QDateTime monday(QDate(2026, 3, 2), QTime(9, 5));
    QTest::newRow("short") << monday << QStringLiteral("Lunch?") << QStringLiteral("Mon 09:05 - Lunch?");
    QTest::newRow("evening") << QDateTime(QDate(2026, 3, 8), QTime(23, 59)) << QStringLiteral("x")
                             << QStringLiteral("Sun 23:59 - x");
    // The prefix "Mon 09:05 - " takes 12 of the 90 places and leaves 78 for the text. These 80
    // characters would make 92, so "yz" is cut off.
    const QString eighty = QString(78, QLatin1Char('a')) + QStringLiteral("yz");
    QTest::newRow("80 characters lose the last two")
        << monday << eighty << QStringLiteral("Mon 09:05 - ") + QString(78, QLatin1Char('a'));
    // An emoji is two UTF-16 units: one across the 90th place goes whole, never cut in half.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 12 + 77 fill 89 places, and the emoji would take the 90th and 91st. It is dropped whole,
    // which leaves a line of 89 units.
    QTest::newRow("an emoji across the cut goes whole")
        << monday << QString(77, QLatin1Char('a')) + smile + QStringLiteral("b")
        << QStringLiteral("Mon 09:05 - ") + QString(77, QLatin1Char('a'));
    // With one letter less the emoji takes places 89 and 90 and just fits; only "bc" is lost.
    QTest::newRow("an emoji before the cut stays")
        << monday << QString(76, QLatin1Char('a')) + smile + QStringLiteral("bc")
        << QStringLiteral("Mon 09:05 - ") + QString(76, QLatin1Char('a')) + smile;
    // A letter with its combining accent is one character to the reader.
    const QString accented = QStringLiteral("e") + QChar(0x0301);
    // The "e" would take place 90 and its accent place 91. Cutting between them would leave a bare
    // "e", a different letter, so both go.
    QTest::newRow("a combining accent stays with its letter")
        << monday << QString(77, QLatin1Char('a')) + accented + QStringLiteral("b")
        << QStringLiteral("Mon 09:05 - ") + QString(77, QLatin1Char('a'));
}

void TestBoard::messageLine()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, text);
    QFETCH(QString, line);
    QCOMPARE(MessageLine(moment, text), line);
    QVERIFY(MessageLine(moment, text).size() <= kMessageLineLength);
    // Half of a surrogate pair left at the end of the line would make this check fail.
    QVERIFY(MessageLine(moment, text).isValidUtf16());
}

void TestBoard::messageRecipients_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("recipients");
    QTest::newRow("All, not the sender") << QStringLiteral("All")
                                         << QStringList({QStringLiteral("CD"), QStringLiteral("EF"),
                                                         QStringLiteral("GH"), QStringLiteral("IJ")});
    // The blanks and the mixed case are part of the case: the typed name is trimmed and compared
    // without regard to case before "User" is taken as "All".
    QTest::newRow("User means All") << QStringLiteral(" uSeR ")
                                    << QStringList({QStringLiteral("CD"), QStringLiteral("EF"),
                                                    QStringLiteral("GH"), QStringLiteral("IJ")});
    QTest::newRow("small letters") << QStringLiteral("ef") << QStringList({QStringLiteral("EF")});
    // The sender cannot pick himself, so the list is empty. Initials that are not among the users
    // give the same result.
    QTest::newRow("the sender") << QStringLiteral("AB") << QStringList();
    QTest::newRow("nobody of the grid") << QStringLiteral("XY") << QStringList();
}

void TestBoard::messageRecipients()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, recipients);
    const QStringList users = {QStringLiteral("AB"), QStringLiteral("CD"), QStringLiteral("EF"),
                               QStringLiteral("GH"), QStringLiteral("IJ")};
    // The sender is given as "ab" while the users list holds "AB", so leaving the sender out must
    // not depend on case either.
    QCOMPARE(MessageRecipients(MessageRecipient(typed), users, QStringLiteral("ab")), recipients);
}

// Runs with a QCoreApplication only, so no display is needed. The .moc file has to be included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBoard)
#include "test_board.moc"
