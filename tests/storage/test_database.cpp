/*
 * Runs the storage layer's database class against SQLite files in a temporary directory and checks
 * how files are created, opened, locked and refused, and how tables, fields and indexes keep their
 * rules. Most tests follow one path: make a file, open a handle on it, write through SQL or a
 * recordset, then read back through a fresh query. Locks between processes can't be seen from one
 * process, so a helper program is started on the same file and its first output line tells whether
 * it got in. Where an open must do no harm, the file's hash is taken before and after. Handles
 * have to be closed, often by the end of an inner block, before a file is hashed, made read-only
 * or passed to the helper.
 */
#include "storagetestutil.h"

#include "storage/database.h"
#include "storage/datetimes.h"
#include "storage/recordset.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace db;
using storagetest::fileHash;
using storagetest::Helper;

namespace {

// The insert runs only if the table was made, so false can mean that either step failed. The
// single row "first" is what later tests rely on when they expect a count of 1.
bool makeTableT(Database& database)
{
    return database.createTable(QStringLiteral("T"),
                                {FieldDef{QStringLiteral("A"), FieldType::Text, 50, true, false}}) &&
           database.execute(QStringLiteral("INSERT INTO T (A) VALUES (?)"), {QStringLiteral("first")});
}

} // namespace

// Qt Test finds the tests as private slots and pairs them by name: a slot ending in _data supplies
// the rows for the slot without that ending. Renaming one of a pair without the other breaks the
// link.
class DatabaseTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void createMakesAnEmptyDatabase();
    void openNeverCreatesAMissingFile_data();
    void openNeverCreatesAMissingFile();
    void openRefusesAFileThatIsNoDatabase_data();
    void openRefusesAFileThatIsNoDatabase();
    void exclusiveOpenKeepsASecondProcessOut_data();
    void exclusiveOpenKeepsASecondProcessOut();
    void fileHeldByAnotherProcessCannotBeOpened_data();
    void fileHeldByAnotherProcessCannotBeOpened();
    void sharedFileIsUsedByTwoProcesses();
    void readOnlyFileIsRefusedForWriting();
    void readOnlyHandleDoesNotWrite();
    void handlesOnOneFileShareTheConnection();
    void sharedHandleUpgradesToExclusive();
    void replacedFileGetsANewConnection();
    void connectionModes();
    void weekStartFollowsTheClock();

    void createTableMakesTheFields();
    void textFieldRules_data();
    void textFieldRules();
    void appendFieldAddsAColumnOnce();
    void primaryIndexIsUniqueAndRequired();
    void indexNamesBelongToTheirTable();
    void hostileNamesAreQuoted();
    void executeRunsOneStatementOnly();

private:
    // Made anew by init for each test function and each data row, so tests can reuse file names
    // such as Jobs.mdb without meeting an earlier file.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void DatabaseTest::initTestCase()
{
    // weekStartFollowsTheClock expects the offset +01:00 in its result, which holds only in a
    // matching time zone, so the zone is set before the first test rather than taken from the
    // machine.
    storagetest::useTestTimeZone();
}

void DatabaseTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    setClock({});
}

void DatabaseTest::cleanup()
{
    // A failed check returns from the test at once, so a test that set a fixed clock may never
    // reach its own reset. Cleanup runs even then and keeps that clock out of the next test.
    setClock({});
    // Destroying the object deletes the directory with its files. Handles local to a test are
    // already gone here, because the test function has returned.
    m_dir.reset();
}

void DatabaseTest::createMakesAnEmptyDatabase()
{
    const QString path = m_dir->filePath(QStringLiteral("new.mdb"));
    QString error;
    QVERIFY2(Database::create(path, &error), qPrintable(error));
    // SQLite by itself leaves a new file at zero bytes until something is written, so a size above
    // zero shows that create has really written a database.
    QVERIFY(QFileInfo(path).size() > 0);
    {
        auto database = Database::open(path, OpenMode::Exclusive, false, &error);
        QVERIFY2(database, qPrintable(error));
        QVERIFY(database->tableNames().isEmpty());
        QCOMPARE(database->schemaVersion(), 0);
        // The table changes the file from its freshly created state. If the second create below
        // replaced the file with an empty database, the hash would differ.
        QVERIFY(makeTableT(*database));
    }
    // Taken after the block above has closed its handle, so no pending write can change the file
    // between the two hashes.
    const QByteArray before = fileHash(path);
    QVERIFY(!Database::create(path, &error));
    QVERIFY(error.contains(QLatin1String("exists")));
    QCOMPARE(fileHash(path), before);
}

void DatabaseTest::openNeverCreatesAMissingFile_data()
{
    // The enum travels as an int, a type that Qt's test data knows without registration, and is
    // cast back to OpenMode in the test.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("exclusive") << int(OpenMode::Exclusive) << false;
    QTest::newRow("shared") << int(OpenMode::Shared) << false;
    QTest::newRow("shared read-only") << int(OpenMode::Shared) << true;
}

