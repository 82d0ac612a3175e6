/*
 * Tests the klokk records' model on a real SQLite file under a fixed clock. Rows are put in by
 * plain SQL, the model reads and writes them through its data control, and the table is then read
 * back by a separate query, so a wrong answer from the model can't hide what was stored. The last
 * two pairs of tests need no database: they check how a moment is cut to the second and how a
 * wall-clock time that occurs twice is settled.
 */
#include "scopedtimezone.h"
#include "testenv.h"

#include "klokk/klokkrecords.h"
#include "startup/globals.h"
#include "storage/database.h"
#include "storage/datacontrol.h"
#include "storage/datetimes.h"
#include "storage/recordset.h"
#include "storage/schemaupgrade.h"

#include <QTest>

namespace {

// Rows and expectations count minutes back from this moment: "1|One|120|60" is a record from 07:00
// to 08:00.
const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 0, 0));

// "id|name|minutes before now of the klokk-in|of the klokk-out, empty while open"
void AddRecords(db::Database& database, const QStringList& rows)
{
    for (const QString& row : rows) {
        const QStringList p = row.split(QLatin1Char('|'));
        // A missing klokk-out must go in as NULL, which marks the record as open; "2|Two|30|"
        // gives an open record begun at 08:30.
        const QVariant out =
            p.value(3).isEmpty() ? QVariant() : QVariant(kNow.addSecs(-60 * p.value(3).toInt()));
        database.execute(
            QStringLiteral(
                "INSERT INTO \"Klokk\" (\"JobID\", \"JobName\", \"KlokkInTime\", \"KlokkOutTime\") "
                "VALUES (?, ?, ?, ?)"),
            {p.value(0), p.value(1), kNow.addSecs(-60 * p.value(2).toInt()), out});
    }
}

// The records as "id|in|out" with times as stored, oldest first.
QStringList Stored(db::Database& database)
{
    QStringList rows;
    auto set = database.openQuery(QStringLiteral(
        "SELECT \"JobID\", \"KlokkInTime\", \"KlokkOutTime\" FROM \"Klokk\" ORDER BY \"RowKey\""));
    // A failed query and an empty table both end as an empty list. The query reads the table
    // itself and not the OneWeek view, so records outside the week show up too. RowKey gives the
    // order of insertion, whatever the klokk-in times are.
    for (bool more = set && set->moveFirst(); more && !set->eof(); more = set->moveNext()) {
        QStringList cells;
        for (const QString& field :
             {QStringLiteral("JobID"), QStringLiteral("KlokkInTime"), QStringLiteral("KlokkOutTime")})
            cells << set->value(field).value_or(QVariant()).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Uses the database's own text form, so the expected rows can be compared with Stored() as plain
// strings. At(0) is kNow itself.
QString At(int minutesBefore)
{
    return db::toStoredDateTime(kNow.addSecs(-60 * minutesBefore));
}

// The model over a data control set up as the main window sets up its record list.
struct RecordsModel
{
    RecordsModel()
    {
        data.setExclusive(true);
        data.setReadOnly(false);
        data.setRecordSource(QStringLiteral("OneWeek"));
    }
    // Must stay above records, which is built from it: members are constructed in the order of
    // their declaration and destroyed in reverse.
    db::DataControl data;
    KlokkRecords records{data};
};

} // namespace

// The klokk records' model over a real record database, without any window.
class TestKlokkRecords : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test calls this before each data row as well, so every row starts from the same
        // moment.
        db::setClock([] { return kNow; });
    }
    // Runs after a failed row too, so neither kNow nor the clock that a test sets for itself
    // outlives it.
    void cleanup() { db::setClock({}); }
    void writes_data();
    void writes();
    void recentJobs();
    void olderFileOrdersByTheRealMoment();
    void toTheSecond_data();
    void toTheSecond();
    void settleRepeatedTime_data();
    void settleRepeatedTime();
};

