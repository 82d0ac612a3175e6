// The program at scale, each start a fresh process as the user's: with 100,000 klokk records and
// 100,000 company jobs (and with empty files beside it), from the process started to the main window
// shown, the resident memory once the program is idle, and the company list's refill per keystroke.
// Run: build/bench/scale/bench_scale [records] [jobs] [runs]
// For a profiler: bench_scale --files DIR RECORDS JOBS makes the files, bench_scale --child DIR 0 starts
// once.
#include "testenv.h"

#include "app/mainsequence.h"
#include "core/session.h"
#include "klokk/klokkwin.h"
#include "storage/database.h"
#include "storage/datetimes.h"
#include "toolkit/listbox.h"
#include "toolkit/textbox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kIdleMs = 1500;

qint64 MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

QString JobId(int i)
{
    return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
}

QString JobName(int i)
{
    static const char* words[] = {"Design", "Packing", "Office",  "Build",
                                  "Review", "Travel",  "Support", "Meeting"};
    return QStringLiteral("%1 %2 for customer %3")
        .arg(QLatin1String(words[i % 8]))
        .arg(i % 97)
        .arg(i * 7919 % 100000);
}

bool Fill(const QString& path, const QString& insertSql, int count,
          const std::function<void(QSqlQuery&, int)>& bind)
{
    auto database = db::Database::open(path, db::OpenMode::Exclusive);
    if (!database)
        return false;
    {
        // The statement goes before the close: a live one would keep the file locked for the runs.
        QSqlDatabase conn = database->connection();
        conn.transaction();
        QSqlQuery insert(conn);
        insert.prepare(insertSql);
        for (int i = 0; i < count; ++i) {
            bind(insert, i);
            if (!insert.exec())
                return false;
        }
        conn.commit();
    }
    database->close();
    return true;
}

// A program directory for the runs at dirPath: the build's templates and icons, the user's record file
// and the company job list filled.
bool MakeFiles(const QString& dirPath, int records, int jobs)
{
    const QDir dir(dirPath);
    const QString build = TestProgramDir::buildProgramDir() + QLatin1Char('/');
    for (const char* name :
         {"blank Klokk.mdb", "blank.mdb", "Blank Jobs.mdb", "In.ico", "Out.ico", "Alert.ico"})
        QFile::copy(build + QLatin1String(name), dir.filePath(QLatin1String(name)));
    QFile::copy(build + QStringLiteral("blank.mdb"), dir.filePath(QStringLiteral("TESTER.mdb")));
    QFile::copy(build + QStringLiteral("Blank Jobs.mdb"), dir.filePath(QStringLiteral("Jobs.mdb")));
    // The program knows its directory by its own executable file there.
    QFile exe(dir.filePath(QStringLiteral("klokk")));
    if (!exe.open(QIODevice::WriteOnly))
        return false;
    exe.close();
    const QDateTime newest = QDateTime::currentDateTime().addSecs(-3600);
    // One stretch of work every 20 minutes back from the newest, each 15 minutes long.
    const bool recordsOk =
        Fill(dir.filePath(QStringLiteral("TESTER.mdb")),
             QStringLiteral("INSERT INTO \"Klokk\" (\"JobID\", \"JobName\", \"KlokkInTime\", "
                            "\"KlokkOutTime\") VALUES (?, ?, ?, ?)"),
             records, [&](QSqlQuery& q, int i) {
                 const int back = records - 1 - i;
                 const QDateTime in = newest.addSecs(-qint64(back) * 1200);
                 q.addBindValue(JobId(back % 300));
                 q.addBindValue(JobName(back % 300));
                 q.addBindValue(db::toStoredDateTime(in));
                 q.addBindValue(db::toStoredDateTime(in.addSecs(900)));
             });
    const bool jobsOk =
        Fill(dir.filePath(QStringLiteral("Jobs.mdb")),
             QStringLiteral("INSERT INTO \"Projects\" (\"JobID\", \"JobName\") VALUES (?, ?)"), jobs,
             [](QSqlQuery& q, int i) {
                 q.addBindValue(JobId(i));
                 q.addBindValue(JobName(i));
             });
    return recordsOk && jobsOk;
}

