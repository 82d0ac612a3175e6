/*
 * Pins the calendar and text rules behind the timesheet reports with table-driven Qt tests. Dates
 * go from month lengths and day box positions to real dates and period texts. Numbers, days and
 * job ids are first checked alone as fixed-width pieces, then joined into row and total lines, and
 * last into a whole clipboard text. A break in a small piece therefore tends to show up again in
 * the tests that build on it. The tests share no state, so none depends on another having run.
 */
#include "reports/reportperiod.h"
#include "reports/timesheet.h"
#include "startup/module1.h"

#include <QtTest>

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot with the same name, which then runs once per row. yearEntries
// has no such partner and runs once.
class TestReportRules : public QObject
{
    Q_OBJECT
private slots:
    void daysInMonth_data();
    void daysInMonth();
    void composeDate_data();
    void composeDate();
    void dayOfDayBox_data();
    void dayOfDayBox();
    void lastDayBoxPosition_data();
    void lastDayBoxPosition();
    void yearEntries();
    void momentText_data();
    void momentText();
    void parsePeriodText_data();
    void parsePeriodText();
    void fixedText_data();
    void fixedText();
    void dayText_data();
    void dayText();
    void jobCell_data();
    void jobCell();
    void lines_data();
    void lines();
    void clipboardText_data();
    void clipboardText();
};

void TestReportRules::daysInMonth_data()
{
    // QFETCH finds a column by its name and type, so a change here must be repeated in
    // daysInMonth(). The same tie holds for the other tables.
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");
    QTest::newRow("January") << 2001 << 1 << 31;
    QTest::newRow("April") << 2001 << 4 << 30;
    QTest::newRow("June") << 2001 << 6 << 30;
    QTest::newRow("September") << 2001 << 9 << 30;
    QTest::newRow("November") << 2001 << 11 << 30;
    QTest::newRow("December") << 2001 << 12 << 31;
    QTest::newRow("February 2001") << 2001 << 2 << 28;
    QTest::newRow("February 2004") << 2004 << 2 << 29;
    // Century years are leap years only when divisible by 400, so 1900 and 2100 have 28 days in
    // February while 2000 has 29.
    QTest::newRow("February 1900, a century") << 1900 << 2 << 28;
    QTest::newRow("February 2000, every 400 years") << 2000 << 2 << 29;
    QTest::newRow("February 2100, a century") << 2100 << 2 << 28;
    // A month outside 1 to 12 has 0 days. It is not carried into a neighbouring year, unlike in
    // ComposeDate.
    QTest::newRow("month 13") << 2001 << 13 << 0;
    QTest::newRow("month 0") << 2001 << 0 << 0;
    QTest::newRow("month -1") << 2001 << -1 << 0;
}

void TestReportRules::daysInMonth()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, days);
    QCOMPARE(DaysInMonth(year, month), days);
}

void TestReportRules::composeDate_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QDate>("date");
    // Days and months out of range roll over into the neighbouring month or year instead of giving
    // an invalid date.
    QTest::newRow("an ordinary day") << 1999 << 6 << 15 << QDate(1999, 6, 15);
    QTest::newRow("day 31 of April is 1 May") << 2001 << 4 << 31 << QDate(2001, 5, 1);
    QTest::newRow("day 0 is the last day of the month before") << 2001 << 3 << 0 << QDate(2001, 2, 28);
    QTest::newRow("day -1 is the day before that") << 2001 << 3 << -1 << QDate(2001, 2, 27);
    QTest::newRow("day 0 of March in a leap year") << 2000 << 3 << 0 << QDate(2000, 2, 29);
    // February 2000 has 29 days, so day 30 is one day past its end and lands on 1 March.
    QTest::newRow("day 30 of February 2000") << 2000 << 2 << 30 << QDate(2000, 3, 1);
    QTest::newRow("day 0 of January") << 2005 << 1 << 0 << QDate(2004, 12, 31);
    QTest::newRow("day 32 of December") << 2005 << 12 << 32 << QDate(2006, 1, 1);
    QTest::newRow("month 0 is December before") << 2005 << 0 << 10 << QDate(2004, 12, 10);
    // Both values roll back: month 0 of 1997 is December 1996, and day 0 of that month is the day
    // before 1 December, 30 November 1996.
    QTest::newRow("month 0, day 0") << 1997 << 0 << 0 << QDate(1996, 11, 30);
    QTest::newRow("month 0, day -1") << 1997 << 0 << -1 << QDate(1996, 11, 29);
    QTest::newRow("month 13 is January after") << 2005 << 13 << 1 << QDate(2006, 1, 1);
}

