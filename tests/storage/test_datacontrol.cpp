/*
 * Tests DataControl, which opens a record source of a database file by name and offers its rows as
 * a table model. The usual path is recordDatabase(), the setters, refresh(), and then checks on
 * the model, the record set and the signals. The tests keep a Database handle of their own next to
 * the control, so what the grid wrote can be counted by SQL without asking the model. The clock is
 * pinned in init(), since the OneWeek source selects its rows by the present moment.
 */
#include "storagetestutil.h"

#include "storage/database.h"
#include "storage/datacontrol.h"
#include "storage/datetimes.h"
#include "storage/recordset.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace db;

namespace {

// Builds the moment in the process's local zone, so its value as an instant depends on the zone
// that initTestCase() sets.
QDateTime local(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Reads the first column of the first row as a number. A query that cannot be opened gives -1, so
// faulty SQL is not mistaken for a count of zero.
int count(Database& database, const QString& sql, const QVariantList& params = {})
{
    auto result = database.openQuery(sql, params);
    return result ? result->valueAt(0, 0).toInt() : -1;
}

} // namespace

// Qt Test runs the private slots in the order declared, with init() before and cleanup() after
// each test function and each data row. No test can therefore rely on a file that another one left
// behind.
class DataControlTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refreshOpensTheRecordSource();
    void refreshFailsWithAMessage_data();
    void refreshFailsWithAMessage();
    void modelShowsTheFields();
    void editsAreWrittenThrough();
    void failedEditLeavesTheDataAlone();
    void removeRowsDeletesThrough();
    void modelFollowsTheRecordSet();
    void moveLastAndFindFirst();
    void queryWithParameters();
    void readOnlyControlDoesNotWrite();
    void exclusiveControlSharesTheProcessesFile();

private:
    std::unique_ptr<Database> recordDatabase();
    // Owns the directory of the files under test. The databases and controls are local variables
    // of the tests, so they are closed before cleanup() removes the directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Set by recordDatabase(), so a test must call that before it passes the path to a control.
    QString m_recordPath;
};

// Runs once, before the first init(), so the zone is in place before local() builds a time.
void DataControlTest::initTestCase()
{
    storagetest::useTestTimeZone();
}

// A failed check here makes Qt Test skip the test function, so the tests themselves can use m_dir
// without testing it.
void DataControlTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // With noon on 10 March as the present, the stretches of 9 March from recordDatabase() fall
    // within the last seven days and so within OneWeek, whatever day the test really runs.
    setClock([] { return local(2026, 3, 10, 12); });
}

void DataControlTest::cleanup()
{
    setClock({});
    m_dir.reset();
}

// Copies the template to AB.mdb, opens it exclusively and adds three stretches on 9 March 2026:
// K-1 from 8 to 9, K-2 from 9 to 10 and K-3 from 10 to 11. It returns null if the file does not
// open, which the callers check first.
std::unique_ptr<Database> DataControlTest::recordDatabase()
{
    m_recordPath = storagetest::copyTemplate(*m_dir, QStringLiteral("blank.mdb"), QStringLiteral("AB.mdb"));
    auto database = Database::open(m_recordPath, OpenMode::Exclusive);
    if (!database)
        return nullptr;
    // Each job starts an hour after the one before. OneWeek sorts by KlokkInTime, so K-1, K-2 and
    // K-3 end up in rows 0, 1 and 2, which the tests below count on.
    int hour = 8;
    for (const QString& job : {QStringLiteral("K-1"), QStringLiteral("K-2"), QStringLiteral("K-3")}) {
        database->execute(
            QStringLiteral(
                "INSERT INTO Klokk (JobID, JobName, KlokkInTime, KlokkOutTime) VALUES (?, ?, ?, ?)"),
            {job, QStringLiteral("name ") + job, local(2026, 3, 9, hour), local(2026, 3, 9, hour + 1)});
        ++hour;
    }
    return database;
}

