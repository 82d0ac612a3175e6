/*
 * Checks that work records leave the database and come back unchanged, and that hours, moments,
 * fields and reports are written in their exact expected form. Small conversions are tested from
 * tables of input and result, while the database tests fill a fresh RecordFileFixture with stored
 * texts, run operations on it and compare bytes, parsed JSON or stored rows. Exports go through
 * exportOf, which streams the records of a period into memory in a chosen format. Tests whose
 * expected texts carry a local offset set ScopedTimeZone first, since local moments are read and
 * printed by the zone in force.
 */
#include "exchangefixture.h"
#include "scopedtimezone.h"

#include "core/exchange.h"
#include "core/recordfile.h"
#include "core/recordimport.h"
#include "storage/datetimes.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace exchange;

namespace {

// Runs forEachRecord over the period and hands each record to one RecordWriter, so the tests see
// the bytes a whole export would give.
QByteArray exportOf(db::Database& records, Format format, const QDate& from, const QDate& to)
{
    QBuffer buffer;
    // The buffer must be open before anything is written, and it is declared before the writer so
    // that it outlives it.
    buffer.open(QIODevice::WriteOnly);
    RecordWriter writer(buffer, format);
    // A failed read returns a text that no format produces, so it shows up as a mismatch in the
    // caller's comparison rather than as an empty export.
    if (!forEachRecord(records, from, to, [&](const Record& record) { writer.write(record); }))
        return QByteArray("cannot read");
    // Must come after the last record and before the data is taken: the end of the output has to
    // be there even when no record was written, as with the empty JSON array.
    writer.finish();
    return buffer.data();
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name, which then runs once per row.
class TestExchange : public QObject
{
    Q_OBJECT
private slots:
    void hours_data();
    void hours();
    void isoMoments_data();
    void isoMoments();
    void csvFields_data();
    void csvFields();
    void csvExportOfAPeriod();
    void jsonExport();
    void icalendarExport();
    void icalendarFoldsLongLines();
    void exportRoundTrips_data();
    void exportRoundTrips();
    void reportsByJobAndDay();
    void klokkInAndOut();
    void recentJobs();
};

// Hours are rounded to four decimals and lose their trailing zeros: 1 / 3600 is 0.00027...,
// written 0.0003, and 3599 / 3600 is 0.99972..., written 0.9997.
void TestExchange::hours_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << qint64(8 * 3600) << "8";
    QTest::newRow("half") << qint64(5400) << "1.5";
    QTest::newRow("one second") << qint64(1) << "0.0003";
    QTest::newRow("rounds up") << qint64(3599) << "0.9997";
    QTest::newRow("quarter") << qint64(900) << "0.25";
    QTest::newRow("none") << qint64(0) << "0";
}

void TestExchange::hours()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(hoursText(seconds), text);
}

void TestExchange::isoMoments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("utcSeconds"); // -1: not a moment
    // 2026-03-02 08:00:00 UTC
    const qint64 eight = QDateTime(QDate(2026, 3, 2), QTime(8, 0), QTimeZone::utc()).toSecsSinceEpoch();
    QTest::newRow("offset") << "2026-03-02T09:00:00+01:00" << eight;
    QTest::newRow("zulu") << "2026-03-02T08:00:00Z" << eight;
    QTest::newRow("blank for T") << "2026-03-02 09:00:00+01:00" << eight;
    QTest::newRow("blank before offset") << "2026-03-02 09:00:00 +01:00" << eight;
    // Without an offset the text is taken as local time, so this row needs the zone that
    // isoMoments sets: 09:00 in Copenhagen in March is 08:00 UTC.
    QTest::newRow("local, Copenhagen") << "2026-03-02T09:00:00" << eight;
    QTest::newRow("minutes only") << "2026-03-02T09:00+01:00" << eight;
    QTest::newRow("date alone") << "2026-03-02" << qint64(-1);
    QTest::newRow("words") << "yesterday" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    // A well-formed text with an impossible date must be refused, not rolled over into March.
    QTest::newRow("no such day") << "2026-02-30T09:00:00Z" << qint64(-1);
}