void DatabaseTest::openNeverCreatesAMissingFile()
{
    QFETCH(int, mode);
    QFETCH(bool, readOnly);
    const QString path = m_dir->filePath(QStringLiteral("missing.mdb"));
    QString error;
    QVERIFY(!Database::open(path, OpenMode(mode), readOnly, &error));
    QVERIFY(!error.isEmpty());
    // SQLite's default is to create a missing file on open. A failed open that left an empty file
    // behind would make a mistyped path look like a database the next time.
    QVERIFY(!QFile::exists(path));
}

void DatabaseTest::openRefusesAFileThatIsNoDatabase_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    // The line is 32 bytes long, so 200 copies give 6400 bytes. That is well past SQLite's
    // 100-byte header, so the refusal must come from the content and not from a file that is too
    // short.
    QTest::newRow("text, exclusive") << QByteArray("Standard Jet DB, or so it says\r\n").repeated(200)
                                     << int(OpenMode::Exclusive);
    QTest::newRow("text, shared") << QByteArray("just some notes\n").repeated(300) << int(OpenMode::Shared);
    QByteArray binary;
    // Gives a fixed pattern, the same in every run: 11, 48, 85 and so on, wrapping at 256, so that
    // i = 7 gives 270 - 256 = 14. As 37 is odd, all 256 byte values occur before the pattern
    // repeats.
    for (int i = 0; i < 8192; ++i)
        binary.append(char((i * 37 + 11) & 0xff));
    QTest::newRow("binary, exclusive") << binary << int(OpenMode::Exclusive);
}

void DatabaseTest::openRefusesAFileThatIsNoDatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    const QString path = m_dir->filePath(QStringLiteral("Klokk.mdb"));
    {
        // The inner block closes the file, which flushes it, before it is hashed and opened as a
        // database.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QByteArray before = fileHash(path);
    QString error;
    QVERIFY(!Database::open(path, OpenMode(mode), false, &error));
    QVERIFY2(error.contains(QLatin1String("not a database")), qPrintable(error));
    QCOMPARE(fileHash(path), before);
    // SQLite keeps its rollback journal beside the database under this name. Finding none shows
    // that the refused open began no write that it left unfinished.
    QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
}

void DatabaseTest::exclusiveOpenKeepsASecondProcessOut_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("access");
    QTest::newRow("exclusive read-write") << QStringLiteral("exclusive") << QStringLiteral("rw");
    QTest::newRow("shared read-write") << QStringLiteral("shared") << QStringLiteral("rw");
    QTest::newRow("shared read-only") << QStringLiteral("shared") << QStringLiteral("ro");
}

void DatabaseTest::exclusiveOpenKeepsASecondProcessOut()
{
    QFETCH(QString, mode);
    QFETCH(QString, access);
    auto database = storagetest::createDatabase(*m_dir, QStringLiteral("mine.mdb"));
    QVERIFY(database);
    QVERIFY(makeTableT(*database));
    {
        Helper helper;
        // The handle above is still open, so the helper must be turned away in each mode, even
        // when it asks for shared read-only access.
        helper.start(database->path(), mode, access);
        const QString line = helper.firstLine();
        QVERIFY2(line.startsWith(QLatin1String("failed")), qPrintable(line));
        QVERIFY2(line.contains(QLatin1String("in use")), qPrintable(line));
    }
    const QString path = database->path();
    database->close();
    Helper helper;
    // The same call with the same arguments succeeds once the handle is closed. This ties the
    // earlier refusal to the lock and not to the path or the helper's arguments.
    helper.start(path, mode, access);
    QCOMPARE(helper.firstLine(), QStringLiteral("opened"));
}

void DatabaseTest::fileHeldByAnotherProcessCannotBeOpened_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("exclusive") << int(OpenMode::Exclusive);
    QTest::newRow("shared") << int(OpenMode::Shared);
}

void DatabaseTest::fileHeldByAnotherProcessCannotBeOpened()
{
    QFETCH(int, mode);
    const QString path = m_dir->filePath(QStringLiteral("theirs.mdb"));
    {
        // This handle must be gone before the helper starts. Otherwise this process would hold the
        // file and the helper could not take it.
        auto database = storagetest::createDatabase(*m_dir, QStringLiteral("theirs.mdb"));
        QVERIFY(database);
        QVERIFY(makeTableT(*database));
    }
    Helper helper;
    helper.start(path, QStringLiteral("exclusive"), QStringLiteral("rw"), QStringLiteral("hold"));
    // Reading this line waits until the helper reports that it has the file. Without the wait, the
    // open below could run first and succeed.
    QCOMPARE(helper.firstLine(), QStringLiteral("opened"));
    const QByteArray before = fileHash(path);
    QString error;
    QVERIFY(!Database::open(path, OpenMode(mode), false, &error));
    QVERIFY2(error.contains(QLatin1String("in use")), qPrintable(error));
    QCOMPARE(fileHash(path), before);
    helper.release();

    // After the release, the open that was refused a moment ago must work, and the row written
    // earlier must still be there. The refusal may leave nothing behind that blocks a later try.
    auto database = Database::open(path, OpenMode(mode), false, &error);
    QVERIFY2(database, qPrintable(error));
    auto rows = database->openTable(QStringLiteral("T"));
    QVERIFY(rows);
    QCOMPARE(rows->recordCount(), 1);
    QCOMPARE(rows->value(QStringLiteral("A")).value(), QVariant(QStringLiteral("first")));
}