// The setters only store their values: until refresh() there is no record set and the model has no
// rows. Each successful refresh() emits refreshed once.
void DataControlTest::refreshOpensTheRecordSource()
{
    auto database = recordDatabase();
    QVERIFY(database);
    DataControl control;
    QVERIFY(!control.recordset());
    QCOMPARE(control.model()->rowCount(), 0);
    control.setDatabaseName(m_recordPath);
    control.setExclusive(true);
    control.setRecordSource(QStringLiteral("OneWeek"));
    QCOMPARE(control.databaseName(), m_recordPath);
    QCOMPARE(control.recordSource(), QStringLiteral("OneWeek"));
    QSignalSpy refreshed(&control, &DataControl::refreshed);
    QVERIFY2(control.refresh(), qPrintable(control.lastError()));
    QCOMPARE(refreshed.count(), 1);
    QVERIFY(control.recordset());
    QVERIFY(control.recordset()->isView());
    QCOMPARE(control.recordset()->recordCount(), 3);
    QCOMPARE(control.model()->rowCount(), 3);

    // This row goes in through the test's own handle, so the control does not notice it. The model
    // stays at 3 rows until refresh() reads the source again and finds 4.
    database->execute(QStringLiteral("INSERT INTO Klokk (JobID, KlokkInTime) VALUES ('K-4', ?)"),
                      {local(2026, 3, 10, 9)});
    QCOMPARE(control.model()->rowCount(), 3);
    QVERIFY(control.refresh());
    QCOMPARE(control.model()->rowCount(), 4);
    QCOMPARE(refreshed.count(), 2);
}

// Each row breaks one thing. AB.mdb is the file that recordDatabase() makes, while missing.mdb is
// never made.
void DataControlTest::refreshFailsWithAMessage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("source");
    QTest::newRow("no database name") << QString() << QStringLiteral("OneWeek");
    QTest::newRow("missing file") << QStringLiteral("missing.mdb") << QStringLiteral("OneWeek");
    QTest::newRow("no record source") << QStringLiteral("AB.mdb") << QString();
    QTest::newRow("no such table") << QStringLiteral("AB.mdb") << QStringLiteral("NoSuchTable");
}

// A refresh that fails returns false, leaves a message in lastError() and leaves the control
// without a record set, with an empty model.
void DataControlTest::refreshFailsWithAMessage()
{
    QFETCH(QString, file);
    QFETCH(QString, source);
    auto database = recordDatabase();
    QVERIFY(database);
    DataControl control;
    // Without a file name the setter is not called at all, which tests the control as it was
    // constructed.
    if (!file.isEmpty())
        control.setDatabaseName(m_dir->filePath(file));
    control.setRecordSource(source);
    QVERIFY(!control.refresh());
    QVERIFY(!control.lastError().isEmpty());
    QVERIFY(!control.recordset());
    QCOMPARE(control.model()->rowCount(), 0);
    // Moving without a record set has to be refused, since there is nothing to move over.
    QVERIFY(!control.moveLast());
    // SQLite can create a missing file on opening it. A mistyped name must not leave an empty
    // database behind, so the file must still be absent after the failed refresh.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("missing.mdb"))));
}

