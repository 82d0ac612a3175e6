// Two copies of the real program, under two login names, share one company database, a file on a real
// network file system (sshfs from a loopback sshd) or a database on a PostgreSQL server, and see each
// other's states, status texts and messages.
#include "boardpeerprocess.h"
#include "sshfsmount.h"
#include "testenv.h"
#include "testserver.h"
#include "windowdriver.h"

#include "storage/database.h"
#include "storage/recordset.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <signal.h>

class TestBoardProcesses : public QObject
{
    Q_OBJECT

private slots:
    void twoProgramsOnOneSharedDatabase_data();
    void twoProgramsOnOneSharedDatabase();
    void programsRecoverAfterTheShareBlips_data();
    void programsRecoverAfterTheShareBlips();
    void twoRolesOnOneServer();
    void stoppedServerNeverFreezesTheWindow();
    void serverTellsTheBoardsAtOnce();
};

void TestBoardProcesses::twoProgramsOnOneSharedDatabase_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("file over sshfs") << false;
    QTest::newRow("server") << true;
}

void TestBoardProcesses::twoProgramsOnOneSharedDatabase()
{
    QFETCH(bool, server);
    SshfsMount mount;
    QString company;
    if (server) {
        company = TestServer::newDatabase();
        QVERIFY2(!company.isEmpty(), "the test server is not running (make test starts it)");
    } else {
        if (!SshfsMount::fuseAvailable())
            QSKIP("FUSE is not available on this machine");
        QString error;
        QVERIFY2(mount.start(&error), qPrintable(error));
        company = mount.mountPoint() + QStringLiteral("/Jobs.mdb");
        QVERIFY(QFile::copy(TestProgramDir::buildProgramDir() + QStringLiteral("/Blank Jobs.mdb"), company));
    }

    auto ab = std::make_unique<Peer>(QStringLiteral("ab"), company);
    Peer cd(QStringLiteral("cd"), company);
    QVERIFY(ab->ok() && cd.ok());
    QVERIFY(ab->start());
    QVERIFY(cd.start());
    QString grid;

    // Both registered and klokked out; each sees the other within a poll.
    QVERIFY2(ab->waitForGrid([](const QString& g) { return RowIn(g, "CD").startsWith("CD#ffff00|"); }, &grid),
             qPrintable(grid));
    QVERIFY2(cd.waitForGrid([](const QString& g) { return RowIn(g, "AB").startsWith("AB#ffff00|"); }, &grid),
             qPrintable(grid));

    // A klokk-in shows in the grid's normal colour on the other side.
    QCOMPARE(ab->command(QStringLiteral("in 7 : Seven")), QStringLiteral("done in"));
    QVERIFY2(cd.waitForGrid([](const QString& g) { return RowIn(g, "AB").startsWith("AB#0|"); }, &grid),
             qPrintable(grid));

    // A status text.
    QCOMPARE(cd.command(QStringLiteral("status At lunch")), QStringLiteral("done status"));
    QVERIFY2(
        ab->waitForGrid([](const QString& g) { return RowIn(g, "CD") == "CD#ffff00|At lunch#0"; }, &grid),
        qPrintable(grid));

    // A message: yellow on the other side until it is clicked away, then the status text again.
    QCOMPARE(ab->command(QStringLiteral("message CD Coffee?")), QStringLiteral("done message"));
    QVERIFY2(
        cd.waitForGrid([](const QString& g) { return RowIn(g, "AB").contains(" - Coffee?#ffff"); }, &grid),
        qPrintable(grid));
    QCOMPARE(cd.command(QStringLiteral("ack AB")), QStringLiteral("done ack"));
    QVERIFY(RowIn(cd.command(QStringLiteral("grid")), "AB").endsWith("|#0"));
    // And one to all, answered the other way.
    QCOMPARE(cd.command(QStringLiteral("message All Yes please")), QStringLiteral("done message"));
    QVERIFY2(ab->waitForGrid([](const QString& g) { return RowIn(g, "CD").contains(" - Yes please#ffff"); },
                             &grid),
             qPrintable(grid));

    // Closing one program marks it off for the other (klokked out first: no exit question).
    QCOMPARE(ab->command(QStringLiteral("out")), QStringLiteral("done out"));
    QVERIFY(ab->finish());
    QVERIFY2(cd.waitForGrid([](const QString& g) { return RowIn(g, "AB").startsWith("AB#ff|"); }, &grid),
             qPrintable(grid));
    QVERIFY(cd.finish());
    QCOMPARE(ab->messages() + cd.messages(), QStringList());

    // What the programs left in the shared database.
    auto file = db::Database::open(company, db::OpenMode::Shared);
    QVERIFY(file);
    auto users =
        file->openQuery(QStringLiteral("SELECT \"User\" || '|' || \"State\" || '|' || coalesce(\"Comment\", "
                                       "'') AS \"Row\" FROM \"Users\" ORDER BY \"User\""));
    QVERIFY(users);
    QStringList rows;
    for (bool more = users->moveFirst(); more && !users->eof(); more = users->moveNext())
        rows << users->value(QStringLiteral("Row")).value_or(QVariant()).toString();
    QCOMPARE(rows, QStringList({"AB|1|", "CD|1|At lunch"}));
    // The message to all is still in AB's inbox, unread; CD's is empty after the click.
    auto inboxes = file->openQuery(QStringLiteral("SELECT (SELECT count(*) FROM \"AB\") AS \"AB\", "
                                                  "(SELECT count(*) FROM \"CD\") AS \"CD\""));
    QVERIFY(inboxes);
    QCOMPARE(inboxes->value(QStringLiteral("AB")).value_or(QVariant()).toInt(), 1);
    QCOMPARE(inboxes->value(QStringLiteral("CD")).value_or(QVariant()).toInt(), 0);
    file->close();

    // The share goes away under a running program: it goes on, and ends when closed, as usual.
    QVERIFY(ab->start());
    mount.cutConnection();
    QTest::qWait(3000);
    QVERIFY(ab->command(QStringLiteral("grid")).startsWith(QLatin1String("grid")));
    QCOMPARE(ab->command(QStringLiteral("status Offline")), QStringLiteral("done status"));
    QTest::qWait(1500);
    QVERIFY(ab->finish());
    QCOMPARE(ab->messages(), QStringList());
}

