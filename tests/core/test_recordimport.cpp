/*
 * Checks the path from a foreign file to stored records. The three parsers turn Timewarrior, CSV
 * and iCalendar text into a ParsedFile of entries and problems, both carrying line numbers;
 * importEntries then tests the entries against each other and against the existing records, and
 * writes, refuses or only counts; describeImport words the outcome. The parser tests need no
 * database, while the import tests each open their own record file. Expected instants are UTC
 * seconds, and a fixed time zone is set wherever a local time is read or written.
 */
#include "exchangefixture.h"
#include "scopedtimezone.h"

#include "core/recordfile.h"
#include "core/recordimport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace exchange;

namespace {

// Gives the expected instants without going through the local zone, so a fault in local time
// handling cannot hide in both sides of a comparison.
qint64 Utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc())
        .toSecsSinceEpoch();
}

// The problems as "line: text".
QStringList Problems(const QList<ImportProblem>& problems)
{
    QStringList out;
    for (const ImportProblem& problem : problems)
        out << QStringLiteral("%1: %2").arg(problem.line).arg(problem.text);
    return out;
}

// The entries as "line|JobID|JobName|start|end" with UTC seconds.
QStringList Entries(const ParsedFile& parsed)
{
    QStringList out;
    for (const ImportEntry& entry : parsed.entries)
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(entry.line)
                   .arg(entry.jobId, entry.jobName)
                   .arg(entry.start)
                   .arg(entry.end);
    return out;
}

// Builds one expected line in the layout of Entries(); the two formats must be changed together.
QString Entry(int line, const QString& id, const QString& name, qint64 start, qint64 end)
{
    return QStringLiteral("%1|%2|%3|%4|%5").arg(line).arg(id, name).arg(start).arg(end);
}

// Runs timew with its database in dir; its standard output, or a text starting "FAILED" with the reason.
QByteArray Timew(const QString& dir, const QStringList& arguments)
{
    QProcess timew;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Pointing timew at its own directory keeps the test away from the intervals of whoever runs
    // it.
    environment.insert(QStringLiteral("TIMEWARRIORDB"), dir);
    timew.setProcessEnvironment(environment);
    // The :yes hint answers the questions timew would otherwise ask, since nobody is there to
    // reply.
    timew.start(QStringLiteral("timew"), arguments + QStringList{QStringLiteral(":yes")});
    // waitForFinished() is also false when the program could not be started, so a missing timew
    // ends here too, as does a run longer than 30 seconds.
    if (!timew.waitForFinished(30000) || timew.exitCode() != 0)
        return "FAILED " + timew.readAllStandardError() + timew.readAllStandardOutput();
    return timew.readAllStandardOutput();
}

} // namespace

// The slots fall into three groups: one data-driven test for each parser, tests of the import on a
// fresh record file, and one run against the installed timew program.
class TestRecordImport : public QObject
{
    Q_OBJECT
private slots:
    void timewarrior_data();
    void timewarrior();
    void csv_data();
    void csv();
    void icalendar_data();
    void icalendar();
    void badEntriesRefuseTheFile_data();
    void badEntriesRefuseTheFile();
    void skipBadAddsTheRest();
    void dryRunWritesNothing();
    void recordsAreStoredAsTheProgramStoresThem();
    void aFileImportedTwiceIsRefused();
    void realTimewarrior();
};