void TestExchange::isoMoments()
{
    QFETCH(QString, text);
    QFETCH(qint64, utcSeconds);
    ScopedTimeZone zone("Europe/Copenhagen");
    const QDateTime moment = parseIsoMoment(text);
    // A negative value marks a text that must not parse, and there is no moment left to compare
    // after that.
    if (utcSeconds < 0) {
        QVERIFY(!moment.isValid());
        return;
    }
    QVERIFY(moment.isValid());
    QCOMPARE(moment.toSecsSinceEpoch(), utcSeconds);
    // Output is in local time whatever offset came in: the zulu row reads 08:00Z and is still
    // written as 09:00:00+01:00.
    QCOMPARE(isoText(moment), QStringLiteral("2026-03-02T09:00:00+01:00"));
}

// A field is quoted only when it holds a comma, a quote or a line break, and quotes inside it are
// doubled; other letters pass through as plain UTF-8.
void TestExchange::csvFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("plain") << "Design" << QByteArray("Design");
    QTest::newRow("comma") << "Design, phase 2" << QByteArray("\"Design, phase 2\"");
    QTest::newRow("quote") << "The \"big\" one" << QByteArray("\"The \"\"big\"\" one\"");
    QTest::newRow("line break") << "two\nlines" << QByteArray("\"two\nlines\"");
    QTest::newRow("letters") << QStringLiteral("Kørsel") << QStringLiteral("Kørsel").toUtf8();
}

void TestExchange::csvFields()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, field);
    QCOMPARE(csvField(text), field);
}

void TestExchange::csvExportOfAPeriod()
{
    ScopedTimeZone zone("Europe/Copenhagen");
    RecordFileFixture f;
    QVERIFY(f.open());
    QVERIFY(f.add(QStringLiteral("123|Design, phase 2|2026-03-02 09:00:00+01:00|2026-03-02 10:30:00+01:00")));
    // Across the change to summer time: three real hours, though the clock moves four.
    QVERIFY(f.add(QStringLiteral("7|Night \"shift\"|2026-03-29 00:00:00+01:00|2026-03-29 04:00:00+02:00")));
    // Ends half an hour before the first day of the period begins, so it must stay out.
    QVERIFY(f.add(QStringLiteral("8|Before|2026-03-01 23:00:00+01:00|2026-03-01 23:30:00+01:00")));
    // Starts inside the period but has no end, and the expected text has no row for it: only
    // closed records are exported.
    QVERIFY(f.add(QStringLiteral("9|Open|2026-03-30 08:00:00+02:00|")));
    // Starts at the very midnight that ends 31 March, so a period reaching past its last day would
    // pull it in.
    QVERIFY(f.add(QStringLiteral("10|After|2026-04-01 00:00:00+02:00|2026-04-01 01:00:00+02:00")));
    const QByteArray csv = exportOf(*f.records, Format::Csv, QDate(2026, 3, 2), QDate(2026, 3, 31));
    QCOMPARE(csv, QByteArray(
                      "JobID,JobName,Start,End,Hours\r\n"
                      "123,\"Design, phase 2\",2026-03-02T09:00:00+01:00,2026-03-02T10:30:00+01:00,1.5\r\n"
                      "7,\"Night \"\"shift\"\"\",2026-03-29T00:00:00+01:00,2026-03-29T04:00:00+02:00,3\r\n"));
}

void TestExchange::jsonExport()
{
    ScopedTimeZone zone("Europe/Copenhagen");
    RecordFileFixture f;
    QVERIFY(f.open());
    // The name holds a tab, quotes and a final backslash, which all need escaping in JSON; an
    // unescaped backslash would swallow the closing quote.
    QVERIFY(
        f.add(QStringLiteral("123|Tab\there \"q\" \\|2026-03-02 09:00:00+01:00|2026-03-02 09:45:00+01:00")));
    QVERIFY(f.add(QStringLiteral("124|Second|2026-03-03 09:00:00+01:00|2026-03-03 17:00:00+01:00")));
    const QByteArray json = exportOf(*f.records, Format::Json, QDate(2026, 3, 1), QDate(2026, 3, 31));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray array = document.array();
    QCOMPARE(array.size(), 2);
    const QJsonObject first = array.at(0).toObject();
    QCOMPARE(first.value(QLatin1String("jobId")).toString(), QStringLiteral("123"));
    QCOMPARE(first.value(QLatin1String("jobName")).toString(), QStringLiteral("Tab\there \"q\" \\"));
    QCOMPARE(first.value(QLatin1String("start")).toString(), QStringLiteral("2026-03-02T09:00:00+01:00"));
    QCOMPARE(first.value(QLatin1String("end")).toString(), QStringLiteral("2026-03-02T09:45:00+01:00"));
    QCOMPARE(first.value(QLatin1String("hours")).toDouble(), 0.75);
    QCOMPARE(array.at(1).toObject().value(QLatin1String("hours")).toDouble(), 8.0);
    // One record a line, so that a line-oriented tool can take it apart.
    QCOMPARE(json.count('\n'), 4);
    // A period without records must still give a valid document, an empty array.
    QCOMPARE(exportOf(*f.records, Format::Json, QDate(2027, 1, 1), QDate(2027, 1, 2)), QByteArray("[]\n"));
}

