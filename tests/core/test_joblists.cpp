/*
 * Checks a list model that shows the jobs of an open Projects table as "JobID : JobName", narrowed
 * by a filter text. JobFile supplies the table from a copied template, show hands the record set
 * and filter to the list, and Shown reads the entries back for comparison. The list doesn't own
 * the record set but follows it: the tests change, close, replace or destroy the table and check
 * that the list keeps up or lets go. A model tester watches several of the tests for breaches of
 * Qt's model rules.
 */
#include "testenv.h"

#include "core/joblists.h"
#include "storage/database.h"
#include "storage/recordset.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The job lists as models over real job tables.
class TestJobLists : public QObject
{
    Q_OBJECT

private slots:
    void companyFilter_data();
    void companyFilter();
    void companyFollowsTableChanges_data();
    void companyFollowsTableChanges();
    void companyLetsGoOfClosedTable();
    void companyTakesAnotherTable();
    void companyWithoutTable();
};

namespace {

// Strings in a plain aggregate, so that test rows can be written as brace lists.
struct Job
{
    QString id;
    QString name;
};

/** A company job file of the test's own directory, its Projects table open in JobID order. */
struct JobFile
{
    // Members are destroyed in reverse order: the record set first, then its database, then the
    // directory with the file. Moving dir below the others would take the directory away under an
    // open database.
    TestProgramDir dir;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Recordset> jobs;

    // Stops at the first step that fails and returns false, so a caller must not use jobs before
    // checking the result. The rows go in through the same record set the list will later follow.
    bool open(const QList<Job>& rows)
    {
        if (!dir.copyTemplate(QStringLiteral("Blank Jobs.mdb"), QStringLiteral("Jobs.mdb")))
            return false;
        database = db::Database::open(dir.file(QStringLiteral("Jobs.mdb")), db::OpenMode::Exclusive);
        if (!database)
            return false;
        // The index gives the table its order, which the expected lists rely on, and is what the
        // tests' seek calls look the JobID up in.
        jobs = database->openTable(QStringLiteral("Projects"));
        if (!jobs || !jobs->setIndex(QStringLiteral("JobID")))
            return false;
        for (const Job& job : rows) {
            if (!add(job))
                return false;
        }
        return true;
    }

    bool add(const Job& job)
    {
        // The chain stops at the first failure, so update stores a record only when both values
        // were accepted.
        return jobs->addNew() && jobs->setValue(QStringLiteral("JobID"), job.id) &&
               jobs->setValue(QStringLiteral("JobName"), job.name) && jobs->update();
    }
};

// Reads the list in both ways it offers, through the model's data and through entry. QCOMPARE
// can't be used in a function that returns a value, so a difference comes back as a one-line list,
// which then fails the caller's comparison and names the row.
QStringList Shown(const CompanyJobList& list)
{
    QStringList entries;
    for (int row = 0; row < list.rowCount(); ++row) {
        const QString entry = list.data(list.index(row)).toString();
        if (entry != list.entry(row))
            return {QStringLiteral("data and entry differ at row %1").arg(row)};
        entries << entry;
    }
    return entries;
}

// In JobID order, digits before letters, so a list without a filter shows them as they stand here.
const QList<Job> kJobs = {{QStringLiteral("100"), QStringLiteral("Design")},
                          {QStringLiteral("200"), QStringLiteral("packing")},
                          {QStringLiteral("300"), QStringLiteral("Øresund bridge")},
                          {QStringLiteral("400"), QStringLiteral("Straße")},
                          {QStringLiteral("a12"), QStringLiteral("3 boxes")}};

} // namespace

// Has to stand at global scope and ahead of the test rows, which carry QList<Job> as a column
// type.
Q_DECLARE_METATYPE(Job)