void DataControlTest::modelShowsTheFields()
{
    auto database = recordDatabase();
    QVERIFY(database);
    DataControl control;
    control.setDatabaseName(m_recordPath);
    control.setRecordSource(QStringLiteral("OneWeek"));
    QVERIFY(control.refresh());
    // The tester checks the model's own rules now and again on the model's signals. In this mode a
    // broken rule fails the running test.
    QAbstractItemModelTester tester(control.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractTableModel* model = control.model();
    QCOMPARE(model->columnCount(), 5);
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    // The column numbers used in these tests come from this order: 1 is JobID, 2 is JobName, 3 is
    // KlokkInTime and 4 is KlokkOutTime.
    QCOMPARE(headers, QStringList({"RowKey", "JobID", "JobName", "KlokkInTime", "KlokkOutTime"}));
    QCOMPARE(model->data(model->index(1, 1)), QVariant(QStringLiteral("K-2")));
    // A time field comes out as a QDateTime under the edit role and the display role alike, not as
    // the text held in the file.
    QCOMPARE(model->data(model->index(1, 3), Qt::EditRole), QVariant(local(2026, 3, 9, 9)));
    QCOMPARE(model->data(model->index(1, 3)).metaType().id(), QMetaType::QDateTime);
    QVERIFY(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
}

// A setData() on the view's model must reach the table Klokk at once, with no separate save, and
// emit one dataChanged per edit.
void DataControlTest::editsAreWrittenThrough()
{
    auto database = recordDatabase();
    QVERIFY(database);
    DataControl control;
    control.setDatabaseName(m_recordPath);
    control.setExclusive(true);
    control.setRecordSource(QStringLiteral("OneWeek"));
    QVERIFY(control.refresh());
    QAbstractItemModelTester tester(control.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractTableModel* model = control.model();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy failed(&control, &DataControl::writeFailed);
    QVERIFY(model->setData(model->index(0, 2), QStringLiteral("typed in the grid")));
    QVERIFY(model->setData(model->index(0, 4), local(2026, 3, 9, 10, 15)));
    // Text is accepted for a time field if it can be read as a time. It has no zone and is taken
    // as local, so the last count finds it as 11:45.
    QVERIFY(model->setData(model->index(1, 4), QStringLiteral("2026-03-09 11:45:00")));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(model->data(model->index(0, 2)), QVariant(QStringLiteral("typed in the grid")));
    // Both conditions must hold in one row, which shows that the two edits of row 0 went to the
    // same record.
    QCOMPARE(count(*database,
                   QStringLiteral("SELECT count(*) FROM Klokk WHERE JobName = ? AND KlokkOutTime = ?"),
                   {QStringLiteral("typed in the grid"), local(2026, 3, 9, 10, 15)}),
             1);
    QCOMPARE(count(*database,
                   QStringLiteral("SELECT count(*) FROM Klokk WHERE JobID = 'K-2' AND KlokkOutTime = ?"),
                   {local(2026, 3, 9, 11, 45)}),
             1);
}

// A refused edit returns false, emits writeFailed with a message, and leaves the old value both in
// the model and in the file. It is tried with text that is too long and with text that is no time.
void DataControlTest::failedEditLeavesTheDataAlone()
{
    const QString path =
        storagetest::copyTemplate(*m_dir, QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb"));
    // This variable hides the function local() for the rest of the test, which is why the last
    // check has to write ::local.
    auto local = Database::open(path, OpenMode::Exclusive);
    QVERIFY(local);
    // TO is an SQL keyword, so the column name needs its quotes.
    QVERIFY(
        local->execute(QStringLiteral("INSERT INTO MessageBuffer (\"To\", Message) VALUES ('AB', 'hello')")));
    DataControl control;
    control.setDatabaseName(path);
    control.setExclusive(true);
    control.setRecordSource(QStringLiteral("MessageBuffer"));
    QVERIFY(control.refresh());
    QAbstractTableModel* model = control.model();
    QSignalSpy failed(&control, &DataControl::writeFailed);
    // Column 1 is Message. The 5 letters of "hello" were stored there, and 91 characters are
    // refused.
    QVERIFY(!model->setData(model->index(0, 1), QString(QStringLiteral("x")).repeated(91)));
    QCOMPARE(failed.count(), 1);
    QVERIFY(!failed.first().first().toString().isEmpty());
    QCOMPARE(model->data(model->index(0, 1)), QVariant(QStringLiteral("hello")));
    QCOMPARE(count(*local, QStringLiteral("SELECT count(*) FROM MessageBuffer WHERE Message = 'hello'")), 1);

    auto record = recordDatabase();
    QVERIFY(record);
    DataControl klokk;
    klokk.setDatabaseName(m_recordPath);
    klokk.setRecordSource(QStringLiteral("OneWeek"));
    QVERIFY(klokk.refresh());
    QSignalSpy klokkFailed(&klokk, &DataControl::writeFailed);
    // Text that is no time must not be stored as it stands, or KlokkInTime would hold something
    // that cannot be read back as a moment.
    QVERIFY(!klokk.model()->setData(klokk.model()->index(0, 3), QStringLiteral("half past nine")));
    QCOMPARE(klokkFailed.count(), 1);
    QCOMPARE(klokk.model()->data(klokk.model()->index(0, 3)), QVariant(::local(2026, 3, 9, 8)));
}

// Rows removed from the model are deleted from Klokk. Removing row 1 takes K-2 and leaves two
// rows, and removing two rows from row 0 empties the table.
void DataControlTest::removeRowsDeletesThrough()
{
    auto database = recordDatabase();
    QVERIFY(database);
    DataControl control;
    control.setDatabaseName(m_recordPath);
    control.setRecordSource(QStringLiteral("OneWeek"));
    QVERIFY(control.refresh());
    QAbstractItemModelTester tester(control.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy removed(control.model(), &QAbstractItemModel::rowsRemoved);
    QVERIFY(control.model()->removeRows(1, 1));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(control.model()->rowCount(), 2);
    QCOMPARE(count(*database, QStringLiteral("SELECT count(*) FROM Klokk")), 2);
    QCOMPARE(count(*database, QStringLiteral("SELECT count(*) FROM Klokk WHERE JobID = 'K-2'")), 0);
    QVERIFY(control.model()->removeRows(0, 2));
    QCOMPARE(count(*database, QStringLiteral("SELECT count(*) FROM Klokk")), 0);
    // With no rows left, row 0 is out of range and the call is refused.
    QVERIFY(!control.model()->removeRows(0, 1));
}

// Here the changes are made through the record set and not through the model, and the model has to
// follow them while a view is attached.
void DataControlTest::modelFollowsTheRecordSet()
{
    auto database = recordDatabase();
    QVERIFY(database);
    DataControl control;
    control.setDatabaseName(m_recordPath);
    control.setExclusive(true);
    control.setRecordSource(QStringLiteral("OneWeek"));
    QVERIFY(control.refresh());
    QAbstractItemModelTester tester(control.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The pointer is borrowed from the control and must be fetched after refresh(), since before
    // that there is no record set.
    Recordset* week = control.recordset();
    QSignalSpy reset(control.model(), &QAbstractItemModel::modelReset);
    QSignalSpy current(&control, &DataControl::currentChanged);
    // The code adds a record through the same record set the grid shows.
    QVERIFY(week->addNew());
    QVERIFY(week->setValue(QStringLiteral("JobID"), QStringLiteral("K-9")));
    QVERIFY(week->setValue(QStringLiteral("KlokkInTime"), local(2026, 3, 10, 11)));
    QVERIFY(week->update());
    QCOMPARE(control.model()->rowCount(), 4);
    // The new row shows as a model reset. How many resets one addition causes is left open.
    QVERIFY(reset.count() >= 1);
    // K-9 starts at 11:00 on 10 March, later than the other three, so it sorts into row 3. It is
    // also the current row after update(), as currentChanged reports.
    QCOMPARE(control.model()->data(control.model()->index(3, 1)), QVariant(QStringLiteral("K-9")));
    QVERIFY(!current.isEmpty());
    QCOMPARE(current.last().first().toInt(), 3);
    QVERIFY(week->edit());
    QVERIFY(week->setValue(QStringLiteral("KlokkOutTime"), local(2026, 3, 10, 11, 45)));
    QVERIFY(week->update());
    QCOMPARE(control.model()->data(control.model()->index(3, 4)), QVariant(local(2026, 3, 10, 11, 45)));
    // Another handle's write shows after the cache refresh.
    database->execute(QStringLiteral("DELETE FROM Klokk WHERE JobID = 'K-1'"));
    // The delete above went past the record set. This call makes the open sets read their rows
    // again, taking the model from 4 rows to 3.
    database->refreshCache();
    QCOMPARE(control.model()->rowCount(), 3);
    QVERIFY(week->moveFirst() && week->deleteCurrent());
    QCOMPARE(control.model()->rowCount(), 2);
}

// The four notes stand in the order added, so positions 0 to 3 are K-1, K-2, k-2 and K-3. Both
// moveLast() and findFirst() report the new position through currentChanged.
void DataControlTest::moveLastAndFindFirst()
{
    const QString path =
        storagetest::copyTemplate(*m_dir, QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb"));
    auto local = Database::open(path, OpenMode::Exclusive);
    QVERIFY(local);
    for (const auto& [job, note] : {std::pair{"K-1", "2026.03.01 - a"}, std::pair{"K-2", "2026.03.02 - b"},
                                    std::pair{"k-2", "2026.03.03 - c"}, std::pair{"K-3", "2026.03.04 - d"}})
        QVERIFY(local->execute(QStringLiteral("INSERT INTO NotesList (JobID, Note) VALUES (?, ?)"),
                               {QString::fromLatin1(job), QString::fromLatin1(note)}));
    DataControl notes;
    notes.setDatabaseName(path);
    notes.setExclusive(true);
    notes.setRecordSource(QStringLiteral("NotesList"));
    QVERIFY(notes.refresh());
    QSignalSpy current(&notes, &DataControl::currentChanged);
    QVERIFY(notes.moveLast());
    QCOMPARE(current.last().first().toInt(), 3);
    // This field compares with case: "k-2" finds position 2 and "K-2" finds position 1.
    QVERIFY(notes.findFirst(QStringLiteral("JobID"), QStringLiteral("k-2")));
    QCOMPARE(notes.recordset()->absolutePosition(), 2);
    QCOMPARE(current.last().first().toInt(), 2);
    QVERIFY(notes.findFirst(QStringLiteral("JobID"), QStringLiteral("K-2")));
    QCOMPARE(notes.recordset()->value(QStringLiteral("Note")).value(),
             QVariant(QStringLiteral("2026.03.02 - b")));
    // The whole value must match, so a mere beginning finds nothing and sets noMatch(). Searching
    // moves the cursor and does not filter, so the model still has 4 rows.
    QVERIFY(!notes.findFirst(QStringLiteral("JobID"), QStringLiteral("K-")));
    QVERIFY(notes.recordset()->noMatch());
    QCOMPARE(notes.model()->rowCount(), 4);
}

void DataControlTest::queryWithParameters()
{
    auto database = recordDatabase();
    QVERIFY(database);
    DataControl sum;
    sum.setDatabaseName(m_recordPath);
    sum.setReadOnly(true);
    // The values are bound to the question marks in order. The first comparison is strict, so K-1,
    // which starts at exactly 8:00, is left out and only K-2 and K-3 remain. The julianday()
    // difference is in days, and times 24 it gives hours.
    sum.setRecordSource(
        QStringLiteral("SELECT JobID, SUM((julianday(KlokkOutTime) - julianday(KlokkInTime)) * 24) AS Hours "
                       "FROM Klokk WHERE KlokkInTime > ? AND KlokkOutTime < ? GROUP BY JobID ORDER BY JobID"),
        {local(2026, 3, 9, 8), local(2026, 3, 9, 23)});
    QVERIFY2(sum.refresh(), qPrintable(sum.lastError()));
    QAbstractTableModel* model = sum.model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->columnCount(), 2);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Hours"));
    QCOMPARE(model->data(model->index(0, 0)), QVariant(QStringLiteral("K-2")));
    // K-2 lasts from 9 to 10, so one hour. Julian days are floating point numbers, so the result
    // is compared with a tolerance.
    QVERIFY(qAbs(model->data(model->index(0, 1)).toDouble() - 1.0) < 1e-6);
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(!model->setData(model->index(0, 0), QStringLiteral("X")));
}

// A read-only control shows the rows but refuses every way of writing tried here: the model's
// setData() and removeRows(), and addNew() on its record set.
void DataControlTest::readOnlyControlDoesNotWrite()
{
    auto database = recordDatabase();
    QVERIFY(database);
    DataControl control;
    control.setDatabaseName(m_recordPath);
    control.setReadOnly(true);
    control.setRecordSource(QStringLiteral("Klokk"));
    QVERIFY(control.refresh());
    QVERIFY(control.isReadOnly());
    QSignalSpy failed(&control, &DataControl::writeFailed);
    QVERIFY(!(control.model()->flags(control.model()->index(0, 1)) & Qt::ItemIsEditable));
    QVERIFY(!control.model()->setData(control.model()->index(0, 1), QStringLiteral("X")));
    QVERIFY(!control.model()->removeRows(0, 1));
    // One signal for setData() and one for removeRows(). The addNew() comes after this check and
    // is not part of the count.
    QCOMPARE(failed.count(), 2);
    QVERIFY(!control.recordset()->addNew());
    QCOMPARE(count(*database, QStringLiteral("SELECT count(*) FROM Klokk")), 3);
    QCOMPARE(count(*database, QStringLiteral("SELECT count(*) FROM Klokk WHERE JobID = 'X'")), 0);
}

// An exclusive handle, an exclusive control and a read-only control have the same file open at
// once. Within one process they must not lock each other out.
void DataControlTest::exclusiveControlSharesTheProcessesFile()
{
    auto database = recordDatabase();
    QVERIFY(database);
    DataControl klokkList;
    klokkList.setDatabaseName(m_recordPath);
    klokkList.setExclusive(true);
    klokkList.setRecordSource(QStringLiteral("OneWeek"));
    DataControl summary;
    summary.setDatabaseName(m_recordPath);
    summary.setReadOnly(true);
    summary.setRecordSource(QStringLiteral("SELECT count(*) AS N FROM Klokk"));
    QVERIFY2(klokkList.refresh(), qPrintable(klokkList.lastError()));
    QVERIFY2(summary.refresh(), qPrintable(summary.lastError()));
    QCOMPARE(summary.model()->data(summary.model()->index(0, 0)).toInt(), 3);
    // The file stays locked against other programs.
    storagetest::Helper helper;
    // The helper asks for the same file in exclusive mode. A first line starting with "failed"
    // shows that the lock holds.
    helper.start(m_recordPath, QStringLiteral("exclusive"), QStringLiteral("rw"));
    QVERIFY(helper.firstLine().startsWith(QLatin1String("failed")));
}

// The model classes used here need no window system, so a main without a GUI is enough. The moc
// file has to be included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(DataControlTest)
#include "test_datacontrol.moc"
