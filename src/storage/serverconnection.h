#pragma once

#include "storage/serverurl.h"

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace db {

/**
 * The few things SQLite's SQL says differently, turned into PostgreSQL's: NOCASE becomes a case-blind
 * collation of the server's own (made when the database is first met), the schema version of PRAGMA
 * user_version a row of klokk_schema, BEGIN IMMEDIATE a BEGIN, and each new table gets the "rowid" that
 * SQLite gives every table as a column of its own. Quoted names and literals are left as they are.
 */
QString toServerSql(const QString& sql);

/** The statements of a schema text (as in templates/), comments and blank lines left out. */
QStringList schemaStatements(const QString& text);

/** Rows read by one statement on the server. */
struct ServerRows
{
    QStringList names;
    QVector<QVector<QVariant>> rows;
};

/**
 * One connection to a database on a PostgreSQL server through Qt's QPSQL driver. The password is never
 * held here: libpq finds it (~/.pgpass, PGPASSFILE, a service file). A connection lost while the program
 * runs makes the statement fail, and the next statement connects again.
 */
class ServerConnection
{
public:
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    /** Connects and gives a new, empty database the company tables; nullptr with an error text. */
    static std::shared_ptr<ServerConnection> open(const QString& url, const QString& schemaText,
                                                  QString* error);

    QString url() const { return m_url; }
    QSqlDatabase database() const { return m_db; }

    /** Runs one statement (translated by toServerSql) with values bound by position; rows when asked for. */
    bool run(const QString& sql, const QVariantList& params = {}, ServerRows* rows = nullptr,
             QString* error = nullptr);
    /** The real name of a table, found without regard to case; empty when there is none. */
    QString tableName(const QString& name);
    QStringList tableNames();
    QStringList fieldNames(const QString& table);
    /** The field of a table's index, found by the index's name; empty when there is no such index. */
    QString indexField(const QString& table, const QString& indexName);
    int schemaVersion(QString* error);
    /** Whether a transaction begun on this connection is still open (a lost connection ends it). */
    bool inTransaction() const { return m_inTransaction; }

    /** Tells every connection listening on channel that something changed (at the commit, in a transaction).
     */
    bool notify(const QString& channel, QString* error = nullptr);
    /**
     * Calls changed, from context's event loop, whenever another connection notifies channel, and also when
     * this connection is lost, so that the caller looks at once; it listens again after each reconnect.
     * Notifications from this connection itself are left out. Calling it again for the same channel and
     * context changes nothing.
     */
    bool listen(const QString& channel, QObject* context, std::function<void()> changed);
    bool isListening() const { return m_notifier != nullptr; }

private:
    ServerConnection() = default;
    bool connect(QString* error);
    bool initialise(const QString& schemaText, QString* error);
    bool execute(const QString& sql, const QVariantList& params, ServerRows* rows, QString* error);
    void beQuiet(const QString& reason);
    void markBroken();
    bool startListening();
    void readNotifications();
    void takeNotifications();
    void tellChanged();

    QString m_url;
    QString m_name;
    QSqlDatabase m_db;
    bool m_broken = false;
    bool m_inTransaction = false;
    QString m_outerSavepoint;  ///< the savepoint that began the transaction, whose release commits it
    qint64 m_quietUntilMs = 0; ///< after a server that did not answer, no statement waits until then
    QString m_quietReason;
    QString m_channel;                           ///< listened to; empty when nothing listens
    std::unique_ptr<QObject> m_tellGuard;        ///< receives the queued calls, so none outlives this
    std::unique_ptr<QSocketNotifier> m_notifier; ///< on the connection's socket while it listens
    QPointer<QObject> m_context;
    std::function<void()> m_changed;
    bool m_tellQueued = false;
};

} // namespace db