void TestBoardProcesses::programsRecoverAfterTheShareBlips_data()
{
    QTest::addColumn<bool>("remount");
    QTest::newRow("ssh session dropped") << false;
    QTest::newRow("share mounted anew") << true;
}

void TestBoardProcesses::programsRecoverAfterTheShareBlips()
{
    QFETCH(bool, remount);
    if (!SshfsMount::fuseAvailable())
        QSKIP("FUSE is not available on this machine");
    SshfsMount mount;
    QString error;
    QVERIFY2(mount.start(&error), qPrintable(error));
    const QString company = mount.mountPoint() + QStringLiteral("/Jobs.mdb");
    QVERIFY(QFile::copy(TestProgramDir::buildProgramDir() + QStringLiteral("/Blank Jobs.mdb"), company));
    Peer ab(QStringLiteral("ab"), company);
    Peer cd(QStringLiteral("cd"), company);
    QVERIFY(ab.ok() && cd.ok());
    QVERIFY(ab.start());
    QVERIFY(cd.start());
    QString grid;
    QVERIFY2(ab.waitForGrid([](const QString& g) { return RowIn(g, "CD").startsWith("CD#ffff00|"); }, &grid),
             qPrintable(grid));
    QVERIFY2(cd.waitForGrid([](const QString& g) { return RowIn(g, "AB").startsWith("AB#ffff00|"); }, &grid),
             qPrintable(grid));

    if (remount)
        QVERIFY2(mount.remount(&error), qPrintable(error));
    else
        QVERIFY(mount.dropSession());
    // Right after the blip: a klokk-in, a status text and a message, whose company writes may meet the
    // old connection; each reaches the other program once the file is opened again.
    QCOMPARE(ab.command(QStringLiteral("in 7 : Seven")), QStringLiteral("done in"));
    QCOMPARE(cd.command(QStringLiteral("status Back soon")), QStringLiteral("done status"));
    QCOMPARE(cd.command(QStringLiteral("message AB Still there?")), QStringLiteral("done message"));
    QVERIFY2(cd.waitForGrid([](const QString& g) { return RowIn(g, "AB").startsWith("AB#0|"); }, &grid),
             qPrintable(grid));
    QVERIFY2(ab.waitForGrid(
                 [](const QString& g) {
                     return RowIn(g, "CD").startsWith("CD#ffff00|") &&
                            RowIn(g, "CD").contains("Still there?");
                 },
                 &grid),
             qPrintable(grid));
    QCOMPARE(ab.command(QStringLiteral("ack CD")), QStringLiteral("done ack"));
    QVERIFY2(
        ab.waitForGrid([](const QString& g) { return RowIn(g, "CD") == "CD#ffff00|Back soon#0"; }, &grid),
        qPrintable(grid));
    // And klokking on goes on: out, and closed, seen on the other side.
    QCOMPARE(ab.command(QStringLiteral("out")), QStringLiteral("done out"));
    QVERIFY2(cd.waitForGrid([](const QString& g) { return RowIn(g, "AB").startsWith("AB#ffff00|"); }, &grid),
             qPrintable(grid));
    QVERIFY(ab.finish());
    QVERIFY2(cd.waitForGrid([](const QString& g) { return RowIn(g, "AB").startsWith("AB#ff|"); }, &grid),
             qPrintable(grid));
    QVERIFY(cd.finish());
    QCOMPARE(ab.messages() + cd.messages(), QStringList());
}

