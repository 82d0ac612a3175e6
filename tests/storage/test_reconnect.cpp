// A database file on a real network file system (sshfs from a loopback sshd) whose share blips while
// the file is open: its ssh session dropped and set up again, or the share unmounted and mounted anew.
#include "sshfsmount.h"

#include "storage/database.h"
#include "storage/recordset.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <sqlite3.h>

namespace {

enum class Blip { SessionDropped, Remounted };

// The rows of table t as the server's own disk holds them, read past the share.
QStringList RowsOnDisk(const QString& path)
{
    QStringList rows;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT a FROM t ORDER BY rowid", -1, &statement, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(handle);
    return rows;
}

bool Insert(db::Database& database, const QString& value, QString* error = nullptr)
{
    return database.execute(QStringLiteral("INSERT INTO t (a) VALUES (?)"), {value}, error);
}

// Tries the insert until it is stored (the share may take a moment to come back); the last error in error.
bool InsertOnceBack(db::Database& database, const QString& value, QString* error)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        if (Insert(database, value, error))
            return true;
        QTest::qWait(250);
    }
    return false;
}

bool MakeBlip(SshfsMount& mount, Blip blip, QString* error)
{
    if (blip == Blip::SessionDropped) {
        if (!mount.dropSession()) {
            *error = QStringLiteral("no ssh session to drop");
            return false;
        }
        return true;
    }
    return mount.remount(error);
}

} // namespace

Q_DECLARE_METATYPE(Blip)
Q_DECLARE_METATYPE(db::OpenMode)

class TestReconnect : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writesGoOnAfterABlip_data();
    void writesGoOnAfterABlip();
    void transactionCutByABlipIsNotCommittedLater();
    void fileReplacedMeanwhileIsNotWritten();

private:
    bool setUp(QString* error);
    std::unique_ptr<SshfsMount> m_mount;
    QString m_path;
};

void TestReconnect::init()
{
    if (!SshfsMount::fuseAvailable())
        QSKIP("FUSE is not available on this machine");
    m_mount = std::make_unique<SshfsMount>();
    QString error;
    QVERIFY2(setUp(&error), qPrintable(error));
}

bool TestReconnect::setUp(QString* error)
{
    if (!m_mount->start(error))
        return false;
    m_path = m_mount->mountPoint() + QStringLiteral("/Shared.mdb");
    if (!db::Database::create(m_path, error))
        return false;
    auto database = db::Database::open(m_path, db::OpenMode::Shared, false, error);
    return database && database->execute(QStringLiteral("CREATE TABLE t (a TEXT)"), {}, error) &&
           database->execute(QStringLiteral("CREATE TABLE \"AB\" (\"From\" TEXT, \"Message\" TEXT)"), {},
                             error);
}

void TestReconnect::writesGoOnAfterABlip_data()
{
    QTest::addColumn<Blip>("blip");
    QTest::addColumn<db::OpenMode>("mode");
    QTest::newRow("session dropped, shared") << Blip::SessionDropped << db::OpenMode::Shared;
    QTest::newRow("session dropped, exclusive") << Blip::SessionDropped << db::OpenMode::Exclusive;
    QTest::newRow("remounted, shared") << Blip::Remounted << db::OpenMode::Shared;
    QTest::newRow("remounted, exclusive") << Blip::Remounted << db::OpenMode::Exclusive;
}

void TestReconnect::writesGoOnAfterABlip()
{
    QFETCH(Blip, blip);
    QFETCH(db::OpenMode, mode);
    QString error;
    auto database = db::Database::open(m_path, mode, false, &error);
    QVERIFY2(database, qPrintable(error));
    auto table = database->openTable(QStringLiteral("t"));
    QVERIFY(table);
    QVERIFY2(Insert(*database, QStringLiteral("before"), &error), qPrintable(error));

    QVERIFY2(MakeBlip(*m_mount, blip, &error), qPrintable(error));
    QVERIFY2(InsertOnceBack(*database, QStringLiteral("after"), &error), qPrintable(error));
    QVERIFY2(Insert(*database, QStringLiteral("later"), &error), qPrintable(error));
    // A record set opened before the blip reads the file through the connection opened again.
    QVERIFY(table->requery());
    QCOMPARE(table->recordCount(), 3);
    database.reset();
    table.reset();
    QCOMPARE(RowsOnDisk(m_mount->exportDir() + QStringLiteral("/Shared.mdb")),
             QStringList({"before", "after", "later"}));
}

void TestReconnect::transactionCutByABlipIsNotCommittedLater()
{
    QString error;
    auto database = db::Database::open(m_path, db::OpenMode::Shared, false, &error);
    QVERIFY2(database, qPrintable(error));
    QVERIFY(database->execute(QStringLiteral("BEGIN IMMEDIATE")));
    QVERIFY(Insert(*database, QStringLiteral("in the cut transaction")));
    QVERIFY2(m_mount->remount(&error), qPrintable(error));
    // The row of the cut transaction never reaches the file: its commit fails, and nothing of it is
    // committed by a statement after the share is back.
    QVERIFY(!database->execute(QStringLiteral("COMMIT")));
    database->execute(QStringLiteral("ROLLBACK"));
    QVERIFY2(InsertOnceBack(*database, QStringLiteral("next"), &error), qPrintable(error));
    database.reset();
    QCOMPARE(RowsOnDisk(m_mount->exportDir() + QStringLiteral("/Shared.mdb")), QStringList({"next"}));
}

void TestReconnect::fileReplacedMeanwhileIsNotWritten()
{
    QString error;
    auto database = db::Database::open(m_path, db::OpenMode::Shared, false, &error);
    QVERIFY2(database, qPrintable(error));
    QVERIFY(Insert(*database, QStringLiteral("before")));
    // While the share is away a database without the table AB is put in the file's place.
    const QString onDisk = m_mount->exportDir() + QStringLiteral("/Shared.mdb");
    QVERIFY(QFile::remove(onDisk));
    QVERIFY(db::Database::create(onDisk));
    {
        auto other = db::Database::open(onDisk, db::OpenMode::Shared);
        QVERIFY(other && other->execute(QStringLiteral("CREATE TABLE t (a TEXT)")));
    }
    QVERIFY2(m_mount->remount(&error), qPrintable(error));
    QVERIFY(!InsertOnceBack(*database, QStringLiteral("after"), &error));
    QVERIFY2(error.contains(QLatin1String("no longer the database")), qPrintable(error));
    database.reset();
    QCOMPARE(RowsOnDisk(onDisk), QStringList());
}

QTEST_GUILESS_MAIN(TestReconnect)
#include "test_reconnect.moc"
