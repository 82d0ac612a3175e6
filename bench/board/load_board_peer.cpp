// Several board clients of the company load run in one process, each the board's own code (PresenceBoard,
// as the main window calls it) over a server connection and a local database of its own. Each polls at
// the poll interval, polls at once when the server tells it of a change, acknowledges every message on show
// (as a click would), and now and then changes its state or status text or sends a message; the status
// texts and messages carry the moment they were written, so that a board that sees them can tell how late.
// Writes stop drainSeconds before the end.
// Usage: load_board_peer <folder> <company url> <seconds> <first> <count> <clients> <writes per second, all
// clients> <drain seconds> <poll ms>
// At the end it writes <folder>/report.txt: "poll MS" per poll, "seen MS" per status text seen changed,
// "late MS" per message seen, "sent ID", "got ID", and counts.
#include "testenv.h"

#include "company/presenceboard.h"
#include "storage/database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

QString UserAt(int i)
{
    return QStringLiteral("U%1").arg(i, 3, 10, QLatin1Char('0'));
}

struct Client
{
    QString me;
    std::unique_ptr<db::Database> company;
    std::unique_ptr<db::Database> local;
    PresenceBoard board;
    QTimer timer;
    QObject context;
    QHash<QString, QString> comments; ///< the status texts seen last, by user
    bool in = false;
    int sequence = 0;
};

struct Report
{
    std::vector<double> polls;
    std::vector<qint64> seen;
    std::vector<qint64> late;
    QStringList sent;
    QStringList got;
    int skipped = 0;
    int toldPolls = 0;
    int failedWrites = 0;
};

// The moment written into a text ("S<ms>" or "M...@<ms>"), or 0.
qint64 MomentIn(const QString& text)
{
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? 0 : text.mid(at + 1).toLongLong();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 10) {
        std::fprintf(stderr,
                     "usage: load_board_peer folder url seconds first count clients writes drain poll\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString url = QString::fromLocal8Bit(argv[2]);
    const int seconds = atoi(argv[3]);
    const int first = atoi(argv[4]);
    const int count = atoi(argv[5]);
    const int clients = atoi(argv[6]);
    const double writesPerSecond = atof(argv[7]);
    const int drain = atoi(argv[8]);
    const int pollMs = atoi(argv[9]);
    const QString blank = TestProgramDir::buildProgramDir() + QStringLiteral("/blank Klokk.mdb");

    Report report;
    QRandomGenerator random(quint32(first * 7919 + QCoreApplication::applicationPid()));
    QElapsedTimer clock;
    clock.start();
    const qint64 startedAt = QDateTime::currentMSecsSinceEpoch();
    std::vector<std::unique_ptr<Client>> all;

    auto poll = [&](Client& c, bool told) {
        QElapsedTimer t;
        t.start();
        const BoardPoll result = c.board.poll(*c.company, c.local.get());
        report.polls.push_back(t.nsecsElapsed() / 1e6);
        report.toldPolls += told ? 1 : 0;
        if (!result.read) {
            ++report.skipped;
            return;
        }
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const BoardUser& user : result.users) {
            if (user.messageShown) {
                report.got << user.message.section(QLatin1Char('@'), 0, 0);
                report.late.push_back(now - MomentIn(user.message));
                if (!c.board.acknowledge(*c.company, user.user)) {
                    // Taken off show all the same, and deleted by a later poll.
                }
            }
            const auto last = c.comments.constFind(user.user);
            if (last == c.comments.constEnd()) {
                c.comments.insert(user.user, user.comment);
            } else if (*last != user.comment) {
                const qint64 moment = MomentIn(user.comment);
                if (moment > startedAt)
                    report.seen.push_back(now - moment);
                c.comments.insert(user.user, user.comment);
            }
        }
    };

    for (int i = first; i < first + count; ++i) {
        auto c = std::make_unique<Client>();
        c->me = UserAt(i);
        const QString localPath = folder + QStringLiteral("/%1.mdb").arg(c->me);
        QFile::remove(localPath);
        QString error;
        if (!QFile::copy(blank, localPath) ||
            !(c->local = db::Database::open(localPath, db::OpenMode::Exclusive, false, &error)) ||
            !(c->company = db::Database::open(url, db::OpenMode::Shared, false, &error))) {
            std::fprintf(stderr, "%s: cannot open the databases: %s\n", qPrintable(c->me), qPrintable(error));
            return 1;
        }
        c->board.setMe(c->me);
        Client* raw = c.get();
        c->timer.setInterval(pollMs);
        QObject::connect(&c->timer, &QTimer::timeout, &app, [&poll, raw] { poll(*raw, false); });
        PresenceBoard::listen(*c->company, &c->context, [&poll, raw] { poll(*raw, true); });
        // Not all at once, as people start their programs at different moments.
        QTimer::singleShot(int(random.bounded(quint32(pollMs))), &c->timer, [raw, &report] {
            if (!raw->board.setPresence(*raw->company, Presence::Out))
                ++report.failedWrites;
            raw->timer.start();
        });
        all.push_back(std::move(c));
    }
    std::printf("ready\n");
    std::fflush(stdout);

    // Every tenth of a second each client writes with the chance that makes the company's rate.
    const double chance = writesPerSecond / clients / 10.0;
    QTimer writes;
    writes.setInterval(100);
    QObject::connect(&writes, &QTimer::timeout, &app, [&] {
        if (clock.elapsed() >= qint64(seconds) * 1000) {
            app.quit();
            return;
        }
        if (clock.elapsed() >= qint64(seconds - drain) * 1000)
            return;
        for (auto& c : all) {
            if (random.generateDouble() >= chance)
                continue;
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            switch (random.bounded(3)) {
            case 0:
                c->in = !c->in;
                if (!c->board.setPresence(*c->company, c->in ? Presence::In : Presence::Out))
                    ++report.failedWrites;
                break;
            case 1:
                if (!c->board.setComment(*c->company, c->me, QStringLiteral("S@%1").arg(now)))
                    ++report.failedWrites;
                break;
            default: {
                int to = int(random.bounded(quint32(clients))) + 1;
                if (UserAt(to) == c->me)
                    to = to % clients + 1;
                const QString id = QStringLiteral("%1:%2>%3").arg(c->me).arg(++c->sequence).arg(UserAt(to));
                if (!c->local->execute(
                        QStringLiteral("INSERT INTO \"MessageBuffer\" (\"To\", \"Message\") VALUES (?, ?)"),
                        {UserAt(to), QStringLiteral("%1@%2").arg(id).arg(now)})) {
                    ++report.failedWrites;
                    break;
                }
                report.sent << id;
                // As the message window does once a message is queued.
                c->board.deliver(*c->company, *c->local);
            }
            }
        }
    });
    writes.start();
    app.exec();

    // What is still queued here is counted by the run, which reads every queue at the end.
    for (auto& c : all)
        c->board.setPresence(*c->company, Presence::Off);
    QFile file(folder + QStringLiteral("/report.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream out(&file);
    for (const double ms : report.polls)
        out << "poll " << ms << '\n';
    for (const qint64 ms : report.seen)
        out << "seen " << ms << '\n';
    for (const qint64 ms : report.late)
        out << "late " << ms << '\n';
    for (const QString& id : std::as_const(report.sent))
        out << "sent " << id << '\n';
    for (const QString& id : std::as_const(report.got))
        out << "got " << id << '\n';
    out << "skipped " << report.skipped << '\n'
        << "toldPolls " << report.toldPolls << '\n'
        << "failedWrites " << report.failedWrites << '\n';
    return 0;
}
