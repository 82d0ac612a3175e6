// Messages delivered exactly once through the company database whatever fails on the way: a program
// killed between the company file's commit and the local queue's, and a share that fills up.
#include "companyfixture.h"
#include "sshfsmount.h"
#include "testserver.h"

#include "company/presenceboard.h"
#include "company/settings.h"

#include <QProcess>
#include <QtTest>

namespace {

// A company database with registered users (their inboxes, Users rows and columns, as their programs
// make them) and the local database with its message queue.
struct DeliveryFiles
{
    CompanyFixture f;
    QString companyPath;
    std::unique_ptr<db::Database> company;

    /** The company database on the server, or as a file in folder (a network folder of the fixture's). */
    DeliveryFiles(const QString& place, const QString& folder = QString())
    {
        if (place == QLatin1String("server")) {
            companyPath = TestServer::newDatabase();
        } else {
            const QString at = folder.isEmpty() ? f.networkFolder() : folder;
            f.dir.platform().networkPrefixes << at;
            companyPath = at + QStringLiteral("/Jobs.mdb");
            f.makeCompany(companyPath);
        }
        for (const QString& user : {QStringLiteral("AB"), QStringLiteral("CD")}) {
            UserName = user;
            if (OpenCompanyDatabase(companyPath))
                RegisterUser();
        }
        CloseDatabases();
        f.openLocalDatabase();
        company = db::Database::open(companyPath, db::OpenMode::Shared);
    }

    QString localPath() const { return f.dir.file(QStringLiteral("Klokk.mdb")); }

    bool queue(const QString& to, const QString& text)
    {
        return LocalDb &&
               LocalDb->execute(QStringLiteral("INSERT INTO \"MessageBuffer\" (\"To\", \"Message\") "
                                               "VALUES (?, ?)"),
                                {to, text});
    }

    static QStringList inbox(db::Database& company, const QString& user)
    {
        return CompanyFixture::rows(company,
                                    QStringLiteral("SELECT \"From\", \"Message\" FROM %1 ORDER BY rowid")
                                        .arg(db::quoteIdentifier(user)));
    }

    QStringList inbox(const QString& user) { return inbox(*company, user); }

    QStringList queued()
    {
        return CompanyFixture::rows(
            *LocalDb, QStringLiteral("SELECT \"To\", \"Message\" FROM \"MessageBuffer\" ORDER BY rowid"));
    }
};

// One poll by AB's program in a process of its own; under strace killed at its n-th fdatasync when
// killAt is above 0. True when it was killed.
bool PollInAProcess(const DeliveryFiles& files, int killAt, QString* output)
{
    QStringList arguments{QStringLiteral(KLOKK_DELIVER_HELPER), files.localPath(), files.companyPath,
                          QStringLiteral("AB")};
    QString program = arguments.takeFirst();
    if (killAt > 0) {
        arguments = QStringList{QStringLiteral("-f"),
                                QStringLiteral("-o"),
                                QStringLiteral("/dev/null"),
                                QStringLiteral("-e"),
                                QStringLiteral("trace=fdatasync"),
                                QStringLiteral("-e"),
                                QStringLiteral("inject=fdatasync:signal=KILL:when=%1").arg(killAt),
                                program} +
                    arguments;
        program = QStringLiteral("strace");
    }
    QProcess process;
    // The leak check of a sanitizer build cannot run under strace's ptrace.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(30000);
    *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return process.exitStatus() == QProcess::CrashExit;
}

} // namespace

class TestDelivery : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void aKillDuringADeliveryNeverDeliversTwice_data();
    void aKillDuringADeliveryNeverDeliversTwice();
    void aFullShareNeverDeliversTwice();
};

void TestDelivery::cleanup()
{
    CloseDatabases();
}

void TestDelivery::aKillDuringADeliveryNeverDeliversTwice_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("file") << QStringLiteral("file");
    QTest::newRow("server") << QStringLiteral("server");
}