void TestJobLists::companyFilter_data()
{
    QTest::addColumn<QList<Job>>("jobs");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    // Job 400 is left out, as the upper case of its name is longer than the name; it has a row of
    // its own below. The filters in these rows are already in upper case, while the job texts are
    // not.
    const QList<Job> latin1 = {kJobs[0], kJobs[1], kJobs[2], kJobs[4]};
    const QStringList all = {"100 : Design", "200 : packing", "300 : Øresund bridge", "a12 : 3 boxes"};
    QTest::newRow("empty filter, every job in table order") << latin1 << "" << all;
    QTest::newRow("description, blind to case") << latin1 << "PACK" << QStringList{"200 : packing"};
    QTest::newRow("identifier letters") << latin1 << "A1" << QStringList{"a12 : 3 boxes"};
    QTest::newRow("digits in identifiers")
        << latin1 << "00" << QStringList{"100 : Design", "200 : packing", "300 : Øresund bridge"};
    QTest::newRow("Danish letter") << latin1 << "ØRE" << QStringList{"300 : Øresund bridge"};
    QTest::newRow("a job listed once though both texts match")
        << latin1 << "E" << QStringList{"100 : Design", "300 : Øresund bridge", "a12 : 3 boxes"};
    // Run together, "a12" and "3 boxes" would read "a123 boxes" and match. The two texts must be
    // searched apart.
    QTest::newRow("no match across identifier and description") << latin1 << "123" << QStringList{};
    QTest::newRow("miss") << latin1 << "ZQ" << QStringList{};
    QTest::newRow("beyond Latin-1 over Latin-1 texts") << latin1 << "Ω" << QStringList{};
    // A filter of one null character isn't an empty filter. No job text holds that character, so
    // nothing may be listed, whereas an empty filter lists every job.
    QTest::newRow("the end mark") << latin1 << QString(QChar(u'\0')) << QStringList{};
    // One name outside Latin-1 among texts that fit it: the new job must be found, and in the next
    // row the others must still be found beside it.
    QTest::newRow("texts beyond Latin-1")
        << (latin1 + QList<Job>{{"500", "Ωmega"}}) << "ΩME" << QStringList{"500 : Ωmega"};
    QTest::newRow("Latin-1 filter over texts beyond it")
        << (latin1 + QList<Job>{{"500", "Ωmega"}}) << "RES" << QStringList{"300 : Øresund bridge"};
    // The ß becomes SS in upper case, so the six letters of "Straße" turn into the seven of
    // "STRASSE". Positions in the upper case text therefore don't line up with those in the name.
    QTest::newRow("upper case that grows")
        << QList<Job>{kJobs[3]} << "STRASSE" << QStringList{"400 : Straße"};
    QTest::newRow("empty table") << QList<Job>{} << "" << QStringList{};
}

void TestJobLists::companyFilter()
{
    QFETCH(QList<Job>, jobs);
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    JobFile file;
    QVERIFY(file.open(jobs));
    // Declared after the file, the list is destroyed before the record set it follows, and the
    // tester before the list.
    CompanyJobList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.show(file.jobs.get(), filter);
    QCOMPARE(Shown(list), expected);
    QCOMPARE(list.filter(), filter);
    // The texts read ahead of the first key give the same rows.
    list.prepareSearch();
    list.show(file.jobs.get(), filter);
    QCOMPARE(Shown(list), expected);
    // rowOf must be the reverse of entry for each listed row. An entry that isn't listed gives -1,
    // and a row just past the end gives an empty text instead of failing.
    for (int row = 0; row < expected.size(); ++row)
        QCOMPARE(list.rowOf(expected[row]), row);
    QCOMPARE(list.rowOf(QStringLiteral("999 : not there")), -1);
    QCOMPARE(list.entry(int(expected.size())), QString());
}

void TestJobLists::companyFollowsTableChanges_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("afterAdd");
    QTest::addColumn<QStringList>("afterDelete");

    QTest::newRow("every job") << ""
                               << QStringList{"100 : Design", "150 : Packing boxes", "200 : packing",
                                              "300 : Øresund bridge", "a12 : 3 boxes"}
                               << QStringList{"150 : Packing boxes", "200 : packing", "300 : Øresund bridge",
                                              "a12 : 3 boxes"};
    QTest::newRow("filtered") << "PACK" << QStringList{"150 : Packing boxes", "200 : packing"}
                              << QStringList{"150 : Packing boxes", "200 : packing"};
    // The new job 150 doesn't match DES, so the add leaves the list as it was, and deleting job
    // 100 then empties it.
    QTest::newRow("filtered, the new job left out") << "DES" << QStringList{"100 : Design"} << QStringList{};
}

