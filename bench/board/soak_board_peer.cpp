// One polling program of the soak: the board's own code (PresenceBoard, as the main window calls it)
// over its own local database and the shared company file. Every interval it polls, acknowledges every
// message on show (as a click would), now and then queues a numbered message to a random colleague,
// changes its state and its status text. It stops queueing drainSeconds before the end.
// Usage: soak_board_peer <folder> <initials> <company file> <seconds> <interval ms> <drain seconds>
// <users...> At the end it writes <folder>/report.txt: "queued ID", "got ID", and counts.
#include "testenv.h"

#include "company/message.h"
#include "company/presenceboard.h"
#include "startup/globals.h"
#include "storage/database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

struct Counts
{
    int polls = 0;
    int skipped = 0;
    int lockedPolls = 0;
    int failedWrites = 0; ///< state or status writes that failed (tried again at the next poll)
    int lockedWrites = 0;
    int unwrittenAtEnd = 0; ///< writes still not done when the program ended
    int failedQueue = 0;
    double longestPollMs = 0;
};

bool IsLocked(const QString& error)
{
    return error.contains(QLatin1String("locked"), Qt::CaseInsensitive) ||
           error.contains(QLatin1String("busy"), Qt::CaseInsensitive);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 8) {
        std::fprintf(stderr,
                     "usage: soak_board_peer folder initials company seconds interval drain users...\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString me = QString::fromLocal8Bit(argv[2]);
    const QString companyPath = QString::fromLocal8Bit(argv[3]);
    const int seconds = atoi(argv[4]);
    const int interval = atoi(argv[5]);
    const int drain = atoi(argv[6]);
    QStringList others;
    for (int i = 7; i < argc; ++i) {
        const QString user = QString::fromLocal8Bit(argv[i]);
        if (user != me)
            others << user;
    }

    LocalDbPath = FormDbPath = folder + QStringLiteral("/Klokk.mdb");
    LocalDb = db::Database::open(LocalDbPath, db::OpenMode::Exclusive);
    auto company = db::Database::open(companyPath, db::OpenMode::Shared);
    if (!LocalDb || !company) {
        std::fprintf(stderr, "%s: cannot open the files\n", qPrintable(me));
        return 1;
    }

    PresenceBoard board(me);
    Counts counts;
    QStringList queued;
    QStringList got;
    int sequence = 0;
    std::optional<Presence> unwrittenPresence;
    std::optional<QString> unwrittenComment;
    QRandomGenerator random(quint32(qHash(me)));
    QElapsedTimer clock;
    clock.start();

    auto writePresence = [&](Presence presence) {
        QString error;
        if (board.setPresence(*company, presence, &error)) {
            unwrittenPresence.reset();
            return;
        }
        ++counts.failedWrites;
        if (IsLocked(error))
            ++counts.lockedWrites;
        unwrittenPresence = presence;
    };
    auto writeComment = [&](const QString& text) {
        QString error;
        if (board.setComment(*company, me, text, &error)) {
            unwrittenComment.reset();
            return;
        }
        ++counts.failedWrites;
        if (IsLocked(error))
            ++counts.lockedWrites;
        unwrittenComment = text;
    };

    QTimer timer;
    timer.setInterval(interval);
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
        if (clock.elapsed() >= qint64(seconds) * 1000) {
            timer.stop();
            app.quit();
            return;
        }
        // As the main window does: a write that failed is tried again before the poll.
        if (unwrittenPresence)
            writePresence(*unwrittenPresence);
        if (unwrittenComment)
            writeComment(*unwrittenComment);

        QElapsedTimer t;
        t.start();
        const BoardPoll poll = board.poll(*company, LocalDb.get());
        counts.longestPollMs = std::max(counts.longestPollMs, t.nsecsElapsed() / 1e6);
        ++counts.polls;
        if (!poll.read) {
            ++counts.skipped;
            if (IsLocked(poll.error))
                ++counts.lockedPolls;
            return;
        }
        for (const BoardUser& user : poll.users) {
            if (!user.messageShown)
                continue;
            got << user.message.section(QStringLiteral(" - "), 1);
            board.acknowledge(*company, user.user);
        }
        const bool sending = clock.elapsed() < qint64(seconds - drain) * 1000;
        if (sending && !others.isEmpty() && random.bounded(3) == 0) {
            const QString to = others[int(random.bounded(quint32(others.size())))];
            const QString id = QStringLiteral("%1:%2>%3").arg(me).arg(++sequence).arg(to);
            if (LocalDb->execute(
                    QStringLiteral("INSERT INTO \"MessageBuffer\" (\"To\", \"Message\") VALUES (?, ?)"),
                    {to, MessageLine(QDateTime::currentDateTime(), id)}))
                queued << id;
            else
                ++counts.failedQueue;
        }
        if (random.bounded(5) == 0)
            writePresence(random.bounded(2) ? Presence::In : Presence::Out);
        if (random.bounded(7) == 0)
            writeComment(QStringLiteral("Status %1 of %2").arg(counts.polls).arg(me));
    });
    // Not all at once, as people start their programs at different moments.
    QTimer::singleShot(int(random.bounded(quint32(interval))), &timer, [&] {
        writePresence(Presence::Out);
        timer.start();
    });
    app.exec();

    writePresence(Presence::Off);
    counts.unwrittenAtEnd = (unwrittenPresence ? 1 : 0) + (unwrittenComment ? 1 : 0);

    company.reset();
    LocalDb.reset();

    QFile report(folder + QStringLiteral("/report.txt"));
    if (!report.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream out(&report);
    for (const QString& id : std::as_const(queued))
        out << "queued " << id << '\n';
    for (const QString& id : std::as_const(got))
        out << "got " << id << '\n';
    out << "polls " << counts.polls << '\n'
        << "skipped " << counts.skipped << '\n'
        << "lockedPolls " << counts.lockedPolls << '\n'
        << "failedWrites " << counts.failedWrites << '\n'
        << "lockedWrites " << counts.lockedWrites << '\n'
        << "unwrittenAtEnd " << counts.unwrittenAtEnd << '\n'
        << "failedQueue " << counts.failedQueue << '\n'
        << "longestPollMs " << counts.longestPollMs << '\n';
    return 0;
}