// The job comes from the tags: the first is the id and the second the name. With a single tag, a
// text in entry form is split, else the annotation gives the name, else the id is repeated.
void TestRecordImport::timewarrior_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("problems");
    const qint64 nine = Utc(2026, 3, 2, 9, 0);
    const qint64 half = Utc(2026, 3, 2, 10, 30);
    QTest::newRow("two tags") << QByteArray("[\n{\"id\":1,\"start\":\"20260302T090000Z\",\"end\":"
                                            "\"20260302T103000Z\",\"tags\":[\"ProjectX\",\"coding\"]}\n]\n")
                              << QStringList{Entry(2, "ProjectX", "coding", nine, half)} << QStringList{};
    // The annotation is ignored here because the tag already yields a name.
    QTest::newRow("entry tag") << QByteArray(
                                      "[\n{\"start\":\"20260302T090000Z\",\"end\":\"20260302T103000Z\","
                                      "\"tags\":[\"123 : Design\"],\"annotation\":\"ignored\"}\n]")
                               << QStringList{Entry(2, "123", "Design", nine, half)} << QStringList{};
    QTest::newRow("tag and annotation")
        << QByteArray("[{\"start\":\"20260302T090000Z\",\"end\":\"20260302T103000Z\",\"tags\":[\"Ops\"],"
                      "\"annotation\":\"Backups\"}]")
        << QStringList{Entry(1, "Ops", "Backups", nine, half)} << QStringList{};
    QTest::newRow("one tag") << QByteArray("[{\"start\":\"20260302T090000Z\",\"end\":\"20260302T103000Z\","
                                           "\"tags\":[\"Ops\"]}]")
                             << QStringList{Entry(1, "Ops", "Ops", nine, half)} << QStringList{};
    QTest::newRow("pretty printed")
        << QByteArray("[\n  {\n    \"start\": \"20260302T090000Z\",\n    \"end\": \"20260302T103000Z\",\n"
                      "    \"tags\": [\"a\", \"b\"]\n  },\n  {\n    \"start\": \"20260302T110000Z\",\n    "
                      "\"tags\": [\"c\"]\n  }\n]\n")
        << QStringList{Entry(2, "a", "b", nine, half)} << QStringList{"7: is open-ended: it has no end"};
    // Each line from 2 to 9 holds one fault, so the list shows that reading goes on after a bad
    // interval. The comma before the closing bracket adds no problem of its own.
    QTest::newRow("every fault")
        << QByteArray("[\n"
                      "{\"start\":\"20260302T090000Z\",\"tags\":[\"open\"]},\n"
                      "{\"start\":\"yesterday\",\"end\":\"20260302T103000Z\",\"tags\":[\"x\"]},\n"
                      "{\"start\":\"20260302T090000Z\",\"end\":\"20260302T103000\",\"tags\":[\"x\"]},\n"
                      "{\"start\":\"20260302T090000Z\",\"end\":\"20260302T103000Z\"},\n"
                      "{\"start\":\"20260302T103000Z\",\"end\":\"20260302T090000Z\",\"tags\":[\"x\"]},\n"
                      "{\"end\":\"20260302T090000Z\",\"tags\":[\"x\"]},\n"
                      "\"text\",\n"
                      "[1, 2],\n"
                      "]\n")
        << QStringList{}
        << QStringList{"2: is open-ended: it has no end",
                       "3: has a start that is no time: \"yesterday\"",
                       "4: has an end that is no time: \"20260302T103000\"",
                       "5: has no tags, so no job",
                       "6: ends before it starts",
                       "7: has no start",
                       "8: is not an interval of a Timewarrior export",
                       "9: is not an interval of a Timewarrior export"};
    QTest::newRow("not an export") << QByteArray("{\"start\":\"20260302T090000Z\"}") << QStringList{}
                                   << QStringList{
                                          "1: is not a Timewarrior export: it does not begin with \"[\""};
    QTest::newRow("cut off") << QByteArray("[\n{\"start\":\"20260302T090000Z\",\"end\":\"20260302T103000Z\","
                                           "\"tags\":[\"x\"]},\n")
                             << QStringList{Entry(2, "x", "x", nine, half)}
                             << QStringList{"3: ends before the closing \"]\""};
    QTest::newRow("object never closed")
        << QByteArray("[\n{\"start\":\"20260302T090000Z\",\"end\":\"20260302T103000Z\",\"tags\":[\"x\"]\n]\n")
        << QStringList{}
        << QStringList{"2: is not an interval of a Timewarrior export", "4: ends before the closing \"]\""};
    // An export without intervals is valid and gives neither entries nor problems.
    QTest::newRow("empty export") << QByteArray("[\n]\n") << QStringList{} << QStringList{};
}

void TestRecordImport::timewarrior()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, problems);
    // No time zone is set here, since the times of an export are written in UTC.
    const ParsedFile parsed = parseTimewarrior(text);
    QCOMPARE(Entries(parsed), entries);
    QCOMPARE(Problems(parsed.problems), problems);
}

