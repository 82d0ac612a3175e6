// A company of many board clients (load_board_peer, several per process) on one private PostgreSQL server
// of this machine (tools/pgserver.sh), straight and through PgBouncer in session pooling
// (tools/pgbouncer.sh), at the default poll interval with state changes, status texts and messages.
// Reports poll latency (median, p99, max), how late a status text and a message showed on the other
// boards, the server's CPU share, the connections it held, and messages sent, received, lost and doubled.
// Not part of make test or make bench: one run takes twice the given time and a little more.
// Run: build/bench/board/load_board [clients=500] [seconds=600] [per process=25] [writes per second=1]
//      [direct|pgbouncer|both=both]
#include "testenv.h"
#include "testserver.h"

#include "storage/database.h"
#include "storage/recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kPollMs = 15000; // the program's default poll interval
// The clients stop writing this long before the end but go on polling. At 15 s per poll that
// leaves three intervals in which the last messages and status texts can still be seen.
constexpr int kDrainSeconds = 45;

// load_board_peer builds its names in the same way, and the two must agree because the names are
// also inbox tables and local file names. Three digits is a minimum width: 26 gives U026 and 1000
// gives U1000.
QString UserAt(int i)
{
    return QStringLiteral("U%1").arg(i, 3, 10, QLatin1Char('0'));
}

template <typename T> T Quantile(std::vector<T>& values, double q)
{
    if (values.empty())
        return T();
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(q * double(values.size())))];
}

// CPU time (in clock ticks) of the server's processes: the postmaster and every process under it.
qint64 ServerTicks(const QString& dataDir)
{
    QFile pidFile(dataDir + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return -1;
    // PostgreSQL keeps the postmaster's process id on the first line of this file. Its backends
    // are its direct children, so comparing parent ids below is enough to find them.
    const int postmaster = pidFile.readLine().trimmed().toInt();
    qint64 ticks = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Entries that are no process, such as /proc/sys, have no stat file, and a process may end
        // between the listing and this open. Both are passed over.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The command name stands in parentheses and may itself hold spaces or a closing
        // parenthesis, so the split starts after the last one. Field N of the line is then at
        // index N - 3: the parent id (4) at 1, utime (14) at 11 and stime (15) at 12.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // After the command: state, ppid, ..., utime (14th field of the line) and stime (15th).
        if (fields.size() > 12 && (entry.toInt() == postmaster || fields[1].toInt() == postmaster))
            ticks += fields[11].toLongLong() + fields[12].toLongLong();
    }
    return ticks;
}

QString ReadFirstLine(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readLine()).trimmed() : QString();
}

// The query has to name its result column N. The answer is -1 when the query fails or the value is
// missing, which keeps a failure apart from a true count of 0.
int Count(db::Database& database, const QString& sql)
{
    auto rows = database.openQuery(sql);
    return rows ? rows->value(QStringLiteral("N")).value_or(QVariant(-1)).toInt() : -1;
}