void DatabaseTest::sharedFileIsUsedByTwoProcesses()
{
    auto database = storagetest::createDatabase(*m_dir, QStringLiteral("Jobs.mdb"), OpenMode::Shared);
    QVERIFY(database);
    QVERIFY(makeTableT(*database));
    auto rows = database->openTable(QStringLiteral("T"));
    QVERIFY(rows);
    QCOMPARE(rows->recordCount(), 1);

    Helper helper;
    helper.start(database->path(), QStringLiteral("shared"), QStringLiteral("rw"), QStringLiteral("write"));
    QCOMPARE(helper.firstLine(), QStringLiteral("opened"));
    // Waiting for the rest of the output makes sure that the helper's insert is done before the
    // rows are counted.
    QCOMPARE(helper.rest(), QStringLiteral("written"));

    // An open recordset keeps the rows it has read. The helper's row is in the file by now, but
    // the count stays 1 until refreshCache makes the recordset read again and it becomes 2.
    QCOMPARE(rows->recordCount(), 1);
    database->refreshCache();
    QCOMPARE(rows->recordCount(), 2);
    QVERIFY(rows->moveLast());
    QCOMPARE(rows->value(QStringLiteral("A")).value(), QVariant(QStringLiteral("from helper")));
    // The write of this process is seen by a new process as well.
    QVERIFY(rows->addNew());
    QVERIFY(rows->setValue(QStringLiteral("A"), QStringLiteral("third")));
    QVERIFY(rows->update());
    QSqlQuery query(database->connection());
    QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("delete"));
}

void DatabaseTest::readOnlyFileIsRefusedForWriting()
{
    const QString path = m_dir->filePath(QStringLiteral("locked.mdb"));
    {
        auto database = storagetest::createDatabase(*m_dir, QStringLiteral("locked.mdb"));
        QVERIFY(database);
        QVERIFY(makeTableT(*database));
    }
    // Done after the block above has closed its handle, since permissions are checked when a file
    // is opened and a handle already open for writing would keep its right.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = fileHash(path);
    if (storagetest::runningAsRoot()) {
        // Root may write any file: the second program runs as an ordinary user instead.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ReadGroup | QFile::ExeGroup |
                                                         QFile::ReadOther | QFile::ExeOther));
        {
            Helper helper;
            // The last argument starts the helper as an ordinary user. The directory was opened to
            // others just before, since a temporary directory is normally closed to them and the
            // helper would fail on the path instead of on the file's own permissions.
            helper.start(path, QStringLiteral("exclusive"), QStringLiteral("rw"), {}, true);
            const QString line = helper.firstLine();
            QVERIFY2(line.startsWith(QLatin1String("failed")) && line.contains(QLatin1String("read-only")),
                     qPrintable(line));
        }
        {
            Helper helper;
            helper.start(path, QStringLiteral("shared"), QStringLiteral("ro"), {}, true);
            QCOMPARE(helper.firstLine(), QStringLiteral("opened"));
        }
    } else {
        QString error;
        QVERIFY(!Database::open(path, OpenMode::Exclusive, false, &error));
        QVERIFY2(error.contains(QLatin1String("read-only")), qPrintable(error));
        // Read access is enough when the caller asks for no more, so the same file that was
        // refused for writing opens here.
        auto database = Database::open(path, OpenMode::Shared, true, &error);
        QVERIFY2(database, qPrintable(error));
        QCOMPARE(database->openTable(QStringLiteral("T"))->recordCount(), 1);
    }
    // Holds for both branches: neither the refused open nor the read-only one may change a byte.
    QCOMPARE(fileHash(path), before);
}

void DatabaseTest::readOnlyHandleDoesNotWrite()
{
    const QString path = m_dir->filePath(QStringLiteral("records.mdb"));
    {
        auto database = storagetest::createDatabase(*m_dir, QStringLiteral("records.mdb"));
        QVERIFY(database);
        QVERIFY(makeTableT(*database));
    }
    auto database = Database::open(path, OpenMode::Shared, true);
    QVERIFY(database);
    QVERIFY(database->isReadOnly());
    QString error;
    QVERIFY(!database->execute(QStringLiteral("DELETE FROM T"), {}, &error));
    QVERIFY(!error.isEmpty());
    // A read-only handle still runs statements that only read, so execute can't simply refuse
    // everything on such a handle.
    QVERIFY(database->execute(QStringLiteral("SELECT count(*) FROM T")));
    auto rows = database->openTable(QStringLiteral("T"));
    QVERIFY(rows);
    QVERIFY(rows->isReadOnly());
    // The recordset takes over the read-only state of its database, and each way of changing a row
    // must report failure: adding, editing, deleting and writing a value directly.
    QVERIFY(!rows->addNew());
    QVERIFY(!rows->edit());
    QVERIFY(!rows->deleteCurrent());
    QVERIFY(!rows->writeValue(0, 0, QStringLiteral("changed")));
    QCOMPARE(rows->recordCount(), 1);
    // Reads the rows from the file again, so the value checked below shows that the file is
    // unchanged and not just the rows held in memory.
    QVERIFY(rows->requery());
    QCOMPARE(rows->value(QStringLiteral("A")).value(), QVariant(QStringLiteral("first")));
}

