/*
 * Runs two hours summaries, one per job over a period and one per job and day, against a real
 * record database and compares their rows as text. Around each test function and data row, init
 * opens a database in a new directory as the global RecordDb, and cleanup lets both go. In
 * summaries, AddRecord stores the records, both queries get the same PeriodParameters, and Rows
 * turns each result into lines that must match in content and order. The other tests pin the
 * column names, the index range in the SQLite query plan and the texts of the period's bounds.
 */
#include "testenv.h"

#include "core/hoursqueries.h"
#include "startup/globals.h"
#include "storage/database.h"
#include "storage/recordset.h"

#include <QtTest>

namespace {

// A record as "JobID|JobName|KlokkInTime|KlokkOutTime"; an empty out time is an open record.
bool AddRecord(db::Database& records, const QString& record)
{
    // Fields are taken by position, so a record needs all three bars and no field can hold one.
    // Empty parts are kept: a record ending in a bar still gives four fields, the last one empty.
    const QStringList f = record.split(QLatin1Char('|'));
    // The null QVariant is stored as SQL NULL, which no comparison with a bound accepts; an empty
    // text would be a value and compare as one.
    return records.execute(
        QStringLiteral("INSERT INTO \"Klokk\" (\"JobID\", \"JobName\", \"KlokkInTime\", \"KlokkOutTime\") "
                       "VALUES (?, ?, ?, ?)"),
        {f[0], f[1], f[2], f[3].isEmpty() ? QVariant() : QVariant(f[3])});
}

QString Number(const QVariant& value)
{
    // Four decimals hide the noise of binary fractions, yet a total wrong by one second still
    // shows, as that is about 0.0003 hours.
    return QString::number(value.toDouble(), 'f', 4);
}

// The result rows, each as its fields joined by "|", numbers with four decimals.
QStringList Rows(db::Recordset& set)
{
    QStringList rows;
    const QStringList fields = set.fieldNames();
    for (int row = 0; row < set.recordCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant v = set.valueAt(row, c);
            const QString name = fields[c];
            // The two number columns are told by field name, so a renamed one would be printed
            // unformatted. Day and Month stay plain, as "5" and "3".
            cells << (name == QLatin1String("Hours") || name == QLatin1String("Rounded") ? Number(v)
                                                                                         : v.toString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestHoursQueries : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void columns();
    // Qt Test finds the rows for a test by name, so a test and its _data function have to be
    // renamed together.
    void periodIsOneRangeOfTheMonthIndex_data();
    void periodIsOneRangeOfTheMonthIndex();
    void summaries_data();
    void summaries();
    void parameters();

private:
    std::unique_ptr<TestProgramDir> m_dir;
};

void TestHoursQueries::init()
{
    // The directory has to exist first, as the database is opened inside it. A failure here makes
    // Qt Test skip the test function, so no test runs on a null RecordDb.
    m_dir = std::make_unique<TestProgramDir>();
    QString error;
    QVERIFY2(openRecordDatabase(*m_dir, QStringLiteral("TST.mdb"), &error), qPrintable(error));
}

void TestHoursQueries::cleanup()
{
    // The order matters: the database is let go while the directory holding its file is still
    // there.
    RecordDb.reset();
    m_dir.reset();
}

// Field names are known without a single row, so no record is added. Their order counts as well,
// since Rows prints the fields in the order the query gives them.
void TestHoursQueries::columns()
{
    QString error;
    auto total =
        RecordDb->openQuery(HoursTotalSql(), PeriodParameters(QDate(2001, 1, 1), QDate(2001, 1, 31)), &error);
    QVERIFY2(total, qPrintable(error));
    QCOMPARE(total->fieldNames(), (QStringList{"JobID", "Hours", "Rounded", "JobName"}));
    auto daily =
        RecordDb->openQuery(DailyHoursSql(), PeriodParameters(QDate(2001, 1, 1), QDate(2001, 1, 31)), &error);
    QVERIFY2(daily, qPrintable(error));
    QCOMPARE(daily->fieldNames(), (QStringList{"Day", "JobID", "Hours", "Rounded", "JobName", "Month"}));
}

void TestHoursQueries::periodIsOneRangeOfTheMonthIndex_data()
{
    QTest::addColumn<bool>("daily");
    QTest::newRow("Hours Total") << false;
    QTest::newRow("Daily Hours") << true;
}

// The summaries stay fast on large files only while the queries' expressions match the index's.
void TestHoursQueries::periodIsOneRangeOfTheMonthIndex()
{
    QFETCH(bool, daily);
    QString error;
    // SQLite answers with the steps it would take instead of the rows. The parameters are bound as
    // in a real run, so the statement explained is the one the program uses.
    auto plan = RecordDb->openQuery(QStringLiteral("EXPLAIN QUERY PLAN ") +
                                        (daily ? DailyHoursSql() : HoursTotalSql()),
                                    PeriodParameters(QDate(2001, 3, 1), QDate(2001, 3, 31)), &error);
    QVERIFY2(plan, qPrintable(error));
    QStringList steps;
    // The loop ends on a failed move as well as at the end of the set, so an empty plan gives no
    // steps and fails the check below with an empty list.
    for (bool more = plan->moveFirst(); more && !plan->eof(); more = plan->moveNext())
        steps << plan->value(QStringLiteral("detail")).value_or(QVariant()).toString();
    // The whole step has to be equal, not just the index name. Both bounds must limit one indexed
    // expression, and COVERING means the table itself is not read. The wording is SQLite's own, so
    // a library that words its plans differently fails here though the queries are unchanged.
    QVERIFY2(steps.contains(QStringLiteral(
                 "SEARCH Klokk USING COVERING INDEX Klokk.KlokkMonthJobs (<expr>>? AND <expr><?)")),
             qPrintable(steps.join(QLatin1Char('\n'))));
}

void TestHoursQueries::summaries_data()
{
    // Names and types here have to match the QFETCH lines in summaries, or the fetch fails at run
    // time.
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("total"); // JobID|Hours|Rounded|JobName
    QTest::addColumn<QStringList>("daily"); // Day|JobID|Hours|Rounded|JobName|Month

    const QDate march1(2001, 3, 1), march31(2001, 3, 31);
    // Rounding works on half hours: 7.3 is 14.6 halves, which gives 15, or 7.5 hours. In the next
    // row 7.2 is 14.4 halves, which gives 14, or 7 hours.
    QTest::newRow("7.3 hours round to 7.5")
        << QStringList{"P100|Shed|2001-03-05 08:00:00+01:00|2001-03-05 15:18:00+01:00"} << march1 << march31
        << QStringList{"P100|7.3000|7.5000|Shed"} << QStringList{"5|P100|7.3000|7.5000|Shed|3"};
    QTest::newRow("7.2 hours round to 7")
        << QStringList{"P100|Shed|2001-03-05 08:00:00+01:00|2001-03-05 15:12:00+01:00"} << march1 << march31
        << QStringList{"P100|7.2000|7.0000|Shed"} << QStringList{"5|P100|7.2000|7.0000|Shed|3"};
    // The sum of 0.6 is 1.2 halves and gives 0.5. Rounded one by one, each 0.2 would be 0.4 halves
    // and give 0, and the total would be lost.
    QTest::newRow("three records of 0.2 hours are rounded on their sum")
        << QStringList{"P1|Job|2001-03-05 08:00:00+01:00|2001-03-05 08:12:00+01:00",
                       "P1|Job|2001-03-05 09:00:00+01:00|2001-03-05 09:12:00+01:00",
                       "P1|Job|2001-03-05 10:00:00+01:00|2001-03-05 10:12:00+01:00"}
        << march1 << march31 << QStringList{"P1|0.6000|0.5000|Job"}
        << QStringList{"5|P1|0.6000|0.5000|Job|3"};
    // A quarter is 0.5 halves and goes down to 0, three quarters are 1.5 and go up to 2, five
    // quarters are 2.5 and go down to 2, seven quarters are 3.5 and go up to 4. Rounding halves
    // always upwards would fail A and C.
    QTest::newRow("exact halves go to the even half hour")
        << QStringList{"A|quarter|2001-03-05 08:00:00+01:00|2001-03-05 08:15:00+01:00",
                       "B|three quarters|2001-03-05 08:00:00+01:00|2001-03-05 08:45:00+01:00",
                       "C|five quarters|2001-03-05 08:00:00+01:00|2001-03-05 09:15:00+01:00",
                       "D|seven quarters|2001-03-05 08:00:00+01:00|2001-03-05 09:45:00+01:00"}
        << march1 << march31
        << QStringList{"A|0.2500|0.0000|quarter", "B|0.7500|1.0000|three quarters",
                       "C|1.2500|1.0000|five quarters", "D|1.7500|2.0000|seven quarters"}
        << QStringList{"5|A|0.2500|0.0000|quarter|3", "5|B|0.7500|1.0000|three quarters|3",
                       "5|C|1.2500|1.0000|five quarters|3", "5|D|1.7500|2.0000|seven quarters|3"};
    // The in time must be later than the first bound and the out time earlier than the last,
    // 23:59:59. The bounds carry no offset, so the clock time as written in the record decides, at
    // +01:00 as at +02:00.
    QTest::newRow("both ends are strict")
        << QStringList{"IN0|at the first moment|2001-03-01 00:00:00+01:00|2001-03-01 01:00:00+01:00",
                       "IN1|a second later|2001-03-01 00:00:01+01:00|2001-03-01 01:00:01+01:00",
                       "OUT0|at the last moment|2001-03-31 22:59:59+02:00|2001-03-31 23:59:59+02:00",
                       "OUT1|a second earlier|2001-03-31 22:59:58+02:00|2001-03-31 23:59:58+02:00"}
        << march1 << march31
        << QStringList{"IN1|1.0000|1.0000|a second later", "OUT1|1.0000|1.0000|a second earlier"}
        << QStringList{"1|IN1|1.0000|1.0000|a second later|3", "31|OUT1|1.0000|1.0000|a second earlier|3"};
    // BEFORE and AFTER each have two of their four hours in March, but a record counts whole or
    // not at all.
    QTest::newRow("nothing is cut at the edges")
        << QStringList{"BEFORE|from February|2001-02-28 22:00:00+01:00|2001-03-01 02:00:00+01:00",
                       "AFTER|into April|2001-03-31 22:00:00+02:00|2001-04-01 02:00:00+02:00",
                       "IN|inside|2001-03-10 10:00:00+01:00|2001-03-10 11:00:00+01:00"}
        << march1 << march31 << QStringList{"IN|1.0000|1.0000|inside"}
        << QStringList{"10|IN|1.0000|1.0000|inside|3"};
    QTest::newRow("open records are left out")
        << QStringList{"OPEN|klokked in|2001-03-10 10:00:00+01:00|",
                       "IN|inside|2001-03-10 10:00:00+01:00|2001-03-10 11:00:00+01:00"}
        << march1 << march31 << QStringList{"IN|1.0000|1.0000|inside"}
        << QStringList{"10|IN|1.0000|1.0000|inside|3"};
    // Day and Month come from the in time, so all four hours stand on the 5th and none on the 6th.
    QTest::newRow("a record past midnight counts to its first day")
        << QStringList{"P7|night|2001-03-05 22:00:00+01:00|2001-03-06 02:00:00+01:00"} << march1 << march31
        << QStringList{"P7|4.0000|4.0000|night"} << QStringList{"5|P7|4.0000|4.0000|night|3"};
    // The daily rows carry no year, so they sort by month number: 1 comes before 12 although
    // December was worked first.
    QTest::newRow("across New Year January comes before December")
        << QStringList{"P1|Job|2000-12-30 10:00:00+01:00|2000-12-30 11:00:00+01:00",
                       "P1|Job|2001-01-02 10:00:00+01:00|2001-01-02 12:00:00+01:00"}
        << QDate(2000, 12, 30) << QDate(2001, 1, 2) << QStringList{"P1|3.0000|3.0000|Job"}
        << QStringList{"2|P1|2.0000|2.0000|Job|1", "30|P1|1.0000|1.0000|Job|12"};
    // Without the year, 5 March 2000 with 1 hour and 5 March 2001 with 2.5 hours fall into one row
    // of 3.5.
    QTest::newRow("over more than a year the same day of two years is one row")
        << QStringList{"P1|Job|2000-03-05 10:00:00+01:00|2000-03-05 11:00:00+01:00",
                       "P1|Job|2001-03-05 10:00:00+01:00|2001-03-05 12:30:00+01:00",
                       "P1|Job|2001-03-04 10:00:00+01:00|2001-03-04 11:00:00+01:00"}
        << QDate(2000, 1, 1) << march31 << QStringList{"P1|4.5000|4.5000|Job"}
        << QStringList{"4|P1|1.0000|1.0000|Job|3", "5|P1|3.5000|3.5000|Job|3"};
    // Grouping takes the name along with the JobID and tells upper from lower case, so one job's
    // hours may be spread over several rows.
    QTest::newRow("two names for one JobID are two rows")
        << QStringList{"P1|Roof|2001-03-05 10:00:00+01:00|2001-03-05 11:00:00+01:00",
                       "P1|roof|2001-03-05 12:00:00+01:00|2001-03-05 13:00:00+01:00"}
        << march1 << march31 << QStringList{"P1|1.0000|1.0000|Roof", "P1|1.0000|1.0000|roof"}
        << QStringList{"5|P1|1.0000|1.0000|Roof|3", "5|P1|1.0000|1.0000|roof|3"};
    // The clock moves on two hours, but with the offsets it is 00:00 to 01:00 UTC, one hour.
    QTest::newRow("the real length across the change to summer time")
        << QStringList{"P1|Job|2001-03-25 01:00:00+01:00|2001-03-25 03:00:00+02:00"} << march1 << march31
        << QStringList{"P1|1.0000|1.0000|Job"} << QStringList{"25|P1|1.0000|1.0000|Job|3"};
    // The in time is tested against the first bound and the out time against the last, so LATE
    // passes with both and EARLY fails on its in time. Hours then turn negative. LATE stands under
    // 2 April, and its place after 10 March shows that the month sorts before the day.
    QTest::newRow("records klokked out before they were klokked in")
        << QStringList{"BACK|inside|2001-03-10 10:00:00+01:00|2001-03-10 09:00:00+01:00",
                       "LATE|in after the period, out inside|2001-04-02 10:00:00+02:00|2001-03-30 "
                       "10:00:00+02:00",
                       "EARLY|in before the period|2001-02-20 10:00:00+01:00|2001-02-19 10:00:00+01:00"}
        << march1 << march31
        << QStringList{"BACK|-1.0000|-1.0000|inside",
                       "LATE|-72.0000|-72.0000|in after the period, out inside"}
        << QStringList{"10|BACK|-1.0000|-1.0000|inside|3",
                       "2|LATE|-72.0000|-72.0000|in after the period, out inside|4"};
    // The record lasts 833 days and 8.25 hours, 20,000.25 in all. That is 40,000.5 halves, more
    // than a signed 16 bit integer holds (32,767), and the tie goes to the even 40,000.
    QTest::newRow("totals above 16,383.5 hours")
        << QStringList{"BIG|long|2001-01-01 01:00:00+01:00|2003-04-14 09:15:00+01:00"} << QDate(2001, 1, 1)
        << QDate(2003, 12, 31) << QStringList{"BIG|20000.2500|20000.0000|long"}
        << QStringList{"1|BIG|20000.2500|20000.0000|long|1"};
    // A period without records still gives an open result, just with no rows; a null set would
    // fail in summaries.
    QTest::newRow("an empty result")
        << QStringList{"P1|Job|2001-04-05 10:00:00+02:00|2001-04-05 11:00:00+02:00"} << march1 << march31
        << QStringList() << QStringList();
    QTest::newRow("an empty job name")
        << QStringList{"P1||2001-03-05 10:00:00+01:00|2001-03-05 11:00:00+01:00"} << march1 << march31
        << QStringList{"P1|1.0000|1.0000|"} << QStringList{"5|P1|1.0000|1.0000||3"};
}

void TestHoursQueries::summaries()
{
    QFETCH(QStringList, records);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, total);
    QFETCH(QStringList, daily);
    // Both queries read the same records, so the two expected lists of a row must agree on the
    // hours in sum.
    for (const QString& record : records)
        QVERIFY2(AddRecord(*RecordDb, record), qPrintable(RecordDb->lastError()));

    QString error;
    auto totalSet = RecordDb->openQuery(HoursTotalSql(), PeriodParameters(from, to), &error);
    QVERIFY2(totalSet, qPrintable(error));
    QCOMPARE(Rows(*totalSet), total);
    auto dailySet = RecordDb->openQuery(DailyHoursSql(), PeriodParameters(from, to), &error);
    QVERIFY2(dailySet, qPrintable(error));
    QCOMPARE(Rows(*dailySet), daily);
}

// The end is the last second of the day, not the next midnight. With the strict comparison, the
// latest out time that counts is 23:59:58.
void TestHoursQueries::parameters()
{
    QCOMPARE(PeriodParameters(QDate(1999, 1, 1), QDate(1999, 12, 31)),
             (QVariantList{QStringLiteral("1999-01-01 00:00:00"), QStringLiteral("1999-12-31 23:59:59")}));
}

// A QCoreApplication is enough here, so the tests run without a display. The moc file is included
// below because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestHoursQueries)
#include "test_hoursqueries.moc"
