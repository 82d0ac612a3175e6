#pragma once

#include "storage/database.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;

namespace db {

class Recordset;

/**
 * One SQLite connection to one file, shared by every handle this process holds on that file.
 * The registry is keyed by the file's canonical path; the connection closes with its last holder.
 */
class Connection
{
public:
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /**
     * The live connection to the file, opened or upgraded to the mode asked for; nullptr with an error text
     * and the kind of failure.
     */
    static std::shared_ptr<Connection> acquire(const QString& path, OpenMode mode, bool readOnly,
                                               QString* error, OpenFailure* failure = nullptr);

    QString path() const { return m_path; }
    bool isExclusive() const { return m_exclusive; }
    bool isReadOnly() const { return m_readOnly; }
    /** The SQLite handle; nullptr while a connection cut off by an I/O error cannot be opened again. */
    sqlite3* handle();
    QSqlDatabase database() const;

    void addRecordset(Recordset* set);
    void removeRecordset(Recordset* set);
    /** Every record set open on this connection re-reads its rows. */
    void requeryAll();
    /** Closes the file of every connection of this process, for a program that ends at once. */
    static void closeAll();

    QString errorText() const;

    /**
     * The handle a statement about to run on handle is to use, or nullptr with the reason when it must
     * fail without running. A connection that met an I/O error is opened again here, at the first
     * statement after the program's transaction on it has ended, and only when the file at its path is
     * still the database it was (the same tables and schema version); meanwhile every statement fails.
     */
    static sqlite3* admit(sqlite3* handle, const QString& sql, QString* why);
    /** Tells the connection of handle that a statement failed with SQLite's extended result code. */
    static void noteFailure(sqlite3* handle, int extendedCode, bool inTransaction);
    /** How long a statement waits for another program's lock on the file (kept when it is reopened). */
    void setBusyTimeout(int ms);
    /** Whether an I/O error has cut the connection off its file and it is not yet opened again. */
    bool isBroken() const { return m_broken; }

private:
    Connection() = default;
    bool open(const QString& path, OpenMode mode, bool readOnly, QString* error,
              OpenFailure* failure = nullptr);
    bool reopen(QString* error);
    bool sameDatabase(const Connection& fresh, QString* error) const;
    void registerHandle();
    void closeHandle();
    bool takeExclusiveLock(QString* error);
    bool run(const QString& sql, QString* error);

    QString m_name;
    QString m_path;
    QString m_canonical;
    quint64 m_fileId[2] = {0, 0};
    sqlite3* m_handle = nullptr;
    bool m_exclusive = false;
    bool m_readOnly = false;
    OpenMode m_mode = OpenMode::Shared;
    QList<Recordset*> m_recordsets;

    QStringList m_tables; ///< the tables the file held when it was last opened
    int m_version = 0;    ///< its schema version then
    bool m_broken = false;
    bool m_brokenInTransaction = false; ///< the program's transaction was open when the error came
    QString m_outerSavepoint;           ///< the savepoint that began the program's transaction
    QString m_brokenError;
    qint64 m_nextReopenMs = 0;
    int m_busyTimeoutMs = -1; ///< set by the program; -1 keeps the one of the open
};

} // namespace db
