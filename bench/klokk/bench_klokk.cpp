// Measures, through the real main window under the offscreen platform:
//  - the company list's refill after a keystroke in the search box, including the list's repaint,
//    for 1,000, 10,000 and 100,000 company jobs, beside a plain in-memory substring scan of the same texts;
//  - klokking in and out with 100,000 records in the record database.
// Run: build-<name>/bench/klokk/bench_klokk (or tools/bench.sh build-<name>).

#include "testenv.h"

#include "core/jobtext.h"
#include "klokk/klokkwin.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "storage/database.h"
#include "storage/datetimes.h"
#include "storage/recordset.h"
#include "toolkit/listbox.h"
#include "toolkit/textbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sorts its own copy, so the caller's samples keep their order. An even count gives the mean of
// the middle two: 1, 2, 3 and 10 give 2.5. There must be at least one sample.
double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

// Pads to six digits, so 42 becomes 000042. With the counts used here every id has the same width,
// and text order is number order.
QString JobId(int i)
{
    return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
}

// Makes the same name for the same number each time, which lets the benches rebuild a job's text
// without reading it back: 1 gives "Packing 1 for customer 7919". As 7919 shares no factor with
// 100000, customer numbers do not repeat below 100,000 jobs. The product is an int and fits up to
// i = 271181.
QString JobName(int i)
{
    static const char* words[] = {"Design", "Packing", "Office",  "Build",
                                  "Review", "Travel",  "Support", "Meeting"};
    return QStringLiteral("%1 %2 for customer %3")
        .arg(QLatin1String(words[i % 8]))
        .arg(i % 97)
        .arg(i * 7919 % 100000);
}

bool FillCompanyJobs(const QString& path, int count)
{
    auto database = db::Database::open(path, db::OpenMode::Exclusive);
    if (!database)
        return false;
    QSqlDatabase conn = database->connection();
    // One transaction around all the inserts spares a commit for each row, which would make the
    // filling very slow at 100,000 jobs.
    conn.transaction();
    QSqlQuery insert(conn);
    insert.prepare(QStringLiteral("INSERT INTO \"Projects\" (\"JobID\", \"JobName\") VALUES (?, ?)"));
    for (int i = 0; i < count; ++i) {
        // Values are bound by position, so the id has to come before the name. After each exec the
        // binding starts again at the first placeholder.
        insert.addBindValue(JobId(i));
        insert.addBindValue(JobName(i));
        insert.exec();
    }
    conn.commit();
    // The database was opened for exclusive use, so it is closed before the window needs the file.
    database->close();
    return true;
}

// Writes the records oldest first, with newest as the start of the last one, not its end. 100,000
// records at 20 minutes each reach back almost 1,389 days.
bool FillRecords(const QString& path, int count, const QDateTime& newest)
{
    auto database = db::Database::open(path, db::OpenMode::Exclusive);
    if (!database)
        return false;
    QSqlDatabase conn = database->connection();
    conn.transaction();
    QSqlQuery insert(conn);
    insert.prepare(QStringLiteral("INSERT INTO \"Klokk\" (\"JobID\", \"JobName\", \"KlokkInTime\", "
                                  "\"KlokkOutTime\") VALUES (?, ?, ?, ?)"));
    // One stretch of work every 20 minutes back from the newest, each 15 minutes long.
    for (int i = count - 1; i >= 0; --i) {
        // With newest at 08:00, i = 0 gives 08:00 to 08:15 and i = 1 gives 07:40 to 07:55, so five
        // minutes stay free between records. The jobs go round the first 300.
        const QDateTime in = newest.addSecs(-qint64(i) * 1200);
        insert.addBindValue(JobId(i % 300));
        insert.addBindValue(JobName(i % 300));
        insert.addBindValue(db::toStoredDateTime(in));
        insert.addBindValue(db::toStoredDateTime(in.addSecs(900)));
        insert.exec();
    }
    conn.commit();
    database->close();
    return true;
}

// A program directory with the local database open, ready for the main window's load.
void OpenLocal(TestProgramDir& dir)
{
    // These are globals shared with the program's code, so the order counts: the path is set
    // before OpenLocalDatabase, which takes no argument, and LocalJobs can be opened only once
    // LocalDb is there.
    UserName = QStringLiteral("BENCH");
    dir.copyTemplate(QStringLiteral("blank Klokk.mdb"), QStringLiteral("Klokk.mdb"));
    LocalDbPath = dir.file(QStringLiteral("Klokk.mdb"));
    OpenLocalDatabase();
    LocalJobs = LocalDb->openTable(QStringLiteral("Projects"));
    LocalJobs->setIndex(QStringLiteral("JobID"));
}