void TestRecordImport::csv_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("problems");
    const qint64 eight = Utc(2026, 3, 2, 8, 0);
    const qint64 nine = Utc(2026, 3, 2, 9, 0);
    // Quotes protect the comma in the name, and a doubled quote stands for one. The Hours column
    // is not needed and is passed over; 09:00 at +01:00 is 08:00 UTC.
    QTest::newRow("own export") << QByteArray("JobID,JobName,Start,End,Hours\r\n123,\"Design, \"\"big\"\"\","
                                              "2026-03-02T09:00:00+01:00,2026-03-02T10:00:00+01:00,1\r\n")
                                << QStringList{Entry(2, "123", "Design, \"big\"", eight, nine)}
                                << QStringList{};
    QTest::newRow("job column, local times, LF")
        << QByteArray("Job,Start,End\n\"42 : Two\nlines\",2026-03-02 09:00,2026-03-02 10:00\n\n7 : Seven,"
                      "2026-03-02T10:00:00Z,2026-03-02T10:00:00Z\n")
        << QStringList{Entry(2, "42", "Two\nlines", eight, nine),
                       Entry(5, "7", "Seven", nine + 3600, nine + 3600)}
        << QStringList{};
    // The byte order mark has to be dropped before the headings are compared, or the first column
    // would not be recognized. The separator is a semicolon here, and other heading texts are
    // accepted.
    QTest::newRow("semicolons, other headings, BOM")
        << QByteArray("\xEF\xBB\xBF"
                      "Project;Description;Start time;End time\n"
                      "P1;Kørsel;2026-03-02T09:00:00+01:00;2026-03-02T10:00:00+01:00\n")
        << QStringList{Entry(2, "P1", QStringLiteral("Kørsel"), eight, nine)} << QStringList{};
    // One fault stands in each row. The unclosed quote must come last, because the quoted text
    // would take in any rows after it.
    QTest::newRow("faults") << QByteArray("JobID,JobName,Start,End\n"
                                          "1,A,2026-03-02T09:00:00+01:00,\n"
                                          "2,B,soon,2026-03-02T10:00:00+01:00\n"
                                          "3,C,2026-03-02T09:00:00+01:00,later\n"
                                          ",,2026-03-02T09:00:00+01:00,2026-03-02T10:00:00+01:00\n"
                                          "5,E,2026-03-02T10:00:00+01:00,2026-03-02T09:00:00+01:00\n"
                                          "6,F,,2026-03-02T10:00:00+01:00\n"
                                          "7,\"G,2026-03-02T09:00:00+01:00,2026-03-02T10:00:00+01:00\n")
                            << QStringList{}
                            << QStringList{"2: is open-ended: it has no end",
                                           "3: has a start that is no time: \"soon\"",
                                           "4: has an end that is no time: \"later\"",
                                           "5: has no job",
                                           "6: ends before it starts",
                                           "7: has no start",
                                           "8: has a quote that is never closed"};
    QTest::newRow("no headings") << QByteArray("1,A,2026-03-02T09:00:00+01:00,2026-03-02T10:00:00+01:00\n")
                                 << QStringList{}
                                 << QStringList{"1: has no heading of the columns needed: a job (\"JobID\", "
                                                "\"JobName\" or \"Job\"), \"Start\" and \"End\""};
}

void TestRecordImport::csv()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, problems);
    // "2026-03-02 09:00" carries no offset and is read in the local zone. Copenhagen is one hour
    // ahead of UTC on that date, so the expected 08:00 UTC depends on this line.
    ScopedTimeZone zone("Europe/Copenhagen");
    const ParsedFile parsed = parseCsv(text);
    QCOMPARE(Entries(parsed), entries);
    QCOMPARE(Problems(parsed.problems), problems);
}

