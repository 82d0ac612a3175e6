#pragma once

#include <QFile>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QObject;

namespace db {

class Recordset;
class Connection;
class ServerConnection;

/** How a database file is opened: alone (other processes are kept out until close) or shared. */
enum class OpenMode { Exclusive, Shared };

/** Why a database file did not open, for a message that names the cause. */
enum class OpenFailure {
    None,
    Missing,
    NotARegularFile,
    NotADatabase,
    InUse,
    ReadOnly,
    DiskFull,
    FolderNotWritable,
    Other
};

/** Field types of run-time schema; the numbers are the engine type codes the program speaks of. */
enum class FieldType { Boolean = 1, Integer = 3, Long = 4, Single = 6, DateTime = 8, Text = 10, Memo = 12 };

/** One field of a table definition. A size of 0 means no declared width. */
struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
    bool allowZeroLength = false;
    bool required = false;
};

/** Quotes a name that comes from data (initials, a window's name) as an SQL identifier. */
QString quoteIdentifier(const QString& name);
/** A text as an SQL string literal, for the few places (trigger bodies) where no value can be bound. */
QString quoteLiteral(const QString& text);
/** The schema text of the blank company database (templates/company.sql). */
QString companySchemaText();
/** The column definition a field gets: text and memo compare without case, as the index order needs. */
QString columnDefinition(const FieldDef& field);

/**
 * An open database file. Several handles on one file in this process share one connection,
 * so a record database opened exclusively can still feed the data controls bound to it.
 */
class Database
{
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /**
     * Opens an existing SQLite file; nullptr and an error text when it is missing, locked, read-only
     * (for a read-write open) or not a database. Exclusive keeps other programs out until the last
     * handle of this process on the file closes; shared uses SQLite's own locking with a busy timeout.
     * A missing file is never created. A PostgreSQL URL (postgresql://user@host:port/database) opens that
     * server database, always shared; an empty one gets the company tables first.
     */
    static std::unique_ptr<Database> open(const QString& path, OpenMode mode, bool readOnly = false,
                                          QString* error = nullptr, OpenFailure* failure = nullptr);
    /**
     * Creates an empty database file asking for the given permissions (the umask takes its bits off,
     * as for any new file); fails when the file exists already.
     */
    /**
     * Closes every database file this process has open, also those that handles still refer to, for a
     * program that ends at once without unwinding: every handle fails from then on.
     */
    static void closeAllFiles();
    static bool create(const QString& path, QString* error = nullptr,
                       QFile::Permissions permissions = kNewFilePermissions);
    /** 0666: what a new file asks for unless it is to be private. */
    static constexpr QFile::Permissions kNewFilePermissions{QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                            QFileDevice::ReadOther | QFileDevice::WriteOther};

    QString path() const;
    OpenMode mode() const;
    bool isReadOnly() const;
    bool isOpen() const;
    /** Opened from a server URL (postgresql://...) rather than a file. */
    bool isServer() const;
    void close();
    QString lastError() const;

    QSqlDatabase connection() const;

    bool tableExists(const QString& name) const; ///< tables and views
    QStringList tableNames() const;
    QStringList fieldNames(const QString& table) const;
    bool indexExists(const QString& table, const QString& indexName) const;

    /** A table handle (a table or an updatable view) with all its rows; nullptr when it does not exist. */
    std::unique_ptr<Recordset> openTable(const QString& table, QString* error = nullptr);
    /** A read-only result of a query; parameters are bound by position. */
    std::unique_ptr<Recordset> openQuery(const QString& sql, const QVariantList& params = {},
                                         QString* error = nullptr);
    /** Runs one statement with bound parameters; a read-only handle runs only statements that do not write.
     */
    bool execute(const QString& sql, const QVariantList& params = {}, QString* error = nullptr);

    bool createTable(const QString& name, const QList<FieldDef>& fields, QString* error = nullptr);
    bool appendField(const QString& table, const FieldDef& field, QString* error = nullptr);
    /**
     * Creates an index on one field; a primary index is unique and its field required.
     * Index names belong to their table: the SQLite index is named "<table>.<index>", so that every
     * table can have its own "NameIndex". SQLite cannot add a primary key to a table, so a primary
     * index is a unique index whose field is kept from being null by two triggers.
     */
    bool createIndex(const QString& table, const QString& indexName, const QString& field, bool primary,
                     QString* error = nullptr);
    bool isPrimaryIndex(const QString& table, const QString& indexName) const;

    /** Makes open record sets of this file (every handle's) re-read their rows, so that other processes'
     * writes show. */
    void refreshCache();

    int schemaVersion() const; ///< PRAGMA user_version

    /**
     * How long a statement on a shared file waits for another program's lock before it fails (5 s from
     * the open); every handle of this process on the file shares it.
     */
    void setBusyTimeout(int ms);

    /**
     * Whether a transaction is open. SQLite ends a transaction by itself when a statement in it meets an
     * I/O error or a full disk, so a caller that goes on after a failed statement asks here first.
     */
    bool inTransaction() const;

    /**
     * On a server, tells every program listening on channel that something changed; a file has no such
     * thing, and true is returned without a word.
     */
    bool notify(const QString& channel, QString* error = nullptr);
    /**
     * On a server, calls changed from context's event loop whenever another program notifies channel, or
     * the connection is lost; false for a file, which is only ever polled.
     */
    bool listen(const QString& channel, QObject* context, std::function<void()> changed);

private:
    Database() = default;
    friend class Recordset;
    std::shared_ptr<Connection> m_conn;
    std::shared_ptr<ServerConnection> m_server;
    OpenMode m_mode = OpenMode::Shared;
    bool m_readOnly = false;
    mutable QString m_lastError;
};

} // namespace db