void TestKlokkRecords::writes_data()
{
    QTest::addColumn<QStringList>("before"); // records there at the start
    QTest::addColumn<QString>("write");      // "in" (job 9 now) or "out" (now)
    QTest::addColumn<QString>(
        "refused"); // the statement the database refuses, as a full disk would: "", INSERT, UPDATE
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QStringList>("after");

    // One closed and one open record. The klokk-in rows take just the first, so nothing is open
    // when they start; the klokk-out rows take both, so there is a record to close.
    const QStringList open = {"1|One|120|60", "2|Two|30|"};
    QTest::newRow("klokk in stored") << open.mid(0, 1) << "in"
                                     << "" << true
                                     << QStringList{"1|" + At(120) + "|" + At(60), "9|" + At(0) + "|"};
    QTest::newRow("klokk out stored")
        << open << "out"
        << "" << true << QStringList{"1|" + At(120) + "|" + At(60), "2|" + At(30) + "|" + At(0)};
    QTest::newRow("klokk in refused: nothing changes")
        << open.mid(0, 1) << "in"
        << "INSERT" << false << QStringList{"1|" + At(120) + "|" + At(60)};
    QTest::newRow("klokk out refused: the record stays open")
        << open << "out"
        << "UPDATE" << false << QStringList{"1|" + At(120) + "|" + At(60), "2|" + At(30) + "|"};
    // 10 * 24 * 60 is 14400 minutes, a klokk-in on 20 February at 09:00. The model reads from
    // OneWeek, so this row guards against an open record dropping out of reach once its week has
    // passed.
    QTest::newRow("an open record older than a week still closes")
        << QStringList{"3|Old|" + QString::number(10 * 24 * 60) + "|"} << "out"
        << "" << true << QStringList{"3|" + At(10 * 24 * 60) + "|" + At(0)};
}

