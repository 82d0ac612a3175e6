/*
 * Tests Recordset, a cursor over the rows of a table, a view or a query, together with the
 * conversion of times to and from their stored text. A write follows the path addNew() or edit(),
 * setValue(), update(), and the tests compare the set's own rows with a requery() or a fresh query
 * to show that both agree. Most of the tests use a small Projects table from jobDatabase(), while
 * those about times and the OneWeek view use a copy of the template with its Klokk table. Tests of
 * OneWeek pin the clock, and cleanup() releases it.
 */
#include "storagetestutil.h"

#include "storage/database.h"
#include "storage/datetimes.h"
#include "storage/recordset.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace db;

namespace {

// A job table like the programs' Projects: JobID compared without case, with the index "JobID".
std::unique_ptr<Database> jobDatabase(const QTemporaryDir& dir, const QStringList& ids)
{
    // The result is null if the file could not be made, and the tests check for that before they
    // go on.
    auto database = storagetest::createDatabase(dir, QStringLiteral("Klokk.mdb"));
    if (!database)
        return nullptr;
    database->createTable(QStringLiteral("Projects"),
                          {FieldDef{QStringLiteral("JobID"), FieldType::Text, 0, true},
                           FieldDef{QStringLiteral("JobName"), FieldType::Text, 0, true}});
    // The index bears the same name as its field. What the tests pass to setIndex() is the name of
    // the index.
    database->createIndex(QStringLiteral("Projects"), QStringLiteral("JobID"), QStringLiteral("JobID"),
                          false);
    // The name repeats the ID as it was spelled here, so a test that searched with another
    // spelling can tell which row it landed on.
    for (const QString& id : ids)
        database->execute(QStringLiteral("INSERT INTO Projects (JobID, JobName) VALUES (?, ?)"),
                          {id, QStringLiteral("name of ") + id});
    return database;
}

// Collects one field of every row by row number. It uses valueAt(), which leaves the cursor where
// it is, so tests can check absolutePosition() afterwards.
QStringList column(Recordset& rows, const QString& field)
{
    QStringList values;
    const int c = rows.fieldIndex(field);
    for (int r = 0; r < rows.recordCount(); ++r)
        values << rows.valueAt(r, c).toString();
    return values;
}

// Gives a moment in the zone set by initTestCase(). The expected offsets of +01:00 and +02:00
// further down rest on that zone.
QDateTime local(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

} // namespace

// Every test function and every data row gets a fresh directory from init(), so each starts from a
// newly made file.
class RecordsetTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void movesOverAnEmptySet();
    void movesAndEndMarks();
    void indexGivesTheOrder();
    void seekFindsExactMatches_data();
    void seekFindsExactMatches();
    void seekNeedsAnIndex();
    void addNewPutsTheRowInIndexOrder();
    void editMovesARowWhoseKeyChanged();
    void deleteLeavesNoCurrentRow();
    void deleteEveryRowInALoop();
    void emptyAndMissingFields();
    void setValueNeedsAddNewOrEdit();
    void cancelUpdateStoresNothing();
    void findFirstComparesValues();
    void requeryKeepsThePosition();
    void refreshCacheReReadsOpenSets();
    void storedDateTimeForm_data();
    void storedDateTimeForm();
    void dateTimeAcrossSummerTimeKeepsItsLength();
    void queryWithDateTimeParameters();
    void queryIsReadOnly();
    void oneWeekHoldsTheLastSevenDaysAndTheNewest();
    void oneWeekAlwaysHoldsTheNewest();
    void oneWeekWritesThroughToKlokk();
    void tableWithoutRowsOrTable();
    void largeTableReadsItsRowsInBlocks();

private:
    std::unique_ptr<Database> copyTemplateDatabase();
    // Holds the test's files and removes them when reset. The databases are local to the tests and
    // are gone by then.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Gives the database that has the table Klokk and the view OneWeek, as a private copy that a test
// may change. It returns null if the copy or the opening fails.
std::unique_ptr<Database> RecordsetTest::copyTemplateDatabase()
{
    const QString path =
        storagetest::copyTemplate(*m_dir, QStringLiteral("blank.mdb"), QStringLiteral("AB.mdb"));
    if (path.isEmpty())
        return nullptr;
    return Database::open(path, OpenMode::Exclusive);
}

void RecordsetTest::initTestCase()
{
    storagetest::useTestTimeZone();
}

void RecordsetTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Runs after a failed test as well, so a clock pinned by one test cannot shift the week seen by
// the next.
void RecordsetTest::cleanup()
{
    setClock({});
    m_dir.reset();
}

// An empty set is at both ends at once: eof() and bof() are true, the position is -1 and every
// move returns false. Reading a field gives no value, and there is no row to edit or delete.
void RecordsetTest::movesOverAnEmptySet()
{
    auto database = jobDatabase(*m_dir, {});
    QVERIFY(database);
    auto rows = database->openTable(QStringLiteral("Projects"));
    QVERIFY(rows);
    QCOMPARE(rows->recordCount(), 0);
    QVERIFY(rows->eof());
    QVERIFY(rows->bof());
    QVERIFY(!rows->hasCurrent());
    QVERIFY(!rows->moveFirst());
    QVERIFY(!rows->moveLast());
    QVERIFY(!rows->moveNext());
    QVERIFY(!rows->movePrevious());
    QCOMPARE(rows->absolutePosition(), -1);
    QVERIFY(!rows->value(QStringLiteral("JobID")).has_value());
    QVERIFY(!rows->edit());
    QVERIFY(!rows->deleteCurrent());
}

// A set opens on its first row. The end marks lie one step outside the rows, so a loop visits each
// row once and stops when it reaches the mark.
void RecordsetTest::movesAndEndMarks()
{
    auto database = jobDatabase(*m_dir, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    QVERIFY(database);
    auto rows = database->openTable(QStringLiteral("Projects"));
    QVERIFY(rows);
    QCOMPARE(rows->recordCount(), 3);
    QVERIFY(!rows->eof() && !rows->bof());
    QCOMPARE(rows->value(QStringLiteral("JobID")).value(), QVariant(QStringLiteral("1")));
    QStringList walked;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        walked << rows->value(QStringLiteral("JobID"))->toString();
    QCOMPARE(walked, QStringList({"1", "2", "3"}));
    QVERIFY(rows->eof());
    QVERIFY(!rows->hasCurrent());
    // At the end mark a further step forward is refused, but one step back returns to the last
    // row.
    QVERIFY(!rows->moveNext());
    QVERIFY(rows->movePrevious());
    QCOMPARE(rows->value(QStringLiteral("JobID")).value(), QVariant(QStringLiteral("3")));
    walked.clear();
    for (rows->moveLast(); !rows->bof(); rows->movePrevious())
        walked << rows->value(QStringLiteral("JobID"))->toString();
    QCOMPARE(walked, QStringList({"3", "2", "1"}));
    QVERIFY(!rows->movePrevious());
    QVERIFY(rows->setAbsolutePosition(1));
    QCOMPARE(rows->absolutePosition(), 1);
    // Positions count from zero, so with three rows 2 is the highest.
    QVERIFY(!rows->setAbsolutePosition(3));
    QCOMPARE(rows->fieldNames(), QStringList({"JobID", "JobName"}));
    // Field names are matched without regard to case.
    QCOMPARE(rows->fieldIndex(QStringLiteral("jobname")), 1);
    QCOMPARE(rows->valueAt(2, 1), QVariant(QStringLiteral("name of 3")));
    // A row number past the end gives an invalid value and leaves the set usable.
    QVERIFY(!rows->valueAt(3, 0).isValid());
}

// Without an index the rows come in the order they were added. With the index they come in text
// order without regard to case, so "10" stands before "9", and "b" before "B2" and "C".
void RecordsetTest::indexGivesTheOrder()
{
    auto database = jobDatabase(*m_dir, {QStringLiteral("b"), QStringLiteral("C"), QStringLiteral("a"),
                                         QStringLiteral("B2"), QStringLiteral("10"), QStringLiteral("9")});
    QVERIFY(database);
    auto rows = database->openTable(QStringLiteral("Projects"));
    QVERIFY(rows);
    QCOMPARE(column(*rows, QStringLiteral("JobID")), QStringList({"b", "C", "a", "B2", "10", "9"}));
    QVERIFY(rows->setIndex(QStringLiteral("JobID")));
    QCOMPARE(rows->index(), QStringLiteral("JobID"));
    QCOMPARE(column(*rows, QStringLiteral("JobID")), QStringList({"10", "9", "a", "b", "B2", "C"}));
    // An unknown index is refused, and the one in use stays in force.
    QVERIFY(!rows->setIndex(QStringLiteral("NoSuchIndex")));
    QCOMPARE(rows->index(), QStringLiteral("JobID"));
    // A null name switches the index off and brings back the order of adding.
    QVERIFY(rows->setIndex(QString()));
    QCOMPARE(column(*rows, QStringLiteral("JobID")), QStringList({"b", "C", "a", "B2", "10", "9"}));
}

// The keys are sought among A-1, K-200, 42 and Z. Only the whole key counts, in either case: a
// beginning, a longer text, a leading blank and an SQL pattern all miss.
void RecordsetTest::seekFindsExactMatches_data()
{
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("jobName");
    QTest::newRow("present") << QVariant(QStringLiteral("K-200")) << true << QStringLiteral("name of K-200");
    QTest::newRow("other case") << QVariant(QStringLiteral("k-200")) << true
                                << QStringLiteral("name of K-200");
    QTest::newRow("a prefix only") << QVariant(QStringLiteral("K-2")) << false << QString();
    QTest::newRow("longer") << QVariant(QStringLiteral("K-2000")) << false << QString();
    QTest::newRow("with blanks") << QVariant(QStringLiteral(" K-200")) << false << QString();
    QTest::newRow("a pattern") << QVariant(QStringLiteral("K-%")) << false << QString();
    // The number 42 has to find the row whose ID is the text "42".
    QTest::newRow("a number") << QVariant(42) << true << QStringLiteral("name of 42");
    QTest::newRow("empty") << QVariant() << false << QString();
}

void RecordsetTest::seekFindsExactMatches()
{
    QFETCH(QVariant, key);
    QFETCH(bool, found);
    QFETCH(QString, jobName);
    auto database = jobDatabase(
        *m_dir, {QStringLiteral("A-1"), QStringLiteral("K-200"), QStringLiteral("42"), QStringLiteral("Z")});
    QVERIFY(database);
    auto rows = database->openTable(QStringLiteral("Projects"));
    QVERIFY(rows && rows->setIndex(QStringLiteral("JobID")));
    // The cursor starts on Z, the last row in index order. After a miss the test expects Z again,
    // so a failed seek() must not move it.
    QVERIFY(rows->moveLast());
    QCOMPARE(rows->seek(key), found);
    QCOMPARE(rows->noMatch(), !found);
    if (found)
        QCOMPARE(rows->value(QStringLiteral("JobName")).value(), QVariant(jobName));
    else
        QCOMPARE(rows->value(QStringLiteral("JobID")).value(), QVariant(QStringLiteral("Z")));
}

// Without an index seek() cannot work. It returns false and sets noMatch() like an ordinary miss,
// and lastError() tells the reason.
void RecordsetTest::seekNeedsAnIndex()
{
    auto database = jobDatabase(*m_dir, {QStringLiteral("A")});
    QVERIFY(database);
    auto rows = database->openTable(QStringLiteral("Projects"));
    QVERIFY(rows);
    QVERIFY(!rows->seek(QStringLiteral("A")));
    QVERIFY(rows->noMatch());
    QVERIFY(!rows->lastError().isEmpty());
}

// After update() the new row stands at its place in the index and is the current one. C goes
// between B and D, a goes to the front and E to the end.
void RecordsetTest::addNewPutsTheRowInIndexOrder()
{
    auto database = jobDatabase(*m_dir, {QStringLiteral("B"), QStringLiteral("D")});
    QVERIFY(database);
    auto rows = database->openTable(QStringLiteral("Projects"));
    QVERIFY(rows && rows->setIndex(QStringLiteral("JobID")));
    for (const QString& id : {QStringLiteral("C"), QStringLiteral("a"), QStringLiteral("E")}) {
        QVERIFY(rows->addNew());
        QVERIFY(rows->editing());
        QVERIFY(rows->setValue(QStringLiteral("JobID"), id));
        QVERIFY(rows->setValue(QStringLiteral("JobName"), QStringLiteral("new ") + id));
        // Between addNew() and update() a read returns the pending value, before anything is
        // stored.
        QCOMPARE(rows->value(QStringLiteral("JobID")).value(), QVariant(id));
        QString error;
        QVERIFY2(rows->update(&error), qPrintable(error));
        QVERIFY(!rows->editing());
        QCOMPARE(rows->value(QStringLiteral("JobID")).value(), QVariant(id));
    }
    QCOMPARE(column(*rows, QStringLiteral("JobID")), QStringList({"a", "B", "C", "D", "E"}));
    QCOMPARE(rows->recordCount(), 5);
    QVERIFY(rows->seek(QStringLiteral("c")));
    QCOMPARE(rows->value(QStringLiteral("JobName")).value(), QVariant(QStringLiteral("new C")));
    // Reading the file again must give the same order. This shows that the place found for each
    // added row agrees with the order of the index in SQLite.
    QVERIFY(rows->requery());
    QCOMPARE(column(*rows, QStringLiteral("JobID")), QStringList({"a", "B", "C", "D", "E"}));
    // Without an index rows are in the order they were added.
    QVERIFY(rows->setIndex(QString()));
    QVERIFY(rows->addNew() && rows->setValue(QStringLiteral("JobID"), QStringLiteral("0")) && rows->update());
    // The first two rows come from jobDatabase() and the others follow as they were added. The row
    // "0" is therefore last, at position 5, although its key is the smallest.
    QCOMPARE(column(*rows, QStringLiteral("JobID")), QStringList({"B", "D", "C", "a", "E", "0"}));
    QCOMPARE(rows->absolutePosition(), 5);
}

// Changing the key of a row moves it to its new place, and the cursor goes with it: B becomes E,
// and the rows read A, C, D, E with the cursor at 3.
void RecordsetTest::editMovesARowWhoseKeyChanged()
{
    auto database = jobDatabase(
        *m_dir, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    QVERIFY(database);
    auto rows = database->openTable(QStringLiteral("Projects"));
    QVERIFY(rows && rows->setIndex(QStringLiteral("JobID")));
    QVERIFY(rows->seek(QStringLiteral("B")));
    QVERIFY(rows->edit());
    QVERIFY(rows->setValue(QStringLiteral("JobID"), QStringLiteral("E")));
    QVERIFY(rows->update());
    QCOMPARE(column(*rows, QStringLiteral("JobID")), QStringList({"A", "C", "D", "E"}));
    QCOMPARE(rows->absolutePosition(), 3);
    // writeValue() takes a row and a field number and stores the value at once, without edit() and
    // update(). Row 3 is E, which becomes "0" and moves to the front.
    QVERIFY(rows->writeValue(3, 0, QStringLiteral("0")));
    QCOMPARE(column(*rows, QStringLiteral("JobID")), QStringList({"0", "A", "C", "D"}));
    // Field 1 is JobName, which is not part of the index, so the row stays where it is.
    QVERIFY(rows->writeValue(1, 1, QStringLiteral("renamed")));
    QCOMPARE(rows->valueAt(1, 1), QVariant(QStringLiteral("renamed")));
    QVERIFY(rows->requery());
    QCOMPARE(column(*rows, QStringLiteral("JobID")), QStringList({"0", "A", "C", "D"}));
    QCOMPARE(rows->valueAt(1, 1), QVariant(QStringLiteral("renamed")));
    QVERIFY(rows->moveFirst() && rows->edit() &&
            rows->setValue(QStringLiteral("JobName"), QStringLiteral("x")));
    QVERIFY(rows->update());
    QCOMPARE(column(*rows, QStringLiteral("JobID")), QStringList({"0", "A", "C", "D"}));
}

// Deleting leaves the cursor on the gap where the row was: there is no current row, yet it is not
// the end. The next moveNext() goes to the row that followed.
void RecordsetTest::deleteLeavesNoCurrentRow()
{
    auto database = jobDatabase(*m_dir, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    QVERIFY(database);
    auto rows = database->openTable(QStringLiteral("Projects"));
    QVERIFY(rows);
    QVERIFY(rows->setAbsolutePosition(1));
    QVERIFY(rows->deleteCurrent());
    QCOMPARE(rows->recordCount(), 2);
    QVERIFY(!rows->hasCurrent());
    QVERIFY(!rows->value(QStringLiteral("JobID")).has_value());
    QVERIFY(!rows->eof());
    QVERIFY(rows->moveNext());
    QCOMPARE(rows->value(QStringLiteral("JobID")).value(), QVariant(QStringLiteral("3")));
    QVERIFY(rows->deleteCurrent());
    // The step from the gap of the last row to the end mark counts as a move and returns true,
    // while a step from the end mark itself returns false.
    QVERIFY(rows->moveNext());
    QVERIFY(rows->eof());
    QVERIFY(rows->moveFirst());
    QCOMPARE(rows->value(QStringLiteral("JobID")).value(), QVariant(QStringLiteral("1")));
    // A fresh query shows that the two rows are gone from the file and not just from the set.
    auto check = database->openQuery(QStringLiteral("SELECT JobID FROM Projects"));
    QCOMPARE(check->recordCount(), 1);
    QVERIFY(!rows->deleteRow(5));
}

void RecordsetTest::deleteEveryRowInALoop()
{
    QStringList ids;
    for (int i = 0; i < 25; ++i)
        ids << QString::number(i);
    auto database = jobDatabase(*m_dir, ids);
    QVERIFY(database);
    auto rows = database->openTable(QStringLiteral("Projects"));
    QVERIFY(rows);
    int deleted = 0;
    // The loop deletes and then moves on. If deleteCurrent() made the following row current,
    // moveNext() would jump over it, and of 25 rows only the 13 at even positions would be
    // deleted.
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        QVERIFY(rows->deleteCurrent());
        ++deleted;
    }
    QCOMPARE(deleted, 25);
    QCOMPARE(rows->recordCount(), 0);
    QCOMPARE(database->openQuery(QStringLiteral("SELECT count(*) FROM Projects"))->valueAt(0, 0).toInt(), 0);
}

// Keeps three cases apart: an unknown field gives no value at all, a NULL field gives a value that
// holds an invalid QVariant, and a text of zero length gives a valid one.
void RecordsetTest::emptyAndMissingFields()
{
    auto database = jobDatabase(*m_dir, {});
    QVERIFY(database);
    QVERIFY(database->execute(
        QStringLiteral("INSERT INTO Projects (JobID, JobName) VALUES ('A', NULL), ('B', '')")));
    auto rows = database->openTable(QStringLiteral("Projects"));
    QVERIFY(rows);
    QVERIFY(!rows->value(QStringLiteral("Nope")).has_value());
    QCOMPARE(rows->fieldIndex(QStringLiteral("Nope")), -1);
    auto empty = rows->value(QStringLiteral("JobName"));
    QVERIFY(empty.has_value());
    QVERIFY(empty->isNull());
    QVERIFY(!empty->isValid());
    QVERIFY(rows->moveNext());
    auto zeroLength = rows->value(QStringLiteral("JobName"));
    QVERIFY(zeroLength.has_value());
    QVERIFY(zeroLength->isValid());
    QCOMPARE(zeroLength->toString(), QString());
    QVERIFY(rows->edit());
    // Refusing an unknown field does not end the edit: the next setValue() and the update() still
    // work.
    QVERIFY(!rows->setValue(QStringLiteral("Nope"), 1));
    // An invalid QVariant is stored as NULL. Row B then joins row A, which makes the count below
    // 2.
    QVERIFY(rows->setValue(QStringLiteral("JobName"), QVariant()));
    QVERIFY(rows->update());
    QVERIFY(rows->value(QStringLiteral("JobName"))->isNull());
    QCOMPARE(database->openQuery(QStringLiteral("SELECT count(*) FROM Projects WHERE JobName IS NULL"))
                 ->valueAt(0, 0)
                 .toInt(),
             2);
}

// Outside addNew() or edit(), setValue() has no pending row to change and update() has nothing to
// store, so both are refused and the field keeps its value.
void RecordsetTest::setValueNeedsAddNewOrEdit()
{
    auto database = jobDatabase(*m_dir, {QStringLiteral("A")});
    QVERIFY(database);
    auto rows = database->openTable(QStringLiteral("Projects"));
    QVERIFY(!rows->setValue(QStringLiteral("JobID"), QStringLiteral("B")));
    QVERIFY(!rows->update());
    QCOMPARE(rows->value(QStringLiteral("JobID")).value(), QVariant(QStringLiteral("A")));
}

// Pending values are dropped either by cancelUpdate() or by moving away.
void RecordsetTest::cancelUpdateStoresNothing()
{
    auto database = jobDatabase(*m_dir, {QStringLiteral("A")});
    QVERIFY(database);
    auto rows = database->openTable(QStringLiteral("Projects"));
    QVERIFY(rows->edit() && rows->setValue(QStringLiteral("JobID"), QStringLiteral("B")));
    rows->cancelUpdate();
    QVERIFY(!rows->editing());
    QCOMPARE(rows->value(QStringLiteral("JobID")).value(), QVariant(QStringLiteral("A")));
    QVERIFY(rows->addNew() && rows->setValue(QStringLiteral("JobID"), QStringLiteral("C")));
    // Moving ends the addition without storing it. The requery() then finds only the row A, so C
    // never reached the file.
    QVERIFY(rows->moveFirst());
    QVERIFY(!rows->editing());
    QVERIFY(rows->requery());
    QCOMPARE(column(*rows, QStringLiteral("JobID")), QStringList({"A"}));
}

// The field is compared as a value, whole and by the rules of its column. In NotesList case
// matters, so the search for "K-2" passes over "k-2" and stops at the third row.
void RecordsetTest::findFirstComparesValues()
{
    auto database = storagetest::createDatabase(*m_dir, QStringLiteral("Klokk.mdb"));
    QVERIFY(database);
    QVERIFY(database->execute(QStringLiteral("CREATE TABLE NotesList (JobID TEXT, Note TEXT)")));
    for (const auto& [job, note] : {std::pair{"K-1", "first"}, std::pair{"k-2", "second"},
                                    std::pair{"K-2", "third"}, std::pair{"K-2", "fourth"}})
        QVERIFY(database->execute(QStringLiteral("INSERT INTO NotesList VALUES (?, ?)"),
                                  {QString::fromLatin1(job), QString::fromLatin1(note)}));
    auto rows = database->openTable(QStringLiteral("NotesList"));
    QVERIFY(rows);
    // The search must begin at the first row even when the cursor is on the last one.
    QVERIFY(rows->moveLast());
    QVERIFY(rows->findFirst(QStringLiteral("JobID"), QStringLiteral("K-2")));
    QCOMPARE(rows->value(QStringLiteral("Note")).value(), QVariant(QStringLiteral("third")));
    QVERIFY(rows->findNext(QStringLiteral("JobID"), QStringLiteral("K-2")));
    QCOMPARE(rows->value(QStringLiteral("Note")).value(), QVariant(QStringLiteral("fourth")));
    // A search that finds nothing sets noMatch() and leaves the cursor on the row it had, here the
    // fourth.
    QVERIFY(!rows->findNext(QStringLiteral("JobID"), QStringLiteral("K-2")));
    QVERIFY(rows->noMatch());
    QCOMPARE(rows->value(QStringLiteral("Note")).value(), QVariant(QStringLiteral("fourth")));
    QVERIFY(!rows->findFirst(QStringLiteral("JobID"), QStringLiteral("K-")));
    // The quotes are part of the value sought. If the text were pasted into SQL, its condition
    // would be true for every row and the search would succeed.
    QVERIFY(!rows->findFirst(QStringLiteral("JobID"), QStringLiteral("K-1' OR '1'='1")));
    QVERIFY(!rows->findFirst(QStringLiteral("Nope"), QStringLiteral("K-1")));
    // A field that compares without case finds either spelling.
    QVERIFY(database->execute(QStringLiteral("CREATE TABLE Projects (JobID TEXT COLLATE NOCASE)")));
    QVERIFY(database->execute(QStringLiteral("INSERT INTO Projects VALUES ('x-1'), ('K-2')")));
    auto jobs = database->openTable(QStringLiteral("Projects"));
    QVERIFY(jobs->findFirst(QStringLiteral("JobID"), QStringLiteral("k-2")));
    QCOMPARE(jobs->absolutePosition(), 1);
    QVERIFY(jobs->findFirst(QStringLiteral("JobID"), QStringLiteral("X-1")));
    QCOMPARE(jobs->absolutePosition(), 0);
}

// After requery() the cursor is on the same row, not on the same number: B is added before C, so C
// moves from position 1 to 2.
void RecordsetTest::requeryKeepsThePosition()
{
    auto database = jobDatabase(*m_dir, {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("E")});
    QVERIFY(database);
    auto rows = database->openTable(QStringLiteral("Projects"));
    QVERIFY(rows && rows->setIndex(QStringLiteral("JobID")));
    QVERIFY(rows->seek(QStringLiteral("C")));
    QVERIFY(database->execute(QStringLiteral("INSERT INTO Projects (JobID) VALUES ('B')")));
    QVERIFY(rows->requery());
    QCOMPARE(rows->value(QStringLiteral("JobID")).value(), QVariant(QStringLiteral("C")));
    QCOMPARE(rows->absolutePosition(), 2);
    // If the row itself is gone, the number is kept. The rows are now A, B and E, so position 2 is
    // E.
    QVERIFY(database->execute(QStringLiteral("DELETE FROM Projects WHERE JobID = 'C'")));
    QVERIFY(rows->requery());
    QCOMPARE(rows->absolutePosition(), 2);
    QCOMPARE(rows->value(QStringLiteral("JobID")).value(), QVariant(QStringLiteral("E")));
    // A row another handle added is found by a seek even before a refresh.
    QVERIFY(database->execute(QStringLiteral("INSERT INTO Projects (JobID) VALUES ('Q')")));
    // No requery() comes before this seek. The set takes in the new row on its own, and A, B, E
    // and Q make 4 rows.
    QVERIFY(rows->seek(QStringLiteral("q")));
    QCOMPARE(rows->recordCount(), 4);
}

// A change made through another connection stays unseen by open sets until refreshCache(), which
// reads tables and queries alike again.
void RecordsetTest::refreshCacheReReadsOpenSets()
{
    auto database = jobDatabase(*m_dir, {QStringLiteral("A")});
    QVERIFY(database);
    auto projects = database->openTable(QStringLiteral("Projects"));
    auto count = database->openQuery(QStringLiteral("SELECT count(*) FROM Projects"));
    QVERIFY(projects && count);
    auto other = Database::open(database->path(), OpenMode::Shared);
    QVERIFY(other);
    QVERIFY(other->execute(QStringLiteral("INSERT INTO Projects (JobID) VALUES ('B')")));
    QCOMPARE(projects->recordCount(), 1);
    QCOMPARE(count->valueAt(0, 0).toInt(), 1);
    database->refreshCache();
    QCOMPARE(projects->recordCount(), 2);
    QCOMPARE(count->valueAt(0, 0).toInt(), 2);
    // A closed set has no rows, is passed over by a later refreshCache(), and cannot be opened
    // again with requery().
    projects->close();
    QVERIFY(!projects->isOpen());
    QCOMPARE(projects->recordCount(), 0);
    database->refreshCache();
    QVERIFY(!projects->requery());
}

// Times are stored as local time with the offset valid on that day: +01:00 in winter and +02:00 in
// summer. A moment given as 12:00 UTC in July is therefore stored as 14:00 with +02:00.
void RecordsetTest::storedDateTimeForm_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("stored");
    QTest::newRow("winter") << local(2026, 1, 15, 8, 5) << QStringLiteral("2026-01-15 08:05:00+01:00");
    QTest::newRow("summer") << local(2026, 7, 1, 23, 59) << QStringLiteral("2026-07-01 23:59:00+02:00");
    QTest::newRow("from UTC") << QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC)
                              << QStringLiteral("2026-07-01 14:00:00+02:00");
    QTest::newRow("last second of a year")
        << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)) << QStringLiteral("1999-12-31 23:59:59+01:00");
}

