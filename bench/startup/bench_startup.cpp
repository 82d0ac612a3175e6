// Start-up time with a large record database: from Main() to the main window shown and idle.
// Run: make bench (or build/bench/startup/bench_startup [records])
#include "testenv.h"

#include "app/mainsequence.h"
#include "klokk/klokkwin.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "storage/database.h"
#include "storage/datetimes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Measures repeated starts of the program within one process, against a record database filled
// beforehand. main fills the file once, then each run times Main() and the events that follow,
// checks that the main window is visible, and takes the program down again. That teardown must
// bring the globals and the session back to a state from which Main() can start anew. The median,
// minimum and maximum are printed at the end.
bool fillRecords(const QString& path, int count, const QDateTime& newest)
{
    {
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        sql.setDatabaseName(path);
        if (!sql.open())
            return false;
        QSqlQuery q(sql);
        q.exec(QStringLiteral("BEGIN"));
        q.prepare(QStringLiteral(
            "INSERT INTO Klokk (JobID, JobName, KlokkInTime, KlokkOutTime) VALUES (?, ?, ?, ?)"));
        // Four stretches a working day, going back from the newest.
        QDateTime in = newest.addSecs(-qint64(count) * 6 * 3600);
        // Records start six hours apart and last two, the last one starting six hours before
        // newest. The count is widened to 64 bits above because 100,000 * 21,600 seconds is
        // 2,160,000,000, more than a 32-bit int holds.
        for (int i = 0; i < count; ++i) {
            const QDateTime out = in.addSecs(2 * 3600);
            q.addBindValue(QStringLiteral("P%1").arg(i % 200));
            q.addBindValue(QStringLiteral("Job number %1").arg(i % 200));
            q.addBindValue(db::toStoredDateTime(in));
            q.addBindValue(db::toStoredDateTime(out));
            if (!q.exec())
                return false;
            in = in.addSecs(6 * 3600);
        }
        q.exec(QStringLiteral("COMMIT"));
        sql.close();
    }
    // The block above has ended, so no query or connection object still uses the name being
    // removed.
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // With seven runs this is index 3, the true middle, so one slow start, such as the first, does
    // not shift the figure.
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = 7;

    TestProgramDir dir;
    dir.platform().clock = QDateTime::currentDateTime();
    dir.copyTemplate(QStringLiteral("blank.mdb"), QStringLiteral("TESTER.mdb"));
    if (!fillRecords(dir.file(QStringLiteral("TESTER.mdb")), records, dir.platform().clock.addSecs(-3600))) {
        std::fprintf(stderr, "cannot fill the record database\n");
        return 1;
    }

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        if (Main(dir.session) != 0) {
            std::fprintf(stderr, "start-up failed: %s\n",
                         qPrintable(dir.platform().messages.join(QLatin1Char('\n'))));
            return 1;
        }
        // Handled inside the timed span, so the work queued by showing the window counts as part
        // of the start.
        QApplication::processEvents();
        times.push_back(t.nsecsElapsed() / 1e6);
        if (!MainWindow() || !MainWindow()->widget()->isVisible()) {
            std::fprintf(stderr, "the main window is not shown\n");
            return 1;
        }
        // The window goes before the databases are closed, and both before the globals are reset.
        ReleaseMainWindow();
        CloseDatabases();
        // AppDir is kept across ResetGlobals and put back, so the next run starts with the same
        // program directory.
        const QString appDir = AppDir;
        ResetGlobals();
        StartAfresh(dir.session);
        AppDir = appDir;
    }
    std::printf("start-up with %d records: median %.1f ms (min %.1f, max %.1f, %d runs)\n", records,
                median(times), *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), runs);
    return 0;
}
