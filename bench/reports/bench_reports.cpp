// Hours Total and Daily Hours over a year and over a month of a record database with 1,000,000 klokk
// records over ten years: from the button press in the summary window to its grid filled, and the same
// SQL in the sqlite3 shell on the same file.
// Run: make bench (or build/bench/reports/bench_reports [records])
#include "testenv.h"

#include "core/hoursqueries.h"
#include "reports/repgen.h"
#include "reports/reportperiod.h"
#include "startup/globals.h"
#include "storage/database.h"
#include "storage/datacontrol.h"
#include "storage/datetimes.h"
#include "storage/recordset.h"
#include "toolkit/combobox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/datawidget.h"
#include "toolkit/dbgrid.h"
#include "toolkit/listbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times two kinds of hours report, each over the year 2020 and over March 2020, first through the
// summary window and then through the sqlite3 shell. main fills a record database, points the
// program's globals at it and, for each Case, presses the report button nine times. The shell runs
// come only after the window is unloaded and both databases are let go, because they read the same
// file. Times gather in the vectors of each Case and are printed as medians at the end.
const QDateTime FirstRecord(QDate(2016, 1, 1), QTime(0, 0));

// About 274 stretches a day, each of 200 to 300 seconds, on five jobs a day out of 500 that change
// every 30 days.
bool fillRecords(const QString& path, int count)
{
    bool ok = true;
    {
        // The inner block destroys the query and the connection object before removeDatabase is
        // called, as Qt requires: a connection must not be in use when it is removed.
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        sql.setDatabaseName(path);
        if (!sql.open())
            return false;
        QSqlQuery q(sql);
        // One transaction holds all the inserts; otherwise SQLite would commit every row by
        // itself, which is far slower. COMMIT runs only if each insert succeeded.
        ok = q.exec(QStringLiteral("BEGIN"));
        ok = ok && q.prepare(QStringLiteral("INSERT INTO \"Klokk\" (\"JobID\", \"JobName\", \"KlokkInTime\", "
                                            "\"KlokkOutTime\") VALUES (?, ?, ?, ?)"));
        // The counter is 64-bit because i * 7919 outgrows a 32-bit int well before the millionth
        // record.
        for (qint64 i = 0; ok && i < count; ++i) {
            // Slots lie 315 seconds apart, shifted by 0 to 59 seconds. As 7919 % 60 is 59, the
            // next start comes 314 or 374 seconds later, so a stretch of at most 299 seconds ends
            // before it. Record 1 starts at 315 + 59 = 374 seconds (00:06:14) and lasts 200 + 19 =
            // 219 seconds.
            const qint64 start = i * 315 + (i * 7919) % 60;
            const qint64 day = i * 315 / 86400;
            // Whole-number division keeps the five jobs for 30 days: 0, 101, 202, 303 and 404 at
            // first, then 37, 138, 239, 340 and 441.
            const qint64 job = (day / 30 * 37 + (i % 5) * 101) % 500;
            const QDateTime in = FirstRecord.addSecs(start);
            const QDateTime out = in.addSecs(200 + (i * 7919) % 100);
            q.bindValue(0, QStringLiteral("P%1").arg(job));
            q.bindValue(1, QStringLiteral("Job number %1").arg(job));
            q.bindValue(2, db::toStoredDateTime(in));
            q.bindValue(3, db::toStoredDateTime(out));
            ok = q.exec();
        }
        ok = ok && q.exec(QStringLiteral("COMMIT"));
        sql.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return ok;
}

// Sorts its own copy, so the caller's list keeps its run order. The element at size / 2 is index 4
// of nine; the list must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Case
{
    const char* name;
    bool daily;
    QDate from;
    QDate to;
    std::vector<double> window;  ///< press to grid filled, ms
    std::vector<double> painted; ///< press to grid filled and painted, ms
    std::vector<double> shell;   ///< the sqlite3 shell, ms
    // Overwritten at each run, so the printed count is that of the last one.
    int rows = 0;
};

void choose(RepGen& rep, const QDate& from, const QDate& to)
{
    rep.YearList[0]->setListIndex(from.year() - FirstReportYear);
    rep.MonthList[0]->setListIndex(from.month() - 1);
    // Years and months become zero-based positions, but a day is used as its own index: 31 March
    // sets month index 2 and day index 31.
    rep.DCombo[0]->setListIndex(from.day());
    rep.YearList[1]->setListIndex(to.year() - FirstReportYear);
    rep.MonthList[1]->setListIndex(to.month() - 1);
    rep.DCombo[1]->setListIndex(to.day());
}

QString literal(const QVariant& v)
{
    return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
}

// Runs the query `runs` times in the sqlite3 shell with its timer on; the real times in ms.
std::vector<double> shellTimes(const QString& file, const Case& c, int runs)
{
    const QVariantList params = PeriodParameters(c.from, c.to);
    QString script =
        QStringLiteral(".timer on\n.output /dev/null\n.parameter set ?1 %1\n.parameter set ?2 %2\n")
            .arg(literal(params[0]), literal(params[1]));
    const QString sql =
        QString(c.daily ? DailyHoursSql() : HoursTotalSql()).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (int i = 0; i < runs; ++i)
        script += sql + QStringLiteral(";\n");
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file});
    // An empty list tells main to print that the shell was not run.
    if (!shell.waitForStarted())
        return {};
    shell.write(script.toUtf8());
    // End of input makes the shell exit. Without it the wait below would last its full two
    // minutes, a limit that covers all the runs together.
    shell.closeWriteChannel();
    shell.waitForFinished(120000);
    std::vector<double> times;
    const QRegularExpression timer(QStringLiteral("Run Time: real ([0-9.]+)"));
    auto it = timer.globalMatch(QString::fromUtf8(shell.readAllStandardOutput()));
    // The shell reports seconds, so 0.125 becomes 125 ms.
    while (it.hasNext())
        times.push_back(it.next().captured(1).toDouble() * 1000);
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int runs = 9;

    TestProgramDir dir;
    dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb"));
    dir.copyTemplate(QStringLiteral("blank.mdb"), QStringLiteral("TST.mdb"));
    const QString file = dir.file(QStringLiteral("TST.mdb"));
    QElapsedTimer fill;
    fill.start();
    if (!fillRecords(file, records)) {
        std::fprintf(stderr, "cannot fill the record database\n");
        return 1;
    }
    std::printf("filled %d records over ten years in %.1f s (%.0f MB)\n", records, fill.elapsed() / 1000.0,
                QFile(file).size() / 1e6);

    LocalDbPath = FormDbPath = dir.file(QStringLiteral("Klokk.mdb"));
    RecordDbPath = file;
    UserName = QStringLiteral("TST");
    QString error;
    LocalDb = db::Database::open(LocalDbPath, db::OpenMode::Exclusive, false, &error);
    RecordDb = db::Database::open(RecordDbPath, db::OpenMode::Exclusive, false, &error);
    if (!LocalDb || !RecordDb) {
        std::fprintf(stderr, "cannot open the databases: %s\n", qPrintable(error));
        return 1;
    }

    // 2020 begins 1,461 days after FirstRecord, so it takes about 401,000 records to reach it and
    // 501,120 to cover it. A covered year holds about 100,000 records, March about 8,500.
    std::vector<Case> cases = {
        {"Hours Total, one year", false, QDate(2020, 1, 1), QDate(2020, 12, 31), {}, {}, {}},
        {"Daily Hours, one year", true, QDate(2020, 1, 1), QDate(2020, 12, 31), {}, {}, {}},
        {"Hours Total, one month", false, QDate(2020, 3, 1), QDate(2020, 3, 31), {}, {}, {}},
        {"Daily Hours, one month", true, QDate(2020, 3, 1), QDate(2020, 3, 31), {}, {}, {}},
    };
    {
        RepGen rep(dir.session);
        rep.show();
        if (!QTest::qWaitForWindowExposed(rep.widget())) {
            std::fprintf(stderr, "the summary window is not shown\n");
            return 1;
        }
        for (Case& c : cases) {
            tk::CommandButton* button = c.daily ? rep.DailyButton : rep.UpdateButton;
            for (int run = 0; run < runs; ++run) {
                choose(rep, c.from, c.to);
                // Events left by the new list choices are handled before the clock starts.
                QApplication::processEvents();
                QElapsedTimer t;
                t.start();
                QTest::mouseClick(button->widget(), Qt::LeftButton);
                const bool filled = rep.SumData->recordset() && !rep.SummaryGrid->cellText(0, 1).isEmpty();
                c.window.push_back(t.nsecsElapsed() / 1e6);
                // Handling the pending events lets the grid paint, so this second reading includes
                // the first.
                QApplication::processEvents();
                c.painted.push_back(t.nsecsElapsed() / 1e6);
                if (!filled || rep.ReportKind == 0) {
                    std::fprintf(stderr, "%s: the grid is not filled\n", c.name);
                    return 1;
                }
                c.rows = rep.SumData->recordset()->recordCount();
            }
        }
        rep.unload();
    }
    // The record file was opened Exclusive, so it is released before the shell opens it.
    RecordDb.reset();
    LocalDb.reset();

    for (Case& c : cases)
        c.shell = shellTimes(file, c, runs);

    std::printf("%d records, median of %d runs (min - max):\n", records, runs);
    for (const Case& c : cases) {
        std::printf("  %-24s %5d rows  window %6.1f ms (%.1f - %.1f), painted %6.1f ms", c.name, c.rows,
                    median(c.window), *std::min_element(c.window.begin(), c.window.end()),
                    *std::max_element(c.window.begin(), c.window.end()), median(c.painted));
        if (c.shell.empty())
            std::printf(", sqlite3 shell not run\n");
        else
            std::printf(", sqlite3 shell %6.1f ms\n", median(c.shell));
    }
    return 0;
}