void RecordsetTest::storedDateTimeForm()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, stored);
    QCOMPARE(toStoredDateTime(moment), stored);
    // Two QDateTime values are equal when they mean the same instant, so this holds for the UTC
    // row too. The next line checks separately that the result is in local time.
    QCOMPARE(fromStoredDateTime(stored), moment);
    QCOMPARE(fromStoredDateTime(stored).timeSpec(), Qt::LocalTime);
    QCOMPARE(toStoredValue(moment), QVariant(stored));
    // Only times are converted. Other values pass through unchanged.
    QCOMPARE(toStoredValue(QVariant(5)), QVariant(5));
    // The text has the right form but names a day that does not exist, so it must give an invalid
    // time and not roll over into March.
    QVERIFY(!fromStoredDateTime(QStringLiteral("2026-02-30 10:00:00+01:00")).isValid());
    QVERIFY(!fromStoredDateTime(QStringLiteral("yesterday")).isValid());
    // Text without an offset is taken as local time, and a date alone as its midnight.
    QCOMPARE(fromStoredDateTime(QStringLiteral("2026-03-02 09:00:00")), local(2026, 3, 2, 9));
    QCOMPARE(fromStoredDateTime(QStringLiteral("2026-03-02")), local(2026, 3, 2, 0));
    QVERIFY(toStoredDateTime(QDateTime()).isEmpty());
}

