/*
 * Gives tests databases, logins, locks and whole servers of PostgreSQL. The functions find the
 * server through the url file in the folder named by KLOKK_TEST_SERVER_DIR, and the passwords come
 * from the file named by PGPASSFILE, since no connection here sets one. PrivateServer and
 * PrivateCluster start servers through scripts and point both variables at them, so that later
 * calls go there; their destructors stop the server, remove its folder and put the variables back.
 * Because the environment is shared, such an object affects the whole process while it lives.
 */
#include "testserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <memory>

#include <signal.h>

namespace {

QString baseUrl()
{
    // Read anew at each call, so a change of the variable by a private server takes effect at
    // once.
    QFile file(qEnvironmentVariable("KLOKK_TEST_SERVER_DIR") + QStringLiteral("/url"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

// Runs one statement on the database of where (the server's own database "postgres" when empty); false
// with the error printed.
bool runAsAdmin(const QString& sql, const QString& where = {})
{
    QUrl url(baseUrl());
    // Only the database is taken from where; host, port and user stay those of the base URL. A URL
    // made by asUser() therefore still runs its statement as the base URL's user.
    if (!where.isEmpty())
        url.setPath(QUrl(where).path());
    bool ok = false;
    {
        // The inner block ends the lives of db and query before removeDatabase(), which would
        // otherwise warn that the connection is still in use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("klokk-test-admin"));
        db.setHostName(url.host());
        db.setPort(url.port());
        db.setUserName(url.userName());
        db.setDatabaseName(url.path().mid(1));
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.exec(sql);
            if (!ok)
                qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        } else {
            qWarning("cannot reach the test server: %s", qPrintable(db.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("klokk-test-admin"));
    return ok;
}

} // namespace

namespace TestServer {

bool available()
{
    return !baseUrl().isEmpty();
}

QString newDatabase()
{
    static int serial = 0;
    // The pid and the serial keep names apart between processes and calls: application "tst-sync"
    // with pid 4711 gets klokk_tst_sync_4711_1 first. The name goes into the SQL unquoted, where
    // PostgreSQL folds capitals and does not accept a hyphen, hence the last two steps.
    const QString name =
        QStringLiteral("klokk_%1_%2_%3")
            .arg(QCoreApplication::applicationName().isEmpty() ? QStringLiteral("test")
                                                               : QCoreApplication::applicationName())
            .arg(QCoreApplication::applicationPid())
            .arg(++serial)
            .toLower()
            .replace(QLatin1Char('-'), QLatin1Char('_'));
    if (!runAsAdmin(QStringLiteral("CREATE DATABASE %1").arg(name)))
        return {};
    QUrl url(baseUrl());
    url.setPath(QLatin1Char('/') + name);
    return url.toString();
}

bool execute(const QString& sql, const QString& url)
{
    return runAsAdmin(sql, url);
}

QString newLogin(const QString& name, const QString& clauses)
{
    // The run's password file is shared with other tests: this process's logins go into a copy of it.
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        QFile shared(qEnvironmentVariable("PGPASSFILE"));
        QFile copy(dir->filePath(QStringLiteral("pgpass")));
        // The permissions matter: libpq ignores a password file that group or others can access.
        if (!shared.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly) ||
            copy.write(shared.readAll()) < 0 ||
            !copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return {};
        qputenv("PGPASSFILE", QFile::encodeName(copy.fileName()));
    }
    // Without a serial, a name can be used once per process: "Reader" with pid 4711 gives
    // reader_4711, and a second call with it fails in CREATE ROLE.
    const QString role = QStringLiteral("%1_%2").arg(name).arg(QCoreApplication::applicationPid()).toLower();
    // Id128 gives 32 hexadecimal digits without braces or hyphens, so the password needs no
    // escaping in the SQL or between the colons of the password file.
    const QString password = QUuid::createUuid().toString(QUuid::Id128);
    if (!runAsAdmin(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' %3").arg(role, password, clauses)))
        return {};
    const QUrl url(baseUrl());
    QFile file(qEnvironmentVariable("PGPASSFILE"));
    // The line reads host:port:database:user:password, with * for any database, so the login works
    // on databases made later too.
    if (!file.open(QIODevice::Append) ||
        file.write(
            QStringLiteral("%1:%2:*:%3:%4\n").arg(url.host()).arg(url.port()).arg(role, password).toUtf8()) <
            0)
        return {};
    return role;
}

QString asUser(const QString& url, const QString& user)
{
    QUrl changed(url);
    changed.setUserName(user);
    return changed.toString();
}

QString unreachableUrl()
{
    // Nothing listens on port 1 of the loopback address: the connection is refused at once.
    return QStringLiteral("postgresql://klokk@127.0.0.1:1/nowhere");
}

bool dropConnections(const QString& url)
{
    const QString name = QUrl(url).path().mid(1);
    // The own backend is left out, as it would otherwise end itself when url names the admin
    // connection's database. True means that the statement ran, even if nobody was connected.
    return runAsAdmin(
        QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1' "
                       "AND pid <> pg_backend_pid()")
            .arg(name));
}

TableLock::TableLock(const QString& url, const QStringList& tables)
    : m_name(QStringLiteral("klokk-test-lock-%1").arg(quintptr(this)))
{
    const QUrl parsed(url);
    // The object's address in the name keeps locks that live at the same time on separate
    // connections. Qt keeps the connection under that name after db goes out of scope, and the
    // lock with it.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    db.setHostName(parsed.host());
    db.setPort(parsed.port());
    db.setUserName(parsed.userName());
    db.setDatabaseName(parsed.path().mid(1));
    if (!db.open())
        return;
    QStringList quoted;
    for (const QString& table : tables)
        quoted << QLatin1Char('"') + table + QLatin1Char('"');
    QSqlQuery query(db);
    // The lock lasts only as long as its transaction, so BEGIN comes first. LOCK TABLE waits here
    // until other transactions let go of the tables; afterwards even plain reads of them wait. The
    // quotes keep capitals in the table names.
    m_held = query.exec(QStringLiteral("BEGIN")) &&
             query.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(quoted.join(u',')));
}

TableLock::~TableLock()
{
    release();
    QSqlDatabase::removeDatabase(m_name);
}

void TableLock::release()
{
    // With false, a closed connection is not opened again, so a second release(), such as the
    // destructor's, finds nothing to do.
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (db.isOpen()) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("ROLLBACK"))) {
            // Closing the connection below ends the transaction as well.
        }
        db.close();
    }
    m_held = false;
}

PrivateServer::PrivateServer()
    : m_state(QDir::tempPath() +
              QStringLiteral("/klokk-bench-server-%1").arg(QCoreApplication::applicationPid()))
{
}

PrivateServer::~PrivateServer()
{
    // The stop comes before the folder is removed, because the script is given that folder to find
    // the server.
    if (m_started)
        QProcess::execute(QStringLiteral(KLOKK_PGSERVER), {QStringLiteral("stop"), m_state});
    QDir(m_state).removeRecursively();
    m_environment.restore();
}

// Takes the values as they are at construction, so it has to be made before start() changes them.
ServerEnvironment::ServerEnvironment()
    : m_serverDir(qgetenv("KLOKK_TEST_SERVER_DIR")), m_passFile(qgetenv("PGPASSFILE"))
{
}

void ServerEnvironment::restore() const
{
    qputenv("KLOKK_TEST_SERVER_DIR", m_serverDir);
    qputenv("PGPASSFILE", m_passFile);
}

bool PrivateServer::start(QString* error)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(KLOKK_PGSERVER), {QStringLiteral("start"), m_state});
    m_started = script.waitForFinished(120000) && script.exitCode() == 0;
    if (!m_started) {
        if (error)
            *error = QString::fromLocal8Bit(script.readAll());
        return false;
    }
    qputenv("KLOKK_TEST_SERVER_DIR", QFile::encodeName(m_state));
    qputenv("PGPASSFILE", QFile::encodeName(m_state + QStringLiteral("/pgpass")));
    return true;
}

