/*
 * Starts the real klokkctl program on a directory made for each test and checks its exit code, its
 * two output streams and the rows it leaves in the record file. The klokkctl helper runs the
 * program and rows reads the file afterwards. Both need the record file to be free, so a test that
 * writes records itself closes its handle before it goes on. The exit codes told apart are 0 for
 * success, 1 for a request that could not be carried out, 2 for a wrong command line and 3 for a
 * file held by another process.
 */
#include "scopedtimezone.h"
#include "testenv.h"

#include "core/recordfile.h"
#include "storage/database.h"
#include "storage/datetimes.h"
#include "storage/recordset.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

struct Run
{
    // Stays -1 when the program did not finish in time or did not exit normally; no test expects
    // that value.
    int code = -1;
    QString out;
    QString err;
};

class TestKlokkctl : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void help();
    void wrongCommandLines_data();
    void wrongCommandLines();
    void noRecordDatabase();
    void klokkInAndOut();
    void klokkOutAtATime_data();
    void klokkOutAtATime();
    void filesHeldByTheProgram();
    void importAndExport();
    void refusedImportChangesNothing();
    void report();

private:
    // Input is what the program gets on standard input; without it the program finds the input at
    // its end at once.
    Run klokkctl(const QStringList& arguments, const QByteArray& input = QByteArray());
    QStringList rows();
    QString file(const QString& name) const { return m_dir->file(name); }

    std::unique_ptr<ScopedTimeZone> m_zone;
    std::unique_ptr<TestProgramDir> m_dir;
};

void TestKlokkctl::init()
{
    // The same zone as the klokkctl started, so that both read the clock alike.
    m_zone = std::make_unique<ScopedTimeZone>("Europe/Copenhagen");
    m_dir = std::make_unique<TestProgramDir>();
    // The tests run as user tt, and klokkctl looks for that user's records in TT.mdb, in capitals.
    QVERIFY(m_dir->copyTemplate(QStringLiteral("blank.mdb"), QStringLiteral("TT.mdb")));
}

void TestKlokkctl::cleanup()
{
    // Undone in the reverse order of init, so the time zone is in force until the directory is
    // gone.
    m_dir.reset();
    m_zone.reset();
}