void RecordsetTest::dateTimeAcrossSummerTimeKeepsItsLength()
{
    auto database = copyTemplateDatabase();
    QVERIFY(database);
    auto klokk = database->openTable(QStringLiteral("Klokk"));
    QVERIFY(klokk);
    // Summer time starts at 02:00 on 29 March 2026 in this zone: 01:00 to 04:00 is two hours.
    const QDateTime in = local(2026, 3, 29, 1);
    // The clock shows three hours more than at the start, but 02:00 to 03:00 does not exist that
    // night. secsTo() counts the true two hours.
    const QDateTime out = local(2026, 3, 29, 4);
    QCOMPARE(in.secsTo(out), 2 * 3600);
    QVERIFY(klokk->addNew());
    QVERIFY(klokk->setValue(QStringLiteral("JobID"), QStringLiteral("K-1")));
    QVERIFY(klokk->setValue(QStringLiteral("KlokkInTime"), in));
    QVERIFY(klokk->setValue(QStringLiteral("KlokkOutTime"), out));
    QVERIFY(klokk->update());
    // And back in October: 01:30 to 03:30 spans the repeated hour, three hours.
    QVERIFY(klokk->addNew());
    QVERIFY(klokk->setValue(QStringLiteral("JobID"), QStringLiteral("K-2")));
    QVERIFY(klokk->setValue(QStringLiteral("KlokkInTime"), local(2026, 10, 25, 1, 30)));
    QVERIFY(klokk->setValue(QStringLiteral("KlokkOutTime"), local(2026, 10, 25, 3, 30)));
    QVERIFY(klokk->update());

    QVERIFY(klokk->requery());
    QVERIFY(klokk->moveFirst());
    QCOMPARE(klokk->value(QStringLiteral("KlokkInTime")).value(), QVariant(in));
    QCOMPARE(klokk->value(QStringLiteral("KlokkOutTime")).value(), QVariant(out));
    // A query returns the stored text, where the table gave a QDateTime. The two offsets differ,
    // and they are what preserves the true length.
    auto raw =
        database->openQuery(QStringLiteral("SELECT KlokkInTime, KlokkOutTime FROM Klokk ORDER BY RowKey"));
    QCOMPARE(raw->valueAt(0, 0), QVariant(QStringLiteral("2026-03-29 01:00:00+01:00")));
    QCOMPARE(raw->valueAt(0, 1), QVariant(QStringLiteral("2026-03-29 04:00:00+02:00")));
    // julianday() takes the offset into account. In UTC the first stretch runs from 00:00 to
    // 02:00, and the second from 23:30 the evening before to 02:30, which gives 2 and 3 hours.
    auto hours = database->openQuery(
        QStringLiteral("SELECT JobID, (julianday(KlokkOutTime) - julianday(KlokkInTime)) * 24 "
                       "AS Hours FROM Klokk ORDER BY RowKey"));
    QVERIFY(hours);
    QVERIFY(std::abs(hours->valueAt(0, 1).toDouble() - 2.0) < 1e-6);
    QVERIFY(std::abs(hours->valueAt(1, 1).toDouble() - 3.0) < 1e-6);
}

