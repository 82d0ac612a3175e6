// How long the storage layer takes to open a large table: a Klokk table (of the record template)
// with 100,000 records is opened as a table, in index order, through the OneWeek view, and sought in.
#include "storage/database.h"
#include "storage/datetimes.h"
#include "storage/recordset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Measures the storage layer alone, without windows, on a temporary copy of the record template
// holding this many rows. main inserts the rows, then times one operation after another and prints
// the best run of each. The steps depend on their order: the first opens the table that the later
// ones share, and the second sets the index by which the seeks look up their times.
constexpr int Rows = 100000;

// Returns the fastest run, the one least disturbed by other work on the machine. At least one run
// is needed, since the minimum of an empty list cannot be read.
double bestOf(int runs, const std::function<void()>& step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return *std::min_element(times.begin(), times.end());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    QFile::copy(QStringLiteral(KLOKK_PROGRAM_DIR "/blank.mdb"), path);
    // A copied file takes over the permissions of its source, so a read-only template would
    // otherwise give a database that cannot be filled.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    auto database = db::Database::open(path, db::OpenMode::Exclusive);
    if (!database) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    // Whole-number division gives 4,166 days back. With a row each hour, the last one starts
    // 99,999 hours later, 15 hours past the present.
    const QDateTime start = QDateTime::currentDateTime().addDays(-Rows / 24);
    database->execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < Rows; ++i) {
        const QDateTime in = start.addSecs(qint64(i) * 3600);
        database->execute(
            QStringLiteral(
                "INSERT INTO Klokk (JobID, JobName, KlokkInTime, KlokkOutTime) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("K-%1").arg(i % 500), QStringLiteral("Job number %1").arg(i % 500), in,
             in.addSecs(1800)});
    }
    database->execute(QStringLiteral("COMMIT"));

    std::unique_ptr<db::Recordset> table;
    // Assigning the new recordset destroys the previous one, so from the second run on that cost
    // is timed too.
    const double open = bestOf(5, [&] { table = database->openTable(QStringLiteral("Klokk")); });
    const double indexed = bestOf(5, [&] { table->setIndex(QStringLiteral("KlokkInTime")); });
    const double requery = bestOf(5, [&] { table->requery(); });
    int found = 0;
    // Keys lie 997 hours apart, the last at 99 * 997 = 98,703 hours, still within the table.
    // Dividing by 100 gives the time of one seek, while found adds up over all five runs and can
    // reach 500.
    const double seek = bestOf(5,
                               [&] {
                                   for (int i = 0; i < 100; ++i)
                                       found += table->seek(start.addSecs(qint64(i) * 997 * 3600)) ? 1 : 0;
                               }) /
                        100;
    // The summed length is tested so that the reads have a use and cannot be dropped; it is never
    // negative.
    const double screen = bestOf(5, [&] {
        table->requery();
        qsizetype length = 0;
        for (int r = 0; r < 30; ++r)
            length += table->valueAt(r, 1).toString().size();
        if (length < 0)
            std::printf("?");
    });
    const double walk = bestOf(5, [&] {
        table->requery();
        qsizetype length = 0;
        for (table->moveFirst(); !table->eof(); table->moveNext())
            length += table->value(QStringLiteral("JobName"))->toString().size();
        if (length < 0)
            std::printf("?");
    });
    // There is no requery here, so only reading and converting are timed. The remainder keeps each
    // term below 7.
    const double dates = bestOf(3, [&] {
        qint64 sum = 0;
        for (int r = 0; r < table->recordCount(); ++r)
            sum += table->valueAt(r, 3).toDateTime().toSecsSinceEpoch() % 7;
        if (sum < 0)
            std::printf("?");
    });
    std::unique_ptr<db::Recordset> week;
    const double view = bestOf(5, [&] { week = database->openTable(QStringLiteral("OneWeek")); });

    std::printf("rows: %d\n", table->recordCount());
    std::printf("open table:               %8.2f ms\n", open);
    std::printf("open in index order:      %8.2f ms\n", indexed);
    std::printf("requery:                  %8.2f ms\n", requery);
    std::printf("seek (one, index):        %8.4f ms (%d found)\n", seek, found);
    std::printf("requery, read 30 rows:    %8.2f ms\n", screen);
    std::printf("requery, walk every row:  %8.2f ms\n", walk);
    std::printf("every KlokkInTime as a local QDateTime: %8.2f ms\n", dates);
    // Without a recordset for the view, the row count is printed as -1.
    std::printf("open OneWeek (%4d rows):  %8.2f ms\n", week ? week->recordCount() : -1, view);
    return 0;
}