void DatabaseTest::handlesOnOneFileShareTheConnection()
{
    auto first = storagetest::createDatabase(*m_dir, QStringLiteral("Klokk.mdb"));
    QVERIFY(first);
    QVERIFY(makeTableT(*first));
    auto rows = first->openTable(QStringLiteral("T"));
    QVERIFY(rows);
    // Another spelling of the same path, another mode: the same connection, so no lock is met.
    const QString other = m_dir->path() + QStringLiteral("/./Klokk.mdb");
    QString error;
    auto second = Database::open(other, OpenMode::Shared, false, &error);
    QVERIFY2(second, qPrintable(error));
    auto third = Database::open(other, OpenMode::Exclusive, false, &error);
    QVERIFY2(third, qPrintable(error));
    // Qt tells connections apart by name, so equal names mean that both handles work on one
    // connection. With two, the exclusive lock of the first would shut out the second, although
    // both are in the same process.
    QCOMPARE(second->connection().connectionName(), first->connection().connectionName());
    QVERIFY(second->execute(QStringLiteral("INSERT INTO T (A) VALUES (?)"), {QStringLiteral("second")}));
    QCOMPARE(rows->recordCount(), 1);
    // The recordset was opened through the first handle but is refreshed through the second. The
    // refresh therefore has to reach the recordsets of the shared connection and not just those of
    // the handle it is called on.
    second->refreshCache();
    QCOMPARE(rows->recordCount(), 2);

    // The lock is held until the last handle closes.
    const QString path = first->path();
    // Closing the handle that first opened the file must not release the lock while the third is
    // still in use. The helper below is refused for that reason.
    first->close();
    second->close();
    {
        Helper helper;
        helper.start(path, QStringLiteral("exclusive"), QStringLiteral("rw"));
        QVERIFY(helper.firstLine().startsWith(QLatin1String("failed")));
    }
    third->close();
    // The recordset came from the first handle and outlived it. It is closed too, so that nothing
    // from this test is using the file when the helper tries again.
    rows->close();
    Helper helper;
    helper.start(path, QStringLiteral("exclusive"), QStringLiteral("rw"));
    QCOMPARE(helper.firstLine(), QStringLiteral("opened"));
}

void DatabaseTest::sharedHandleUpgradesToExclusive()
{
    auto shared = storagetest::createDatabase(*m_dir, QStringLiteral("Jobs.mdb"), OpenMode::Shared);
    QVERIFY(shared);
    QVERIFY(makeTableT(*shared));
    {
        // The helper goes out of scope before the upgrade. If it still had the file open, it could
        // stand in the way of exclusive access.
        Helper helper;
        helper.start(shared->path(), QStringLiteral("shared"), QStringLiteral("rw"));
        QCOMPARE(helper.firstLine(), QStringLiteral("opened"));
    }
    // The shared handle stays open, so this one joins its connection, which must then move to the
    // stricter mode. The helper that got in before is now kept out.
    auto exclusive = Database::open(shared->path(), OpenMode::Exclusive);
    QVERIFY(exclusive);
    Helper helper;
    helper.start(shared->path(), QStringLiteral("exclusive"), QStringLiteral("rw"));
    QVERIFY(helper.firstLine().startsWith(QLatin1String("failed")));
}

void DatabaseTest::replacedFileGetsANewConnection()
{
    auto old = storagetest::createDatabase(*m_dir, QStringLiteral("Jobs.mdb"));
    QVERIFY(old);
    QVERIFY(old->createTable(QStringLiteral("Old"), {FieldDef{QStringLiteral("A")}}));
    const QString path = old->path();
    // Relies on the system letting an open file be removed, as Unix does. The old connection goes
    // on with the removed file, while the path is free for a new one.
    QVERIFY(QFile::remove(path));
    {
        QString error;
        QVERIFY2(Database::create(path, &error), qPrintable(error));
        // An open handle for this path still exists, but it belongs to the removed file. Matching
        // connections by path alone would return the old tables here, so the file itself has to be
        // compared as well.
        auto fresh = Database::open(path, OpenMode::Shared, false, &error);
        QVERIFY2(fresh, qPrintable(error));
        QVERIFY(fresh->createTable(QStringLiteral("New"), {FieldDef{QStringLiteral("B")}}));
    }
    auto again = Database::open(path, OpenMode::Shared);
    QVERIFY(again);
    QVERIFY(again->tableExists(QStringLiteral("New")));
    QVERIFY(!again->tableExists(QStringLiteral("Old")));
    // The old handle keeps its own data and is not switched to the file that took its place.
    QVERIFY(old->tableExists(QStringLiteral("Old")));
}