bool PrivateServer::signal(int number) const
{
    QFile cluster(m_state + QStringLiteral("/cluster"));
    if (!m_started || !cluster.open(QIODevice::ReadOnly))
        return false;
    QFile pidFile(QString::fromLocal8Bit(cluster.readAll()).trimmed() +
                  QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const int postmaster = pidFile.readLine().trimmed().toInt();
    // A failed toInt() gives 0, and kill() with 0 or a negative number would signal whole process
    // groups.
    if (postmaster <= 0)
        return false;
    QList<int> processes{postmaster};
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The parent's pid is the second field after the command name, which may hold blanks.
        const QByteArray line = stat.readAll();
        // For "812 (postgres) S 790 ..." the cut leaves "S 790 ...", so fields[1] is 790. The last
        // parenthesis is sought because the name may hold one itself.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == postmaster)
            processes << entry.toInt();
    }
    bool all = true;
    // kill() stands before all in the condition, so the remaining processes still get the signal
    // after one has failed.
    for (const int pid : processes)
        all = ::kill(pid, number) == 0 && all;
    return all;
}

PrivateCluster::PrivateCluster()
    : m_state(QDir::tempPath() + QStringLiteral("/klokk-cluster-%1").arg(QCoreApplication::applicationPid()))
{
}