void TestJobLists::companyFollowsTableChanges()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, afterAdd);
    QFETCH(QStringList, afterDelete);
    JobFile file;
    QVERIFY(file.open({kJobs[0], kJobs[1], kJobs[2], kJobs[4]}));
    CompanyJobList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.show(file.jobs.get(), filter);
    // Set up after show, so that the resets counted come from the table's changes alone. Up to the
    // edit below, show isn't called again: the list has to catch up by itself.
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);

    // Added through the table, the job takes its place in the table's order.
    QVERIFY(file.add({QStringLiteral("150"), QStringLiteral("Packing boxes")}));
    QVERIFY(!resets.isEmpty());
    QCOMPARE(Shown(list), afterAdd);

    // A seek can succeed as a call and still find nothing, so noMatch is checked too; otherwise
    // the delete could hit another record.
    QVERIFY(file.jobs->seek(QStringLiteral("100")) && !file.jobs->noMatch());
    QVERIFY(file.jobs->deleteCurrent());
    QCOMPARE(Shown(list), afterDelete);

    // A changed description is searched as it now reads.
    QVERIFY(file.jobs->seek(QStringLiteral("a12")) && !file.jobs->noMatch());
    QVERIFY(file.jobs->edit() &&
            file.jobs->setValue(QStringLiteral("JobName"), QStringLiteral("Design again")) &&
            file.jobs->update());
    // The edited name must be found by its new text; "3 boxes", as read before the edit, would not
    // match AGAIN.
    list.show(file.jobs.get(), QStringLiteral("AGAIN"));
    QCOMPARE(Shown(list), QStringList{"a12 : Design again"});

    // A job written through another handle of the table is shown once the table is read again.
    auto second = file.database->openTable(QStringLiteral("Projects"));
    QVERIFY(second && second->addNew() && second->setValue(QStringLiteral("JobID"), QStringLiteral("600")) &&
            second->setValue(QStringLiteral("JobName"), QStringLiteral("Again and again")) &&
            second->update());
    // The filter AGAIN is still in force, so after the requery job 600 appears without another
    // call of show, and ahead of a12 in the index order.
    QVERIFY(file.jobs->requery());
    QCOMPARE(Shown(list), (QStringList{"600 : Again and again", "a12 : Design again"}));
}

void TestJobLists::companyLetsGoOfClosedTable()
{
    JobFile file;
    QVERIFY(file.open(kJobs));
    CompanyJobList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.show(file.jobs.get(), QStringLiteral("PACK"));
    QCOMPARE(list.rowCount(), 1);
    // Closing alone has to empty the list, while the record set object still exists.
    file.jobs->close();
    QCOMPARE(list.rowCount(), 0);
    QCOMPARE(list.entry(0), QString());
    // Destroyed, the record set is not reached again, by the list's own end either.
    file.jobs.reset();
    list.show(nullptr, QString());
    QCOMPARE(list.rowCount(), 0);
}

void TestJobLists::companyTakesAnotherTable()
{
    JobFile first;
    QVERIFY(first.open({kJobs[0], kJobs[1]}));
    auto list = std::make_unique<CompanyJobList>();
    list->show(first.jobs.get(), QString());
    QCOMPARE(list->rowCount(), 2);
    // A second handle on the same Projects table, so what separates the two is the record set
    // followed, not the data behind it.
    auto other = first.database->openTable(QStringLiteral("Projects"));
    QVERIFY(other && other->setIndex(QStringLiteral("JobID")));
    list->show(other.get(), QStringLiteral("DES"));
    QCOMPARE(Shown(*list), QStringList{"100 : Design"});
    // The first table is no longer followed: a change there resets nothing.
    QSignalSpy resets(list.get(), &QAbstractItemModel::modelReset);
    // "Designs" matches the current filter DES, so a list still listening to the first handle
    // would have cause to reset.
    QVERIFY(first.add({QStringLiteral("700"), QStringLiteral("Designs")}));
    QCOMPARE(resets.count(), 0);
    // The list, gone first, leaves the table it followed without a listener to call.
    list.reset();
    QVERIFY(other->addNew() && other->setValue(QStringLiteral("JobID"), QStringLiteral("800")) &&
            other->setValue(QStringLiteral("JobName"), QStringLiteral("After")) && other->update());
}

// A null record set is a valid argument and means an empty list. Preparing the search or asking
// for a row must work in that state as well, whatever the filter.
void TestJobLists::companyWithoutTable()
{
    CompanyJobList list;
    list.show(nullptr, QStringLiteral("A"));
    QCOMPARE(list.rowCount(), 0);
    list.prepareSearch();
    list.show(nullptr, QString());
    QCOMPARE(list.rowCount(), 0);
    QCOMPARE(list.rowOf(QStringLiteral("1 : A")), -1);
}

// The model needs no widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestJobLists)
#include "test_joblists.moc"