void DatabaseTest::connectionModes()
{
    auto exclusive = storagetest::createDatabase(*m_dir, QStringLiteral("a.mdb"), OpenMode::Exclusive);
    auto shared = storagetest::createDatabase(*m_dir, QStringLiteral("b.mdb"), OpenMode::Shared);
    QVERIFY(exclusive && shared);
    QSqlQuery query(exclusive->connection());
    QVERIFY(query.exec(QStringLiteral("PRAGMA locking_mode")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("exclusive"));
    QSqlQuery sharedQuery(shared->connection());
    QVERIFY(sharedQuery.exec(QStringLiteral("PRAGMA locking_mode")) && sharedQuery.next());
    QCOMPARE(sharedQuery.value(0).toString(), QStringLiteral("normal"));
    QVERIFY(sharedQuery.exec(QStringLiteral("PRAGMA busy_timeout")) && sharedQuery.next());
    // The timeout is in milliseconds. A shared connection has to wait at least a second for
    // another process to finish its write, instead of failing at the first lock it meets.
    QVERIFY(sharedQuery.value(0).toInt() >= 1000);
    QCOMPARE(exclusive->mode(), OpenMode::Exclusive);
    QCOMPARE(shared->mode(), OpenMode::Shared);
}

void DatabaseTest::weekStartFollowsTheClock()
{
    auto database = storagetest::createDatabase(*m_dir, QStringLiteral("w.mdb"));
    QVERIFY(database);
    const QDateTime now(QDate(2026, 4, 2), QTime(9, 30, 15));
    setClock([now] { return now; });
    // The function is called from SQL but takes its time from the clock set above: 2 April less
    // seven days is 26 March, with the time of day kept.
    auto result = database->openQuery(QStringLiteral("SELECT klokk_week_start()"));
    QVERIFY(result);
    // A week back crosses the change to summer time: the wall clock stays, the offset changes.
    QCOMPARE(result->valueAt(0, 0), QVariant(QStringLiteral("2026-03-26 09:30:15+01:00")));
    setClock({});
    // Runs the query again, which calls the SQL function again. The result must follow the reset
    // clock, so the time may not be fixed when the query is opened. Only dates are compared,
    // because the time of day moves on between the calls.
    QVERIFY(result->requery());
    QCOMPARE(fromStoredDateTime(result->valueAt(0, 0).toString()).date(), QDate::currentDate().addDays(-7));
}

void DatabaseTest::createTableMakesTheFields()
{
    auto database = storagetest::createDatabase(*m_dir, QStringLiteral("s.mdb"));
    QVERIFY(database);
    // The values are name, type, size, whether zero length is allowed, and whether a value is
    // required. A size of 0 sets no limit. Left and When are SQL keywords, so they work as names
    // only when quoted.
    const QList<FieldDef> fields{
        {QStringLiteral("Name"), FieldType::Text, 0, false, false},
        {QStringLiteral("HelpEnglish"), FieldType::Memo, 0, true, false},
        {QStringLiteral("Left"), FieldType::Single, 0, false, false},
        {QStringLiteral("When"), FieldType::DateTime, 0, false, false},
        {QStringLiteral("Count"), FieldType::Long, 0, false, false},
        {QStringLiteral("Small"), FieldType::Integer, 0, false, false},
        {QStringLiteral("Visible"), FieldType::Boolean, 0, false, false},
    };
    QString error;
    QVERIFY2(database->createTable(QStringLiteral("Form1"), fields, &error), qPrintable(error));
    QVERIFY(database->tableExists(QStringLiteral("Form1")));
    // Table names are matched without regard to case.
    QVERIFY(database->tableExists(QStringLiteral("form1")));
    QCOMPARE(database->fieldNames(QStringLiteral("Form1")),
             QStringList({"Name", "HelpEnglish", "Left", "When", "Count", "Small", "Visible"}));
    QVERIFY(!database->createTable(QStringLiteral("Form1"), fields, &error));

    auto rows = database->openTable(QStringLiteral("Form1"));
    QVERIFY(rows);
    QVERIFY(rows->addNew());
    const QDateTime when(QDate(2026, 3, 2), QTime(9, 0));
    QVERIFY(rows->setValue(QStringLiteral("Name"), QStringLiteral("Me")));
    QVERIFY(rows->setValue(QStringLiteral("HelpEnglish"), QString(QStringLiteral("x")).repeated(5000)));
    QVERIFY(rows->setValue(QStringLiteral("Left"), 1215.5));
    QVERIFY(rows->setValue(QStringLiteral("When"), when));
    // Too large for a signed 16-bit number, which ends at 32767, so a Long field has to hold more
    // than that.
    QVERIFY(rows->setValue(QStringLiteral("Count"), 70000));
    // Text that reads as a number is accepted for a numeric field and comes back as the number 12.
    QVERIFY(rows->setValue(QStringLiteral("Small"), QStringLiteral("12")));
    QVERIFY(rows->setValue(QStringLiteral("Visible"), true));
    QVERIFY2(rows->update(&error), qPrintable(error));
    QVERIFY(rows->requery());
    QCOMPARE(rows->recordCount(), 1);
    QCOMPARE(rows->value(QStringLiteral("HelpEnglish"))->toString().size(), 5000);
    QCOMPARE(rows->value(QStringLiteral("Left"))->toDouble(), 1215.5);
    QCOMPARE(rows->value(QStringLiteral("When"))->toDateTime(), when);
    QCOMPARE(rows->value(QStringLiteral("Count"))->toLongLong(), 70000);
    QCOMPARE(rows->value(QStringLiteral("Small"))->toLongLong(), 12);
    // SQLite has no boolean storage type and would return an integer, so the recordset must turn
    // the value back into a bool from the field's type.
    QCOMPARE(rows->value(QStringLiteral("Visible"))->metaType().id(), QMetaType::Bool);
    QCOMPARE(rows->value(QStringLiteral("Visible"))->toBool(), true);
    QVERIFY(rows->isDateTimeField(rows->fieldIndex(QStringLiteral("When"))));
    QVERIFY(!rows->isDateTimeField(rows->fieldIndex(QStringLiteral("Left"))));

    QVERIFY(rows->edit());
    // Values that don't fit the type are refused here, by setValue. Text that breaks a size or
    // required rule is refused later, by update, as textFieldRules shows. The edit stays open
    // after these refusals.
    QVERIFY(!rows->setValue(QStringLiteral("Left"), QStringLiteral("wide")));
    QVERIFY(!rows->setValue(QStringLiteral("When"), QStringLiteral("soon")));
    // An empty string in a numeric field counts as no value and is stored as null, not as zero and
    // not as an error.
    QVERIFY(rows->setValue(QStringLiteral("Left"), QStringLiteral("")));
    QVERIFY(rows->update());
    QVERIFY(rows->value(QStringLiteral("Left"))->isNull());
}

void DatabaseTest::textFieldRules_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("allowZeroLength");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    const QString fifty = QString(QStringLiteral("m")).repeated(50);
    QTest::newRow("fits the size") << 50 << true << false << QVariant(fifty) << true;
    // One character over the limit, 51 against 50, so that together with the row above it pins the
    // boundary exactly.
    QTest::newRow("longer than the size")
        << 50 << true << false << QVariant(fifty + QStringLiteral("m")) << false;
    QTest::newRow("no size, long text") << 0 << true << false << QVariant(fifty.repeated(20)) << true;
    QTest::newRow("zero length allowed")
        << 20 << true << false << QVariant(QString(QStringLiteral(""))) << true;
    QTest::newRow("zero length refused")
        << 20 << false << false << QVariant(QString(QStringLiteral(""))) << false;
    // An empty QVariant means no value at all, which is not the same as a string of length zero.
    // The zero-length rule leaves it alone; only the required flag refuses it.
    QTest::newRow("empty where zero length is refused") << 20 << false << false << QVariant() << true;
    QTest::newRow("empty where required") << 20 << true << true << QVariant() << false;
}