void TestRecordImport::icalendar_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("problems");
    const qint64 eight = Utc(2026, 3, 2, 8, 0);
    const qint64 nine = Utc(2026, 3, 2, 9, 0);
    // Events as a tracker with tasks writes them: a to-do per task, events in UTC with the task as summary,
    // a long summary folded.
    QTest::newRow("utc, folded, to-dos")
        << QByteArray("BEGIN:VCALENDAR\r\nPRODID:-//K//EN\r\nVERSION:2.0\r\n"
                      "BEGIN:VTODO\r\nDTSTART:20260302T080000Z\r\nSUMMARY:Task\r\nEND:VTODO\r\n"
                      "BEGIN:VEVENT\r\nDTSTART:20260302T080000Z\r\nDTEND:20260302T090000Z\r\n"
                      "SUMMARY:123 : A long\r\n  task\\, with\\; marks\r\n"
                      "BEGIN:VALARM\r\nDTSTART:20200101T000000Z\r\nSUMMARY:Alarm\r\nEND:VALARM\r\n"
                      "END:VEVENT\r\nEND:VCALENDAR\r\n")
        << QStringList{Entry(8, "123", "A long task, with; marks", eight, nine)} << QStringList{};
    // As an activity tracker writes them: local floating times, the category beside the activity.
    QTest::newRow("floating, categories")
        << QByteArray("BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nCATEGORIES:ProjectX,other\nDTSTART:"
                      "20260302T090000\n"
                      "DTEND:20260302T100000\nSUMMARY:coding\nDESCRIPTION:notes\nEND:VEVENT\nEND:VCALENDAR\n")
        << QStringList{Entry(3, "ProjectX", "coding", eight, nine)} << QStringList{};
    // New York is five hours behind UTC on 2 March, so 03:00 there is 08:00 UTC. Adding the 1 hour
    // 30 minutes gives 09:30, which is nine + 1800 seconds.
    QTest::newRow("zone, duration")
        << QByteArray("BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;TZID=America/New_York:20260302T030000\n"
                      "DURATION:PT1H30M\nSUMMARY:NY\nEND:VEVENT\nEND:VCALENDAR\n")
        << QStringList{Entry(2, "NY", "NY", eight, nine + 1800)} << QStringList{};
    QTest::newRow("faults")
        << QByteArray("BEGIN:VCALENDAR\n"
                      "BEGIN:VEVENT\nDTSTART:20260302T080000Z\nSUMMARY:open\nEND:VEVENT\n"
                      "BEGIN:VEVENT\nDTSTART;VALUE=DATE:20260302\nDTEND;VALUE=DATE:20260303\nSUMMARY:"
                      "day\nEND:VEVENT\n"
                      "BEGIN:VEVENT\nDTSTART;TZID=Nowhere/Land:20260302T080000\nDTEND:20260302T090000Z\n"
                      "SUMMARY:x\nEND:VEVENT\n"
                      "BEGIN:VEVENT\nDTEND:20260302T090000Z\nSUMMARY:x\nEND:VEVENT\n"
                      "BEGIN:VEVENT\nDTSTART:20260302T080000Z\nDURATION:one hour\nSUMMARY:x\nEND:VEVENT\n"
                      "BEGIN:VEVENT\nDTSTART:2026-03-02\nDTEND:20260302T090000Z\nSUMMARY:x\nEND:VEVENT\n"
                      "BEGIN:VEVENT\nDTSTART:20260302T080000Z\nDTEND:20260302T090000Z\nEND:VEVENT\n"
                      "BEGIN:VEVENT\nDTSTART:20260302T080000Z\n")
        << QStringList{}
        << QStringList{"2: is open-ended: it has no end",
                       "6: lasts whole days, not a stretch of time",
                       "11: names a time zone this computer does not know: \"Nowhere/Land\"",
                       "16: has no DTSTART",
                       "20: has a DURATION that is none: \"one hour\"",
                       "25: has a DTSTART that is no time: \"2026-03-02\"",
                       "30: has no job",
                       "34: has no END:VEVENT"};
    QTest::newRow("not a calendar") << QByteArray("hello\n") << QStringList{}
                                    << QStringList{"1: is not an iCalendar file: it does not begin with "
                                                   "BEGIN:VCALENDAR"};
}

void TestRecordImport::icalendar()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, problems);
    // Floating times are read in the local zone, so it has to be fixed for the expected seconds to
    // hold on any machine.
    ScopedTimeZone zone("Europe/Copenhagen");
    const ParsedFile parsed = parseICalendar(text);
    QCOMPARE(Entries(parsed), entries);
    QCOMPARE(Problems(parsed.problems), problems);
}

