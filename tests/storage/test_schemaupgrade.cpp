#include "storagetestutil.h"

#include "storage/database.h"
#include "storage/recordset.h"
#include "storage/schemaupgrade.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <thread>

using namespace db;
using storagetest::fileHash;

// QTest data columns and QFETCH pass values through the meta-type system, so the enum has to be
// known to it.
Q_DECLARE_METATYPE(db::FileKind)

namespace {

// The mode is the one handed to SchemaUpgrade::open; filledFile opens its copy exclusively
// whatever the kind.
struct Kind
{
    const char* templateName;
    OpenMode mode;
    const char* table; // a table of the template that the test fills
};

Kind kindOf(FileKind kind)
{
    // There is no default case, so a compiler can warn about an enumerator that is not handled.
    // Such a value would fall through to the company entry below.
    switch (kind) {
    case FileKind::Local:
        return {"blank Klokk.mdb", OpenMode::Exclusive, "Projects"};
    case FileKind::Record:
        return {"blank.mdb", OpenMode::Exclusive, "Klokk"};
    case FileKind::Company:
        break;
    }
    // The company file is the one that several copies of the program open at once.
    return {"Blank Jobs.mdb", OpenMode::Shared, "Projects"};
}

// Kept in ascending order, because jobsIn sorts by JobID and its result is compared directly with
// this list.
const QStringList kJobs{QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300")};

// A copy of the kind's template holding three rows, stamped with the given version.
QString filledFile(const QTemporaryDir& dir, FileKind kind, int version)
{
    // A failure to open, fill or stamp the copy gives an empty path, which the callers check
    // before they go on.
    const Kind k = kindOf(kind);
    QString path =
        storagetest::copyTemplate(dir, QString::fromLatin1(k.templateName), QStringLiteral("f.mdb"));
    // The handle is local, so the file is closed again on return, before a caller hashes it or
    // opens it in its own way.
    auto database = Database::open(path, OpenMode::Exclusive);
    if (!database)
        return {};
    for (const QString& job : kJobs) {
        const QString sql =
            kind == FileKind::Record
                ? QStringLiteral("INSERT INTO \"Klokk\" (\"JobID\", \"JobName\", \"KlokkInTime\", "
                                 "\"KlokkOutTime\") VALUES (?, 'Design', '2026-12-01 08:00:00+01:00', "
                                 "'2026-12-01 12:00:00+01:00')")
                : QStringLiteral("INSERT INTO %1 (\"JobID\") VALUES (?)")
                      .arg(quoteIdentifier(QString::fromLatin1(k.table)));
        if (!database->execute(sql, {job}))
            return {};
    }
    if (!database->execute(QStringLiteral("PRAGMA user_version = %1").arg(version)))
        return {};
    return path;
}

QStringList jobsIn(Database& database, FileKind kind)
{
    QStringList jobs;
    auto rows = database.openQuery(QStringLiteral("SELECT \"JobID\" FROM %1 ORDER BY \"JobID\"")
                                       .arg(quoteIdentifier(QString::fromLatin1(kindOf(kind).table))));
    // A query that fails leaves the list empty, which then differs from kJobs and makes the
    // caller's comparison fail.
    for (bool more = rows && rows->moveFirst(); more && !rows->eof(); more = rows->moveNext())
        jobs << rows->value(QStringLiteral("JobID")).value_or(QVariant()).toString();
    return jobs;
}

int versionOf(const QString& path)
{
    auto database = Database::open(path, OpenMode::Shared);
    // A file that cannot be opened gives -1, so that it is not mistaken for an unstamped file,
    // which reads 0.
    return database ? database->schemaVersion() : -1;
}

SchemaUpgrade::Step failingStep()
{
    // The step touches no table and reports failure by its return value. It writes through the
    // error pointer without checking it, so it must be run with a valid one.
    return [](Database&, QString* error) {
        *error = QStringLiteral("this step cannot be taken");
        return false;
    };
}

// A history whose first step must never run: the files of these tests carry version 1.
QList<SchemaUpgrade::Step> fromVersionOne(const QList<SchemaUpgrade::Step>& later)
{
    // A step's place in the list fixes the version it leads to: index 0 leads to 1, index 1 to 2.
    // With two later steps the list has three entries, the history's version is 3, and a file at
    // version 1 takes only the last two.
    return QList<SchemaUpgrade::Step>{failingStep()} + later;
}

void addKinds()
{
    // The column name must match the one that the tests read with QFETCH.
    QTest::addColumn<FileKind>("kind");
    QTest::newRow("local") << FileKind::Local;
    QTest::newRow("record") << FileKind::Record;
    QTest::newRow("company") << FileKind::Company;
}

} // namespace

// QTest calls the slot ending in _data first to fill the table, then runs the test of the same
// name once for each row.
class SchemaUpgradeTest : public QObject
{
    Q_OBJECT
private slots:
    void templatesCarryTheProgramsVersion_data();
    void templatesCarryTheProgramsVersion();
    void upgradesStepByStepKeepingRows_data();
    void upgradesStepByStepKeepingRows();
    void refusesNewerFileUntouched_data();
    void refusesNewerFileUntouched();
    void failedStepLeavesFileAsItWas_data();
    void failedStepLeavesFileAsItWas();
    void unstampedFile_data();
    void unstampedFile();
    void sharedFileUpgradedByAnotherCopyMeanwhile();
};

void SchemaUpgradeTest::templatesCarryTheProgramsVersion_data()
{
    addKinds();
}

void SchemaUpgradeTest::templatesCarryTheProgramsVersion()
{
    QFETCH(FileKind, kind);
    QTemporaryDir dir;
    const QString path = storagetest::copyTemplate(dir, QString::fromLatin1(kindOf(kind).templateName),
                                                   QStringLiteral("t.mdb"));
    QVERIFY(!path.isEmpty());
    const QByteArray before = fileHash(path);
    QString error;
    // Starts as true so that the check below proves that open sets it to false on success.
    bool refused = true;
    auto database = SchemaUpgrade::of(kind).open(path, kindOf(kind).mode, &error, &refused);
    QVERIFY2(database, qPrintable(error));
    QVERIFY(!refused);
    QCOMPARE(database->schemaVersion(), SchemaUpgrade::of(kind).version());
    // The handle is closed before hashing, so that anything written on closing would show up in
    // the hash too.
    database.reset();
    QCOMPARE(fileHash(path), before);
}

void SchemaUpgradeTest::upgradesStepByStepKeepingRows_data()
{
    addKinds();
}

void SchemaUpgradeTest::upgradesStepByStepKeepingRows()
{
    QFETCH(FileKind, kind);
    QTemporaryDir dir;
    const QString path = filledFile(dir, kind, 1);
    QVERIFY(!path.isEmpty());
    const QString table = quoteIdentifier(QString::fromLatin1(kindOf(kind).table));
    // The steps capture this list by reference, so it records the runs of both opens below.
    QStringList taken;
    const SchemaUpgrade history(
        QStringLiteral("test"),
        fromVersionOne({[&](Database& database, QString* error) {
                            // Noting the version from inside the step shows that the file still
                            // reads 1 while the step to 2 is running.
                            taken << QStringLiteral("to 2 at %1").arg(database.schemaVersion());
                            return database.execute(
                                QStringLiteral("ALTER TABLE %1 ADD COLUMN \"Hours\" REAL").arg(table), {},
                                error);
                        },
                        [&](Database& database, QString* error) {
                            taken << QStringLiteral("to 3");
                            // A later step sees what the earlier one made.
                            return database.execute(QStringLiteral("UPDATE %1 SET \"Hours\" = 4").arg(table),
                                                    {}, error) &&
                                   SchemaUpgrade::sqlStatements(
                                       {QStringLiteral("CREATE INDEX %1 ON %2 (\"Hours\")")
                                            .arg(quoteIdentifier(QString::fromLatin1(kindOf(kind).table) +
                                                                 QStringLiteral(".Hours")),
                                                 table)})(database, error);
                        }}));
    // The failing first step and the two given here make three.
    QCOMPARE(history.version(), 3);

    QString error;
    bool refused = true;
    auto database = history.open(path, kindOf(kind).mode, &error, &refused);
    QVERIFY2(database, qPrintable(error));
    QVERIFY(!refused);
    QCOMPARE(taken, (QStringList{QStringLiteral("to 2 at 1"), QStringLiteral("to 3")}));
    QCOMPARE(database->schemaVersion(), 3);
    QCOMPARE(jobsIn(*database, kind), kJobs);
    // Closed first, since a file still held in exclusive mode would stand in the way of the second
    // open.
    database.reset();

    // Stored, and taken once: the next open finds the file current.
    database = history.open(path, kindOf(kind).mode, &error, &refused);
    QVERIFY2(database, qPrintable(error));
    // Still the two entries from the first open: no step ran again.
    QCOMPARE(taken.size(), 2);
    QCOMPARE(database->schemaVersion(), 3);
    QVERIFY(database->indexExists(QString::fromLatin1(kindOf(kind).table), QStringLiteral("Hours")));
    auto hours =
        database->openQuery(QStringLiteral("SELECT count(*) AS n FROM %1 WHERE \"Hours\" = 4").arg(table));
    QVERIFY(hours && hours->moveFirst());
    // A count of three shows that the new column was filled in every row that was there before the
    // upgrade.
    QCOMPARE(hours->value(QStringLiteral("n")).value_or(QVariant()).toInt(), kJobs.size());
    // OneWeek must still open after the upgrade has added a column and an index to the Klokk
    // table.
    if (kind == FileKind::Record) {
        auto week = database->openTable(QStringLiteral("OneWeek"), &error);
        QVERIFY2(week, qPrintable(error));
    }
}

void SchemaUpgradeTest::refusesNewerFileUntouched_data()
{
    addKinds();
}

void SchemaUpgradeTest::refusesNewerFileUntouched()
{
    QFETCH(FileKind, kind);
    const SchemaUpgrade& history = SchemaUpgrade::of(kind);
    QTemporaryDir dir;
    // One above what the program knows is the smallest version that has to be refused.
    const QString path = filledFile(dir, kind, history.version() + 1);
    QVERIFY(!path.isEmpty());
    const QByteArray before = fileHash(path);

    QString error;
    bool refused = false;
    QVERIFY(!history.open(path, kindOf(kind).mode, &error, &refused));
    QVERIFY(refused);
    QVERIFY2(error.contains(QStringLiteral("newer version of KlokkTime")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("file version %1").arg(history.version() + 1)), qPrintable(error));
    QCOMPARE(fileHash(path), before);
    // SQLite keeps its rollback journal under this name, so none may be left beside a file that
    // was to stay untouched.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
}

void SchemaUpgradeTest::failedStepLeavesFileAsItWas_data()
{
    QTest::addColumn<FileKind>("kind");
    // Chooses between two ways to fail: a step that returns false by itself, and one whose SQL is
    // rejected by SQLite.
    QTest::addColumn<bool>("failingStatement");
    QTest::newRow("record, step says no") << FileKind::Record << false;
    QTest::newRow("record, statement fails") << FileKind::Record << true;
    QTest::newRow("local, step says no") << FileKind::Local << false;
    QTest::newRow("company, statement fails") << FileKind::Company << true;
}

void SchemaUpgradeTest::failedStepLeavesFileAsItWas()
{
    QFETCH(FileKind, kind);
    QFETCH(bool, failingStatement);
    QTemporaryDir dir;
    const QString path = filledFile(dir, kind, 1);
    QVERIFY(!path.isEmpty());
    const QByteArray before = fileHash(path);
    const QString table = quoteIdentifier(QString::fromLatin1(kindOf(kind).table));
    // The first step changes the schema and the rows; the second fails, so neither may stay.
    const SchemaUpgrade history(
        QStringLiteral("test"),
        fromVersionOne({SchemaUpgrade::sqlStatements(
                            {QStringLiteral("ALTER TABLE %1 ADD COLUMN \"Hours\" REAL").arg(table),
                             QStringLiteral("DELETE FROM %1").arg(table),
                             QStringLiteral("CREATE TABLE \"Extra\" (\"A\" TEXT)")}),
                        failingStatement
                            ? SchemaUpgrade::sqlStatements({QStringLiteral("CREATE TABLE \"Extra\" (\"B\")")})
                            : failingStep()}));

    QString error;
    bool refused = false;
    QVERIFY(!history.open(path, kindOf(kind).mode, &error, &refused));
    QVERIFY(refused);
    // The message has to name the whole way, from 1 to 3, as well as the step that failed.
    QVERIFY2(error.contains(QStringLiteral("file version 1 to 3")) &&
                 error.contains(QStringLiteral("step to version 3")) &&
                 error.contains(QStringLiteral("left as it was")),
             qPrintable(error));
    QCOMPARE(fileHash(path), before);

    // Opened through Database directly, because opening through the history would try the steps
    // again.
    auto database = Database::open(path, OpenMode::Exclusive, false, &error);
    QVERIFY2(database, qPrintable(error));
    QCOMPARE(database->schemaVersion(), 1);
    QCOMPARE(jobsIn(*database, kind), kJobs);
    QVERIFY(!database->tableExists(QStringLiteral("Extra")));
}

void SchemaUpgradeTest::unstampedFile_data()
{
    QTest::addColumn<FileKind>("kind");
    // "template" is a filled copy of the kind's own template, "company" a filled company file,
    // "empty" a new database without added tables, and "other" one holding only a foreign table.
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("local tables") << FileKind::Local << "template" << true;
    QTest::newRow("record tables") << FileKind::Record << "template" << true;
    QTest::newRow("company tables") << FileKind::Company << "template" << true;
    QTest::newRow("empty file as local") << FileKind::Local << "empty" << false;
    QTest::newRow("another program's file as company") << FileKind::Company << "other" << false;
    // This file has valid tables, but of the wrong kind, so it must be refused just like a foreign
    // one.
    QTest::newRow("company file as record") << FileKind::Record << "company" << false;
}

void SchemaUpgradeTest::unstampedFile()
{
    QFETCH(FileKind, kind);
    QFETCH(QString, content);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    QString path;
    if (content == QLatin1String("template")) {
        path = filledFile(dir, kind, 0);
    } else if (content == QLatin1String("company")) {
        path = filledFile(dir, FileKind::Company, 0);
    } else {
        // The handle lives only in this block, so the file is closed before it is hashed and
        // opened again.
        auto created = storagetest::createDatabase(dir, QStringLiteral("f.mdb"));
        QVERIFY(created);
        if (content == QLatin1String("other"))
            QVERIFY(created->execute(QStringLiteral("CREATE TABLE \"Invoices\" (\"No\" INTEGER)")));
        path = created->path();
    }
    QVERIFY(!path.isEmpty());
    // Makes sure that the file really reads as unstamped before the open under test.
    QCOMPARE(versionOf(path), 0);
    const QByteArray before = fileHash(path);

    QString error;
    // Starts as the opposite of the expected result, so the comparison below fails if open leaves
    // it alone.
    bool refused = !accepted;
    auto database = SchemaUpgrade::of(kind).open(path, kindOf(kind).mode, &error, &refused);
    QCOMPARE(bool(database), accepted);
    QCOMPARE(refused, !accepted);
    if (accepted) {
        QCOMPARE(database->schemaVersion(), SchemaUpgrade::of(kind).version());
        QCOMPARE(jobsIn(*database, kind), kJobs);
    } else {
        QVERIFY2(error.contains(QStringLiteral("no KlokkTime")), qPrintable(error));
        QCOMPARE(fileHash(path), before);
    }
}

void SchemaUpgradeTest::sharedFileUpgradedByAnotherCopyMeanwhile()
{
    QTemporaryDir dir;
    const QString path = filledFile(dir, FileKind::Company, 1);
    QVERIFY(!path.isEmpty());
    int taken = 0;
    const SchemaUpgrade history(
        QStringLiteral("test"), fromVersionOne({[&](Database& database, QString* error) {
            ++taken;
            return database.execute(QStringLiteral("CREATE TABLE \"Log\" (\"A\")"), {}, error);
        }}));

    // Another copy of the program holds the write lock and has made the same step, not yet committed.
    sqlite3* other = nullptr;
    // A plain SQLite connection keeps this transaction independent of the Database class.
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
             SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once. Until the commit, other connections still read
    // version 1 and no "Log" table.
    QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE; CREATE TABLE \"Log\" (\"A\"); PRAGMA user_version = 2",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    // The delay gives the open below time to meet the lock, so it has to wait for the commit
    // instead of failing. From here until the join only this thread uses the connection.
    std::thread commitLater([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });

    QString error;
    bool refused = true;
    auto database = history.open(path, OpenMode::Shared, &error, &refused);
    // Joined before any check, because a failing check returns from the test, and destroying a
    // thread that is still joinable ends the program.
    commitLater.join();
    sqlite3_close(other);
    QVERIFY2(database, qPrintable(error));
    QVERIFY(!refused);
    // The version has to be looked at again once the other copy has committed. Going by the
    // earlier 1 would run the step, raise this count and fail on the existing "Log" table.
    QCOMPARE(taken, 0);
    QCOMPARE(database->schemaVersion(), 2);
    QCOMPARE(jobsIn(*database, FileKind::Company), kJobs);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(SchemaUpgradeTest)
#include "test_schemaupgrade.moc"