// The program is killed at each of its fdatasync calls in turn, one message for each, and started again:
// among them the kill just after the company database took the message and before the local queue let
// it go. Every message reaches its recipient once.
void TestDelivery::aKillDuringADeliveryNeverDeliversTwice()
{
    QFETCH(QString, place);
    if (QProcess::execute(QStringLiteral("strace"), {QStringLiteral("-V")}) != 0)
        QSKIP("strace is not installed");
    DeliveryFiles files(place);
    QVERIFY(files.company);
    int kills = 0;
    int betweenCommits = 0;
    for (int killAt = 1; killAt < 100; ++killAt) {
        const QString text = QStringLiteral("message %1").arg(killAt);
        const QStringList once{QStringLiteral("AB|") + text};
        QVERIFY(files.queue(QStringLiteral("CD"), text));
        CloseDatabases(); // the program's own file, held by it alone
        QString output;
        const bool killed = PollInAProcess(files, killAt, &output);
        QVERIFY(files.f.openLocalDatabase());
        if (!killed) {
            QVERIFY2(output.startsWith(QLatin1String("delivered 1 queued 0")), qPrintable(output));
            QCOMPARE(files.inbox(QStringLiteral("CD")).filter(text), once);
            break;
        }
        ++kills;
        if (files.inbox(QStringLiteral("CD")).contains(once.first()) && !files.queued().isEmpty())
            ++betweenCommits;
        CloseDatabases();
        PollInAProcess(files, 0, &output);
        QVERIFY(files.f.openLocalDatabase());
        QVERIFY2(output.startsWith(QLatin1String("delivered")), qPrintable(output));
        QCOMPARE(files.inbox(QStringLiteral("CD")).filter(text), once);
        QCOMPARE(files.queued(), QStringList());
    }
    QVERIFY(kills > 0);
    QVERIFY2(betweenCommits > 0, "no kill came between the two commits");
}

// A share that fills up (a 200 KB file system under the sshfs export): writes to the company file fail
// with EIO, some of them only after SQLite took them as done. The program's view of the file stays what
// the file holds, and once there is room again every message is there once, in order.
void TestDelivery::aFullShareNeverDeliversTwice()
{
    if (!SshfsMount::fuseAvailable())
        QSKIP("FUSE is not available on this machine");
    SshfsMount mount;
    QString error;
    QVERIFY2(mount.start(&error), qPrintable(error));
    const QString small = mount.exportDir() + QStringLiteral("/small");
    QVERIFY(QDir().mkpath(small));
    QCOMPARE(QProcess::execute(QStringLiteral("mount"),
                               {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                QStringLiteral("size=200k"), QStringLiteral("tmpfs"), small}),
             0);
    auto unmount = qScopeGuard([&] {
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), small});
    });
    {
        DeliveryFiles files(QStringLiteral("file"), mount.mountPoint() + QStringLiteral("/small"));
        QVERIFY(files.company);
        // The same file as the share's server holds it, read by a connection of its own.
        auto onServer = db::Database::open(small + QStringLiteral("/Jobs.mdb"), db::OpenMode::Shared, true);
        QVERIFY(onServer);
        PresenceBoard board(QStringLiteral("AB"));
        QVERIFY(files.queue(QStringLiteral("CD"), QStringLiteral("before")));
        QCOMPARE(board.poll(*files.company, LocalDb.get()).delivered, 1);
        QVERIFY(files.queue(QStringLiteral("CD"), QStringLiteral("one")));
        QVERIFY(files.queue(QStringLiteral("CD"), QStringLiteral("two")));

        QFile filler(small + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        bool failed = false;
        for (int i = 0; i < 4; ++i) {
            failed = !board.poll(*files.company, LocalDb.get()).error.isEmpty() || failed;
            failed = !board.setPresence(*files.company, i % 2 ? Presence::In : Presence::Out) || failed;
            QCOMPARE(files.inbox(QStringLiteral("CD")),
                     DeliveryFiles::inbox(*onServer, QStringLiteral("CD")));
        }
        QVERIFY(failed);

        QVERIFY(QFile::remove(small + QStringLiteral("/filler")));
        for (int i = 0; i < 4; ++i) {
            board.poll(*files.company, LocalDb.get());
            QVERIFY(board.setPresence(*files.company, i % 2 ? Presence::In : Presence::Out));
        }
        const QStringList once{QStringLiteral("AB|before"), QStringLiteral("AB|one"),
                               QStringLiteral("AB|two")};
        QCOMPARE(DeliveryFiles::inbox(*onServer, QStringLiteral("CD")), once);
        QCOMPARE(files.inbox(QStringLiteral("CD")), once);
        QCOMPARE(files.queued(), QStringList());
        files.company.reset();
        onServer.reset();
        CloseDatabases();
    }
}

QTEST_GUILESS_MAIN(TestDelivery)
#include "test_delivery.moc"