PrivateCluster::~PrivateCluster()
{
    if (m_started)
        QProcess::execute(QStringLiteral(KLOKK_PGCLUSTER), {QStringLiteral("stop"), m_state});
    QDir(m_state).removeRecursively();
    m_environment.restore();
}

bool PrivateCluster::run(const QString& command, QString* output, int timeoutMs) const
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(KLOKK_PGCLUSTER), {command, m_state});
    const bool ok = script.waitForFinished(timeoutMs) && script.exitStatus() == QProcess::NormalExit &&
                    script.exitCode() == 0;
    // After a timeout the script is still running; it is ended here, and what it wrote so far
    // still goes into output.
    if (script.state() != QProcess::NotRunning) {
        script.kill();
        script.waitForFinished(5000);
    }
    if (output)
        *output = QString::fromLocal8Bit(script.readAll()).trimmed();
    return ok;
}

bool PrivateCluster::start(QString* error)
{
    // Set before the script runs, unlike in PrivateServer, so that the destructor also stops a
    // cluster that came up only in part.
    m_started = true;
    if (!run(QStringLiteral("start"), error))
        return false;
    qputenv("KLOKK_TEST_SERVER_DIR", QFile::encodeName(m_state));
    qputenv("PGPASSFILE", QFile::encodeName(m_state + QStringLiteral("/pgpass")));
    return true;
}

QString PrivateCluster::clusterUrl(const QString& url) const
{
    QFile file(m_state + QStringLiteral("/cluster-url"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The cluster's URL names the database "postgres", which QUrl cannot parse with its two hosts.
    QString both = QString::fromUtf8(file.readAll()).trimmed();
    // Replaced as text: with url ending in /klokk_test_4711_1, "h1,h2/postgres?" becomes
    // "h1,h2/klokk_test_4711_1?", and the hosts and options stay as they are.
    return both.replace(QStringLiteral("/postgres?"), QUrl(url).path() + QLatin1Char('?'));
}

bool PrivateCluster::failPrimary(QString* error)
{
    // run() fills error with the script's output on success too, so only the result tells whether
    // it failed.
    return run(QStringLiteral("fail"), error, 30000);
}

bool PrivateCluster::waitPromoted(QString* error)
{
    return run(QStringLiteral("wait-promoted"), error);
}

QString PrivateCluster::states() const
{
    QString output;
    if (!run(QStringLiteral("state"), &output, 10000))
        output += QStringLiteral(" (the monitor did not answer)");
    return output;
}

} // namespace TestServer
