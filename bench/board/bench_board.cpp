// Measures one poll of the presence board with 200 users in the company Users table (each with an
// inbox, 1,000 company jobs, a few messages waiting), on a local file, on sshfs from a loopback sshd and
// on a private PostgreSQL server on this machine (tools/pgserver.sh):
//  - the board's poll alone (PresenceBoard::poll, as the main window calls it), idle and delivering one
//    queued message each time;
//  - the main window's whole poll (RefreshTimer_Timer) with the grid of 200 rows filled and repainted.
// Run: build/bench/board/bench_board [polls]
#include "sshfsmount.h"
#include "testenv.h"
#include "testserver.h"

#include "company/adminform.h"
#include "company/presenceboard.h"
#include "klokk/klokkwin.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/textbox.h"
#include "toolkit/timer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Two loops are sized by this number, and both the board check and the window check compare
// against it, so a change here carries through. Users are numbered from 1, giving U001 to U200.
constexpr int kUsers = 200;
constexpr int kJobs = 1000;

struct Figures
{
    double median = 0, p90 = 0, max = 0;
};

// Takes the samples by value, so sorting leaves the caller's vector in the order measured. At
// least one sample is required, since n - 1 and back() have no meaning for an empty vector; main
// guarantees this by asking for 11 polls or more.
Figures Summarise(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    Figures f;
    const size_t n = samples.size();
    f.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    // With 201 samples the index is 201 * 9 / 10 = 180, and the median is samples[100]. With 11
    // samples it is 9, one below the maximum at 10; with 10 samples both would be the same
    // element.
    f.p90 = samples[std::min(n - 1, n * 9 / 10)];
    f.max = samples.back();
    return f;
}

void Print(const char* what, const char* where, const Figures& f)
{
    std::printf("  %-44s %-6s median %6.2f ms   p90 %6.2f ms   max %6.2f ms\n", what, where, f.median, f.p90,
                f.max);
    std::fflush(stdout);
}

// Pads to three digits, so 7 becomes U007. The same text is the key in Users and the name of that
// user's inbox table, and U001 is the user whose board is measured.
QString UserAt(int i)
{
    return QStringLiteral("U%1").arg(i, 3, 10, QLatin1Char('0'));
}

// The company database in a folder's "Jobs.mdb", or a new database on the server when folder is empty.
QString CompanyLocation(const QString& folder)
{
    if (folder.isEmpty())
        return TestServer::newDatabase();
    const QString path = folder + QStringLiteral("/Jobs.mdb");
    // QFile::copy refuses to overwrite, and the board and window measurements use the same folder
    // one after the other, so the earlier company file has to go first.
    QFile::remove(path);
    if (!QFile::copy(TestProgramDir::buildProgramDir() + QStringLiteral("/Blank Jobs.mdb"), path))
        return QString();
    return path;
}

bool MakeCompany(const QString& path)
{
    if (path.isEmpty())
        return false;
    auto company = db::Database::open(path, db::OpenMode::Shared);
    // Everything up to COMMIT is one transaction. Without it each of the 1,000 jobs and 200 users
    // would be committed singly, which is slow on a network mount.
    if (!company || !company->execute(QStringLiteral("BEGIN")))
        return false;
    db::FieldDef from{QStringLiteral("From"), db::FieldType::Text, 20, true, false};
    db::FieldDef message{QStringLiteral("Message"), db::FieldType::Text, 90, true, false};
    for (int i = 1; i <= kUsers; ++i) {
        const QString user = UserAt(i);
        // The rows are varied on purpose: State runs through -1, 0 and 1, and every fourth user
        // has a null Comment. User 4, for example, gets State 0 and no status text.
        company->execute(
            QStringLiteral("INSERT INTO \"Users\" (\"User\", \"State\", \"Comment\") VALUES (?, ?, ?)"),
            {user, (i % 3) - 1,
             i % 4 ? QVariant(QStringLiteral("Status text of %1").arg(user)) : QVariant()});
        company->createTable(user, {from, message});
    }
    for (int i = 0; i < kJobs; ++i)
        company->execute(QStringLiteral("INSERT INTO \"Projects\" (\"JobID\", \"JobName\") VALUES (?, ?)"),
                         {QString::number(10000 + i), QStringLiteral("Job number %1").arg(i)});
    // Messages waiting for the measuring user from a few colleagues, two from one of them.
    for (int i : {7, 42, 42, 150})
        company->execute(QStringLiteral("INSERT INTO \"U001\" (\"From\", \"Message\") VALUES (?, ?)"),
                         {UserAt(i), QStringLiteral("Mon 09:00 - a message from %1").arg(UserAt(i))});
    return company->execute(QStringLiteral("COMMIT"));
}

// Puts the message in the local queue only. The next PresenceBoard::poll, which is given the same
// LocalDb, is what delivers it to the company database.
bool Queue(const QString& to)
{
    return LocalDb->execute(
        QStringLiteral("INSERT INTO \"MessageBuffer\" (\"To\", \"Message\") VALUES (?, ?)"),
        {to, QStringLiteral("Mon 09:00 - benchmark")});
}

