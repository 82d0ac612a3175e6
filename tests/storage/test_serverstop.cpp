// A company database on a PostgreSQL server whose processes stop answering (SIGSTOP), on a private
// server of this test's own, so that no other test's server is stopped.
#include "testserver.h"

#include "storage/database.h"
#include "storage/recordset.h"

#include <QElapsedTimer>
#include <QtTest>

#include <signal.h>

class TestServerStop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stoppedServerNeverHoldsAStatementLong();

private:
    TestServer::PrivateServer m_server;
};

void TestServerStop::initTestCase()
{
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
}

void TestServerStop::stoppedServerNeverHoldsAStatementLong()
{
    const QString url = TestServer::newDatabase();
    QVERIFY(!url.isEmpty());
    QString error;
    auto database = db::Database::open(url, db::OpenMode::Shared, false, &error);
    QVERIFY2(database, qPrintable(error));
    QVERIFY2(database->execute(QStringLiteral("INSERT INTO \"Users\" (\"User\", \"State\") VALUES ('AB', 0)"),
                               {}, &error),
             qPrintable(error));

    QVERIFY2(m_server.signal(SIGSTOP), "the server's processes could not be stopped");
    QElapsedTimer timer;
    timer.start();
    // The statement is cut after its limit, and the ones after it fail at once instead of waiting too.
    const bool written = database->execute(
        QStringLiteral("UPDATE \"Users\" SET \"State\" = -1 WHERE \"User\" = 'AB'"), {}, &error);
    const qint64 first = timer.elapsed();
    timer.restart();
    const bool read =
        database->openQuery(QStringLiteral("SELECT \"State\" FROM \"Users\""), {}, nullptr) != nullptr;
    const qint64 second = timer.elapsed();
    QVERIFY(m_server.signal(SIGCONT));
    QVERIFY(!written);
    QVERIFY2(error.contains(QLatin1String("did not answer")), qPrintable(error));
    QVERIFY2(first < 3000, qPrintable(QString::number(first)));
    QVERIFY(!read);
    QVERIFY2(second < 500, qPrintable(QString::number(second)));

    // Once the server answers again, so does the database, and the write can be made.
    QElapsedTimer back;
    back.start();
    bool again = false;
    while (!again && back.elapsed() < 15000) {
        again =
            database->execute(QStringLiteral("UPDATE \"Users\" SET \"State\" = -1 WHERE \"User\" = 'AB'"));
        if (!again)
            QTest::qWait(250);
    }
    QVERIFY(again);
    auto rows = database->openQuery(QStringLiteral("SELECT \"State\" FROM \"Users\" WHERE \"User\" = 'AB'"));
    QVERIFY(rows);
    QCOMPARE(rows->value(QStringLiteral("State")).value_or(QVariant()).toInt(), -1);
}

QTEST_GUILESS_MAIN(TestServerStop)
#include "test_serverstop.moc"