// The existing records are written as "id|name|in|out", with nothing after the last bar when the
// record is still open.
void TestRecordImport::badEntriesRefuseTheFile_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("problems");
    const QByteArray heading = "Job,Start,End\n";
    // The third entry starts one second before the first ends, and the second lies apart from
    // both. The clash is therefore not between neighbouring lines, and the message names the later
    // line and points to the earlier one.
    QTest::newRow("overlap inside the file")
        << QStringList{}
        << heading + "a,2026-03-02T09:00:00+01:00,2026-03-02T11:00:00+01:00\n"
                     "b,2026-03-02T12:00:00+01:00,2026-03-02T13:00:00+01:00\n"
                     "c,2026-03-02T10:59:59+01:00,2026-03-02T11:30:00+01:00\n"
        << QStringList{"4: overlaps the entry on line 2"};
    // The entry ends at 09:00:01, one second into the record, which is enough to count as an
    // overlap.
    QTest::newRow("overlap with a record")
        << QStringList{"1|A|2026-03-02 09:00:00+01:00|2026-03-02 10:00:00+01:00"}
        << heading + "a,2026-03-02T08:00:00+01:00,2026-03-02T09:00:01+01:00\n"
        << QStringList{"2: overlaps the record from 2026-03-02T09:00:00+01:00 to 2026-03-02T10:00:00+01:00"};
    // The entry lies wholly within the first record, so neither end of that record falls inside
    // it. The second record, on the next day, must not hide the clash.
    QTest::newRow("inside a record")
        << QStringList{"1|A|2026-03-02 09:00:00+01:00|2026-03-02 17:00:00+01:00",
                       "2|B|2026-03-03 09:00:00+01:00|2026-03-03 10:00:00+01:00"}
        << heading + "a,2026-03-02T12:00:00+01:00,2026-03-02T12:30:00+01:00\n"
        << QStringList{"2: overlaps the record from 2026-03-02T09:00:00+01:00 to 2026-03-02T17:00:00+01:00"};
    // An open record has no end, so it reaches over everything after its klokk-in, even an entry
    // three days later.
    QTest::newRow("after the open record")
        << QStringList{"1|A|2026-03-02 09:00:00+01:00|"}
        << heading + "a,2026-03-05T12:00:00+01:00,2026-03-05T12:30:00+01:00\n"
        << QStringList{"2: overlaps the open record klokked in at 2026-03-02T09:00:00+01:00"};
    QTest::newRow("a malformed one among good ones")
        << QStringList{}
        << heading + "a,2026-03-02T12:00:00+01:00,2026-03-02T12:30:00+01:00\nb,2026-03-02T13:00:00+01:00,\n"
        << QStringList{"3: is open-ended: it has no end"};
}

void TestRecordImport::badEntriesRefuseTheFile()
{
    QFETCH(QStringList, existing);
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, problems);
    ScopedTimeZone zone("Europe/Copenhagen");
    RecordFileFixture f;
    QVERIFY(f.open());
    for (const QString& record : existing)
        QVERIFY(f.add(record));
    // The rows are taken before the import and compared after it, so a partial write that went
    // along with a refusal would show.
    const QStringList before = f.rows();
    const ImportResult result = importEntries(*f.records, parseCsv(csv), {});
    QVERIFY(result.refused);
    QCOMPARE(result.added, 0);
    QCOMPARE(Problems(result.problems), problems);
    QCOMPARE(f.rows(), before);
    const QString told = describeImport(result, {}, QStringLiteral("hours.csv"));
    QVERIFY2(told.startsWith(QStringLiteral("hours.csv: nothing was added")), qPrintable(told));
    // The report lists the problems with their line numbers, each indented under the opening
    // sentence.
    QVERIFY2(told.contains(QStringLiteral("  line ") + problems.first()), qPrintable(told));
}