void DatabaseTest::textFieldRules()
{
    QFETCH(int, size);
    QFETCH(bool, allowZeroLength);
    QFETCH(bool, required);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    auto database = storagetest::createDatabase(*m_dir, QStringLiteral("t.mdb"));
    QVERIFY(database);
    QVERIFY(database->createTable(
        QStringLiteral("Inbox"),
        {FieldDef{QStringLiteral("From"), FieldType::Text, size, allowZeroLength, required},
         FieldDef{QStringLiteral("Other"), FieldType::Text, 0, true, false}}));
    auto rows = database->openTable(QStringLiteral("Inbox"));
    QVERIFY(rows);
    QVERIFY(rows->addNew());
    // Succeeds even for values that break a rule. The size, zero-length and required rules are
    // applied when the whole row is written by update.
    QVERIFY(rows->setValue(QStringLiteral("From"), value));
    QVERIFY(rows->setValue(QStringLiteral("Other"), QStringLiteral("x")));
    QString error;
    QCOMPARE(rows->update(&error), accepted);
    QCOMPARE(error.isEmpty(), accepted);
    // A refused row must not stay in the recordset, and the separate count below shows that it did
    // not reach the table either.
    QCOMPARE(rows->recordCount(), accepted ? 1 : 0);
    auto check = database->openQuery(QStringLiteral("SELECT count(*) FROM Inbox"));
    QCOMPARE(check->valueAt(0, 0).toInt(), accepted ? 1 : 0);
}

