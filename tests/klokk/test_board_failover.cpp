// Two copies of the real program share a company database on a replicated cluster; its primary fails
// while they run, and the standby the monitor promotes takes over without either program being told.
#include "boardpeerprocess.h"
#include "testserver.h"
#include "windowdriver.h"

#include "storage/database.h"
#include "storage/recordset.h"

#include <QElapsedTimer>
#include <QtTest>

// Runs one scenario from start to end: two peers open the same company URL and are driven by text
// commands, whose effect is read back from the other peer's grid. A klokk-in, a status and an
// acknowledged message are settled first, so that later checks can tell old data from new. The
// primary is then failed, more commands follow at once, and the grids, the tables and a normal
// closing are checked in turn. The steps build on each other, and a failed check ends the run.
class TestBoardFailover : public QObject
{
    Q_OBJECT

private slots:
    void programsGoOnOnThePromotedStandby();
};

void TestBoardFailover::programsGoOnOnThePromotedStandby()
{
    // Declared before the two peers, so it is destroyed after them, also when a failed check
    // returns early.
    TestServer::PrivateCluster cluster;
    QString error;
    QVERIFY2(cluster.start(&error), qPrintable(error));
    const QString database = TestServer::newDatabase();
    QVERIFY(!database.isEmpty());
    const QString company = cluster.clusterUrl(database);
    // The comma separates the servers in the URL; with a single one the programs would have
    // nowhere to go after the failure.
    QVERIFY2(company.contains(QLatin1Char(',')), qPrintable(company));

    Peer ab(QStringLiteral("ab"), company);
    Peer cd(QStringLiteral("cd"), company);
    QVERIFY(ab.ok() && cd.ok());
    QVERIFY(ab.start());
    QVERIFY(cd.start());
    QString grid;
    // A grid row reads name#colour|text#colour. The first colour is ffff00 for klokked out, 0 for
    // klokked in and ff for closed; a text in ffff is an unread message.
    QVERIFY2(ab.waitForGrid([](const QString& g) { return RowIn(g, "CD").startsWith("CD#ffff00|"); }, &grid),
             qPrintable(grid));

    // Written before the failover, and seen.
    QCOMPARE(ab.command(QStringLiteral("in 7 : Seven")), QStringLiteral("done in"));
    QCOMPARE(cd.command(QStringLiteral("status Before")), QStringLiteral("done status"));
    QCOMPARE(ab.command(QStringLiteral("message CD One")), QStringLiteral("done message"));
    QVERIFY2(cd.waitForGrid(
                 [](const QString& g) { return RowIn(g, "AB").startsWith("AB#0|") && g.contains(" - One#"); },
                 &grid),
             qPrintable(grid));
    QVERIFY2(ab.waitForGrid([](const QString& g) { return RowIn(g, "CD") == "CD#ffff00|Before#0"; }, &grid),
             qPrintable(grid));
    // One's removal must survive the failover too: were it lost, the query on CD's inbox below
    // would give a second row, AB|false.
    QCOMPARE(cd.command(QStringLiteral("ack AB")), QStringLiteral("done ack"));

    // The primary goes; both programs go on writing while the standby is promoted.
    QVERIFY2(cluster.failPrimary(&error), qPrintable(error));
    QElapsedTimer blind;
    blind.start();
    QCOMPARE(ab.command(QStringLiteral("status During")), QStringLiteral("done status"));
    QCOMPARE(ab.command(QStringLiteral("message CD Two")), QStringLiteral("done message"));
    // Turns AB from 0 to ffff00, so a grid from before the failure can't satisfy cd's wait below.
    QCOMPARE(ab.command(QStringLiteral("out")), QStringLiteral("done out"));
    QCOMPARE(cd.command(QStringLiteral("status Waiting")), QStringLiteral("done status"));
    QCOMPARE(cd.command(QStringLiteral("message AB Three")), QStringLiteral("done message"));
    // Waited for only after the five commands, so that none is held back until a new primary is
    // there.
    QVERIFY2(cluster.waitPromoted(&error), qPrintable(error + QLatin1Char(' ') + cluster.states()));
    const qint64 promotedMs = blind.elapsed();

    // Each program sees all the other wrote, without a word to its user.
    QVERIFY2(cd.waitForGrid(
                 [](const QString& g) {
                     return RowIn(g, "AB").startsWith("AB#ffff00|") && RowIn(g, "AB").endsWith(" - Two#ffff");
                 },
                 &grid),
             qPrintable(grid + QLatin1Char(' ') + cluster.states()));
    QVERIFY2(ab.waitForGrid(
                 [](const QString& g) {
                     // CD was ffff00 all along, so here the message is the proof. It hides the
                     // status Waiting until ab acknowledges it.
                     return RowIn(g, "CD").startsWith("CD#ffff00|") &&
                            RowIn(g, "CD").endsWith(" - Three#ffff");
                 },
                 &grid),
             qPrintable(grid + QLatin1Char(' ') + cluster.states()));
    const qint64 blindMs = blind.elapsed();
    // Both times count from failPrimary's return; they are reported, not checked against a limit.
    qInfo("primary stopped: standby promoted after %lld ms, both boards current after %lld ms", promotedMs,
          blindMs);
    QCOMPARE(ab.messages() + cd.messages(), QStringList());

    // On the new primary each message is in its inbox once, and the one acknowledged before is gone.
    {
        auto file = db::Database::open(company, db::OpenMode::Shared, false, &error);
        QVERIFY2(file, qPrintable(error));
        // LIKE is selected, not used as a filter, so a lost, doubled or foreign message changes
        // the rows.
        QCOMPARE(queryRows(
                     file.get(),
                     QStringLiteral(
                         "SELECT \"From\", \"Message\" COLLATE \"C\" LIKE '% - Two' AS \"Two\" FROM \"CD\"")),
                 QStringList({QStringLiteral("AB|true")}));
        QCOMPARE(
            queryRows(
                file.get(),
                QStringLiteral(
                    "SELECT \"From\", \"Message\" COLLATE \"C\" LIKE '% - Three' AS \"Three\" FROM \"AB\"")),
            QStringList({QStringLiteral("CD|true")}));
        QCOMPARE(
            queryRows(file.get(), QStringLiteral("SELECT \"User\", \"State\", \"Comment\" FROM \"Users\" "
                                                 "ORDER BY \"User\"")),
            QStringList({QStringLiteral("AB|0|During"), QStringLiteral("CD|0|Waiting")}));
        // The URL from before the failure holds the old primary's port, so true means another
        // server answered.
        QCOMPARE(queryRows(file.get(), QStringLiteral("SELECT inet_server_port() <> %1 AS \"Moved\"")
                                           .arg(QUrl(database).port())),
                 QStringList({QStringLiteral("true")}));
    }

    // And the board goes on as before.
    QCOMPARE(cd.command(QStringLiteral("ack AB")), QStringLiteral("done ack"));
    // Both acks are needed: the exact rows awaited below show the status texts again, not the
    // messages.
    QCOMPARE(ab.command(QStringLiteral("ack CD")), QStringLiteral("done ack"));
    QVERIFY2(ab.waitForGrid([](const QString& g) { return RowIn(g, "CD") == "CD#ffff00|Waiting#0"; }, &grid),
             qPrintable(grid));
    // ab closes first, while cd still runs to see its row turn to ff.
    QVERIFY(ab.finish());
    QVERIFY2(cd.waitForGrid([](const QString& g) { return RowIn(g, "AB") == "AB#ff|During#0"; }, &grid),
             qPrintable(grid));
    QVERIFY(cd.finish());
    QCOMPARE(ab.messages() + cd.messages(), QStringList());
}

QTEST_MAIN(TestBoardFailover)
#include "test_board_failover.moc"
