#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/**
 * The private PostgreSQL server that the test run starts (tools/pgserver.sh, as a CTest fixture). Its
 * address and password file lie in the directory named by KLOKK_TEST_SERVER_DIR; PGPASSFILE points libpq
 * there.
 */
namespace TestServer {

/** Whether the run's server is there; a test that needs it fails when it is not. */
bool available();
/** A new, empty database on the server, for one test: its URL, without a password. */
QString newDatabase();
/** Runs one statement as the server's superuser on the database of url (the server's own when empty). */
bool execute(const QString& sql, const QString& url = {});
/**
 * A new login role on the server, named name and this process's id, made with the given clauses of
 * CREATE ROLE ("IN ROLE group"); its password goes into a password file of this process's, which
 * PGPASSFILE then names (for child processes too). Its name; empty when it could not be made.
 */
QString newLogin(const QString& name, const QString& clauses = {});
/** url with its user name changed to user. */
QString asUser(const QString& url, const QString& user);
/** A URL on a loopback port where no server listens. */
QString unreachableUrl();
/** Ends every other connection to the database of url, as a server restart or a lost network would. */
bool dropConnections(const QString& url);

/** The run's server as the environment names it, kept so that a private server's end can give it back. */
class ServerEnvironment
{
public:
    ServerEnvironment();
    void restore() const;

private:
    QByteArray m_serverDir;
    QByteArray m_passFile;
};

/**
 * A private server of its own (tools/pgserver.sh) for a benchmark run outside CTest: started by start(),
 * made the one the functions above use (also in child processes), and stopped with the object, which gives
 * the run's server back.
 */
class PrivateServer
{
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;
    bool start(QString* error);
    /** Sends the signal number to the server's processes (the postmaster and every process under it). */
    bool signal(int number) const;

private:
    QString m_state;
    bool m_started = false;
    ServerEnvironment m_environment;
};

/**
 * A private replicated cluster of its own (tools/pgcluster.sh): a primary and a standby under a monitor that
 * promotes the standby when the primary fails. Started by start(), its first primary made the server the
 * functions above use (also in child processes), and stopped with the object, which gives the run's server
 * back.
 */
class PrivateCluster
{
public:
    PrivateCluster();
    ~PrivateCluster();
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;
    bool start(QString* error);
    /** The URL naming both nodes, as a company would write it, for the database of url (from newDatabase). */
    QString clusterUrl(const QString& url) const;
    /** Stops the primary at once, its pg_autoctl with it, as a crashed machine would. */
    bool failPrimary(QString* error);
    /** Waits until the monitor has promoted the standby. */
    bool waitPromoted(QString* error);
    /** The monitor's view of the nodes, for a failure's message. */
    QString states() const;

private:
    bool run(const QString& command, QString* output, int timeoutMs = 120000) const;
    QString m_state;
    bool m_started = false;
    ServerEnvironment m_environment;
};

/** Another program's transaction that holds tables of the database at url alone until it is released. */
class TableLock
{
public:
    TableLock(const QString& url, const QStringList& tables);
    ~TableLock();
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
    bool held() const { return m_held; }
    void release();

private:
    QString m_name;
    bool m_held = false;
};

} // namespace TestServer