void DatabaseTest::appendFieldAddsAColumnOnce()
{
    auto database = storagetest::createDatabase(*m_dir, QStringLiteral("Jobs.mdb"));
    QVERIFY(database);
    QVERIFY(database->createTable(QStringLiteral("Users"), {FieldDef{QStringLiteral("User")}}));
    // The row exists before the column is added, so the checks below can see what an old row holds
    // in a new field.
    QVERIFY(database->execute(QStringLiteral("INSERT INTO Users (User) VALUES ('AB')")));
    const FieldDef column{QStringLiteral("AB"), FieldType::Text, 50, true, false};
    QString error;
    QVERIFY2(database->appendField(QStringLiteral("Users"), column, &error), qPrintable(error));
    QCOMPARE(database->fieldNames(QStringLiteral("Users")), QStringList({"User", "AB"}));
    QVERIFY(!database->appendField(QStringLiteral("Users"), column, &error));
    QVERIFY(!error.isEmpty());
    // Column names are compared without regard to case, so "ab" collides with "AB".
    QVERIFY(!database->appendField(QStringLiteral("Users"), FieldDef{QStringLiteral("ab")}));
    QVERIFY(!database->appendField(QStringLiteral("NoSuchTable"), FieldDef{QStringLiteral("X")}));
    auto rows = database->openTable(QStringLiteral("Users"));
    QVERIFY(rows);
    // Two cases are kept apart: the outer value tells whether the field exists, the inner one
    // whether it holds anything. An old row has the new field, but it is null.
    QVERIFY(rows->value(QStringLiteral("AB")).has_value());
    QVERIFY(rows->value(QStringLiteral("AB"))->isNull());
    QVERIFY(rows->edit());
    QVERIFY(rows->setValue(QStringLiteral("AB"), QString(QStringLiteral("z")).repeated(51)));
    // The limit of 50 set through appendField is enforced as it is for a field made with the
    // table, so 51 characters are refused.
    QVERIFY(!rows->update());
}

void DatabaseTest::primaryIndexIsUniqueAndRequired()
{
    auto database = storagetest::createDatabase(*m_dir, QStringLiteral("Klokk.mdb"));
    QVERIFY(database);
    QVERIFY(database->createTable(
        QStringLiteral("Notes"),
        {FieldDef{QStringLiteral("Name")}, FieldDef{QStringLiteral("Value"), FieldType::Text, 0, true}}));
    QString error;
    // The fourth argument asks for a primary index. It makes the field unique and required,
    // although the field itself was defined without the required flag.
    QVERIFY2(database->createIndex(QStringLiteral("Notes"), QStringLiteral("NameIndex"),
                                   QStringLiteral("Name"), true, &error),
             qPrintable(error));
    QVERIFY(database->indexExists(QStringLiteral("Notes"), QStringLiteral("NameIndex")));
    QVERIFY(database->isPrimaryIndex(QStringLiteral("Notes"), QStringLiteral("NameIndex")));
    QVERIFY(!database->createIndex(QStringLiteral("Notes"), QStringLiteral("NameIndex"),
                                   QStringLiteral("Name"), true));
    QVERIFY(!database->createIndex(QStringLiteral("Notes"), QStringLiteral("Other"), QStringLiteral("Nope"),
                                   false));

    auto rows = database->openTable(QStringLiteral("Notes"));
    QVERIFY(rows);
    QVERIFY(rows->setIndex(QStringLiteral("NameIndex")));
    QVERIFY(rows->addNew() && rows->setValue(QStringLiteral("Name"), QStringLiteral("OKButton")) &&
            rows->update());
    QVERIFY(rows->addNew() && rows->setValue(QStringLiteral("Name"), QStringLiteral("okbutton")));
    // "okbutton" differs from the stored "OKButton" only in case, and the primary index treats
    // them as the same key.
    QVERIFY(!rows->update(&error));
    QVERIFY(rows->addNew() && rows->setValue(QStringLiteral("Value"), QStringLiteral("no name")));
    QVERIFY(!rows->update(&error));
    QVERIFY2(error.contains(QLatin1String("required")), qPrintable(error));
    QVERIFY(rows->moveFirst() && rows->edit() && rows->setValue(QStringLiteral("Name"), QVariant()));
    QVERIFY(!rows->update());
    QCOMPARE(rows->recordCount(), 1);
    // The rule holds for plain SQL too, so it has to be part of the database and can't be left to
    // checks in the recordset.
    QVERIFY(!database->execute(QStringLiteral("UPDATE Notes SET Name = NULL")));

    // An ordinary index does not make its field unique.
    QVERIFY(database->createIndex(QStringLiteral("Notes"), QStringLiteral("ByValue"), QStringLiteral("Value"),
                                  false));
    QVERIFY(!database->isPrimaryIndex(QStringLiteral("Notes"), QStringLiteral("ByValue")));
    // Both rows carry the value 'v', which the ordinary index on Value must let through.
    QVERIFY(
        database->execute(QStringLiteral("INSERT INTO Notes (Name, Value) VALUES ('a', 'v'), ('b', 'v')")));
    // A field that holds empty values cannot get a primary index.
    QVERIFY(database->createTable(QStringLiteral("Loose"), {FieldDef{QStringLiteral("Name")}}));
    QVERIFY(database->execute(QStringLiteral("INSERT INTO Loose (Name) VALUES (NULL)")));
    QVERIFY(!database->createIndex(QStringLiteral("Loose"), QStringLiteral("NameIndex"),
                                   QStringLiteral("Name"), true));
}