void TestRecordImport::skipBadAddsTheRest()
{
    ScopedTimeZone zone("Europe/Copenhagen");
    RecordFileFixture f;
    QVERIFY(f.open());
    QVERIFY(f.add(QStringLiteral("1|A|2026-03-02 09:00:00+01:00|2026-03-02 10:00:00+01:00")));
    // B begins exactly when the stored record ends, and E exactly when D ends; touching is not
    // overlapping. C falls inside the record, D overlaps B by half an hour, and F has no end.
    const QByteArray csv = "Job,Start,End\n"
                           "2 : B,2026-03-02T10:00:00+01:00,2026-03-02T11:00:00+01:00\n"
                           "3 : C,2026-03-02T09:30:00+01:00,2026-03-02T09:45:00+01:00\n"
                           "4 : D,2026-03-02T10:30:00+01:00,2026-03-02T12:00:00+01:00\n"
                           "5 : E,2026-03-02T12:00:00+01:00,2026-03-02T12:30:00+01:00\n"
                           "6 : F,2026-03-02T13:00:00+01:00,\n";
    ImportOptions options;
    options.skipBad = true;
    const ImportResult result = importEntries(*f.records, parseCsv(csv), options);
    QVERIFY(!result.refused);
    QCOMPARE(result.added, 2);
    // B lasts 3600 seconds and E 1800, which makes 5400 in all, the 1.5 hours of the report below.
    // Entries left out add nothing.
    QCOMPARE(result.seconds, qint64(5400));
    // The problem found by the parser and those found against the records come back as one list in
    // line order.
    QCOMPARE(
        Problems(result.problems),
        (QStringList{"3: overlaps the record from 2026-03-02T09:00:00+01:00 to 2026-03-02T10:00:00+01:00",
                     "4: overlaps the entry on line 2", "6: is open-ended: it has no end"}));
    QCOMPARE(f.rows(), (QStringList{"1|A|2026-03-02 09:00:00+01:00|2026-03-02 10:00:00+01:00",
                                    "2|B|2026-03-02 10:00:00+01:00|2026-03-02 11:00:00+01:00",
                                    "5|E|2026-03-02 12:00:00+01:00|2026-03-02 12:30:00+01:00"}));
    const QString told = describeImport(result, options, QStringLiteral("x.csv"));
    QVERIFY2(told.startsWith(
                 QStringLiteral("x.csv: added 2 records, 1.5 hours, from 2026-03-02T10:00:00+01:00 to "
                                "2026-03-02T12:30:00+01:00.\nThese entries were left out:\n  line 3: ")),
             qPrintable(told));
}

// A dry run goes through the same checks and counts, but the file must stay empty.
void TestRecordImport::dryRunWritesNothing()
{
    ScopedTimeZone zone("Europe/Copenhagen");
    RecordFileFixture f;
    QVERIFY(f.open());
    ImportOptions options;
    options.dryRun = true;
    const ImportResult result = importEntries(
        *f.records, parseCsv("Job,Start,End\n1 : A,2026-03-02T10:00:00+01:00,2026-03-02T10:20:00+01:00\n"),
        options);
    QVERIFY(!result.refused);
    // Here added is the number that would be written, as nothing is stored. Twenty minutes are
    // 1200 seconds, or 0.3333 hours, and a single entry is told as "1 record".
    QCOMPARE(result.added, 1);
    QVERIFY(f.rows().isEmpty());
    QCOMPARE(describeImport(result, options, QStringLiteral("f")),
             QStringLiteral("f: would add 1 record, 0.3333 hours, from 2026-03-02T10:00:00+01:00 to "
                            "2026-03-02T10:20:00+01:00."));
}

void TestRecordImport::recordsAreStoredAsTheProgramStoresThem()
{
    ScopedTimeZone zone("Europe/Copenhagen");
    RecordFileFixture f;
    QVERIFY(f.open());
    // UTC instants become the local clock with its offset, each side of the change to summer time; the
    // program then reads the record back as any other, open state and all.
    const QByteArray text =
        "[\n{\"start\":\"20260328T230000Z\",\"end\":\"20260329T013000Z\",\"tags\":[\"N\",\"night\"]}\n]";
    const ImportResult result = importEntries(*f.records, parseTimewarrior(text), {});
    QVERIFY(!result.refused);
    // Summer time begins at 01:00 UTC on 29 March. The start, 23:00 UTC, is midnight at +01:00,
    // and the end, 01:30 UTC, is 03:30 at +02:00.
    QCOMPARE(f.rows(), QStringList{"N|night|2026-03-29 00:00:00+01:00|2026-03-29 03:30:00+02:00"});
    const std::optional<NewestRecord> newest = newestRecord(*f.records);
    QVERIFY(newest && !newest->open);
    // The clock readings are 3.5 hours apart, but the real span is 2.5 hours, or 9000 seconds.
    // Dropping the offsets on reading would give the wrong figure.
    QCOMPARE(newest->in.secsTo(newest->out), qint64(9000));
}