qint64 ResidentKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Types into the search box as a user does and times each refill of the company list with its repaint.
double RefillMedian(KlokkWin& win)
{
    const QStringList typed = {"p", "pa", "pac", "pack", "1", "12", "123", "zq", "for customer 5", ""};
    std::vector<double> samples;
    QWidget* list = win.JobCombo->widget();
    win.TextUtil->setFocus();
    win.TextUtil_GotFocus();
    QApplication::processEvents();
    for (int round = 0; round < 5; ++round) {
        for (const QString& text : typed) {
            QElapsedTimer t;
            t.start();
            win.TextUtil->setText(text);
            list->repaint();
            samples.push_back(t.nsecsElapsed() / 1e6);
            win.TextUtil->setText(QStringLiteral("#"));
        }
    }
    return Median(samples);
}

// One start of the program in this process, started at startNs; prints "shown-ms idle-KiB [refill-ms]".
int Child(const QString& dirPath, qint64 startNs, bool refill)
{
    int argc = 1;
    char name[] = "klokk";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    auto platform = std::make_unique<ScriptedPlatform>();
    platform->clock = QDateTime::currentDateTime();
    platform->clockReal = true;
    tk::Platform::install(std::move(platform));
    QDir::setCurrent(dirPath);

    // The run of the program; it outlives the main window.
    static Session session;
    if (Main(session) != 0)
        return 1;
    KlokkWin* win = MainWindow();
    if (!win || !win->widget()->isVisible())
        return 1;
    QApplication::processEvents();
    const double shownMs = (MonotonicNs() - startNs) / 1e6;

    // A loop of its own: the application's quit would close the program's databases.
    QEventLoop idle;
    QTimer::singleShot(kIdleMs, &idle, &QEventLoop::quit);
    idle.exec();
    const qint64 rss = ResidentKib();
    if (refill)
        std::printf("%.2f %lld %.3f\n", shownMs, rss, RefillMedian(*win));
    else
        std::printf("%.2f %lld\n", shownMs, rss);
    std::fflush(stdout);
    // The figures are taken; the program's own closing is not what is measured.
    std::_Exit(0);
}

bool Measure(const QString& self, int records, int jobs, int runs)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !MakeFiles(dir.path(), records, jobs)) {
        std::fprintf(stderr, "cannot fill the files\n");
        return false;
    }
    std::vector<double> shown;
    std::vector<double> resident;
    double refill = -1;
    // The first start makes the local database; the runs measured are starts of files that are there.
    for (int run = -1; run < runs; ++run) {
        const bool last = run == runs - 1;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 startNs = MonotonicNs();
        child.start(self, {QStringLiteral("--child"), dir.path(), QString::number(startNs),
                           last ? QStringLiteral("refill") : QString()});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed\n", run);
            return false;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (run < 0)
            continue;
        shown.push_back(figures.value(0).toDouble());
        resident.push_back(figures.value(1).toDouble() / 1024);
        if (last)
            refill = figures.value(2).toDouble();
    }
    std::printf("%6d records, %6d company jobs: start to window shown median %6.1f ms (min %.1f, max %.1f), "
                "idle resident %5.1f MiB, company-list refill per keystroke median %.3f ms (%d runs)\n",
                records, jobs, Median(shown), *std::min_element(shown.begin(), shown.end()),
                *std::max_element(shown.begin(), shown.end()), Median(resident), refill, runs);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && qstrcmp(argv[1], "--child") == 0)
        return Child(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong(),
                     argc > 4 && qstrcmp(argv[4], "refill") == 0);
    QCoreApplication app(argc, argv);
    if (argc >= 5 && qstrcmp(argv[1], "--files") == 0) {
        // Only the files, for a profiler's run of one start: bench_scale --child DIR 0
        QDir().mkpath(QString::fromLocal8Bit(argv[2]));
        return MakeFiles(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4])) ? 0 : 1;
    }
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int jobs = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
    const QString self = QCoreApplication::applicationFilePath();
    if (!Measure(self, 0, 0, runs) || !Measure(self, records, jobs, runs))
        return 1;
    return 0;
}
