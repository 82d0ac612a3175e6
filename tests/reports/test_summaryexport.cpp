/*
 * Drives the summary window through its buttons and compares the saved files with the expected
 * text. The tests fill a fixture with the same three March records, open the window and choose the
 * period; a table button must be clicked before Save has anything to write. The names the file
 * dialog gives back are queued in the fixture's platform beforehand, and the refusal test reads
 * the messages collected there.
 */
#include "scopedtimezone.h"
#include "summaryfixture.h"

#include "toolkit/printer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The summary window's Save as: the shown table as CSV or JSON, the period's records as iCalendar, and the
// clipboard text as it was.
class TestSummaryExport : public QObject
{
    Q_OBJECT
private slots:
    void savesTheShownTable_data();
    void savesTheShownTable();
    void savesThePeriodsRecordsAsICalendar();
    void refusals_data();
    void refusals();

private:
    static void addMarch(SummaryFixture& fixture);
};

// P100 gets 2 h 18 min and 2 h on two days, 4.3 hours in all, and P7 gets 45 min, 0.75 hours. The
// expected tables and calendar times rest on these values.
void TestSummaryExport::addMarch(SummaryFixture& fixture)
{
    fixture.addRecord("P100", "Shed, north", "2001-03-05 08:00:00+01:00", "2001-03-05 10:18:00+01:00");
    fixture.addRecord("P100", "Shed, north", "2001-03-06 08:00:00+01:00", "2001-03-06 10:00:00+01:00");
    fixture.addRecord("P7", "Roof", "2001-03-06 10:00:00+01:00", "2001-03-06 10:45:00+01:00");
}

void TestSummaryExport::savesTheShownTable_data()
{
    QTest::addColumn<bool>("daily");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("csv");
    // One row per job: P100's 2.3 and 2 hours become 4.3. The comma in the name makes the quotes
    // necessary.
    QTest::newRow("Hours Total") << false << "total.csv"
                                 << QByteArray(
                                        "JobID,JobName,Hours,Rounded\r\nP100,\"Shed, north\",4.3,4.5\r\n"
                                        "P7,Roof,0.75,1\r\n");
    // One row per job and day, so P100 appears twice. The upper-case ending must choose CSV just
    // as .csv does.
    QTest::newRow("Daily Hours") << true << "daily.CSV"
                                 << QByteArray(
                                        "Month,Day,JobID,JobName,Hours,Rounded\r\n"
                                        "3,5,P100,\"Shed, north\",2.3,2.5\r\n3,6,P100,\"Shed, north\",2,2\r\n"
                                        "3,6,P7,Roof,0.75,1\r\n");
}

void TestSummaryExport::savesTheShownTable()
{
    QFETCH(bool, daily);
    QFETCH(QString, name);
    QFETCH(QByteArray, csv);
    SummaryFixture fixture;
    addMarch(fixture);
    auto rep = openSummary(fixture.dir.session);
    choosePeriod(*rep, 2001, 3, 1, 2001, 3, 0);
    clickButton(daily ? rep->DailyButton : rep->UpdateButton);
    clickButton(rep->ClipCommand);
    const QString clipboard = tk::Clipboard::text();

    // Each Save click uses up one answer: the first writes the CSV, the second the JSON of the
    // same table.
    fixture.platform().saveFileAnswers = {fixture.dir.file(name),
                                          fixture.dir.file(QStringLiteral("table.json"))};
    clickButton(rep->SaveCommand);
    QFile saved(fixture.dir.file(name));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), csv);

    clickButton(rep->SaveCommand);
    QFile json(fixture.dir.file(QStringLiteral("table.json")));
    QVERIFY(json.open(QIODevice::ReadOnly));
    const QJsonObject summary = QJsonDocument::fromJson(json.readAll()).object();
    QCOMPARE(summary.value(QLatin1String("summary")).toString(),
             daily ? QStringLiteral("Daily Hours") : QStringLiteral("Hours Total"));
    QCOMPARE(summary.value(QLatin1String("user")).toString(), QStringLiteral("TST"));
    const QJsonArray rows = summary.value(QLatin1String("rows")).toArray();
    // The CSV has a header line besides its rows, so its line count less one is the row count: 3 -
    // 1 = 2 for the totals, 4 - 1 = 3 for the days.
    QCOMPARE(rows.size(), qsizetype(csv.count('\n') - 1));
    const QJsonObject last = rows.last().toObject();
    QCOMPARE(last.value(QLatin1String("jobId")).toString(), QStringLiteral("P7"));
    QCOMPARE(last.value(QLatin1String("hours")).toDouble(), 0.75);
    QCOMPARE(last.value(QLatin1String("rounded")).toDouble(), 1.0);
    // Qt reads a missing key as 0, so a total row passes without a day.
    QCOMPARE(last.value(QLatin1String("day")).toInt(), daily ? 6 : 0);
    // The clipboard keeps what Copy put there, and Copy still gives the same text.
    QCOMPARE(tk::Clipboard::text(), clipboard);
    clickButton(rep->ClipCommand);
    QCOMPARE(tk::Clipboard::text(), clipboard);
    QVERIFY(rep->unload());
}