// Nothing marks a file as imported. The second run is refused because its entries overlap the
// records that the first run stored.
void TestRecordImport::aFileImportedTwiceIsRefused()
{
    ScopedTimeZone zone("Europe/Copenhagen");
    RecordFileFixture f;
    QVERIFY(f.open());
    const QByteArray text =
        "[\n{\"start\":\"20260302T080000Z\",\"end\":\"20260302T090000Z\",\"tags\":[\"a\"]},\n"
        "{\"start\":\"20260302T090000Z\",\"end\":\"20260302T100000Z\",\"tags\":[\"b\"]}\n]";
    QCOMPARE(importEntries(*f.records, parseTimewarrior(text), {}).added, 2);
    const ImportResult again = importEntries(*f.records, parseTimewarrior(text), {});
    QVERIFY(again.refused);
    // Both entries are reported, one problem for each, so the check does not stop at the first
    // clash.
    QCOMPARE(again.problems.size(), 2);
    QCOMPARE(f.rows().size(), 2);
}

void TestRecordImport::realTimewarrior()
{
    // A missing program fails the test instead of skipping it, so the check against the real
    // export format cannot drop out unnoticed.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("timew")).isEmpty(),
             "timew is not installed: make deps installs the test packages");
    // The times handed to timew below carry no offset and mean local time, so the zone has to be
    // set before the first call.
    ScopedTimeZone zone("Europe/Copenhagen");
    QTemporaryDir store;
    QVERIFY(store.isValid());
    struct Track
    {
        QString from;
        QString to;
        QStringList tags;
    };
    // Across the change to summer time, so that Timewarrior's and the records' hours are real hours.
    const QList<Track> tracks{
        {"2026-03-28T22:00:00", "2026-03-29T04:00:00", {"Ops", "night"}}, // 5 real hours
        {"2026-03-30T09:00:00", "2026-03-30T11:15:00", {"123 : Design"}},
        {"2026-03-30T13:00:00", "2026-03-30T13:20:00", {"Ops", "night"}},
    };
    for (const Track& track : tracks) {
        // QProcess passes each list element as one argument without a shell, so the tag "123 :
        // Design" arrives whole, blanks included.
        const QByteArray out = Timew(
            store.path(),
            QStringList{QStringLiteral("track"), track.from, QStringLiteral("-"), track.to} + track.tags);
        QVERIFY2(!out.startsWith("FAILED"), out.constData());
    }
    // A start without an end leaves this interval running, which gives the export its one
    // open-ended entry.
    QVERIFY(!Timew(store.path(),
                   {QStringLiteral("start"), QStringLiteral("2026-03-31T08:00:00"), QStringLiteral("Open")})
                 .startsWith("FAILED"));
    const QByteArray exported = Timew(store.path(), {QStringLiteral("export")});
    QVERIFY2(!exported.startsWith("FAILED"), exported.constData());

    RecordFileFixture f;
    QVERIFY(f.open());
    // The interval still running is open-ended: the file is refused until it is left out.
    const ParsedFile parsed = parseTimewarrior(exported);
    // The three finished intervals become entries, while the running one becomes a problem and not
    // an entry. That problem alone makes the import below refuse the whole file.
    QCOMPARE(parsed.entries.size(), 3);
    QVERIFY(importEntries(*f.records, parsed, {}).refused);
    QVERIFY(f.rows().isEmpty());
    ImportOptions options;
    options.skipBad = true;
    // The same parsed file can be used again, as the refused import stored nothing that its
    // entries could clash with.
    const ImportResult result = importEntries(*f.records, parsed, options);
    QCOMPARE(result.added, 3);
    QCOMPARE(Problems(result.problems).size(), 1);
    // Only the end of the text is compared, since the line number depends on how timew lays out
    // its export.
    QVERIFY(Problems(result.problems).first().endsWith(QStringLiteral("is open-ended: it has no end")));

    QList<HoursRow> rows;
    QVERIFY(hoursReport(*f.records, QDate(2026, 3, 1), QDate(2026, 3, 31), ReportBy::Job, &rows));
    // Design runs from 09:00 to 11:15, which is 2.25 hours. The two intervals of Ops are added
    // together: 5 real hours over the night of the change and 20 minutes make 5.3333.
    QCOMPARE(reportCsv(rows, ReportBy::Job),
             QByteArray("JobID,JobName,Hours\r\n123,Design,2.25\r\nOps,night,5.3333\r\n"));
}

QTEST_GUILESS_MAIN(TestRecordImport)
#include "test_recordimport.moc"
