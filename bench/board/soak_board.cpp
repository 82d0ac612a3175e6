// The board's soak: many programs poll one shared company database every few seconds, a file on sshfs
// (from a loopback sshd) or a database on a private PostgreSQL server of this machine, sending numbered
// messages to each other, changing their states and status texts.
// At the end every message queued must have been received exactly once or still wait (in a queue or
// an inbox); no state or status write may be left undone. Not part of make test or make bench.
// Run: build/bench/board/soak_board [programs=50] [seconds=600] [interval ms=2000] [drain seconds=60]
//      [sshfs|server]
#include "sshfsmount.h"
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
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Two digits is a minimum width: 7 gives P07 and 100 gives P100. The name serves as the key in
// Users, as the inbox table's name and as the program's argument.
QString UserAt(int i)
{
    return QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
}

// The query has to name its column V. A null value becomes an empty string, and a query that fails
// gives an empty list, the same as a table without rows.
QStringList Column(db::Database& database, const QString& sql)
{
    QStringList values;
    auto rows = database.openQuery(sql);
    for (bool more = rows && rows->moveFirst(); more && !rows->eof(); more = rows->moveNext())
        values << rows->value(QStringLiteral("V")).value_or(QVariant()).toString();
    return values;
}

// Returns everything after the first " - ", so "Mon 09:00 - x" gives "x". Later separators stay
// part of the id, and a line without one gives an empty string.
QString IdOf(const QString& line)
{
    return line.section(QStringLiteral(" - "), 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int programs = argc > 1 ? atoi(argv[1]) : 50;
    const int seconds = argc > 2 ? atoi(argv[2]) : 600;
    const int interval = argc > 3 ? atoi(argv[3]) : 2000;
    const int drain = argc > 4 ? atoi(argv[4]) : 60;
    // Any other word, or none, selects the file over sshfs.
    const bool onServer = argc > 5 && QLatin1String(argv[5]) == QLatin1String("server");
    std::printf(
        "soak: %d programs polling every %d ms for %d s (the last %d s without new messages), on %s\n",
        programs, interval, seconds, drain, onServer ? "a PostgreSQL server" : "a file over sshfs");
    std::fflush(stdout);

    const QString build = TestProgramDir::buildProgramDir();
    // Both are declared here, though only one is started, so that the chosen one lasts until the
    // company database has been read for the last time.
    SshfsMount mount;
    TestServer::PrivateServer server;
    QString error;
    QString companyPath;
    if (onServer) {
        if (!server.start(&error)) {
            std::printf("cannot start the server: %s\n", qPrintable(error));
            return 1;
        }
        companyPath = TestServer::newDatabase();
    } else {
        if (!SshfsMount::fuseAvailable()) {
            std::printf("FUSE is not available here\n");
            return 1;
        }
        if (!mount.start(&error)) {
            std::printf("cannot mount: %s\n", qPrintable(error));
            return 1;
        }
        companyPath = mount.mountPoint() + QStringLiteral("/Jobs.mdb");
        QFile::copy(build + QStringLiteral("/Blank Jobs.mdb"), companyPath);
    }
    QStringList users;
    {
        // The block closes this connection before the first program starts. The database is opened
        // again for the final count.
        auto company = db::Database::open(companyPath, db::OpenMode::Shared);
        db::FieldDef from{QStringLiteral("From"), db::FieldType::Text, 20, true, false};
        db::FieldDef message{QStringLiteral("Message"), db::FieldType::Text, 90, true, false};
        for (int i = 1; i <= programs; ++i) {
            users << UserAt(i);
            // Everybody starts with State 1, the value that the count at the end takes as marked
            // off.
            company->execute(QStringLiteral("INSERT INTO \"Users\" (\"User\", \"State\") VALUES (?, 1)"),
                             {UserAt(i)});
            company->createTable(UserAt(i), {from, message});
        }
    }

    // The folders are kept until the end of main because the reports and local queues in them are
    // read after the programs have finished.
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    std::vector<std::unique_ptr<QProcess>> peers;
    for (int i = 0; i < programs; ++i) {
        folders.push_back(std::make_unique<QTemporaryDir>());
        const QString folder = folders.back()->path();
        QFile::copy(build + QStringLiteral("/blank Klokk.mdb"), folder + QStringLiteral("/Klokk.mdb"));
        auto peer = std::make_unique<QProcess>();
        peer->setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList arguments{folder,
                              users[i],
                              companyPath,
                              QString::number(seconds),
                              QString::number(interval),
                              QString::number(drain)};
        // The user names follow the six fixed arguments. Their number varies with the number of
        // programs, so they have to come last.
        peer->start(QStringLiteral(KLOKK_SOAK_PEER), arguments + users);
        peers.push_back(std::move(peer));
    }
    QElapsedTimer elapsed;
    elapsed.start();
    int crashed = 0;
    for (auto& peer : peers) {
        // The programs share one deadline, 120 s beyond the run's length: 720 s for a run of 600.
        // The remaining time is held at 0 or more because waitForFinished takes -1 to mean no
        // limit at all.
        if (!peer->waitForFinished(std::max(0, int(qint64(seconds + 120) * 1000 - elapsed.elapsed()))) ||
            peer->exitStatus() != QProcess::NormalExit || peer->exitCode() != 0) {
            ++crashed;
            peer->kill();
            // Gives a killed program time to be gone before its files are read below.
            peer->waitForFinished(5000);
        }
    }

    // What every program reported, and what still waits in the queues and inboxes.
    QHash<QString, int> received;
    QStringList queued;
    QHash<QString, qint64> totals;
    QStringList waiting;
    for (int i = 0; i < programs; ++i) {
        QFile report(folders[i]->path() + QStringLiteral("/report.txt"));
        // A program without a report counts as crashed, which already fails the soak. Its local
        // queue is passed over as well.
        if (!report.open(QIODevice::ReadOnly | QIODevice::Text)) {
            ++crashed;
            continue;
        }
        QTextStream in(&report);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            const QString key = line.section(QLatin1Char(' '), 0, 0);
            const QString value = line.section(QLatin1Char(' '), 1);
            if (key == QLatin1String("queued"))
                queued << value;
            else if (key == QLatin1String("got"))
                ++received[value];
            else if (key == QLatin1String("longestPollMs"))
                totals[key] = std::max(totals.value(key), qint64(value.toDouble()));
            else
                totals[key] += value.toLongLong();
        }
        // Messages still in a program's own queue have not reached an inbox, so they are collected
        // as waiting together with those in the inboxes read below.
        auto local =
            db::Database::open(folders[i]->path() + QStringLiteral("/Klokk.mdb"), db::OpenMode::Shared);
        if (local) {
            for (const QString& line :
                 Column(*local, QStringLiteral("SELECT \"Message\" AS \"V\" FROM \"MessageBuffer\"")))
                waiting << IdOf(line);
        }
    }
    auto company = db::Database::open(companyPath, db::OpenMode::Shared);
    int stillIn = 0;
    int stillOff = 0;
    for (const QString& user : std::as_const(users)) {
        for (const QString& line :
             Column(*company,
                    QStringLiteral("SELECT \"Message\" AS \"V\" FROM %1").arg(db::quoteIdentifier(user))))
            waiting << IdOf(line);
    }
    // Only State 1 counts as off. A null state is read as 0 and so falls among those still in,
    // which fails the soak.
    for (const QString& state :
         Column(*company, QStringLiteral("SELECT \"State\" AS \"V\" FROM \"Users\""))) {
        if (state.toInt() == 1)
            ++stillOff;
        else
            ++stillIn;
    }

    int lost = 0;
    int twice = 0;
    for (const QString& id : std::as_const(queued)) {
        // Receipts and waiting copies are added together, and the sum must be exactly 1. A message
        // received once whose row is still in an inbox gives 2 and counts as twice, so a receipt
        // has to have removed the row.
        const int times = received.value(id) + int(waiting.count(id));
        if (times == 0)
            ++lost;
        else if (times > 1)
            ++twice;
    }
    // The opposite check: an id that was received although no program reported queuing it, for
    // instance because its text was damaged on the way.
    int unknown = 0;
    for (auto it = received.constBegin(); it != received.constEnd(); ++it) {
        if (!queued.contains(it.key()))
            ++unknown;
    }

    std::printf("programs that failed or crashed: %d\n", crashed);
    std::printf(
        "polls: %lld, skipped (file could not be read): %lld, of them locked: %lld, longest poll: %lld ms\n",
        totals.value(QStringLiteral("polls")), totals.value(QStringLiteral("skipped")),
        totals.value(QStringLiteral("lockedPolls")), totals.value(QStringLiteral("longestPollMs")));
    std::printf(
        "state and status writes that failed and were tried again: %lld (locked: %lld), left undone: %lld\n",
        totals.value(QStringLiteral("failedWrites")), totals.value(QStringLiteral("lockedWrites")),
        totals.value(QStringLiteral("unwrittenAtEnd")));
    // The number received is that of different ids, so a message received twice adds one here and
    // shows under "received twice".
    std::printf("messages queued: %lld, received: %d, still waiting: %lld, lost: %d, received twice: %d, "
                "received but never queued: %d, could not be queued: %lld\n",
                qint64(queued.size()), int(received.size()), qint64(waiting.size()), lost, twice, unknown,
                totals.value(QStringLiteral("failedQueue")));
    std::printf("users marked off at the end: %d of %d\n", stillOff, stillOff + stillIn);
    // Skipped polls, writes that succeeded on a later try and messages still waiting are allowed.
    // A state or status write left undone at the end is not, nor is a user not marked off.
    const bool ok = crashed == 0 && lost == 0 && twice == 0 && unknown == 0 &&
                    totals.value(QStringLiteral("unwrittenAtEnd")) == 0 && stillIn == 0;
    std::printf("%s\n", ok ? "PASSED" : "FAILED");
    return ok ? 0 : 1;
}