// Puts the test directory and the user in front of the arguments, so a test gives only the command
// and its options. It waits for the program to end, which means that the record file is free again
// when it returns.
Run TestKlokkctl::klokkctl(const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.setProgram(QStringLiteral(KLOKK_PROGRAM_DIR "/klokkctl"));
    process.setArguments(
        QStringList{QStringLiteral("--dir"), m_dir->path(), QStringLiteral("--user"), QStringLiteral("tt")} +
        arguments);
    // The child inherits the whole environment, with only the time zone set to the one init puts
    // in force here.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Copenhagen"));
    process.setProcessEnvironment(environment);
    process.start();
    // QProcess keeps the input until the program has started. Closing the channel afterwards marks
    // the end of the input; without it, an import from standard input would wait for more.
    process.write(input);
    process.closeWriteChannel();
    Run run;
    // After 30 seconds the run is given up with code -1. The process is killed when the QProcess
    // goes out of scope, so a program that hangs does not outlive the test.
    if (!process.waitForFinished(30000))
        return run;
    // The exit code means nothing after a crash, so that case is turned into -1.
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Gives each record as JobID|JobName|KlokkInTime|KlokkOutTime with the times as stored, in the
// order of RowKey. It opens the file anew on each call and closes it on return.
QStringList TestKlokkctl::rows()
{
    QStringList out;
    auto records = exchange::openRecordFile(file(QStringLiteral("TT.mdb")));
    // A text instead of an empty list, so that a file that cannot be opened does not pass for one
    // without records.
    if (!records)
        return {QStringLiteral("cannot open")};
    auto set = records->openQuery(QStringLiteral("SELECT \"JobID\", \"JobName\", \"KlokkInTime\", "
                                                 "\"KlokkOutTime\" FROM \"Klokk\" ORDER BY \"RowKey\""));
    for (int row = 0; set && row < set->recordCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << set->valueAt(row, c).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Help that was asked for is a success and goes to standard output, with nothing on standard
// error.
void TestKlokkctl::help()
{
    const Run run = klokkctl({QStringLiteral("--help")});
    QCOMPARE(run.code, 0);
    QVERIFY(run.err.isEmpty());
    for (const char* command :
         {"status", "in JOB", "out [--at TIME]", "jobs", "report --from", "export --from",
          "import FILE --format timewarrior|csv|ics [--dry-run] [--skip-bad]"})
        QVERIFY2(run.out.contains(QLatin1String(command)), command);
}

// The error column holds the start of the message without the program's name, which the test puts
// in front.
void TestKlokkctl::wrongCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing") << QStringList{} << "no command given";
    QTest::newRow("unknown command") << QStringList{"klokk"} << "unknown command klokk";
    QTest::newRow("unknown option") << QStringList{"status", "--verbose"} << "unknown option --verbose";
    QTest::newRow("value missing") << QStringList{"out", "--at"} << "--at needs a value";
    QTest::newRow("option of another command")
        << QStringList{"status", "--at", "17:00"} << "status takes no --at";
    QTest::newRow("in without a job") << QStringList{"in"} << "in needs a job";
    // A job made up of blanks counts as no job.
    QTest::newRow("in with an empty job") << QStringList{"in", "  "} << "in needs a job";
    QTest::newRow("out at no time") << QStringList{"out", "--at", "teatime"} << "--at teatime is no time";
    QTest::newRow("report without period")
        << QStringList{"report"} << "report needs --from DATE and --to DATE";
    // Well formed, but February has no 30th day, so the date is refused instead of being carried
    // over into March.
    QTest::newRow("report, bad date") << QStringList{"report", "--from", "2026-02-30", "--to", "2026-03-01"}
                                      << "--from 2026-02-30 is no date";
    // Also shows that an option may be joined to its value by an equals sign.
    QTest::newRow("period backwards")
        << QStringList{"export", "--from=2026-03-02", "--to=2026-03-01", "--format=csv"}
        << "--from 2026-03-02 lies after --to 2026-03-01";
    QTest::newRow("report by week") << QStringList{"report",     "--from", "2026-03-01", "--to",
                                                   "2026-03-02", "--by",   "week"}
                                    << "--by is job or day, not week";
    QTest::newRow("export without format")
        << QStringList{"export", "--from", "2026-03-01", "--to", "2026-03-02"}
        << "export needs --format csv, json or ics";
    // No test makes x.json. The complaint is about the missing format, so the command line is
    // judged before the file is looked for.
    QTest::newRow("import without format")
        << QStringList{"import", "x.json"} << "import needs --format timewarrior, csv or ics";
    QTest::newRow("import of two files")
        << QStringList{"import", "a", "b", "--format", "csv"} << "import needs one file";
}

// A wrong command line gives code 2, nothing on standard output, and the reason followed by a hint
// on standard error. It must be refused before a record is touched, hence the look at the rows.
void TestKlokkctl::wrongCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const Run run = klokkctl(arguments);
    QCOMPARE(run.code, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith(QStringLiteral("klokkctl: ") + error), qPrintable(run.err));
    QVERIFY(run.err.endsWith(QStringLiteral("Try klokkctl --help.\n")));
    QVERIFY(rows().isEmpty());
}

void TestKlokkctl::noRecordDatabase()
{
    QVERIFY(QFile::remove(file(QStringLiteral("TT.mdb"))));
    const Run run = klokkctl({QStringLiteral("status")});
    QCOMPARE(run.code, 1);
    QVERIFY2(
        run.err.contains(QStringLiteral("there is no record database ") + file(QStringLiteral("TT.mdb"))),
        qPrintable(run.err));
    // Asking for the status must not make the missing file.
    QVERIFY(!QFile::exists(file(QStringLiteral("TT.mdb"))));
}

// Follows one user through two jobs. Each step is a process of its own, so whatever a step knows
// of the one before has to come from the record file.
void TestKlokkctl::klokkInAndOut()
{
    Run run = klokkctl({QStringLiteral("status")});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QStringLiteral("Klokked out: there are no records yet.\n"));
    run = klokkctl({QStringLiteral("in"), QStringLiteral("123 : Design")});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.startsWith(QStringLiteral("Klokked in on 123 : Design at ")), qPrintable(run.out));
    run = klokkctl({QStringLiteral("status")});
    // The moment is unknown to the test, so only its form is checked: date and time joined by a T,
    // with the offset from UTC. The blank at the end shows that more text follows.
    QVERIFY2(run.out.contains(QRegularExpression(
                 QStringLiteral("^Klokked in on 123 : Design since "
                                "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d "))),
             qPrintable(run.out));
    // Another job klokks out of the first.
    run = klokkctl({QStringLiteral("in"), QStringLiteral("124 Test")});
    QCOMPARE(run.code, 0);
    // The job klokked in on last comes first.
    run = klokkctl({QStringLiteral("jobs")});
    QCOMPARE(run.out, QStringLiteral("124 : Test\n123 : Design\n"));
    run = klokkctl({QStringLiteral("out")});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.startsWith(QStringLiteral("Klokked out of 124 : Test at ")), qPrintable(run.out));
    // Nothing is open any more, so this is refused with code 1.
    run = klokkctl({QStringLiteral("out")});
    QCOMPARE(run.code, 1);
    QCOMPARE(run.err, QStringLiteral("klokkctl: not klokked in\n"));
    const QStringList stored = rows();
    QCOMPARE(stored.size(), 2);
    // As the program stores them: the first closes when the second begins, local time with its offset.
    const QStringList first = stored.at(0).split(QLatin1Char('|'));
    const QStringList second = stored.at(1).split(QLatin1Char('|'));
    QCOMPARE(first.mid(0, 2), (QStringList{QStringLiteral("123"), QStringLiteral("Design")}));
    QCOMPARE(second.mid(0, 2), (QStringList{QStringLiteral("124"), QStringLiteral("Test")}));
    // Both texts are the same, so switching jobs leaves neither a gap nor an overlap between the
    // records.
    QCOMPARE(first.at(3), second.at(2));
    QVERIFY(db::fromStoredDateTime(second.at(3)).isValid());
    // The stored form has a blank between date and time where the printed one has a T.
    QVERIFY(second.at(2).contains(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"))));
}

// Both times are minutes before now. The first case klokks in 120 minutes ago and out 60 minutes
// ago, which makes a record of one hour.
void TestKlokkctl::klokkOutAtATime_data()
{
    QTest::addColumn<int>("inMinutesAgo");
    QTest::addColumn<int>("outMinutesAgo"); // the --at time
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("told");
    QTest::newRow("an hour after the klokk-in") << 120 << 60 << 0 << "Klokked out of 1 : A at";
    QTest::newRow("before the klokk-in") << 60 << 120 << 1 << "lies before the klokk-in at";
    // -60 minutes ago is an hour from now: the test adds -60 * -60 = 3600 seconds.
    QTest::newRow("in the future") << 60 << -60 << 1 << "lies in the future";
}

void TestKlokkctl::klokkOutAtATime()
{
    QFETCH(int, inMinutesAgo);
    QFETCH(int, outMinutesAgo);
    QFETCH(int, code);
    QFETCH(QString, told);
    const QDateTime now = QDateTime::currentDateTime();
    // Taken through the text and back, so that both times hold just what the text can carry. The
    // program gets the time as such a text, and the stored rows are compared exactly below.
    const QDateTime in = exchange::parseIsoMoment(exchange::isoText(now.addSecs(-60 * inMinutesAgo)));
    const QDateTime at = exchange::parseIsoMoment(exchange::isoText(now.addSecs(-60 * outMinutesAgo)));
    {
        // The block ends the handle's life, so the file is closed before rows and klokkctl open
        // it.
        auto records = exchange::openRecordFile(file(QStringLiteral("TT.mdb")));
        QVERIFY(records);
        QVERIFY(exchange::klokkInRecord(*records, QStringLiteral("1"), QStringLiteral("A"), in));
    }
    const QStringList before = rows();
    const Run run = klokkctl({QStringLiteral("out"), QStringLiteral("--at"), exchange::isoText(at)});
    QCOMPARE(run.code, code);
    QVERIFY2((code == 0 ? run.out : run.err).contains(told), qPrintable(run.out + run.err));
    // A refused time must leave the record as it was, still open, and not close it at some other
    // time.
    if (code != 0) {
        QCOMPARE(rows(), before);
        return;
    }
    QCOMPARE(
        rows(),
        QStringList{QStringLiteral("1|A|%1|%2").arg(db::toStoredDateTime(in), db::toStoredDateTime(at))});
    QVERIFY2(run.out.contains(QStringLiteral("(1 hours)")), qPrintable(run.out));
}

// An exclusive handle of the test's own plays the part of the running program. Code 3 lets a
// caller tell a file in use from a request that was refused.
void TestKlokkctl::filesHeldByTheProgram()
{
    // The program holds its record file alone while it runs; without its service klokkctl says so.
    auto held = db::Database::open(file(QStringLiteral("TT.mdb")), db::OpenMode::Exclusive);
    QVERIFY(held);
    const Run run = klokkctl({QStringLiteral("in"), QStringLiteral("1 : A")});
    QCOMPARE(run.code, 3);
    QVERIFY2(run.err.contains(QStringLiteral("is held by the running KlokkTime")), qPrintable(run.err));
    // Let go first, since rows cannot open the file while it is held, and would return its error
    // text.
    held.reset();
    QVERIFY(rows().isEmpty());
}

// Takes a CSV file in and out again, first as a dry run, then sends a Timewarrior entry through
// standard input and exports it as JSON.
void TestKlokkctl::importAndExport()
{
    QFile csv(file(QStringLiteral("hours.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    // The first job name holds a comma and so is quoted. The second record spans the change to
    // summer time: midnight at +01:00 is 23:00 UTC and 04:00 at +02:00 is 02:00 UTC, so it lasts 3
    // hours and not 4. Together with 1.5 that gives the 4.5 hours expected below.
    csv.write("JobID,JobName,Start,End,Hours\r\n"
              "123,\"Design, phase 2\",2026-03-02T09:00:00+01:00,2026-03-02T10:30:00+01:00,1.5\r\n"
              "7,Night,2026-03-29T00:00:00+01:00,2026-03-29T04:00:00+02:00,3\r\n");
    // Closing writes out what is buffered, so that the program reads the whole file.
    csv.close();
    Run run = klokkctl({QStringLiteral("import"), file(QStringLiteral("hours.csv")),
                        QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--dry-run")});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(QStringLiteral("would add 2 records, 4.5 hours")), qPrintable(run.out));
    // The dry run reports the same sums as the import but stores nothing.
    QVERIFY(rows().isEmpty());
    run = klokkctl({QStringLiteral("import"), file(QStringLiteral("hours.csv")), QStringLiteral("--format"),
                    QStringLiteral("csv")});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(QStringLiteral("added 2 records, 4.5 hours")), qPrintable(run.out));
    run = klokkctl({QStringLiteral("export"), QStringLiteral("--from"), QStringLiteral("2026-03-01"),
                    QStringLiteral("--to"), QStringLiteral("2026-03-31"), QStringLiteral("--format"),
                    QStringLiteral("csv")});
    QCOMPARE(run.code, 0);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The export must match the imported file exactly, with its quotes, line ends, offsets and
    // hours.
    QCOMPARE(run.out, QString::fromUtf8(csv.readAll()));
    // Through standard input, and out to a file.
    run = klokkctl(
        {QStringLiteral("import"), QStringLiteral("-"), QStringLiteral("--format=timewarrior")},
        "[\n{\"start\":\"20260303T080000Z\",\"end\":\"20260303T081500Z\",\"tags\":[\"8\",\"Tw\"]}\n]\n");
    QCOMPARE(run.code, 0);
    // The same day as start and end takes in that whole day. The entry ran from 08:00 to 08:15
    // UTC, which is 09:00 to 09:15 in Copenhagen in early March, or 0.25 hours. Its first tag has
    // become the job's ID and the second its name.
    run = klokkctl({QStringLiteral("export"), QStringLiteral("--from=2026-03-03"),
                    QStringLiteral("--to=2026-03-03"), QStringLiteral("--format=json"),
                    QStringLiteral("--output"), file(QStringLiteral("out.json"))});
    QCOMPARE(run.code, 0);
    // With an output file named, the note about it goes to standard error.
    QCOMPARE(run.err, QStringLiteral("Wrote 1 records to %1.\n").arg(file(QStringLiteral("out.json"))));
    QFile json(file(QStringLiteral("out.json")));
    QVERIFY(json.open(QIODevice::ReadOnly));
    QCOMPARE(json.readAll(),
             QByteArray("[\n{\"jobId\":\"8\",\"jobName\":\"Tw\",\"start\":\"2026-03-03T09:00:00+01:00\","
                        "\"end\":\"2026-03-03T09:15:00+01:00\",\"hours\":0.25}\n]\n"));
}

// An import is all or nothing unless --skip-bad is given: the first event is fine by itself, yet
// it is not added while the others are refused.
void TestKlokkctl::refusedImportChangesNothing()
{
    QFile ics(file(QStringLiteral("cal.ics")));
    QVERIFY(ics.open(QIODevice::WriteOnly));
    ics.write("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20260302T080000Z\r\nDTEND:20260302T090000Z\r\n"
              "SUMMARY:1 : A\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nDTSTART:20260302T083000Z\r\n"
              "DTEND:20260302T100000Z\r\nSUMMARY:2 : B\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\n"
              "DTSTART:20260302T110000Z\r\nSUMMARY:3 : C\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    ics.close();
    const QStringList arguments{QStringLiteral("import"), file(QStringLiteral("cal.ics")),
                                QStringLiteral("--format"), QStringLiteral("ics")};
    Run run = klokkctl(arguments);
    QCOMPARE(run.code, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(QStringLiteral("nothing was added, since these entries cannot be added:\n"
                                             "  line 7: overlaps the entry on line 2\n"
                                             "  line 12: is open-ended: it has no end\n")),
             qPrintable(run.err));
    QVERIFY(run.err.contains(QStringLiteral("--skip-bad")));
    QVERIFY(rows().isEmpty());
    // Of the two events that overlap, the earlier one is kept and the later one skipped. It runs
    // from 08:00 to 09:00 UTC and is stored as local time, 09:00 to 10:00 at +01:00.
    run = klokkctl(arguments + QStringList{QStringLiteral("--skip-bad")});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(QStringLiteral("added 1 record, 1 hours")), qPrintable(run.out));
    QCOMPARE(rows(), QStringList{QStringLiteral("1|A|2026-03-02 09:00:00+01:00|2026-03-02 10:00:00+01:00")});
}

void TestKlokkctl::report()
{
    {
        auto records = exchange::openRecordFile(file(QStringLiteral("TT.mdb")));
        QVERIFY(records);
        // The zone is named outright, so that the records fall on 2 March by the clock klokkctl
        // goes by.
        const QDateTime nine(QDate(2026, 3, 2), QTime(9, 0),
                             QTimeZone(QByteArrayLiteral("Europe/Copenhagen")));
        QVERIFY(exchange::klokkInRecord(*records, QStringLiteral("1"), QStringLiteral("A"), nine));
        // Klokking in on B 2700 seconds later closes A at 09:45, which gives A 0.75 hours. B then
        // runs until 12:00, which is 2.25 hours.
        QVERIFY(
            exchange::klokkInRecord(*records, QStringLiteral("2"), QStringLiteral("B"), nine.addSecs(2700)));
        QCOMPARE(exchange::klokkOutRecord(*records, nine.addSecs(3 * 3600)),
                 exchange::KlokkOutResult::Closed);
    }
    // One day as both start and end, so the report has to count that day to its end.
    const QStringList period{QStringLiteral("report"), QStringLiteral("--from"), QStringLiteral("2026-03-02"),
                             QStringLiteral("--to"), QStringLiteral("2026-03-02")};
    Run run = klokkctl(period + QStringList{QStringLiteral("--format"), QStringLiteral("csv")});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QStringLiteral("JobID,JobName,Hours\r\n1,A,0.75\r\n2,B,2.25\r\n"));
    run = klokkctl(period + QStringList{QStringLiteral("--by"), QStringLiteral("day")});
    QCOMPARE(run.code, 0);
    // By day, each line carries the date as well. The pattern is tied to the end of the output:
    // the line of B is the last one before the total, and 0.75 and 2.25 add up to 3.
    QVERIFY2(run.out.contains(
                 QRegularExpression(QStringLiteral("2026-03-02\\s+2 : B\\s+2.25\n\\s+Total\\s+3\n$"))),
             qPrintable(run.out));
}

} // namespace

// A QCoreApplication is enough for QProcess, so the tests run without a display. The moc file has
// to be included here, since the class lies in an unnamed namespace that no other source file can
// reach.
QTEST_GUILESS_MAIN(TestKlokkctl)
#include "test_klokkctl.moc"