void TestSummaryExport::savesThePeriodsRecordsAsICalendar()
{
    ScopedTimeZone zone("Europe/Copenhagen");
    SummaryFixture fixture;
    addMarch(fixture);
    // Lies after the chosen period, so it must not reach the file.
    fixture.addRecord("P9", "April", "2001-04-02 08:00:00+02:00", "2001-04-02 09:00:00+02:00");
    auto rep = openSummary(fixture.dir.session);
    choosePeriod(*rep, 2001, 3, 1, 2001, 3, 0);
    clickButton(rep->UpdateButton);
    fixture.platform().saveFileAnswers = {fixture.dir.file(QStringLiteral("march.ics"))};
    clickButton(rep->SaveCommand);
    QFile saved(fixture.dir.file(QStringLiteral("march.ics")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray ics = saved.readAll();
    // Events are made per record, not per table row: the totals table has two rows here, the
    // calendar three events.
    QCOMPARE(ics.count("BEGIN:VEVENT"), 3);
    // 08:00+01:00 is written as 07:00Z and 10:18+01:00 as 09:18Z. iCalendar text needs a backslash
    // before a comma.
    QVERIFY(ics.contains(
        "DTSTART:20010305T070000Z\r\nDTEND:20010305T091800Z\r\nSUMMARY:P100 : Shed\\, north\r\n"));
    QVERIFY(ics.contains("DTSTART:20010306T090000Z\r\nDTEND:20010306T094500Z\r\nSUMMARY:P7 : Roof\r\n"));
    QVERIFY(!ics.contains("April"));
    QVERIFY(rep->unload());
}

void TestSummaryExport::refusals_data()
{
    QTest::addColumn<bool>("summaryShown");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("told");
    QTest::newRow("no summary yet")
        << false << "x.csv"
        << "Choose Hours Total or Daily Hours first: the table they show is saved.";
    QTest::newRow("another ending")
        << true << "x.xlsx"
        << "Choose a name that ends in .csv, .json or .ics, which says the form to save.";
    // Only the start of the message is compared, so the rest may name the file and the cause.
    QTest::newRow("a folder that is not there") << true << "no such folder/x.csv"
                                                << "The table could not be saved as ";
}

void TestSummaryExport::refusals()
{
    QFETCH(bool, summaryShown);
    QFETCH(QString, name);
    QFETCH(QString, told);
    SummaryFixture fixture;
    addMarch(fixture);
    auto rep = openSummary(fixture.dir.session);
    choosePeriod(*rep, 2001, 3, 1, 2001, 3, 0);
    if (summaryShown)
        clickButton(rep->UpdateButton);
    fixture.platform().saveFileAnswers = {fixture.dir.file(name)};
    // Messages shown before Save must not be taken for its answer.
    fixture.platform().messages.clear();
    clickButton(rep->SaveCommand);
    QVERIFY2(!fixture.platform().messages.isEmpty() && fixture.platform().messages.last().startsWith(told),
             qPrintable(fixture.platform().messages.join(QLatin1Char('\n'))));
    // A refusal must leave no file behind, not even an empty one.
    QVERIFY(!QFile::exists(fixture.dir.file(name)));
    QVERIFY(rep->unload());
}

QTEST_MAIN(TestSummaryExport)
#include "test_summaryexport.moc"