// Fills the company file and opens the local database before the window is made, then times each
// typed text from the change of the box to the painted list. A plain scan of the same texts
// follows as a yardstick.
void BenchJobFilter(int jobs)
{
    TestProgramDir dir;
    dir.copyTemplate(QStringLiteral("Blank Jobs.mdb"), QStringLiteral("Jobs.mdb"));
    FillCompanyJobs(dir.file(QStringLiteral("Jobs.mdb")), jobs);
    OpenLocal(dir);
    KlokkWin win(dir.session);
    win.load();
    win.show();
    QApplication::processEvents();
    dir.session.setStartupDone(true);
    win.TextUtil->setFocus();
    win.TextUtil_GotFocus();
    QApplication::processEvents();

    // What a user types: a narrowing word, digits, a miss, and the emptied box that shows every job.
    const QStringList typed = {"p", "pa", "pac", "pack", "1", "12", "123", "zq", "for customer 5", ""};
    // The separate lists are needed because the kinds have unequal shares: of the 70 samples, 35
    // are narrowing, 21 digits, 7 misses and 7 the full list. The overall median therefore leans
    // towards the narrowing texts.
    std::vector<double> perKind[4]; // narrowing, digits, miss, all
    std::vector<double> all;
    QWidget* list = win.JobCombo->widget();
    for (int round = 0; round < 7; ++round) {
        for (const QString& text : typed) {
            QElapsedTimer t;
            t.start();
            win.TextUtil->setText(text);
            // repaint paints at once, where update would only queue the painting and leave it
            // outside the measured time.
            list->repaint();
            const double ms = t.nsecsElapsed() / 1e6;
            all.push_back(ms);
            // The empty text has to be tested first, as at(0) needs a character. "zq" is a sure
            // miss, since no id or name made here contains either letter. "for customer 5" falls
            // under narrowing because it begins with a letter.
            const int kind = text.isEmpty()                ? 3
                             : text == QLatin1String("zq") ? 2
                             : text.at(0).isDigit()        ? 1
                                                           : 0;
            perKind[kind].push_back(ms);
            // Leave the box with a different text so that the next one is a change.
            win.TextUtil->setText(QStringLiteral("#"));
        }
    }

    // The same filter over the same texts held in memory, without the database or the list.
    QStringList ids;
    QStringList names;
    for (int i = 0; i < jobs; ++i) {
        ids << JobId(i);
        names << JobName(i);
    }
    std::vector<double> plain;
    for (int round = 0; round < 7; ++round) {
        for (const QString& text : typed) {
            // Both sides are put in upper case, so the scan ignores case as well. The empty text
            // is contained in every string and so lists all jobs.
            const QString filter = text.toUpper();
            QElapsedTimer t;
            t.start();
            QStringList shown;
            for (int i = 0; i < jobs; ++i) {
                if (ids[i].toUpper().contains(filter) || names[i].toUpper().contains(filter))
                    shown << ids[i] + QStringLiteral(" : ") + names[i];
            }
            // The scan gives one sample for each text and round, the same mix as in all, so the
            // two medians can be set side by side.
            plain.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    std::printf("company list refill, %6d jobs: median %7.2f ms (narrowing %6.2f, digits %6.2f, miss %6.2f, "
                "every job %6.2f) | plain in-memory scan %7.2f ms\n",
                jobs, Median(all), Median(perKind[0]), Median(perKind[1]), Median(perKind[2]),
                Median(perKind[3]), Median(plain));
    // Output to a pipe or file is buffered, so flushing shows this line before the next, longer
    // run starts.
    std::fflush(stdout);
}

// Times three steps in a fixed cycle against a full record database: klokking in, changing to
// another job while klokked in, and klokking out. Each round ends klokked out, so the next starts
// from the same state.
void BenchKlokking(int records)
{
    TestProgramDir dir;
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 0, 0));
    dir.platform().clock = start;
    dir.platform().clockRuns = true;
    const QDateTime clock = start;
    // The database clock stands still at 09:00, while the platform's clock is set to run from that
    // time. The lambda holds its own copy of the time, so it does not depend on this function's
    // variables.
    db::setClock([clock] { return clock; });
    dir.copyTemplate(QStringLiteral("blank.mdb"), QStringLiteral("BENCH.mdb"));
    // The newest record starts at 08:00 and ends at 08:15, so everything stored lies before the
    // 09:00 at which the klokking begins.
    FillRecords(dir.file(QStringLiteral("BENCH.mdb")), records, start.addSecs(-3600));
    OpenLocal(dir);
    KlokkWin win(dir.session);
    QElapsedTimer loadTime;
    // The window's load time includes showing it, filling the three lists and handling the events
    // that follow, but not the filling of the databases above.
    loadTime.start();
    win.load();
    win.show();
    win.FillMRUCombo();
    win.FillJobCombo();
    win.FillPersonalCombo();
    dir.session.setStartupDone(true);
    QApplication::processEvents();
    const double loadMs = loadTime.nsecsElapsed() / 1e6;

    std::vector<double> in;
    std::vector<double> out;
    std::vector<double> change;
    // An odd number of rounds makes each median one measured value and not a mean of two.
    for (int i = 0; i < 31; ++i) {
        QElapsedTimer t;
        t.start();
        win.KlokkIn(JobId(i % 20) + QStringLiteral(" : ") + JobName(i % 20), true);
        // Events are handled inside the timed span, so that repaints and other work queued by the
        // call count towards it.
        QApplication::processEvents();
        in.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        // Jobs 100 to 130 never meet the 0 to 19 used above, so this is a real change of job every
        // time. All of them are among the 300 in the stored records.
        win.KlokkIn(JobId(100 + i) + QStringLiteral(" : ") + JobName(100 + i), true);
        QApplication::processEvents();
        change.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        win.KlokkOut();
        QApplication::processEvents();
        out.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf(
        "klokking with %d records: klokk in %.2f ms, change job %.2f ms, klokk out %.2f ms (medians of 31); "
        "window load with the lists %.1f ms\n",
        records, Median(in), Median(change), Median(out), loadMs);
    std::fflush(stdout);
    // Takes the fixed clock away again, as it is set for the whole process and would otherwise
    // outlast this bench.
    db::setClock({});
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Each size gets its own scratch directory and window, so the runs do not share a company
    // file. The figures are only printed: unlike a bench with a limit, this one returns 0 however
    // slow they are.
    for (int jobs : {1000, 10000, 100000})
        BenchJobFilter(jobs);
    BenchKlokking(100000);
    return 0;
}