// Sums the hours per job over a period and checks which stretches count. Only the two of K-1 lie
// wholly inside it: 4 hours 18 minutes and 3 hours, so 4.3 + 3 = 7.3.
void RecordsetTest::queryWithDateTimeParameters()
{
    auto database = copyTemplateDatabase();
    QVERIFY(database);
    struct Stretch
    {
        const char* job;
        const char* name;
        QDateTime in;
        QDateTime out;
    };
    const Stretch stretches[] = {
        {"K-1", "Roof", local(2026, 3, 2, 8), local(2026, 3, 2, 12, 18)},
        {"K-1", "Roof", local(2026, 3, 3, 13), local(2026, 3, 3, 16)},
        {"K-2", "Door", local(2026, 3, 2, 0), local(2026, 3, 2, 1)}, // starts at the first moment: out
        {"K-2", "Door", local(2026, 3, 4, 9), QDateTime()},          // still open: out
        {"K-3", "Wall", local(2026, 3, 4, 9), local(2026, 3, 9, 9)}, // ends after the period: out
    };
    // An open stretch gets NULL as its end. A comparison with NULL is never true in SQL, so the
    // condition on KlokkOutTime leaves it out.
    for (const Stretch& s : stretches)
        QVERIFY(
            database->execute(QStringLiteral("INSERT INTO Klokk (JobID, JobName, KlokkInTime, KlokkOutTime) "
                                             "VALUES (?, ?, ?, ?)"),
                              {QString::fromLatin1(s.job), QString::fromLatin1(s.name), s.in,
                               s.out.isValid() ? QVariant(s.out) : QVariant()}));
    const QString sql =
        QStringLiteral("SELECT JobID, SUM((julianday(KlokkOutTime) - julianday(KlokkInTime)) * 24) AS Hours, "
                       "JobName FROM Klokk "
                       "WHERE KlokkInTime > ? AND KlokkOutTime < ? GROUP BY JobID, JobName ORDER BY JobID");
    // The period runs from the first moment of 2 March to the last second of 8 March. Both
    // comparisons are strict, so a stretch starting exactly at midnight on 2 March is not counted.
    auto result =
        database->openQuery(sql, {local(2026, 3, 2, 0), QDateTime(QDate(2026, 3, 8), QTime(23, 59, 59))});
    QVERIFY2(result, qPrintable(database->lastError()));
    QVERIFY(result->isReadOnly());
    QCOMPARE(result->fieldNames(), QStringList({"JobID", "Hours", "JobName"}));
    QCOMPARE(result->recordCount(), 1);
    QCOMPARE(result->value(QStringLiteral("JobID")).value(), QVariant(QStringLiteral("K-1")));
    QVERIFY(std::abs(result->value(QStringLiteral("Hours"))->toDouble() - 7.3) < 1e-6);
    QString error;
    // One value for two question marks is an error. SQLite itself would treat the unbound one as
    // NULL and return no rows, which would look like a period without work.
    QVERIFY(!database->openQuery(sql, {local(2026, 3, 2, 0)}, &error));
    QVERIFY(!error.isEmpty());
}