void TestExchange::icalendarExport()
{
    ScopedTimeZone zone("Europe/Copenhagen");
    // DTSTAMP comes from the clock, so it is fixed at noon UTC to make the expected line constant.
    db::setClock([] { return QDateTime(QDate(2026, 4, 1), QTime(12, 0), QTimeZone::utc()); });
    RecordFileFixture f;
    QVERIFY(f.open());
    QVERIFY(
        f.add(QStringLiteral("123|Design; phase, 2|2026-03-29 00:30:00+01:00|2026-03-29 03:15:00+02:00")));
    const QByteArray ics = exportOf(*f.records, Format::ICalendar, QDate(2026, 3, 1), QDate(2026, 3, 31));
    // Drops the fixed clock before the checks below, because a failing check returns from the test
    // at once and would leave it set for later tests.
    db::setClock({});
    const QList<QByteArray> lines = ics.split('\n');
    // The text ends in a newline, so the last piece of the split is empty and has no carriage
    // return to check.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        QVERIFY2(lines.at(i).endsWith('\r'), lines.at(i).constData());
    QVERIFY(ics.startsWith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:"));
    QVERIFY(ics.endsWith("END:VEVENT\r\nEND:VCALENDAR\r\n"));
    QCOMPARE(ics.count("BEGIN:VEVENT"), 1);
    // Moments are written in UTC, each by its own offset: 00:30+01:00 falls on the day before at
    // 23:30Z, and 03:15+02:00, after the change to summer time, is 01:15Z.
    QVERIFY(ics.contains("\r\nDTSTART:20260328T233000Z\r\n"));
    QVERIFY(ics.contains("\r\nDTEND:20260329T011500Z\r\n"));
    QVERIFY(ics.contains("\r\nDTSTAMP:20260401T120000Z\r\n"));
    // Semicolons and commas separate values in iCalendar text, so those in the job name need a
    // backslash.
    QVERIFY(ics.contains("\r\nSUMMARY:123 : Design\\; phase\\, 2\r\n"));
    // The UID carries the start of the record, not the time of the export.
    QVERIFY(ics.contains("\r\nUID:klokk-1-20260328T233000Z@klokktime\r\n"));
}

void TestExchange::icalendarFoldsLongLines()
{
    // 8 octets of name, 70 of a, 2 for the ø and 100 of b make 180, so at 75 octets a line the
    // text has to be folded more than once.
    const QString summary = QStringLiteral("SUMMARY:") + QString(70, QLatin1Char('a')) + QStringLiteral("ø") +
                            QString(100, QLatin1Char('b'));
    const QByteArray folded = icalLine(summary.toUtf8());
    const QList<QByteArray> lines = folded.split('\n');
    QVERIFY(lines.size() > 2);
    for (const QByteArray& line : lines) {
        QVERIFY(line.size() <= 76); // 75 octets and the CR
        // No line begins or ends inside the two bytes of the ø.
        QVERIFY(QString::fromUtf8(line).toUtf8() == line);
    }
    QByteArray unfolded = folded;
    // A fold is a line break followed by one blank, so removing exactly that must restore the line
    // with nothing added or lost.
    unfolded.replace("\r\n ", "");
    QCOMPARE(unfolded, summary.toUtf8() + "\r\n");
}

// The format travels as an int, which QtTest can hold without registering the enum. Json has no
// row, as the test reads anything but Csv back as iCalendar.
void TestExchange::exportRoundTrips_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("csv") << int(Format::Csv);
    QTest::newRow("ics") << int(Format::ICalendar);
}