void TestReportRules::composeDate()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QDate, date);
    QCOMPARE(ComposeDate(year, month, day), date);
}

void TestReportRules::dayOfDayBox_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("day");
    // Position 0 stands for "Last" and depends on the year and month; the other positions give the
    // day of the same number.
    QTest::newRow("Last of April") << 2001 << 4 << 0 << 30;
    QTest::newRow("Last of February 2000") << 2000 << 2 << 0 << 29;
    QTest::newRow("Last of February 1900") << 1900 << 2 << 0 << 28;
    // Month 0 has no days, so "Last" yields 0, in line with DaysInMonth.
    QTest::newRow("Last of no month") << 2001 << 0 << 0 << 0;
    QTest::newRow("First") << 2001 << 4 << 1 << 1;
    // The day is not limited to the length of the month. ComposeDate turns day 31 of April 2001
    // into 1 May.
    QTest::newRow("31 of April stays 31") << 2001 << 4 << 31 << 31;
    // -1 means no selection and is passed through unchanged.
    QTest::newRow("nothing picked") << 2001 << 4 << -1 << -1;
}

void TestReportRules::dayOfDayBox()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, position);
    QFETCH(int, day);
    QCOMPARE(DayOfDayBox(year, month, position), day);
}

void TestReportRules::lastDayBoxPosition_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("position");
    // The reverse of DayOfDayBox: the last day of a month maps to 0, not to its own number, and
    // other days map to themselves. The year matters, since 28 February is "Last" in 2001 but an
    // ordinary 28 in 2000.
    QTest::newRow("31 December is Last") << QDate(1999, 12, 31) << 0;
    QTest::newRow("29 February 2000 is Last") << QDate(2000, 2, 29) << 0;
    QTest::newRow("28 February 2000 is 28") << QDate(2000, 2, 28) << 28;
    QTest::newRow("28 February 2001 is Last") << QDate(2001, 2, 28) << 0;
    QTest::newRow("28 February 2100 is Last") << QDate(2100, 2, 28) << 0;
    QTest::newRow("30 April is Last") << QDate(2001, 4, 30) << 0;
    QTest::newRow("30 May is 30") << QDate(2001, 5, 30) << 30;
    QTest::newRow("1 January is First") << QDate(2001, 1, 1) << 1;
}

void TestReportRules::lastDayBoxPosition()
{
    QFETCH(QDate, day);
    QFETCH(int, position);
    QCOMPARE(LastDayBoxPosition(day), position);
}

void TestReportRules::yearEntries()
{
    // The list runs one year beyond the year passed in: 1998 to 2027 makes 30 entries.
    const QStringList years = ReportYearEntries(2026);
    QCOMPARE(years.size(), 30);
    QCOMPARE(years.first(), QStringLiteral("1998"));
    // A year's index is its distance from FirstReportYear. With 1998 in front, 2007 sits at index
    // 9 and 2026 at index 28.
    QCOMPARE(years.at(2007 - FirstReportYear), QStringLiteral("2007"));
    QCOMPARE(years.at(2026 - FirstReportYear), QStringLiteral("2026"));
    QCOMPARE(years.last(), QStringLiteral("2027"));
}

void TestReportRules::momentText_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("text");
    // Only an exact midnight drops the time; a single second past it brings the full time back.
    QTest::newRow("midnight leaves the time out")
        << QDateTime(QDate(1999, 1, 1), QTime(0, 0)) << QStringLiteral("1999.01.01");
    QTest::newRow("end of day") << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))
                                << QStringLiteral("1999.12.31 23:59:59");
    QTest::newRow("one second past midnight")
        << QDateTime(QDate(2000, 2, 29), QTime(0, 0, 1)) << QStringLiteral("2000.02.29 00:00:01");
}

void TestReportRules::momentText()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, text);
    QCOMPARE(PeriodMomentText(moment), text);
    // Reading the text back gives just the date, whether or not a time was written. The expected
    // value is wrapped in an optional because QCOMPARE needs the same type on both sides.
    QCOMPARE(ParsePeriodText(text), std::optional<QDate>(moment.date()));
}