// The rows of a query cannot be written, and setIndex() is refused too because it applies to
// tables.
void RecordsetTest::queryIsReadOnly()
{
    auto database = jobDatabase(*m_dir, {QStringLiteral("A")});
    QVERIFY(database);
    auto result = database->openQuery(QStringLiteral("SELECT JobID FROM Projects"));
    QVERIFY(result);
    QVERIFY(!result->isTable());
    QVERIFY(result->isReadOnly());
    QVERIFY(!result->addNew());
    QVERIFY(!result->edit());
    QVERIFY(!result->deleteCurrent());
    QVERIFY(!result->writeValue(0, 0, QStringLiteral("B")));
    QVERIFY(!result->setIndex(QStringLiteral("JobID")));
    QString error;
    // openQuery() takes only statements that read. The row count below shows that the DELETE was
    // refused before it did anything.
    QVERIFY(!database->openQuery(QStringLiteral("DELETE FROM Projects"), {}, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(database->openTable(QStringLiteral("Projects"))->recordCount(), 1);
    QVERIFY(!database->openQuery(QStringLiteral("SELECT nonsense FROM nowhere")));
}

// With the clock at noon on 10 March the week begins at noon on 3 March, that moment included. The
// stretch from 11:59 is out and the one from 12:00 is in, so 3 of the 5 remain.
void RecordsetTest::oneWeekHoldsTheLastSevenDaysAndTheNewest()
{
    auto database = copyTemplateDatabase();
    QVERIFY(database);
    setClock([] { return local(2026, 3, 10, 12); });
    // The times are not in order, so the checks below also show that the view sorts by
    // KlokkInTime, with the oldest first.
    const QList<QDateTime> ins{local(2026, 3, 9, 8), local(2026, 2, 1, 8), local(2026, 3, 3, 11, 59),
                               local(2026, 3, 3, 12, 0), local(2026, 3, 5, 8)};
    for (const QDateTime& in : ins)
        QVERIFY(database->execute(
            QStringLiteral("INSERT INTO Klokk (JobID, KlokkInTime, KlokkOutTime) VALUES (?, ?, ?)"),
            {in.toString(Qt::ISODate), in, in.addSecs(3600)}));
    auto week = database->openTable(QStringLiteral("OneWeek"));
    QVERIFY(week);
    QVERIFY(week->isView());
    QVERIFY(!week->isReadOnly());
    QCOMPARE(week->recordCount(), 3);
    QVERIFY(week->isDateTimeField(week->fieldIndex(QStringLiteral("KlokkInTime"))));
    QCOMPARE(week->valueAt(0, week->fieldIndex(QStringLiteral("KlokkInTime"))),
             QVariant(local(2026, 3, 3, 12)));
    QCOMPARE(week->valueAt(1, week->fieldIndex(QStringLiteral("KlokkInTime"))),
             QVariant(local(2026, 3, 5, 8)));
    QVERIFY(week->moveLast());
    QCOMPARE(week->value(QStringLiteral("KlokkInTime")).value(), QVariant(local(2026, 3, 9, 8)));
    // A day later the week has moved on.
    setClock([] { return local(2026, 3, 11, 12); });
    // The limit is worked out anew on each read. It is now noon on 4 March, so the stretch of 3
    // March drops out and 2 remain.
    QVERIFY(week->requery());
    QCOMPARE(week->recordCount(), 2);
}

// Even when every stretch is older than a week, the view holds the newest one, so moveLast() has a
// row to go to. Only an empty Klokk gives an empty view.
void RecordsetTest::oneWeekAlwaysHoldsTheNewest()
{
    auto database = copyTemplateDatabase();
    QVERIFY(database);
    setClock([] { return local(2026, 6, 1, 12); });
    auto week = database->openTable(QStringLiteral("OneWeek"));
    QVERIFY(week);
    QCOMPARE(week->recordCount(), 0);
    QVERIFY(week->eof() && week->bof());
    // The newest is the one with the latest KlokkInTime. It is added second, so a view that took
    // the row added last would show 2 March and fail.
    for (const QDateTime& in : {local(2026, 3, 1, 8), local(2026, 3, 20, 8), local(2026, 3, 2, 8)})
        QVERIFY(database->execute(QStringLiteral("INSERT INTO Klokk (JobID, KlokkInTime) VALUES ('old', ?)"),
                                  {in}));
    QVERIFY(week->requery());
    QCOMPARE(week->recordCount(), 1);
    QVERIFY(week->moveLast());
    QCOMPARE(week->value(QStringLiteral("KlokkInTime")).value(), QVariant(local(2026, 3, 20, 8)));
    QVERIFY(week->value(QStringLiteral("KlokkOutTime"))->isNull());
}

// The view can be written like a table: additions, edits, single cells and deletions all have to
// arrive in Klokk, while the rows stay sorted by KlokkInTime.
void RecordsetTest::oneWeekWritesThroughToKlokk()
{
    auto database = copyTemplateDatabase();
    QVERIFY(database);
    setClock([] { return local(2026, 3, 10, 12); });
    auto week = database->openTable(QStringLiteral("OneWeek"));
    QVERIFY(week);
    // The chain stops at the first step that fails, so true means that the row was stored.
    auto addStretch = [&](const QString& job, const QDateTime& in) {
        return week->addNew() && week->setValue(QStringLiteral("JobID"), job) &&
               week->setValue(QStringLiteral("JobName"), QStringLiteral("name ") + job) &&
               week->setValue(QStringLiteral("KlokkInTime"), in) && week->update();
    };
    QVERIFY(addStretch(QStringLiteral("B"), local(2026, 3, 9, 8)));
    QCOMPARE(week->value(QStringLiteral("JobID")).value(), QVariant(QStringLiteral("B")));
    // A is added after B but starts a day earlier, so it takes position 0. C starts last and takes
    // position 2.
    QVERIFY(addStretch(QStringLiteral("A"), local(2026, 3, 8, 8)));
    QCOMPARE(week->value(QStringLiteral("JobID")).value(), QVariant(QStringLiteral("A")));
    QCOMPARE(week->absolutePosition(), 0);
    QVERIFY(addStretch(QStringLiteral("C"), local(2026, 3, 10, 8)));
    QCOMPARE(column(*week, QStringLiteral("JobID")), QStringList({"A", "B", "C"}));
    QCOMPARE(week->absolutePosition(), 2);

    // Klokk out on the newest record.
    QVERIFY(week->moveLast());
    QVERIFY(week->edit());
    QVERIFY(week->setValue(QStringLiteral("KlokkOutTime"), local(2026, 3, 10, 11, 30)));
    QString error;
    QVERIFY2(week->update(&error), qPrintable(error));
    QCOMPARE(week->value(QStringLiteral("KlokkOutTime")).value(), QVariant(local(2026, 3, 10, 11, 30)));
    auto klokk =
        database->openQuery(QStringLiteral("SELECT JobID, KlokkOutTime FROM Klokk WHERE JobID = 'C'"));
    // The query shows the stored text: local time with the winter offset, since summer time has
    // not begun on 10 March.
    QCOMPARE(klokk->valueAt(0, 1), QVariant(QStringLiteral("2026-03-10 11:30:00+01:00")));

    // writeValue() changes a single cell by row and field number, without the edit() and update()
    // used above.
    QVERIFY(week->writeValue(0, week->fieldIndex(QStringLiteral("JobName")), QStringLiteral("grid edit")));
    QCOMPARE(
        database->openQuery(QStringLiteral("SELECT JobName FROM Klokk WHERE JobID = 'A'"))->valueAt(0, 0),
        QVariant(QStringLiteral("grid edit")));

    // Position 1 is B, between A and C. The checks that follow look for it in the set, in Klokk
    // itself and after a fresh read.
    QVERIFY(week->setAbsolutePosition(1));
    QVERIFY(week->deleteCurrent());
    QCOMPARE(column(*week, QStringLiteral("JobID")), QStringList({"A", "C"}));
    QCOMPARE(column(*database->openQuery(QStringLiteral("SELECT JobID FROM Klokk ORDER BY JobID")),
                    QStringLiteral("JobID")),
             QStringList({"A", "C"}));
    QVERIFY(week->requery());
    QCOMPARE(column(*week, QStringLiteral("JobID")), QStringList({"A", "C"}));
}

// A missing table gives no set, and the message contains the name asked for. An existing table
// with no rows does open, and its name is matched without regard to case.
void RecordsetTest::tableWithoutRowsOrTable()
{
    auto database = jobDatabase(*m_dir, {});
    QVERIFY(database);
    QString error;
    QVERIFY(!database->openTable(QStringLiteral("NoSuchTable"), &error));
    QVERIFY(error.contains(QLatin1String("NoSuchTable")));
    QVERIFY(database->openTable(QStringLiteral("projects")));
}

// The set knows its row count before it has read all the rows. This test reads, writes, adds and
// deletes at far apart places to check that row numbers and contents stay in step.
void RecordsetTest::largeTableReadsItsRowsInBlocks()
{
    auto database = jobDatabase(*m_dir, {});
    QVERIFY(database);
    // One transaction around the loop spares SQLite a separate commit for each of the 2000 rows.
    QVERIFY(database->execute(QStringLiteral("BEGIN")));
    // The rows are added from the highest number down, so the index order is the reverse of the
    // order of adding. Four digits make text order equal to number order, so row n must hold the
    // job numbered n.
    for (int i = 1999; i >= 0; --i)
        QVERIFY(database->execute(
            QStringLiteral("INSERT INTO Projects (JobID, JobName) VALUES (?, ?)"),
            {QStringLiteral("J%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("job %1").arg(i)}));
    QVERIFY(database->execute(QStringLiteral("COMMIT")));
    auto rows = database->openTable(QStringLiteral("Projects"));
    QVERIFY(rows && rows->setIndex(QStringLiteral("JobID")));
    QCOMPARE(rows->recordCount(), 2000);
    // Rows far apart are read before the ones between them.
    QCOMPARE(rows->valueAt(1500, 1), QVariant(QStringLiteral("job 1500")));
    QCOMPARE(rows->valueAt(3, 0), QVariant(QStringLiteral("J0003")));
    // A row deleted by another handle before it was read reads as empty.
    QVERIFY(database->execute(QStringLiteral("DELETE FROM Projects WHERE JobID = 'J1900'")));
    // The set still counts the deleted row until requery(), so the other rows keep their numbers.
    QVERIFY(rows->valueAt(1900, 0).isNull());
    // This row has not been asked for before. The change must be seen by the walk below and again
    // after J1000 has moved down by one.
    QVERIFY(rows->writeValue(1000, 1, QStringLiteral("changed")));
    int row = 0;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext(), ++row) {
        // Row 1900 is the deleted one and has nothing to compare. The continue still runs the
        // loop's moveNext() and ++row, so the two stay in step.
        if (row == 1900)
            continue;
        QCOMPARE(rows->value(QStringLiteral("JobID"))->toString(),
                 QStringLiteral("J%1").arg(row, 4, 10, QLatin1Char('0')));
        QCOMPARE(rows->value(QStringLiteral("JobName"))->toString(),
                 row == 1000 ? QStringLiteral("changed") : QStringLiteral("job %1").arg(row));
    }
    QCOMPARE(row, 2000);
    // J0999a sorts after J0999 and before J1000. It takes position 1000 and pushes J1000, with its
    // changed name, to 1001.
    QVERIFY(rows->addNew() && rows->setValue(QStringLiteral("JobID"), QStringLiteral("J0999a")) &&
            rows->update());
    QCOMPARE(rows->absolutePosition(), 1000);
    QCOMPARE(rows->valueAt(1001, 1), QVariant(QStringLiteral("changed")));
    // Now J1900 really drops out, and with J0999a added the count is 2000 - 1 + 1 = 2000.
    QVERIFY(rows->requery());
    QCOMPARE(rows->recordCount(), 2000);
    QCOMPARE(rows->valueAt(1000, 0), QVariant(QStringLiteral("J0999a")));
    // J0000 to J1899 are 1900 rows, and J0999a among them moves J1899 from row 1899 to row 1900,
    // where J1900 was.
    QCOMPARE(rows->valueAt(1900, 0), QVariant(QStringLiteral("J1899")));
}

QTEST_GUILESS_MAIN(RecordsetTest)
#include "test_recordset.moc"