void MeasureBoard(const QString& folder, const char* where, int polls)
{
    // Declared before the company connection and the board, so it is destroyed after both of them.
    TestProgramDir dir;
    if (!openLocalDatabase(dir)) {
        std::printf("  no local database\n");
        return;
    }
    const QString path = CompanyLocation(folder);
    if (!MakeCompany(path)) {
        std::printf("  cannot make the company database in %s\n", qPrintable(folder));
        return;
    }
    auto company = db::Database::open(path, db::OpenMode::Shared);
    PresenceBoard board(QStringLiteral("U001"));
    // Five untimed polls come first, so that work done only by the first polls, such as meeting
    // the messages already waiting for U001, stays out of the samples.
    for (int i = 0; i < 5; ++i)
        board.poll(*company, LocalDb.get());

    std::vector<double> idle;
    std::vector<double> delivering;
    int delivered = 0;
    for (int i = 0; i < polls; ++i) {
        QElapsedTimer t;
        t.start();
        const BoardPoll poll = board.poll(*company, LocalDb.get());
        idle.push_back(t.nsecsElapsed() / 1e6);
        // The check comes after the time is taken and so costs the sample nothing. A failed poll
        // is reported, but its time remains among the samples.
        if (!poll.read || poll.users.size() != kUsers)
            std::printf("  poll %d failed: %s\n", i, qPrintable(poll.error));
    }
    for (int i = 0; i < polls; ++i) {
        // Queuing happens before the clock starts, so only the delivery is timed. The recipients
        // run from U002 to U200 and then start again (i = 198 gives U200, i = 199 gives U002),
        // which keeps U001 from writing to itself.
        Queue(UserAt(2 + i % (kUsers - 1)));
        QElapsedTimer t;
        t.start();
        const BoardPoll poll = board.poll(*company, LocalDb.get());
        delivering.push_back(t.nsecsElapsed() / 1e6);
        delivered += poll.delivered;
    }
    Print("board poll, nothing queued", where, Summarise(idle));
    Print("board poll, delivering one message", where, Summarise(delivering));
    // One message is queued before each timed poll, so the totals match only if the deliveries
    // kept up. Otherwise the figures describe something other than one delivery per poll.
    if (delivered != polls)
        std::printf("  only %d of %d messages were delivered\n", delivered, polls);
    company->close();
    CloseDatabases();
}

void MeasureWindow(const QString& folder, const char* where, int polls)
{
    TestProgramDir dir;
    // The folder of every file run is listed as a network prefix, the local one included. A server
    // run has no folder and adds nothing.
    if (!folder.isEmpty())
        dir.platform().networkPrefixes << folder;
    const QString path = CompanyLocation(folder);
    if (!MakeCompany(path) || !openLocalDatabase(dir)) {
        std::printf("  cannot set up the window's files\n");
        return;
    }
    {
        // The company path is entered through the admin form, as a user would do it, and the form
        // is loaded and unloaded again before the main window exists.
        AdminForm admin(dir.session);
        admin.load();
        admin.EnterpriseMDBText->setText(path);
        admin.unload();
    }
    // Set before the window loads. It has to be a user that MakeCompany created, and U001 is the
    // one with messages waiting.
    UserName = QStringLiteral("U001");
    LocalJobs = LocalDb->openTable(QStringLiteral("Projects"));
    if (LocalJobs)
        LocalJobs->setIndex(QStringLiteral("JobID"));
    {
        // The window lives in a block of its own, so it is unloaded and destroyed before
        // CloseDatabases runs below.
        KlokkWin win(dir.session);
        win.load();
        win.show();
        dir.session.setStartupDone(true);
        // The polls are called by hand from here on. A running timer could fire inside
        // processEvents and add a second poll to a sample.
        win.RefreshTimer->setEnabled(false);
        for (int i = 0; i < 5; ++i) {
            // The untimed rounds process events too, so that the first painting of the window and
            // its grid is over before sampling starts.
            win.RefreshTimer_Timer();
            QCoreApplication::processEvents();
        }
        std::vector<double> samples;
        for (int i = 0; i < polls; ++i) {
            QElapsedTimer t;
            t.start();
            win.RefreshTimer_Timer();
            // The grid's repaint is part of what the user waits for.
            QCoreApplication::processEvents();
            samples.push_back(t.nsecsElapsed() / 1e6);
        }
        // Checked once after the loop: unless the window is in the shared state and shows all the
        // users, the figures printed next do not measure the intended work.
        const int shown = int(dir.session.boardUsers().size());
        if (!EnterpriseOn || shown != kUsers + 0 || win.UserGrid == nullptr)
            std::printf("  the window is not in the shared state with %d users (%d)\n", kUsers, shown);
        Print("main window poll with the grid repainted", where, Summarise(samples));
        win.unload();
    }
    dir.session.setStartupDone(false);
    CloseDatabases();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, so such an argument ends up as 11 polls, which is
    // also the least that Summarise can tell a p90 from a maximum with.
    const int polls = argc > 1 ? std::max(11, atoi(argv[1])) : 201;
    std::printf("presence board, %d users, %d company jobs, %d polls each\n", kUsers, kJobs, polls);

    QTemporaryDir local;
    MeasureBoard(local.path(), "local", polls);
    MeasureWindow(local.path(), "local", polls);

    // Becomes the exit status. A server that does not start counts as a failure but still lets the
    // sshfs part run, missing FUSE is only a skipped measurement, and a failed mount ends the
    // program with 1.
    int failed = 0;
    QString error;
    TestServer::PrivateServer server;
    if (server.start(&error)) {
        // The empty folder makes CompanyLocation ask for a new server database, so the board and
        // the window each get one of their own.
        MeasureBoard(QString(), "server", polls);
        MeasureWindow(QString(), "server", polls);
    } else {
        std::printf("  server: cannot start a private PostgreSQL server: %s\n", qPrintable(error));
        ++failed;
    }

    if (!SshfsMount::fuseAvailable()) {
        std::printf("  sshfs: FUSE is not available here, not measured\n");
        return failed;
    }
    SshfsMount mount;
    if (!mount.start(&error)) {
        std::printf("  sshfs: cannot mount: %s\n", qPrintable(error));
        return 1;
    }
    MeasureBoard(mount.mountPoint(), "sshfs", polls);
    MeasureWindow(mount.mountPoint(), "sshfs", polls);
    return failed;
}