void TestExchange::exportRoundTrips()
{
    QFETCH(int, format);
    ScopedTimeZone zone("Europe/Copenhagen");
    RecordFileFixture from;
    QVERIFY(from.open());
    // Job 7 crosses the change to summer time. Job 8 seems to end before it begins, but
    // 02:30+02:00 is 00:30Z and 02:10+01:00 is 01:10Z, so it lasts 40 minutes. Job 9 shows that
    // odd seconds survive. The list runs in order of start, and rows() compares in order of
    // RowKey.
    const QStringList records{
        QStringLiteral("123|Design, \"phase\" 2|2026-03-02 09:00:00+01:00|2026-03-02 10:30:00+01:00"),
        QStringLiteral("7|Night|2026-03-29 00:00:00+01:00|2026-03-29 04:00:00+02:00"),
        QStringLiteral("8|Fall back|2026-10-25 02:30:00+02:00|2026-10-25 02:10:00+01:00"),
        QStringLiteral("9|Hygge|2026-10-26 08:00:00+01:00|2026-10-26 16:00:17+01:00"),
    };
    for (const QString& record : records)
        QVERIFY(from.add(record));
    const QByteArray text = exportOf(*from.records, Format(format), QDate(2026, 1, 1), QDate(2026, 12, 31));
    const ParsedFile parsed =
        parseImport(text, Format(format) == Format::Csv ? ImportFormat::Csv : ImportFormat::ICalendar);
    QVERIFY(parsed.problems.isEmpty());
    // The import goes into a second, empty database, so no record there can clash with an imported
    // one and all must be added.
    RecordFileFixture to;
    QVERIFY(to.open());
    const ImportResult result = importEntries(*to.records, parsed, {});
    QVERIFY2(!result.refused, qPrintable(describeImport(result, {}, QStringLiteral("file"))));
    QCOMPARE(result.added, int(records.size()));
    // The same records, the same stored texts: the offsets of the hour repeated in October too.
    QCOMPARE(to.rows(), from.rows());
}

// Job 1 has 1 hour on 2 March and 0.5 on 3 March, so the report by job gives 1.5 in one row, while
// the report by day keeps the two apart.
void TestExchange::reportsByJobAndDay()
{
    ScopedTimeZone zone("Europe/Copenhagen");
    RecordFileFixture f;
    QVERIFY(f.open());
    QVERIFY(f.add(QStringLiteral("1|A|2026-03-02 09:00:00+01:00|2026-03-02 10:00:00+01:00")));
    QVERIFY(f.add(QStringLiteral("1|A|2026-03-03 09:00:00+01:00|2026-03-03 09:30:00+01:00")));
    QVERIFY(f.add(QStringLiteral("2|B, c|2026-03-02 11:00:00+01:00|2026-03-02 13:15:00+01:00")));
    QVERIFY(f.add(QStringLiteral("1|A|2026-03-03 13:00:00+01:00|")));
    // Klokked out after the period's end: left out, as the summaries leave it out.
    QVERIFY(f.add(QStringLiteral("1|A|2026-03-04 23:00:00+01:00|2026-03-05 01:00:00+01:00")));
    QList<HoursRow> rows;
    QVERIFY(hoursReport(*f.records, QDate(2026, 3, 2), QDate(2026, 3, 4), ReportBy::Job, &rows));
    QCOMPARE(reportCsv(rows, ReportBy::Job),
             QByteArray("JobID,JobName,Hours\r\n1,A,1.5\r\n2,\"B, c\",2.25\r\n"));
    // The list still holds the rows by job, and the text expected below has none of them, so the
    // call must replace the contents rather than append.
    QVERIFY(hoursReport(*f.records, QDate(2026, 3, 2), QDate(2026, 3, 4), ReportBy::Day, &rows));
    QCOMPARE(reportCsv(rows, ReportBy::Day),
             QByteArray("Day,JobID,JobName,Hours\r\n2026-03-02,1,A,1\r\n"
                        "2026-03-02,2,\"B, c\",2.25\r\n2026-03-03,1,A,0.5\r\n"));
    const QJsonArray json = QJsonDocument::fromJson(reportJson(rows, ReportBy::Day)).array();
    QCOMPARE(json.size(), 3);
    QCOMPARE(json.at(1).toObject().value(QLatin1String("day")).toString(), QStringLiteral("2026-03-02"));
    QCOMPARE(json.at(1).toObject().value(QLatin1String("hours")).toDouble(), 2.25);
    const QString text = QString::fromUtf8(reportText(rows, ReportBy::Day));
    // The total adds every row, 1 + 2.25 + 0.5 = 3.75, and must be the last line. Any run of
    // blanks is accepted, so column widths may change.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Total\\s+3.75\n$"))), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("2026-03-03\\s+1 : A\\s+0.5\n"))),
             qPrintable(text));
}