void TestReportRules::parsePeriodText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date"); // invalid: not a date
    QTest::newRow("the first default") << QStringLiteral("1999.01.01") << QDate(1999, 1, 1);
    QTest::newRow("the last default") << QStringLiteral("1999.12.31 23:59:59") << QDate(1999, 12, 31);
    QTest::newRow("blanks around") << QStringLiteral("  2000.02.29  ") << QDate(2000, 2, 29);
    // Clocks in much of Europe jumped from 02:00 to 03:00 that night, so 02:30 does not exist
    // there as local time. The text must still be read, whatever time zone the test runs in.
    QTest::newRow("a time skipped by summer time")
        << QStringLiteral("2021.03.28 02:30:00") << QDate(2021, 3, 28);
    QTest::newRow("29 February 2001 is no date") << QStringLiteral("2001.02.29") << QDate();
    QTest::newRow("words") << QStringLiteral("last week") << QDate();
    QTest::newRow("empty") << QString() << QDate();
    // An hour of 25 rejects the whole text, although the date part is valid.
    QTest::newRow("a bad time") << QStringLiteral("2000.01.01 25:00:00") << QDate();
    QTest::newRow("three parts") << QStringLiteral("2000.01.01 10:00:00 x") << QDate();
}

void TestReportRules::parsePeriodText()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const std::optional<QDate> read = ParsePeriodText(text);
    // An invalid QDate in the table means that no result is expected. It can't be compared
    // directly, because an optional holding an invalid date still has a value and differs from an
    // empty one.
    if (date.isValid())
        QCOMPARE(read, std::optional<QDate>(date));
    else
        QVERIFY(!read.has_value());
}

void TestReportRules::fixedText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("text");
    // There are two decimals and at least two digits before the point, padded with zeros; larger
    // numbers simply grow wider.
    QTest::newRow("zero") << 0.0 << QStringLiteral(".") << QStringLiteral("00.00");
    QTest::newRow("7.3") << 7.3 << QStringLiteral(".") << QStringLiteral("07.30");
    QTest::newRow("7.5") << 7.5 << QStringLiteral(".") << QStringLiteral("07.50");
    QTest::newRow("half an hour") << 0.5 << QStringLiteral(".") << QStringLiteral("00.50");
    QTest::newRow("rounded to two places") << 123.456 << QStringLiteral(".") << QStringLiteral("123.46");
    QTest::newRow("rounded down") << 2.344 << QStringLiteral(".") << QStringLiteral("02.34");
    // 0.125 is exact in binary, so this is a true tie. Rounding half to even would give 00.12.
    QTest::newRow("an eighth of an hour rounds up")
        << 0.125 << QStringLiteral(".") << QStringLiteral("00.13");
    QTest::newRow("rounding carries") << 9.999 << QStringLiteral(".") << QStringLiteral("10.00");
    QTest::newRow("large") << 20000.25 << QStringLiteral(".") << QStringLiteral("20000.25");
    // The sign stands in front of the padding and does not use up one of the two digits.
    QTest::newRow("negative") << -1.5 << QStringLiteral(".") << QStringLiteral("-01.50");
    // The sign is dropped when the value rounds to zero, so "-00.00" does not appear.
    QTest::newRow("tiny negative is zero") << -0.001 << QStringLiteral(".") << QStringLiteral("00.00");
    QTest::newRow("decimal comma") << 7.3 << QStringLiteral(",") << QStringLiteral("07,30");
}

void TestReportRules::fixedText()
{
    QFETCH(double, value);
    QFETCH(QString, point);
    QFETCH(QString, text);
    QCOMPARE(FixedText(value, point), text);
}

void TestReportRules::dayText_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("text");
    QTest::newRow("5") << 5 << QStringLiteral("05");
    QTest::newRow("1") << 1 << QStringLiteral("01");
    QTest::newRow("31") << 31 << QStringLiteral("31");
}

void TestReportRules::dayText()
{
    QFETCH(int, day);
    QFETCH(QString, text);
    QCOMPARE(DayText(day), text);
}

void TestReportRules::jobCell_data()
{
    QTest::addColumn<QString>("jobId");
    QTest::addColumn<QString>("clipboard");
    // Up to two characters, 18 blanks are added, so the empty cell is 18 wide and "A" gives 19.
    // From two characters on the cell is 20 wide: "P100" gets 16 blanks, and longer ids lose their
    // tail.
    QTest::newRow("empty") << QString() << QString(18, QLatin1Char(' '));
    QTest::newRow("one character") << QStringLiteral("A")
                                   << QStringLiteral("A") + QString(18, QLatin1Char(' '));
    QTest::newRow("two characters") << QStringLiteral("AB")
                                    << QStringLiteral("AB") + QString(18, QLatin1Char(' '));
    QTest::newRow("P100") << QStringLiteral("P100") << QStringLiteral("P100") + QString(16, QLatin1Char(' '));
    QTest::newRow("25 characters are cut to 20")
        << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY") << QStringLiteral("ABCDEFGHIJKLMNOPQRST");
}