void TestKlokkRecords::writes()
{
    QFETCH(QStringList, before);
    QFETCH(QString, write);
    QFETCH(QString, refused);
    QFETCH(bool, stored);
    QFETCH(QStringList, after);

    TestProgramDir dir;
    QVERIFY(openRecordDatabase(dir, QStringLiteral("TESTER.mdb")));
    AddRecords(*RecordDb, before);
    // RAISE(ABORT) undoes the statement and hands its text back as the error. The trigger has to
    // come after AddRecords(), whose own inserts it would otherwise refuse.
    if (!refused.isEmpty())
        QVERIFY(RecordDb->execute(QStringLiteral("CREATE TRIGGER \"full\" BEFORE %1 ON \"Klokk\" "
                                                 "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                                      .arg(refused)));
    RecordsModel model;
    KlokkRecords& records = model.records;
    QVERIFY2(records.open(RecordDbPath), qPrintable(records.problem()));
    // Taken before the write, to compare with after a refusal. Each row of the table puts in at
    // least one record, so there is a newest one.
    const std::optional<KlokkRecord> newestBefore = records.newest();
    QVERIFY(newestBefore);

    bool done = false;
    if (write == QLatin1String("in"))
        done = records.klokkIn({QStringLiteral("9"), QStringLiteral("Nine")}, kNow);
    else
        done = records.klokkOutAt(kNow) == KlokkRecords::KlokkOut::Closed;
    QCOMPARE(done, stored);
    // Checks both ways: a refused write must pass on the database's text, and a stored one must
    // not leave it behind.
    QCOMPARE(records.lastError().contains(QLatin1String("disk is full")), !stored);
    QCOMPARE(Stored(*RecordDb), after);

    // What the model reads back is what the file holds; after a refusal, the newest record as before.
    const std::optional<KlokkRecord> newest = records.newest();
    QVERIFY(newest);
    if (!stored) {
        QCOMPARE(newest->jobId, newestBefore->jobId);
        QCOMPARE(newest->open, newestBefore->open);
        QCOMPARE(newest->out, newestBefore->out);
    } else if (write == QLatin1String("in")) {
        QCOMPARE(newest->entry(), QStringLiteral("9 : Nine"));
        QVERIFY(newest->open);
        QCOMPARE(newest->in, kNow);
    } else {
        QVERIFY(!newest->open);
        QCOMPARE(newest->out, kNow);
    }
}

// A job counts once, at the place of its latest record. Job 1 was klokked in 50 and 30 minutes
// ago, so it stands before job 2 at 40 and after job 3 at 20. The limit counts jobs, not records:
// 2 leaves out job 2.
void TestKlokkRecords::recentJobs()
{
    TestProgramDir dir;
    QVERIFY(openRecordDatabase(dir, QStringLiteral("TESTER.mdb")));
    AddRecords(*RecordDb, {"1|One|50|40", "2|Two|40|30", "1|One|30|20", "3|Three|20|10"});
    RecordsModel model;
    KlokkRecords& records = model.records;
    QVERIFY(records.open(RecordDbPath));
    QCOMPARE(records.recentJobs(12), (QStringList{"3 : Three", "1 : One", "2 : Two"}));
    QCOMPARE(records.recentJobs(2), (QStringList{"3 : Three", "1 : One"}));
    QCOMPARE(records.newest()->entry(), QStringLiteral("3 : Three"));
}

// A record file of version 1 ordered OneWeek by the wall-clock text; opened now, it orders by the real
// moment, so the newest record of the hour that repeats in October is the newest one.
void TestKlokkRecords::olderFileOrdersByTheRealMoment()
{
    TestProgramDir dir;
    QVERIFY(dir.copyTemplate(QStringLiteral("blank.mdb"), QStringLiteral("TESTER.mdb")));
    const QString path = dir.file(QStringLiteral("TESTER.mdb"));
    {
        // The inner block ends this exclusive connection before the same file is opened again for
        // the upgrade below.
        auto old = db::Database::open(path, db::OpenMode::Exclusive);
        QVERIFY(old);
        // Turns a copy of the current blank file back into the old layout. In UTC, job 1 runs from
        // 00:59:30 to 01:00:30 and job 2 starts at 01:00:30. As text, "02:59:30+02:00" sorts after
        // "02:00:30+01:00", so the old view would call job 1 the newest. The version number 1 is
        // what marks the file as due for the upgrade.
        for (const char* sql :
             {"DROP VIEW \"OneWeek\"", "DROP INDEX \"Klokk.KlokkInMoment\"",
              "CREATE VIEW \"OneWeek\" AS SELECT \"RowKey\", \"JobID\", \"JobName\", \"KlokkInTime\", "
              "\"KlokkOutTime\" "
              "FROM \"Klokk\" WHERE \"KlokkInTime\" >= min(klokk_week_start(), (SELECT max(\"KlokkInTime\") "
              "FROM "
              "\"Klokk\")) ORDER BY \"KlokkInTime\", \"RowKey\"",
              "CREATE TRIGGER \"OneWeekInsert\" INSTEAD OF INSERT ON \"OneWeek\" BEGIN INSERT INTO \"Klokk\" "
              "(\"JobID\", \"JobName\", \"KlokkInTime\", \"KlokkOutTime\") VALUES (NEW.\"JobID\", "
              "NEW.\"JobName\", "
              "NEW.\"KlokkInTime\", NEW.\"KlokkOutTime\"); END",
              "INSERT INTO \"Klokk\" (\"JobID\", \"KlokkInTime\", \"KlokkOutTime\") VALUES "
              "('1', '2026-10-25 02:59:30+02:00', '2026-10-25 02:00:30+01:00')",
              "INSERT INTO \"Klokk\" (\"JobID\", \"KlokkInTime\") VALUES ('2', '2026-10-25 02:00:30+01:00')",
              "PRAGMA user_version = 1"})
            QVERIFY2(old->execute(QString::fromLatin1(sql)), qPrintable(old->lastError()));
    }
    // 01:30 UTC that day, half an hour after the second record began.
    const QDateTime later = QDateTime::fromSecsSinceEpoch(1792891800);
    // Replaces the clock from init(): seen from kNow in March, these October records would lie in
    // the future.
    db::setClock([later] { return later; });
    QString error;
    bool refused = true;
    RecordDb =
        db::SchemaUpgrade::of(db::FileKind::Record).open(path, db::OpenMode::Exclusive, &error, &refused);
    QVERIFY2(RecordDb, qPrintable(error));
    QCOMPARE(RecordDb->schemaVersion(), db::SchemaUpgrade::of(db::FileKind::Record).version());

    RecordsModel model;
    KlokkRecords& records = model.records;
    QVERIFY2(records.open(path), qPrintable(records.problem()));
    QCOMPARE(records.newest()->jobId, QStringLiteral("2"));
    QVERIFY(records.newest()->open);
    // Rows still go in and out through the view.
    QVERIFY(records.klokkOutAt(later) == KlokkRecords::KlokkOut::Closed);
    // Begins at the very moment the record before it ended; the two may touch.
    QVERIFY(records.klokkIn({QStringLiteral("3"), QStringLiteral("Three")}, later));
    QCOMPARE(records.newest()->jobId, QStringLiteral("3"));
    // Two rows from the old file and one new: klokking out changed a row and added none.
    QCOMPARE(Stored(*RecordDb).size(), 3);
}

// The cut goes down to the whole second, not towards zero. Integer division would turn -1500 ms
// into -1000, a moment later than the one given; -2000 is expected.
void TestKlokkRecords::toTheSecond_data()
{
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("whole second") << qint64(1'800'000'000'000) << qint64(1'800'000'000'000);
    QTest::newRow("milliseconds dropped") << qint64(1'800'000'000'999) << qint64(1'800'000'000'000);
    QTest::newRow("before 1970, towards the past") << qint64(-1'500) << qint64(-2'000);
}

void TestKlokkRecords::toTheSecond()
{
    QFETCH(qint64, msecs);
    QFETCH(qint64, expected);
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(msecs);
    const QDateTime cut = ToTheSecond(moment);
    QCOMPARE(cut.toMSecsSinceEpoch(), expected);
    // Cutting must keep the offset as well, or a time in a repeated hour could change to the other
    // reading.
    QCOMPARE(cut.offsetFromUtc(), moment.offsetFromUtc());
}

// The rows expect this order of rules: a reading that keeps klokk-in before klokk-out wins; if
// both do, the one with the same UTC offset as the other end; failing that, the earlier. In
// Copenhagen the second hour starts at 01:00 UTC, so other ends before that have +02:00 and later
// ones +01:00.
void TestKlokkRecords::settleRepeatedTime_data()
{
    // 02:35 typed on 25 October 2026 in Copenhagen: 00:35 UTC (+02:00) or 01:35 UTC (+01:00).
    QTest::addColumn<QString>("other"); // the record's other end, UTC; empty: none
    QTest::addColumn<bool>("otherIsKlokkIn");
    QTest::addColumn<QString>("taken");
    QTest::newRow("out after an in of the second hour")
        << "2026-10-25T01:20:00" << true << "2026-10-25T01:35:00";
    QTest::newRow("out after an in of the first hour")
        << "2026-10-25T00:10:00" << true << "2026-10-25T00:35:00";
    QTest::newRow("in before an out of the second hour")
        << "2026-10-25T01:50:00" << false << "2026-10-25T01:35:00";
    // Both readings come before 02:30 UTC, so the offset decides: that end is at +01:00, as is
    // 01:35.
    QTest::newRow("in before an out after the hour")
        << "2026-10-25T02:30:00" << false << "2026-10-25T01:35:00";
    // The klokk-in at 00:50 UTC has +02:00, which points to 00:35, but that would end the record
    // 15 minutes before it began. Only 01:35 keeps the order.
    QTest::newRow("the other's offset would reverse the record: order settles it")
        << "2026-10-25T00:50:00" << true << "2026-10-25T01:35:00";
    QTest::newRow("out after an in the day before: the earlier")
        << "2026-10-24T20:00:00" << true << "2026-10-25T00:35:00";
    QTest::newRow("in before an out of the first hour")
        << "2026-10-25T00:50:00" << false << "2026-10-25T00:35:00";
    // A klokk-in at 01:50 lies after both 00:35 and 01:35, so no choice gives a valid record and
    // the fallback applies.
    QTest::newRow("neither keeps the order: the earlier")
        << "2026-10-25T01:50:00" << true << "2026-10-25T00:35:00";
    QTest::newRow("no other end: the earlier") << "" << true << "2026-10-25T00:35:00";
}

void TestKlokkRecords::settleRepeatedTime()
{
    QFETCH(QString, other);
    QFETCH(bool, otherIsKlokkIn);
    QFETCH(QString, taken);
    // Has to be in force before the moments are made, as their local offsets are checked next.
    // 7200 and 3600 seconds confirm that the zone took effect and that both moments read 02:35 on
    // the wall clock.
    ScopedTimeZone zone("Europe/Copenhagen");
    const QDateTime earlier = Utc(QStringLiteral("2026-10-25T00:35:00"));
    const QDateTime later = Utc(QStringLiteral("2026-10-25T01:35:00"));
    QCOMPARE(earlier.offsetFromUtc(), 7200);
    QCOMPARE(later.offsetFromUtc(), 3600);
    // An invalid QDateTime stands for a record without another end.
    const QDateTime end = other.isEmpty() ? QDateTime() : Utc(other);
    QCOMPARE(SettleRepeatedTime(earlier, later, end, otherIsKlokkIn), Utc(taken));
}

// Starts a QCoreApplication only, so these tests need no display.
QTEST_GUILESS_MAIN(TestKlokkRecords)
#include "test_klokkrecords.moc"