void TestExchange::klokkInAndOut()
{
    ScopedTimeZone zone("Europe/Copenhagen");
    RecordFileFixture f;
    QVERIFY(f.open());
    QVERIFY(!newestRecord(*f.records));
    // Built in local time, so the zone has to be set before this; the stored texts below get their
    // +01:00 from it.
    const QDateTime nine(QDate(2026, 3, 2), QTime(9, 0));
    // With no record at all there is nothing to close, and the result says so without adding one.
    QCOMPARE(klokkOutRecord(*f.records, nine), KlokkOutResult::NotKlokkedIn);
    QVERIFY(klokkInRecord(*f.records, QStringLiteral("123"), QStringLiteral("Design"), nine));
    // Another job closes the open record at the same moment the new one begins.
    QVERIFY(klokkInRecord(*f.records, QStringLiteral("124"), QStringLiteral("Test"), nine.addSecs(3600)));
    // 09:30 lies before the 10:00 start of the open record. The attempt is turned down and the
    // record stays open, as the next check confirms.
    QCOMPARE(klokkOutRecord(*f.records, nine.addSecs(1800)), KlokkOutResult::BeforeKlokkIn);
    std::optional<NewestRecord> newest = newestRecord(*f.records);
    QVERIFY(newest && newest->open);
    QCOMPARE(newest->jobId, QStringLiteral("124"));
    QCOMPARE(klokkOutRecord(*f.records, nine.addSecs(7200)), KlokkOutResult::Closed);
    // The record was closed at 11:00, so a second attempt finds nothing open and must not move
    // that end, which the stored rows below prove.
    QCOMPARE(klokkOutRecord(*f.records, nine.addSecs(7300)), KlokkOutResult::NotKlokkedIn);
    QCOMPARE(f.rows(),
             (QStringList{QStringLiteral("123|Design|2026-03-02 09:00:00+01:00|2026-03-02 10:00:00+01:00"),
                          QStringLiteral("124|Test|2026-03-02 10:00:00+01:00|2026-03-02 11:00:00+01:00")}));
}

// Jobs come newest first and once each, by time and not by order of adding: job 1 leads through
// its 11:00 record, and job 3, added last, comes last because its record is a day older.
void TestExchange::recentJobs()
{
    RecordFileFixture f;
    QVERIFY(f.open());
    QVERIFY(f.add(QStringLiteral("1|A|2026-03-02 09:00:00+01:00|2026-03-02 10:00:00+01:00")));
    QVERIFY(f.add(QStringLiteral("2|B|2026-03-02 10:00:00+01:00|2026-03-02 11:00:00+01:00")));
    QVERIFY(f.add(QStringLiteral("1|A|2026-03-02 11:00:00+01:00|2026-03-02 12:00:00+01:00")));
    QVERIFY(f.add(QStringLiteral("3|C|2026-03-01 11:00:00+01:00|2026-03-01 12:00:00+01:00")));
    QCOMPARE(recentJobEntries(*f.records, 12),
             (QStringList{QStringLiteral("1 : A"), QStringLiteral("2 : B"), QStringLiteral("3 : C")}));
    // The limit cuts from the old end of the list, so job 3 drops out.
    QCOMPARE(recentJobEntries(*f.records, 2),
             (QStringList{QStringLiteral("1 : A"), QStringLiteral("2 : B")}));
}

// Runs the tests without a GUI application. The moc file is included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestExchange)
#include "test_exchange.moc"