void TestReportRules::jobCell()
{
    QFETCH(QString, jobId);
    QFETCH(QString, clipboard);
    QCOMPARE(JobCell(jobId), clipboard);
}

void TestReportRules::lines_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("totals");

    const QString cell = QStringLiteral("P100") + QString(16, QLatin1Char(' '));
    // The totals line has 20 blanks in place of the job id, two more than JobCell gives for an
    // empty id.
    const QString blanks(20, QLatin1Char(' '));
    QTest::newRow("Hours Total") << ReportKinds::HoursTotal
                                 << cell + QStringLiteral("\t07.30\t07.50\tBuild the shed\r\n")
                                 << blanks + QStringLiteral("\t12.00\t12.50\r\n");
    // Daily Hours puts a day column in front. The totals line fills it with two blanks to keep the
    // columns aligned, and has no job name at its end.
    QTest::newRow("Daily Hours") << ReportKinds::DailyHours
                                 << QStringLiteral("05\t") + cell +
                                        QStringLiteral("\t07.30\t07.50\tBuild the shed\r\n")
                                 << QStringLiteral("  \t") + blanks + QStringLiteral("\t12.00\t12.50\r\n");
}

void TestReportRules::lines()
{
    QFETCH(int, kind);
    QFETCH(QString, row);
    QFETCH(QString, totals);
    TimesheetRow r;
    // The day appears only in the Daily Hours row; the Hours Total row leaves it out.
    r.day = 5;
    r.jobId = QStringLiteral("P100");
    r.hours = 7.3;
    r.rounded = 7.5;
    r.jobName = QStringLiteral("Build the shed");
    QCOMPARE(TimesheetRowLine(kind, r, QStringLiteral(".")), row);
    QCOMPARE(TimesheetTotalsLine(kind, 12.0, 12.5, QStringLiteral(".")), totals);
}

void TestReportRules::clipboardText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("text");

    // The heading is one line of three tab-separated fields followed by an empty line.
    const QString heading = QStringLiteral("TST\t2001.03.01\t2001.03.31 23:59:59\r\n\r\n");
    const QString blanks(20, QLatin1Char(' '));
    const QString cell = QStringLiteral("P1") + QString(18, QLatin1Char(' '));
    // A report without rows still gets its heading and a totals line of zeros.
    QTest::newRow("Hours Total, empty")
        << ReportKinds::HoursTotal << 0 << heading + blanks + QStringLiteral("\t00.00\t00.00\r\n");
    QTest::newRow("Daily Hours, empty")
        << ReportKinds::DailyHours << 0
        << heading + QStringLiteral("  \t") + blanks + QStringLiteral("\t00.00\t00.00\r\n");
    // The totals are summed from the rows: 1.25 + 2.25 + 3.25 = 6.75 hours and 1 + 2 + 3 = 6
    // rounded.
    QTest::newRow("Daily Hours, three days")
        << ReportKinds::DailyHours << 3
        << heading + QStringLiteral("01\t") + cell + QStringLiteral("\t01.25\t01.00\tJob\r\n") +
               QStringLiteral("02\t") + cell + QStringLiteral("\t02.25\t02.00\tJob\r\n") +
               QStringLiteral("03\t") + cell + QStringLiteral("\t03.25\t03.00\tJob\r\n") +
               QStringLiteral("  \t") + blanks + QStringLiteral("\t06.75\t06.00\r\n");
}

void TestReportRules::clipboardText()
{
    QFETCH(int, kind);
    QFETCH(int, rowCount);
    QFETCH(QString, text);
    QList<TimesheetRow> rows;
    for (int i = 1; i <= rowCount; ++i) {
        TimesheetRow row;
        row.day = i;
        row.jobId = QStringLiteral("P1");
        // Quarters are exact in binary, so the sum carries no rounding error into the expected
        // text.
        row.hours = i + 0.25;
        row.rounded = i;
        row.jobName = QStringLiteral("Job");
        rows << row;
    }
    const QString made =
        TimesheetClipboardText(kind, QStringLiteral("TST"), QStringLiteral("2001.03.01"),
                               QStringLiteral("2001.03.31 23:59:59"), rows, QStringLiteral("."));
    QCOMPARE(made, text);
    // Two line ends belong to the heading and one to the totals, plus one per row: three rows give
    // six.
    QCOMPARE(made.count(QStringLiteral("\r\n")), rowCount + 3);
}

// Starts a QCoreApplication without a GUI, so the tests run without a display. The moc include
// below is needed because the Q_OBJECT class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TestReportRules)
#include "test_reportrules.moc"