// One run: the company made on the server, the clients started against url, their reports read.
bool Run(const QString& how, const QString& serverUrl, const QString& url, const QString& dataDir,
         int clients, int seconds, int perProcess, double writesPerSecond)
{
    std::printf("== %d clients (%d per process), %s, %d s, poll every %d ms, %.2f writes/s\n", clients,
                perProcess, qPrintable(how), seconds, kPollMs, writesPerSecond);
    std::fflush(stdout);
    // This connection goes straight to the server even when the clients go through PgBouncer.
    // Setting up, counting connections and reading the inboxes at the end therefore do not pass
    // through the pooler.
    auto admin = db::Database::open(serverUrl, db::OpenMode::Shared);
    if (!admin) {
        std::printf("cannot open the company database\n");
        return false;
    }
    {
        db::FieldDef from{QStringLiteral("From"), db::FieldType::Text, 20, true, false};
        db::FieldDef message{QStringLiteral("Message"), db::FieldType::Text, 90, true, false};
        for (int i = 1; i <= clients; ++i) {
            admin->execute(QStringLiteral("INSERT INTO \"Users\" (\"User\", \"State\") VALUES (?, 1)"),
                           {UserAt(i)});
            // Each user's inbox is a table bearing the user's name. They must all exist before the
            // first peer starts, because any client may be sent a message.
            admin->createTable(UserAt(i), {from, message});
        }
    }
    QTemporaryDir folder;
    std::vector<std::unique_ptr<QProcess>> peers;
    for (int first = 1; first <= clients; first += perProcess) {
        // The last process takes what is left. With 60 clients at 25 per process, the processes
        // start at 1, 26 and 51 and hold 25, 25 and 10 clients.
        const int count = std::min(perProcess, clients - first + 1);
        // The subfolder is named after the first client in it. The loops that read the reports and
        // queues later find it by stepping through the same numbers.
        const QString dir = folder.filePath(QString::number(first));
        QDir().mkpath(dir);
        auto peer = std::make_unique<QProcess>();
        // Only the error output is passed on. Standard output stays with this process, which waits
        // for the "ready" line on it.
        peer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The peer reads its arguments by position, so this order has to match its argv[1] to
        // argv[9].
        peer->start(QStringLiteral(KLOKK_LOAD_PEER),
                    {dir, url, QString::number(seconds), QString::number(first), QString::number(count),
                     QString::number(clients), QString::number(writesPerSecond),
                     QString::number(kDrainSeconds), QString::number(kPollMs)});
        peers.push_back(std::move(peer));
    }
    int ready = 0;
    // A peer prints "ready" once all its clients have opened their databases. Each process gets up
    // to 120 s; one that stays silent lowers the printed count but does not stop the run.
    for (auto& peer : peers)
        ready += peer->waitForReadyRead(120000) && peer->readLine().startsWith("ready") ? 1 : 0;
    QElapsedTimer wall;
    wall.start();
    const qint64 ticksAtStart = ServerTicks(dataDir);
    // The CPU share is taken over the time with writes; the connections held halfway through it.
    const qint64 writingMs = qint64(seconds - kDrainSeconds) * 1000;
    // For a run of 600 s, writing lasts 555,000 ms and the first sleep ends at 277,500 ms. msleep
    // takes an unsigned value, so a negative remainder must be raised to 0 or it would become an
    // enormous wait.
    QThread::msleep(std::max<qint64>(0, writingMs / 2 - wall.elapsed()));
    // The query leaves out its own backend, so the admin connection is not counted among those
    // held.
    const int held =
        Count(*admin, QStringLiteral("SELECT count(*) AS \"N\" FROM pg_stat_activity WHERE "
                                     "datname = current_database() AND pid <> pg_backend_pid()"));
    QThread::msleep(std::max<qint64>(0, writingMs - wall.elapsed()));
    const qint64 ticksAtEnd = ServerTicks(dataDir);
    // The kernel counts in ticks, and sysconf tells how many make a second. At 100 per second,
    // 5,550 ticks are 55.5 s of CPU time, which over 555 s of wall time is 10 % of one core.
    const double busySeconds = double(ticksAtEnd - ticksAtStart) / double(sysconf(_SC_CLK_TCK));
    const double wallSeconds = wall.elapsed() / 1000.0;

    int failed = 0;
    for (auto& peer : peers) {
        // All peers share one deadline, 180 s beyond the run's length counted from the start of
        // wall, and each gets at least one second. A peer that overruns, crashes or returns
        // nonzero is counted and killed, so the databases are read only after the peers have
        // ended.
        if (!peer->waitForFinished(std::max(1000, int(qint64(seconds + 180) * 1000 - wall.elapsed()))) ||
            peer->exitStatus() != QProcess::NormalExit || peer->exitCode() != 0) {
            ++failed;
            peer->kill();
            peer->waitForFinished(5000);
        }
    }

    std::vector<double> polls;
    std::vector<qint64> seen;
    std::vector<qint64> late;
    QHash<QString, int> received;
    QStringList sent;
    qint64 skipped = 0, toldPolls = 0, failedWrites = 0;
    for (int first = 1; first <= clients; first += perProcess) {
        QFile report(folder.filePath(QString::number(first)) + QStringLiteral("/report.txt"));
        if (!report.open(QIODevice::ReadOnly | QIODevice::Text)) {
            ++failed;
            continue;
        }
        QTextStream in(&report);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            // A report line is a key, one space and a value. Times are pooled over all processes,
            // the three counters are added up, and "got" is counted per message id so that a
            // second receipt shows.
            const QString key = line.section(QLatin1Char(' '), 0, 0);
            const QString value = line.section(QLatin1Char(' '), 1);
            if (key == QLatin1String("poll"))
                polls.push_back(value.toDouble());
            else if (key == QLatin1String("seen"))
                seen.push_back(value.toLongLong());
            else if (key == QLatin1String("late"))
                late.push_back(value.toLongLong());
            else if (key == QLatin1String("sent"))
                sent << value;
            else if (key == QLatin1String("got"))
                ++received[value];
            else if (key == QLatin1String("skipped"))
                skipped += value.toLongLong();
            else if (key == QLatin1String("toldPolls"))
                toldPolls += value.toLongLong();
            else if (key == QLatin1String("failedWrites"))
                failedWrites += value.toLongLong();
        }
    }
    // A message neither received nor still waiting in an inbox or a queue is lost.
    QSet<QString> waiting;
    for (int i = 1; i <= clients; ++i) {
        auto rows = admin->openQuery(
            QStringLiteral("SELECT \"Message\" FROM %1").arg(db::quoteIdentifier(UserAt(i))));
        // A stored message is the id, an @ and the moment of writing, such as U001:1>U002@
        // followed by milliseconds. The part before the @ is the id as the peers report it under
        // "sent" and "got".
        for (bool more = rows && rows->moveFirst(); more && !rows->eof(); more = rows->moveNext())
            waiting
                << rows->value(QStringLiteral("Message")).value_or(QVariant()).toString().section(u'@', 0, 0);
    }
    for (int first = 1; first <= clients; first += perProcess) {
        for (int i = first; i < std::min(first + perProcess, clients + 1); ++i) {
            // Each client keeps its own queue file in its process's subfolder. The peers open
            // these files exclusively, which is one reason to read them only after the peers have
            // finished.
            auto local = db::Database::open(folder.filePath(QString::number(first)) +
                                                QStringLiteral("/%1.mdb").arg(UserAt(i)),
                                            db::OpenMode::Shared);
            auto rows = local ? local->openQuery(QStringLiteral("SELECT \"Message\" FROM \"MessageBuffer\""))
                              : nullptr;
            for (bool more = rows && rows->moveFirst(); more && !rows->eof(); more = rows->moveNext())
                waiting << rows->value(QStringLiteral("Message"))
                               .value_or(QVariant())
                               .toString()
                               .section(u'@', 0, 0);
        }
    }
    int lost = 0, doubled = 0, stillWaiting = 0;
    // Each sent message falls into at most one of the three counts. Received twice is doubled;
    // never received is either still waiting or lost. One received once counts as fine even if its
    // row is still in the inbox.
    for (const QString& id : std::as_const(sent)) {
        const int times = received.value(id);
        if (times > 1)
            ++doubled;
        if (times == 0 && waiting.contains(id))
            ++stillWaiting;
        else if (times == 0)
            ++lost;
    }
    // Counts receipts, not messages, so 100 messages with one of them shown twice give 101 here.
    int receivedTotal = 0;
    for (const int times : std::as_const(received))
        receivedTotal += times;

    std::printf("  clients ready %d of %zu processes, processes failed %d\n", ready, peers.size(), failed);
    // The quantiles are worked out before the printing because they also sort the vectors.
    // Arguments of one call have no fixed order of evaluation, so calling Quantile inside printf
    // could let back() be read from an unsorted vector.
    const double pollMedian = Quantile(polls, 0.5), pollP99 = Quantile(polls, 0.99);
    const qint64 seenMedian = Quantile(seen, 0.5), seenP99 = Quantile(seen, 0.99);
    const qint64 lateMedian = Quantile(late, 0.5), lateP99 = Quantile(late, 0.99);
    std::printf("  polls %zu (%lld on a notice, %lld skipped)   median %.2f ms   p99 %.2f ms   max %.2f ms\n",
                polls.size(), toldPolls, skipped, pollMedian, pollP99, polls.empty() ? 0.0 : polls.back());
    std::printf(
        "  status text on the other boards after   median %lld ms   p99 %lld ms   max %lld ms (%zu seen)\n",
        seenMedian, seenP99, seen.empty() ? 0LL : seen.back(), seen.size());
    std::printf(
        "  message shown after                     median %lld ms   p99 %lld ms   max %lld ms (%zu)\n",
        lateMedian, lateP99, late.empty() ? 0LL : late.back(), late.size());
    std::printf("  server CPU %.1f s in %.0f s: %.1f %% of one core, %.1f %% of the machine's %d\n",
                busySeconds, wallSeconds, 100.0 * busySeconds / wallSeconds,
                100.0 * busySeconds / wallSeconds / double(sysconf(_SC_NPROCESSORS_ONLN)),
                int(sysconf(_SC_NPROCESSORS_ONLN)));
    std::printf("  connections held by the server for the company halfway: %d\n", held);
    std::printf(
        "  messages sent %lld, received %d, still waiting %d, lost %d, doubled %d; failed writes %lld\n",
        qint64(sent.size()), receivedTotal, stillWaiting, lost, doubled, failedWrites);
    std::fflush(stdout);
    // Skipped polls, failed writes and messages still waiting are reported but do not fail the
    // run.
    return failed == 0 && lost == 0 && doubled == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int clients = argc > 1 ? atoi(argv[1]) : 500;
    const int seconds = argc > 2 ? atoi(argv[2]) : 600;
    const int perProcess = argc > 3 ? atoi(argv[3]) : 25;
    const double writesPerSecond = argc > 4 ? atof(argv[4]) : 1.0;
    const QString modes = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QStringLiteral("both");
    // A sender needs somebody else to write to, hence two clients. The run must be longer than the
    // drain or no time for writing would be left, and with perProcess below 1 the loops that step
    // by it would not advance.
    if (clients < 2 || seconds <= kDrainSeconds || perProcess < 1) {
        std::fprintf(stderr,
                     "usage: load_board [clients>1] [seconds>%d] [per process] [writes/s] "
                     "[direct|pgbouncer|both]\n",
                     kDrainSeconds);
        return 2;
    }
    bool ok = true;
    for (const QString& how : {QStringLiteral("direct"), QStringLiteral("pgbouncer")}) {
        if (modes != QLatin1String("both") && modes != how)
            continue;
        // Set before the server starts, with room for 100 connections beyond one for each client:
        // 500 clients give 600.
        qputenv("KLOKK_PG_MAX_CONNECTIONS", QByteArray::number(clients + 100));
        // Each mode gets a new server and a new database, so neither run starts with the other's
        // rows.
        TestServer::PrivateServer server;
        QString error;
        if (!server.start(&error)) {
            std::printf("cannot start the server: %s\n", qPrintable(error));
            return 1;
        }
        const QString company = TestServer::newDatabase();
        const QString stateDir = qEnvironmentVariable("KLOKK_TEST_SERVER_DIR");
        const QString dataDir =
            ReadFirstLine(stateDir + QStringLiteral("/cluster")) + QStringLiteral("/data");
        // PgBouncer passes no "options": the program's lock and statement limits are set on the database.
        const QString name = QUrl(company).path().mid(1);
        // Such a setting applies only to sessions opened later, so both are made before Run opens
        // a connection. The values are milliseconds; the lock limit is the shorter one, so a wait
        // for a lock ends with a lock error before the statement limit is reached.
        TestServer::execute(QStringLiteral("ALTER DATABASE %1 SET lock_timeout = 1000").arg(name));
        TestServer::execute(QStringLiteral("ALTER DATABASE %1 SET statement_timeout = 1500").arg(name));
        QString url = company;
        QTemporaryDir bouncer;
        if (how == QLatin1String("pgbouncer")) {
            QProcess script;
            script.setProcessChannelMode(QProcess::MergedChannels);
            script.start(QStringLiteral(KLOKK_PGBOUNCER),
                         {QStringLiteral("start"), bouncer.path(), stateDir});
            if (!script.waitForFinished(60000) || script.exitCode() != 0) {
                std::printf("cannot start PgBouncer: %s\n", script.readAll().constData());
                return 1;
            }
            // The script leaves PgBouncer's address in a file. Only the path, which names the
            // database, is replaced by that of the new company database.
            QUrl through(ReadFirstLine(bouncer.filePath(QStringLiteral("url"))));
            through.setPath(QUrl(company).path());
            url = through.toString();
            // libpq reads its password file's name from this variable, and the peers inherit it.
            // It stays set from here on; the direct run comes first in the list and so does not
            // see it.
            qputenv("PGPASSFILE", QFile::encodeName(bouncer.filePath(QStringLiteral("pgpass"))));
        }
        // Run stands before "&& ok" so that it is carried out even when the earlier mode has
        // failed.
        ok = Run(how, company, url, dataDir, clients, seconds, perProcess, writesPerSecond) && ok;
        // Stopped while the temporary folder still exists, since the script is given that folder
        // to find the instance.
        if (how == QLatin1String("pgbouncer"))
            QProcess::execute(QStringLiteral(KLOKK_PGBOUNCER), {QStringLiteral("stop"), bouncer.path()});
    }
    return ok ? 0 : 1;
}