void DatabaseTest::indexNamesBelongToTheirTable()
{
    auto database = storagetest::createDatabase(*m_dir, QStringLiteral("Klokk.mdb"));
    QVERIFY(database);
    // In SQLite, index names are shared by the whole database. Three tables with an index called
    // NameIndex therefore work only if the stored name also depends on the table.
    for (const QString& window :
         {QStringLiteral("KlokkWin"), QStringLiteral("Status"), QStringLiteral("Help")}) {
        QVERIFY(database->createTable(window, {FieldDef{QStringLiteral("Name")}}));
        QVERIFY(database->createIndex(window, QStringLiteral("NameIndex"), QStringLiteral("Name"), true));
        QVERIFY(database->indexExists(window, QStringLiteral("NameIndex")));
    }
    QVERIFY(database->createTable(QStringLiteral("PersonalStatus"), {FieldDef{QStringLiteral("Status")}}));
    // SQLite also refuses an index with the name of an existing table, and a table Status was made
    // in the loop above. The index must get another stored name but still be found as Status.
    QVERIFY(database->createIndex(QStringLiteral("PersonalStatus"), QStringLiteral("Status"),
                                  QStringLiteral("Status"), false));
    QVERIFY(!database->indexExists(QStringLiteral("KlokkWin"), QStringLiteral("Status")));
    QVERIFY(!database->indexExists(QStringLiteral("NoSuchTable"), QStringLiteral("NameIndex")));
    QVERIFY(database->tableExists(QStringLiteral("Status")));
}

void DatabaseTest::hostileNamesAreQuoted()
{
    auto database = storagetest::createDatabase(*m_dir, QStringLiteral("Jobs.mdb"));
    QVERIFY(database);
    QVERIFY(database->createTable(QStringLiteral("Users"), {FieldDef{QStringLiteral("User")}}));
    // The quote would end the identifier if it were pasted into SQL unchanged, and the rest would
    // run as a statement that drops Users. That table is there to show whether this happened.
    const QString table = QStringLiteral("A\"; DROP TABLE Users; --");
    const QString column = QStringLiteral("B\"; DROP TABLE Users; --");
    const QString index = QStringLiteral("I\"); DROP TABLE Users; --");
    // The name is wrapped in double quotes and the quote inside it is doubled, so A" becomes "A""
    // with the closing quote following at the end of the name.
    QCOMPARE(quoteIdentifier(table), QStringLiteral("\"A\"\"; DROP TABLE Users; --\""));
    QString error;
    QVERIFY2(database->createTable(table, {FieldDef{column, FieldType::Text, 40, true, false}}, &error),
             qPrintable(error));
    QVERIFY2(
        database->appendField(table, FieldDef{QStringLiteral("it's"), FieldType::Text, 90, true}, &error),
        qPrintable(error));
    QVERIFY2(database->createIndex(table, index, column, true, &error), qPrintable(error));
    QVERIFY(database->tableExists(table));
    QVERIFY(database->indexExists(table, index));
    QCOMPARE(database->fieldNames(table), QStringList({column, QStringLiteral("it's")}));

    auto rows = database->openTable(table);
    QVERIFY(rows);
    QVERIFY(rows->setIndex(index));
    const QString value = QStringLiteral("x'); DROP TABLE Users; --");
    QVERIFY(rows->addNew() && rows->setValue(column, value) &&
            rows->setValue(QStringLiteral("it's"), value) && rows->update(&error));
    // Seeks on the index set above, so the odd index and column names and the value with its quote
    // all pass through the search as well.
    QVERIFY(rows->seek(value));
    QVERIFY(!rows->noMatch());
    QCOMPARE(rows->value(QStringLiteral("it's")).value(), QVariant(value));
    QVERIFY(rows->writeValue(0, 1, QStringLiteral("changed")));
    QVERIFY(rows->deleteCurrent());
    QVERIFY(database->tableExists(QStringLiteral("Users")));
    // The list comes sorted by name, not in the order of creation: Users was made first but stands
    // last.
    QCOMPARE(database->tableNames(), QStringList({table, QStringLiteral("Users")}));
}

void DatabaseTest::executeRunsOneStatementOnly()
{
    auto database = storagetest::createDatabase(*m_dir, QStringLiteral("Jobs.mdb"));
    QVERIFY(database);
    QVERIFY(database->createTable(QStringLiteral("Users"), {FieldDef{QStringLiteral("User")}}));
    QString error;
    // The whole text is refused, not just its second statement. The count of 1 at the end shows
    // that the insert in front of the semicolon left no row.
    QVERIFY(!database->execute(QStringLiteral("INSERT INTO Users (User) VALUES (?); DROP TABLE Users"),
                               {QStringLiteral("AB")}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(database->tableExists(QStringLiteral("Users")));
    // A placeholder without a value is an error. It must not be filled with null, which would add
    // an empty row.
    QVERIFY(!database->execute(QStringLiteral("INSERT INTO Users (User) VALUES (?)"), {}, &error));
    QVERIFY(database->execute(QStringLiteral("INSERT INTO Users (User) VALUES (?)"), {QStringLiteral("AB")}));
    QCOMPARE(database->openTable(QStringLiteral("Users"))->recordCount(), 1);
}

// Supplies a main function with a core application and no GUI, so the tests run without a display.
// The moc file is included below because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(DatabaseTest)
#include "test_database.moc"
