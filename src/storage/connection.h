#pragma once

#include "storage/database.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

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
    sqlite3* handle() const { return m_handle; }
    QSqlDatabase database() const;

    void addRecordset(Recordset* set);
    void removeRecordset(Recordset* set);
    /** Every record set open on this connection re-reads its rows. */
    void requeryAll();

    QString errorText() const;

private:
    Connection() = default;
    bool open(const QString& path, OpenMode mode, bool readOnly, QString* error, OpenFailure* failure);
    bool takeExclusiveLock(QString* error);
    bool run(const QString& sql, QString* error);

    QString m_name;
    QString m_path;
    QString m_canonical;
    quint64 m_fileId[2] = {0, 0};
    sqlite3* m_handle = nullptr;
    bool m_exclusive = false;
    bool m_readOnly = false;
    QList<Recordset*> m_recordsets;
};

} // namespace db