// A company set up as the README tells: an owner role owns the database and its tables, each user logs in
// with a role of their own, a member of the users' group, and acts as the owner through the URL's options.
void TestBoardProcesses::twoRolesOnOneServer()
{
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString owner = QStringLiteral("klokk_owner_") + pid;
    const QString group = QStringLiteral("klokk_users_") + pid;
    const QString name = QStringLiteral("klokk_roles_") + pid;
    const QString server = TestServer::newDatabase();
    QVERIFY2(!server.isEmpty(), "the test server is not running (make test starts it)");
    QUrl company(server);
    company.setPath(QLatin1Char('/') + name);
    const QString url = company.toString();
    for (const QString& sql :
         {QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(owner),
          QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(group),
          QStringLiteral("GRANT %1 TO %2").arg(owner, group),
          QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, owner),
          QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(name),
          QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2").arg(name, group)})
        QVERIFY2(TestServer::execute(sql), qPrintable(sql));
    const QString anne = TestServer::newLogin(QStringLiteral("anne"), QStringLiteral("IN ROLE ") + group);
    const QString bob = TestServer::newLogin(QStringLiteral("bob"), QStringLiteral("IN ROLE ") + group);
    QVERIFY(!anne.isEmpty() && !bob.isEmpty());
    const QString options = QStringLiteral("?options=-c%20role%3D") + owner;

    Peer ab(QStringLiteral("ab"), TestServer::asUser(url, anne) + options);
    Peer cd(QStringLiteral("cd"), TestServer::asUser(url, bob) + options);
    QVERIFY(ab.ok() && cd.ok());
    QVERIFY(ab.start());
    QVERIFY(cd.start());
    QString grid;
    QVERIFY2(ab.waitForGrid([](const QString& g) { return RowIn(g, "CD").startsWith("CD#ffff00|"); }, &grid),
             qPrintable(grid));
    QCOMPARE(ab.command(QStringLiteral("in 7 : Seven")), QStringLiteral("done in"));
    QVERIFY2(cd.waitForGrid([](const QString& g) { return RowIn(g, "AB").startsWith("AB#0|"); }, &grid),
             qPrintable(grid));
    QCOMPARE(ab.command(QStringLiteral("message CD Coffee?")), QStringLiteral("done message"));
    QVERIFY2(
        cd.waitForGrid([](const QString& g) { return RowIn(g, "AB").contains(" - Coffee?#ffff"); }, &grid),
        qPrintable(grid));
    QCOMPARE(cd.command(QStringLiteral("ack AB")), QStringLiteral("done ack"));
    QCOMPARE(cd.command(QStringLiteral("message AB Yes please")), QStringLiteral("done message"));
    QVERIFY2(
        ab.waitForGrid([](const QString& g) { return RowIn(g, "CD").contains(" - Yes please#ffff"); }, &grid),
        qPrintable(grid));
    const QString ending = EndInTurn(ab, cd);
    QVERIFY2(ending.isEmpty(), qPrintable(ending));

    // Every table, the inboxes made by the users' programs too, belongs to the owner, so that every
    // user's program may write it.
    auto file = db::Database::open(url, db::OpenMode::Shared);
    QVERIFY(file);
    auto owners = file->openQuery(
        QStringLiteral("SELECT string_agg(tablename || ':' || tableowner, ',' ORDER BY tablename) AS "
                       "\"Owners\" FROM pg_tables "
                       "WHERE schemaname = 'public' AND tablename IN ('AB', 'CD', 'Users', 'klokk_schema')"));
    QVERIFY(owners);
    QCOMPARE(owners->value(QStringLiteral("Owners")).value_or(QVariant()).toString(),
             QStringLiteral("AB:%1,CD:%1,Users:%1,klokk_schema:%1").arg(owner));
    file->close();
}

void TestBoardProcesses::stoppedServerNeverFreezesTheWindow()
{
    // A server of this test's own, since its processes are stopped.
    TestServer::PrivateServer server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const QString company = TestServer::newDatabase();
    QVERIFY(!company.isEmpty());
    Peer ab(QStringLiteral("ab"), company);
    Peer cd(QStringLiteral("cd"), company);
    QVERIFY(ab.ok() && cd.ok());
    QVERIFY(ab.start());
    QVERIFY(cd.start());
    QString grid;
    QVERIFY2(cd.waitForGrid([](const QString& g) { return RowIn(g, "AB").startsWith("AB#ffff00|"); }, &grid),
             qPrintable(grid));

    QVERIFY2(server.signal(SIGSTOP), "the server's processes could not be stopped");
    // The click, and every answer of the window after it, within the round trip limit (and a margin
    // for the driver); the klokk-in is in the record file at once.
    QElapsedTimer timer;
    timer.start();
    const QString clicked = ab.command(QStringLiteral("in 7 : Seven"));
    const qint64 clickMs = timer.elapsed();
    qint64 slowestMs = 0;
    QString answer;
    while (timer.elapsed() < 10000) {
        QElapsedTimer one;
        one.start();
        answer = ab.command(QStringLiteral("grid"));
        slowestMs = std::max(slowestMs, one.elapsed());
        QTest::qWait(200);
    }
    QStringList records;
    const QString copy = ab.dir() + QStringLiteral("/records-copy.mdb");
    // The record file is held by the running program: a copy holds every committed change.
    const QStringList recordFile = QDir(ab.dir()).entryList({QStringLiteral("AB.mdb")}, QDir::Files);
    if (recordFile.size() == 1 && QFile::copy(ab.dir() + QLatin1Char('/') + recordFile[0], copy)) {
        if (auto file = db::Database::open(copy, db::OpenMode::Shared))
            records =
                queryRows(file.get(), QStringLiteral("SELECT \"JobID\", \"KlokkOutTime\" FROM \"Klokk\""));
    }
    QVERIFY(server.signal(SIGCONT));
    QCOMPARE(clicked, QStringLiteral("done in"));
    QVERIFY2(clickMs < 2500, qPrintable(QString::number(clickMs)));
    QVERIFY2(answer.startsWith(QLatin1String("grid")), qPrintable(answer));
    QVERIFY2(slowestMs < 2500, qPrintable(QString::number(slowestMs)));
    QCOMPARE(records, QStringList({QStringLiteral("7|<null>")}));

    // Once the server answers, the klokk-in reaches the other program.
    QVERIFY2(cd.waitForGrid([](const QString& g) { return RowIn(g, "AB").startsWith("AB#0|"); }, &grid),
             qPrintable(grid));
    QCOMPARE(ab.command(QStringLiteral("out")), QStringLiteral("done out"));
    QVERIFY(ab.finish());
    QVERIFY(cd.finish());
    QCOMPARE(ab.messages() + cd.messages(), QStringList());
}

// With a poll only every ten minutes, every change still shows on the other board at once: each write
// tells the others' boards, which look then.
void TestBoardProcesses::serverTellsTheBoardsAtOnce()
{
    const QString company = TestServer::newDatabase();
    QVERIFY2(!company.isEmpty(), "the test server is not running (make test starts it)");
    Peer ab(QStringLiteral("ab"), company, 600);
    Peer cd(QStringLiteral("cd"), company, 600);
    QVERIFY(ab.ok() && cd.ok());
    QVERIFY(ab.start());
    QVERIFY(cd.start());
    QString grid;
    // cd's first write, its registration, is what shows it on ab's board.
    QVERIFY2(ab.waitForGrid([](const QString& g) { return RowIn(g, "CD").startsWith("CD#ffff00|"); }, &grid),
             qPrintable(grid));
    QCOMPARE(ab.command(QStringLiteral("in 7 : Seven")), QStringLiteral("done in"));
    QVERIFY2(cd.waitForGrid([](const QString& g) { return RowIn(g, "AB").startsWith("AB#0|"); }, &grid),
             qPrintable(grid));
    QCOMPARE(cd.command(QStringLiteral("status At lunch")), QStringLiteral("done status"));
    QVERIFY2(ab.waitForGrid([](const QString& g) { return RowIn(g, "CD") == "CD#ffff00|At lunch#0"; }, &grid),
             qPrintable(grid));
    QCOMPARE(ab.command(QStringLiteral("message CD Coffee?")), QStringLiteral("done message"));
    QVERIFY2(
        cd.waitForGrid([](const QString& g) { return RowIn(g, "AB").contains(" - Coffee?#ffff"); }, &grid),
        qPrintable(grid));
    const QString ending = EndInTurn(ab, cd);
    QVERIFY2(ending.isEmpty(), qPrintable(ending));
}

QTEST_MAIN(TestBoardProcesses)
#include "test_board_processes.moc"
